#pragma once
// The program-wide values of the archive client: its settings, the skin colours, the logged-on
// user and account set, and the system values read after the logon. One instance each, living
// for the whole run; every client frame reads them directly.
#include "Colors.h"
#include "UserRec.h"

#include <QString>

namespace folioman::client {

// Settings (read from the settings file at start-up).
extern QString SettingsFile;
extern QString AttachRoot;
extern double CurrentVersion;
extern folioman::kit::TColor SkinColor;
extern folioman::kit::TColor SkinDarkColor;
extern folioman::kit::TColor SkinHotColor;
extern folioman::kit::TColor SkinLightColor;
extern QString LinkField;
extern int GroupWidth;
extern int MainWidth;
extern int MainHeight;
extern int DblClickOption;

// The date and time formats of this run (Qt notation).
extern QString DateSeparator;
extern QString ShortDateFormat;
extern QString LongDateFormat;
extern QString ShortTimeFormat;

// The logon's results.
extern folioman::kit::TUserRec CurrentUser;
extern QString CurrentSob;

// System values of dbSysvalue (LoadSysValues).
extern QString SystemName;
extern QString ProviderName;
extern QString CorpName;
extern QString CorpAbbr;
extern QString CorpAddr;
extern QString CorpTele;
extern QString FondsNo;
extern bool DefaultInStore;

// Attachment extensions the attachment frames list (lower case, each with its dot).
extern QString ExtFilter;

// Set when something changed that the archive-use frames show; UpdateStatus reloads them.
extern bool RefreshPending;

// The colour a settings text stands for, or the default skin colour when it is not one.
folioman::kit::TColor SkinColorFromText(const QString &text);
inline constexpr folioman::kit::TColor DefaultSkinColor = 0x004BDAA7;

// SkinDarkColor, SkinHotColor and SkinLightColor from SkinColor.
void DeriveSkinColors();

// The built-in values before the settings file is read.
void SetBuiltInSettings();

// The date and time formats of this run.
void SetRunFormats();

// Makes the client's pictures (":/Skin/...") available; safe to call more than once.
void InitClientResources();

} // namespace folioman::client
