#pragma once
// Opening the user, password, log and status pages on the client data module (cDM) and the
// logged-on user (CurrentUser, CurrentSob), the way the settings module opens them.
#include "UserAccounts.h"

class QObject;
class QWidget;

namespace folioman::kit { struct TUserRec; }

namespace folioman::client {

class TLumWebBrowser;
class TcDM;
class TfrChangePw;
class TfrSysLog;
class TfrUserAuth;

TUserAccount AccountOf(const folioman::kit::TUserRec &rec);

// The user page in parent, owned by options; changes to the own account reach CurrentUser.
TfrUserAuth *OpenUserPage(QWidget *options, QWidget *parent);
TfrChangePw *OpenChangePw(QWidget *parent);
// The login log of CurrentSob, opened.
TfrSysLog *OpenSysLog(QWidget *parent);

// Creates window.external for dm's pages (dm->ExternalObject), once.
QObject *InstallExternal(TcDM &dm);
// A browser in parent showing the status page "sysinfo.htm" with dm's window.external.
TLumWebBrowser *OpenStatusPage(TcDM &dm, QWidget *parent);

} // namespace folioman::client
