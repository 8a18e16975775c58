#include "UserPages.h"

#include "ClientGlobals.h"
#include "Externals.h"
#include "LumWebBrowser.h"
#include "UserRec.h"
#include "cDM.h"
#include "cDMData.h"
#include "fmMain.h"
#include "frChangePw.h"
#include "frSysLog.h"
#include "frUserAuth.h"

#include <QUrl>

namespace folioman::client {
using namespace folioman::kit;

namespace {

// A page's data calls on the data module, living as long as the page that uses them.
class DataHolder : public QObject
{
public:
    explicit DataHolder(TcDM &dm) : data(dm) {}
    TcDMData data;
};

template <class Page> Page *owning(DataHolder *holder, Page *page)
{
    holder->setParent(page);
    return page;
}

} // namespace

TUserAccount AccountOf(const TUserRec &rec)
{
    TUserAccount a;
    a.row_id = rec.row_id;
    a.user_name = rec.user_name.isEmpty() ? rec.account : rec.user_name;
    a.user_oper = rec.user_oper;
    a.user_able = rec.user_able;
    a.user_able2 = rec.user_able2;
    a.user_able3 = rec.user_able3;
    return a;
}

TfrUserAuth *OpenUserPage(QWidget *options, QWidget *parent)
{
    auto *holder = new DataHolder(*cDM);
    auto *page = owning(holder, TfrUserAuth::CreateIn(holder->data, AccountOf(Globals().CurrentUser), options, parent));
    page->CurrentUserChanged = [](const TUserAccount &a) {
        if (a.row_id != Globals().CurrentUser.row_id)
            return;
        Globals().CurrentUser.account = Globals().CurrentUser.user_name = a.user_name;
        Globals().CurrentUser.user_oper = a.user_oper;
        Globals().CurrentUser.user_able = a.user_able;
        Globals().CurrentUser.user_able2 = a.user_able2;
        Globals().CurrentUser.user_able3 = a.user_able3;
    };
    return page;
}

TfrChangePw *OpenChangePw(QWidget *parent)
{
    auto *holder = new DataHolder(*cDM);
    auto *page = owning(holder, new TfrChangePw(holder->data, Globals().CurrentUser.row_id, parent));
    page->InitPage();
    page->show();
    return page;
}

TfrSysLog *OpenSysLog(QWidget *parent)
{
    auto *holder = new DataHolder(*cDM);
    auto *page = owning(holder, new TfrSysLog(holder->data, Globals().CurrentSob, parent));
    page->show();
    page->ShowLog();
    return page;
}

QObject *InstallExternal(TcDM &dm)
{
    if (dm.ExternalObject)
        return dm.ExternalObject;
    auto *holder = new DataHolder(dm);
    auto *external = new TExternal(&holder->data, &dm);
    holder->setParent(external);
    external->currentUser = [] { return TSysUser{Globals().CurrentUser.account, Globals().CurrentUser.user_oper}; };
    external->ownMemory = [] { return GetOwnMemory(); };
    dm.ExternalObject = external;
    return external;
}

TLumWebBrowser *OpenStatusPage(TcDM &dm, QWidget *parent)
{
    auto *browser = new TLumWebBrowser(parent);
    browser->setExternal(InstallExternal(dm));
    browser->setUrl(QUrl(QStringLiteral("qrc:/browser/sysinfo.htm")));
    browser->show();
    return browser;
}

} // namespace folioman::client
