#include "ClientGlobals.h"

#include "Paths.h"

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

QString SettingsFile;
QString AttachRoot;
double CurrentVersion = 0;
TColor SkinColor = folioman::client::DefaultSkinColor;
TColor SkinDarkColor = 0;
TColor SkinHotColor = 0;
TColor SkinLightColor = 0;
QString LinkField;
int GroupWidth = 230;
int MainWidth = 960;
int MainHeight = 720;
int DblClickOption = 0;

QString DateSeparator = QStringLiteral("-");
QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
QString LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
QString ShortTimeFormat = QStringLiteral("HH:mm:ss");

TUserRec CurrentUser;
QString CurrentSob;

QString SystemName;
QString ProviderName;
QString CorpName;
QString CorpAbbr;
QString CorpAddr;
QString CorpTele;
QString FondsNo;
bool DefaultInStore = false;

QString ExtFilter;

bool RefreshPending = false;

TColor SkinColorFromText(const QString &text)
{
    // A colour text spoiled by hand must not keep the client from starting.
    return folioman::kit::parseColorText(text).value_or(DefaultSkinColor);
}

void DeriveSkinColors()
{
    SkinDarkColor = BlendColor(SkinColor, clBlack, 210);
    SkinHotColor = BlendColor(SkinColor, 0xF0FBFF, 75);
    SkinLightColor = BlendColor(SkinColor, clWhite, 45);
}

void SetBuiltInSettings()
{
    SettingsFile = folioman::win::statePath(QStringLiteral("folioman.ini"));
    GroupWidth = 230;
    MainWidth = 960;
    MainHeight = 720;
    DblClickOption = 0;
    SkinColor = DefaultSkinColor;
    AttachRoot = folioman::win::statePath(QStringLiteral("attachment/"));
    LinkField.clear();
    CurrentVersion = 0;
}

void SetRunFormats()
{
    DateSeparator = QStringLiteral("-");
    ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    ShortTimeFormat = QStringLiteral("HH:mm:ss");
    LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
}

void InitClientResources()
{
    registerClientCoreResources();
}

} // namespace folioman::client
