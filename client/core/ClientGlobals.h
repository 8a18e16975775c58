#pragma once
// The program-wide values of the archive client: its settings, the skin colours, the logged-on
// user and account set, and the system values read after the logon, gathered in one object that
// lives for the whole run; every client frame reads them through Globals().
#include "Colors.h"
#include "UserRec.h"

#include <QString>

namespace folioman::client {

inline constexpr folioman::kit::TColor DefaultSkinColor = 0x004BDAA7;

// Every program-wide value of a client run in one object: each a typed member (a misspelt name
// or a value of the wrong type does not compile), each starting with its value of a fresh run
// before the start-up reads the settings file.
struct TClientGlobals
{
    // Settings (read from the settings file at start-up).
    QString SettingsFile;
    QString AttachRoot;
    double CurrentVersion = 0;
    folioman::kit::TColor SkinColor = DefaultSkinColor;
    folioman::kit::TColor SkinDarkColor = 0;
    folioman::kit::TColor SkinHotColor = 0;
    folioman::kit::TColor SkinLightColor = 0;
    QString LinkField;
    int GroupWidth = 230;
    int MainWidth = 960;
    int MainHeight = 720;
    int DblClickOption = 0;

    // The date and time formats of this run (Qt notation).
    QString DateSeparator = QStringLiteral("-");
    QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    QString LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
    QString ShortTimeFormat = QStringLiteral("HH:mm:ss");

    // The logon's results.
    folioman::kit::TUserRec CurrentUser;
    QString CurrentSob;

    // System values of dbSysvalue (LoadSysValues).
    QString SystemName;
    QString ProviderName;
    QString CorpName;
    QString CorpAbbr;
    QString CorpAddr;
    QString CorpTele;
    QString FondsNo;
    bool DefaultInStore = false;

    // Attachment extensions the attachment frames list (lower case, each with its dot).
    QString ExtFilter;

    // Set when something changed that the archive-use frames show; UpdateStatus reloads them.
    bool RefreshPending = false;
};

// The values of this run. Built on first use, so that no static initialiser sees it unmade.
TClientGlobals &Globals();

// Puts every value back to that of a fresh run: the logged-on user, the system values and the
// settings read go. For tests, so that one case's logon or settings file never reaches the next.
void ResetGlobals();

// The colour a settings text stands for, or the default skin colour when it is not one.
folioman::kit::TColor SkinColorFromText(const QString &text);

// SkinDarkColor, SkinHotColor and SkinLightColor from SkinColor.
void DeriveSkinColors();

// The built-in values before the settings file is read.
void SetBuiltInSettings();

// The date and time formats of this run.
void SetRunFormats();

// Bits of an account's rights (user_able) that the record screens check, in the order of the
// rights tree.
inline constexpr int RightNumbering = 5; // 编号
inline constexpr int RightCollect = 7;   // 预归档库 in the tree: tested before a record is collected
inline constexpr int RightArchiving = 8; // 归档

// What an account is told when it lacks the right for what it pressed.
inline const QString NoRightText = QStringLiteral("你无此权限!");

// True when the logged-on account holds right; otherwise shows NoRightText for tipMs
// milliseconds and answers false.
bool RequireRight(int right, int tipMs);

// Makes the client's pictures (":/Skin/...") available; safe to call more than once.
void InitClientResources();

} // namespace folioman::client
