// The server program's window and body in process: started as a client's activation would
// start it (-Embedding), with the real embedded database in this run's FOLIOMAN_HOME.
#include "FormWidgets.h"
#include "EmbeddedServer.h"
#include "Error.h"
#include "Paths.h"
#include "RpcServer.h"
#include "IceTabSet.h"
#include "Messages.h"
#include "RpcConnection.h"
#include "ShellRecorder.h"
#include "SingleInstance.h"
#include "TestSupport.h"
#include "TransPnl.h"
#include "VaultServer.h"
#include "fmVaultShare.h"
#include "Connection.h"
#include "DM.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>

#include <atomic>

using folioman::test::formWidget;

using namespace folioman::kit;
using namespace folioman::server;

using namespace folioman;

namespace {

// Whether w lies above every other visible sibling.
bool onTop(const QWidget *w)
{
    const QObjectList siblings = w->parentWidget()->children();
    for (qsizetype i = siblings.size() - 1; i >= 0; --i)
        if (auto *s = qobject_cast<QWidget *>(siblings.at(i)); s && s->isVisible() && !s->isWindow())
            return s == w;
    return false;
}

struct WatcherRecord
{
    int starts = 0;
    bool databaseRunning = true;
    bool guardHeld = false;
    bool rpcGone = false;
};

} // namespace

class TestVaultShare : public QObject
{
    Q_OBJECT
    server::TVaultServer program;
    TfmVaultShare *w = nullptr;
    WatcherRecord watcher;
    QString lockFile;

    void clickAt(const QPoint &pos)
    {
        QTest::mouseClick(w->IceTabSet1, Qt::LeftButton, {}, pos);
        QApplication::processEvents();
    }

    // Presses and releases the left button on the tab's close cross, as a user closes it.
    bool clickCloseCross(TIceTab *tab)
    {
        w->IceTabSet1->repaint();
        for (int x = tab->Left(); x < tab->Left() + tab->Width(); ++x)
            for (int y = 0; y < w->IceTabSet1->height(); ++y)
                if (w->IceTabSet1->InCloseButton(tab, x, y)) {
                    clickAt({x, y});
                    return true;
                }
        return false;
    }

    void clickNewTab()
    {
        w->IceTabSet1->repaint();
        QVERIFY(!w->IceTabSet1->NewTabButtonRect().isEmpty());
        clickAt(w->IceTabSet1->NewTabButtonRect().center());
    }

    QFrame *openPage(const QString &caption)
    {
        auto *page = new QFrame(w->Panel1);
        page->setObjectName(caption);
        TIceTab *tab = w->IceTabSet1->AddTab(caption, -1, page);
        w->IceTabSet1->SelectTab(tab);
        return page;
    }

    // What the program looks like when it would start the watcher.
    void recordWatcherStarts()
    {
        TfmVaultShare::setWatcherStarter([this] {
            ++watcher.starts;
            watcher.databaseRunning = mysql::EmbeddedServer::isRunning();
            watcher.guardHeld = QFile::exists(lockFile);
            watcher.rpcGone = program.rpcServer() == nullptr;
        });
    }

private slots:
    void initTestCase()
    {
        lockFile = win::SingleInstance(QString::fromLatin1(server::InstanceMutex)).lockFileName();
        recordWatcherStarts();
        program.firstClientGraceMs = 600000; // the tests below bring no client for a while
        QCOMPARE(program.start({"-Embedding"}), -1);
        w = program.window();
        QVERIFY(w);
    }

    // Without a recorder of its own the window starts the watcher of the program folder
    // through the shell seam, in that folder and with no arguments.
    void watcherStartsThroughTheShell()
    {
        test::ShellRecorder recorder;
        win::setShellRunner(&recorder);
        TfmVaultShare::setWatcherStarter({});
        const auto restore = qScopeGuard([this] {
            win::setShellRunner(nullptr);
            recordWatcherStarts();
        });
        TfmVaultShare::startShutdownWatcher();
        QCOMPARE(recorder.commands.size(), 1);
        const win::ShellCommand &c = recorder.commands.first();
        QCOMPARE(c.verb, QStringLiteral("open"));
        QCOMPARE(c.program, win::programPath(QStringLiteral("pulsewatch")));
        QVERIFY(c.arguments.isEmpty());
        QCOMPARE(c.directory, win::programDir());
    }

    void startedForAClient()
    {
        QVERIFY(program.startedForClients());
        QVERIFY(!w->isVisible()); // shown later through the tray icon
        QCOMPARE(QApplication::applicationDisplayName(), QString("Vault服务器"));
        QCOMPARE(w->size(), QSize(661, 459));
        QVERIFY(w->MyConnection());
        QCOMPARE(w->MyConnection()->query("SELECT count(*) FROM dboper").rows.value(0).value(0).toInt(), 1);
        QVERIFY(w->loginFrame());
        QVERIFY(QFile::exists(lockFile));
        if (w->TrayIcon1) {
            QCOMPARE(w->TrayIcon1->toolTip(), QString("购入式数据库"));
            QVERIFY(w->TrayIcon1->isVisible());
        }
        QStringList items;
        for (QAction *a : w->PopupMenu2->actions())
            items << (a->isSeparator() ? QString("-") : a->objectName() + "=" + a->text());
        QCOMPARE(items, (QStringList{"mishow=显示设置界面", "N3=检查新版本", "N2=关于本程序", "-", "miClose=退出程序"}));
    }

    void closingOnlyHides()
    {
        w->mishow->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(onTop(w->loginFrame()));
        QVERIFY(!w->IceTabSet1->isVisible());
        w->ShowAdminMenu();
        QVERIFY(w->IceTabSet1->isVisible());
        QVERIFY(w->menuFrame());
        QVERIFY(!onTop(w->loginFrame()));

        QVERIFY(!w->close()); // refused: the window hides
        QVERIFY(!w->isVisible());
        QVERIFY(w->MyConnection());
        QCOMPARE(w->MyConnection()->query("SELECT 1").rows.size(), 1);

        // The next showing asks for the administrator again.
        win::PostMessage(w, TfmVaultShare::WM_PHPWEB);
        QTRY_VERIFY(w->isVisible());
        QVERIFY(onTop(w->loginFrame()));
        QVERIFY(!w->IceTabSet1->isVisible());

        w->showMinimized();
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(w->MyConnection());
    }

    void tabHost()
    {
        w->mishowClick();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->ShowAdminMenu();
        TIceTabSet *t = w->IceTabSet1;
        QCOMPARE(t->Tabs().Count(), 0);
        QVERIFY(!t->ShowNewTab());
        QPointer<QFrame> p1 = openPage("page1");
        QPointer<QFrame> p2 = openPage("page2");
        QPointer<QFrame> p3 = openPage("page3");
        QVERIFY(onTop(p3));
        t->SetShowNewTab(true); // as the menu frame does when it opens a page

        // A blank fourth tab: the menu comes forward and the button goes.
        clickNewTab();
        QCOMPARE(t->Tabs().Count(), 4);
        TIceTab *blank = t->Tabs()[3];
        QCOMPARE(blank->Caption(), QString("新项目"));
        QCOMPARE(blank->Tag(), -1);
        QVERIFY(blank->Selected());
        QVERIFY(onTop(w->menuFrame()));
        QVERIFY(!t->ShowNewTab());

        // Pressing the button while a blank tab exists selects that tab.
        t->SelectTab(t->Tabs()[0]);
        QVERIFY(onTop(p1));
        t->SetShowNewTab(true);
        clickNewTab();
        QCOMPARE(t->Tabs().Count(), 4);
        QVERIFY(blank->Selected());
        QVERIFY(onTop(w->menuFrame()));

        // Closing a page tab frees its page; with a blank tab left nothing else changes.
        QVERIFY(clickCloseCross(t->Tabs()[1]));
        QCOMPARE(t->Tabs().Count(), 3);
        QVERIFY(p2.isNull());

        QVERIFY(clickCloseCross(t->Tabs()[2])); // the blank tab
        QCOMPARE(t->Tabs().Count(), 2);
        QVERIFY(t->ShowNewTab());
        QVERIFY(clickCloseCross(t->Tabs()[1]));
        QVERIFY(p3.isNull());
        QVERIFY(t->ShowNewTab());
        // Closing the last tab brings the menu back and hides the button.
        QVERIFY(clickCloseCross(t->Tabs()[0]));
        QCOMPARE(t->Tabs().Count(), 0);
        QVERIFY(p1.isNull());
        QVERIFY(onTop(w->menuFrame()));
        QVERIFY(!t->ShowNewTab());
    }

    void confirmationOverlay()
    {
        w->mishowClick();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QList<int> answers;
        kit::setConfirmAnswerer([](const QString &q) { return q.contains("删除") ? 1 : 2; });
        w->ShowConfirm("删除这个用户?", [&](int tag) { answers << tag; }, w->menuFrame());
        QPointer<TfrConfirm> first = w->confirmFrame();
        QVERIFY(first);
        QCOMPARE(formWidget<QLabel>(first, "Label1")->text(), QString("删除这个用户?"));
        QVERIFY(w->TransPnl1->isVisible());
        QVERIFY(w->Panel0->isVisible());
        QVERIFY(onTop(w->Panel0));
        const QRect area = w->contentsRect();
        QCOMPARE(w->Panel0->x(), area.x() + (area.width() - w->Panel0->width()) / 2);
        QCOMPARE(w->Panel0->y(), area.y() + (area.height() - w->Panel0->height()) / 2 + 30);
        QCOMPARE(w->TransPnl1->geometry(), QRect(area.x(), area.y(), area.width(), area.height() + 18));
        QTRY_COMPARE(answers, QList<int>{1});
        QVERIFY(!w->TransPnl1->isVisible());
        QVERIFY(!w->Panel0->isVisible());

        // A new question replaces the earlier frame; each callback runs once.
        w->ShowConfirm("继续?", [&](int tag) { answers << tag * 10; }, nullptr);
        QTRY_VERIFY(first.isNull());
        QTRY_COMPARE(answers, (QList<int>{1, 20}));
        w->ConfirmDone(1);
        QCOMPARE(answers, (QList<int>{1, 20}));
        kit::setConfirmAnswerer({});
    }

    // Last: "退出程序" ends every client object, stops the database, then starts the watcher,
    // and only then gives up the single-instance guard.
    void exitInOrder()
    {
        QPointer<QFrame> page = openPage("open-page");
        std::atomic<int> state{0};
        QString clientError;
        std::unique_ptr<QThread> client(QThread::create([&] {
            try {
                com::RpcConnection c(QString::fromLatin1(server::DmProgId));
                c.open();
                QCborArray out;
                c.call("Login", {"tst", "admin", "908172"}, &out);
                state = 1;
                while (c.isOpen() && state == 1) {
                    try {
                        c.call("getsysDate");
                    } catch (const Error &) {
                        break; // the server went away
                    }
                    QThread::msleep(20);
                }
            } catch (const Error &e) {
                clientError = e.text();
            }
            state = 2;
        }));
        client->start();
        const auto join = qScopeGuard([&] {
            state = 3; // a failed check below must not leave the client running
            client->wait();
        });
        QTRY_VERIFY_WITH_TIMEOUT(state != 0, 20000);
        QVERIFY2(clientError.isEmpty(), clientError.toUtf8().constData());
        QCOMPARE(program.rpcServer()->objectCount(), 1);

        w->miClose->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(watcher.starts, 1, 20000);
        QVERIFY(watcher.rpcGone);
        QVERIFY(!watcher.databaseRunning);
        QVERIFY(watcher.guardHeld);
        QVERIFY(!QFile::exists(lockFile));
        QVERIFY(page.isNull());
        QVERIFY(!program.window());
        QTRY_COMPARE(int(state), 2);
        program.shutdown(); // a second end does nothing
        QCOMPARE(watcher.starts, 1);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestVaultShare)
#include "tst_vaultshare.moc"
