#include "ClientGlobals.h"

#include "Paths.h"
#include "fmShowTop.h"

// The resource registration names a global function, so it is made outside the namespace.
static void registerClientCoreResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(client_core);
        return true;
    }();
    Q_UNUSED(done);
}

namespace folioman::client {
using namespace folioman::kit;

TClientGlobals &Globals()
{
    static TClientGlobals values;
    return values;
}

void ResetGlobals()
{
    Globals() = TClientGlobals();
}

TColor SkinColorFromText(const QString &text)
{
    // A colour text spoiled by hand must not keep the client from starting.
    return folioman::kit::parseColorText(text).value_or(DefaultSkinColor);
}

void DeriveSkinColors()
{
    TClientGlobals &g = Globals();
    g.SkinDarkColor = BlendColor(g.SkinColor, clBlack, 210);
    g.SkinHotColor = BlendColor(g.SkinColor, 0xF0FBFF, 75);
    g.SkinLightColor = BlendColor(g.SkinColor, clWhite, 45);
}

void SetBuiltInSettings()
{
    const TClientGlobals fresh;
    TClientGlobals &g = Globals();
    g.SettingsFile = folioman::win::statePath(QStringLiteral("folioman.ini"));
    g.AttachRoot = folioman::win::statePath(QStringLiteral("attachment/"));
    g.GroupWidth = fresh.GroupWidth;
    g.MainWidth = fresh.MainWidth;
    g.MainHeight = fresh.MainHeight;
    g.DblClickOption = fresh.DblClickOption;
    g.SkinColor = fresh.SkinColor;
    g.LinkField = fresh.LinkField;
    g.CurrentVersion = fresh.CurrentVersion;
}

void SetRunFormats()
{
    const TClientGlobals fresh;
    TClientGlobals &g = Globals();
    g.DateSeparator = fresh.DateSeparator;
    g.ShortDateFormat = fresh.ShortDateFormat;
    g.ShortTimeFormat = fresh.ShortTimeFormat;
    g.LongDateFormat = fresh.LongDateFormat;
}

void InitClientResources()
{
    registerClientCoreResources();
}

bool RequireRight(int right, int tipMs)
{
    if (Globals().CurrentUser.hasRight(right))
        return true;
    folioman::kit::ShowTips(NoRightText, tipMs);
    return false;
}

} // namespace folioman::client
