// The console inside the real server window: the start frame, the administrator login, the
// menu and a tool opened into a tab, a backup confirmed in the window's overlay.
#include "ButtonEdit.h"
#include "ConsoleLog.h"
#include "Connection.h"
#include "Dialogs.h"
#include "IceTabSet.h"
#include "FormWidgets.h"
#include "PNGButton.h"
#include "TestSupport.h"
#include "VaultServer.h"
#include "VaultShareConsole.h"
#include "fmShowTop.h"
#include "fmVaultShare.h"
#include "frAccount.h"
#include "frBackup.h"
#include "frConfirm.h"
#include "frLogin.h"
#include "frMenu.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using namespace folioman::kit;
using namespace folioman::server;
using namespace folioman::console;

using namespace folioman;

namespace {

// A real mouse click in the middle of the widget called name on form.
void clickPart(const QObject *form, const char *name)
{
    TPNGButton *button = test::formWidget<TPNGButton>(form, QString::fromLatin1(name));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

class TestVaultShareConsole : public QObject
{
    Q_OBJECT
    server::TVaultServer program;
    TfmVaultShare *w = nullptr;
    QStringList toasts;
    QStringList asked;

private slots:
    void initTestCase()
    {
        console::installIntoVaultShare();
        TfmVaultShare::setWatcherStarter([] {});
        kit::setToastObserver([this](const QString &t, int) { toasts << t; });
        kit::setConfirmAnswerer([this](const QString &q) {
            asked << q;
            return 1;
        });
        program.firstClientGraceMs = 600000;
        QCOMPARE(program.start({"-Embedding"}), -1);
        w = program.window();
        QVERIFY(w && w->MyConnection());
        w->mishow->trigger();
    }
    void cleanupTestCase()
    {
        kit::setToastObserver({});
        kit::setConfirmAnswerer({});
        program.shutdown();
    }

    void loginOpensTheMenu()
    {
        auto *start = qobject_cast<TfrLogin *>(w->loginFrame());
        QVERIFY(start);
        clickPart(start, "PNGButton0");
        TfrAccount *account = start->account();
        QVERIFY(account);
        test::formWidget<TButtonEdit>(account, "edtUser")->setText("admin");
        test::formWidget<TButtonEdit>(account, "editPW")->setText("wrong");
        clickPart(account, "btLogin");
        QCOMPARE(toasts.last(), QString("帐号或密码无效!"));
        QVERIFY(!w->menuFrame());
        test::formWidget<TButtonEdit>(account, "editPW")->setText("908172");
        clickPart(account, "btLogin");
        QVERIFY(qobject_cast<TfrMenu *>(w->menuFrame()));
        QVERIFY(w->IceTabSet1->isVisible());
        QCOMPARE(admin::AdminAccount().account, QString("admin"));
        QCOMPARE(admin::AdminAccount().oper, QString("系统管理员"));
    }

    void backupFromItsTab()
    {
        auto *menu = qobject_cast<TfrMenu *>(w->menuFrame());
        QVERIFY(menu);
        clickPart(menu, "m3rUrlLabel1");
        QCOMPARE(w->IceTabSet1->Tabs().Count(), 1);
        auto *backup = qobject_cast<TfrBackup *>(w->IceTabSet1->GetActiveTab()->Control());
        QVERIFY(backup);
        QCOMPARE(backup->parentWidget(), w->Panel1);
        const QString file = test::stateDir() + "/window-backup.sql";
        win::dialogs::setNextFileName(file);
        clickPart(backup, "PNGButton1");
        QCOMPARE(asked.last(), QString("备份时将导致前端应用程序断开，请先退出前端应用程序再备份。要备份数据库吗?"));
        QTRY_VERIFY(QFile::exists(file)); // the overlay answers from the event loop
        QTRY_COMPARE(toasts.last(), QString("备份成功!"));
        QCOMPARE(w->MyConnection()->query("SELECT user, oper FROM dbloginlog WHERE eventlog=" + w->MyConnection()->quote("备份数据库到:" + file))
                     .rows.value(0)
                     .value(1)
                     .toString(),
                 QString("系统管理员"));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestVaultShareConsole)
#include "tst_vaultshareconsole.moc"
