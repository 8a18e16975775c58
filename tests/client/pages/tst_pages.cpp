// The user, log and status pages opened as the settings module opens them: on the client
// data module, logged on to the real vaultkeeper as its administrator.
#include "FormWidgets.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "LumWebBrowser.h"
#include "PNGButton.h"
#include "Paths.h"
#include "MouseHelpers.h"
#include "TestSupport.h"
#include "UserPages.h"
#include "cDM.h"
#include "TreeViewEH.h"
#include "frSysLog.h"
#include "frUserAuth.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QTreeWidget>
#include <QWebEnginePage>

using folioman::test::formWidget;

using namespace folioman::kit;
using namespace folioman::client;

class TestPages : public QObject
{
    Q_OBJECT
    std::unique_ptr<TcDM> m_dm;

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QCOMPARE(code, 0);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QProcess::execute(folioman::win::programPath("vaultkeeper"), {"/regserver"}), 0);
        m_dm = std::make_unique<TcDM>();
        cDM = m_dm.get();
        cDM->DCOMCon.setActivationTimeout(120000); // the first start creates the database
        cDM->OpenConnection(); // as the logon button does
        QCOMPARE(cDM->Login("tst-pages", "admin", "908172"), 1);
        QVERIFY(!Globals().CurrentSob.isEmpty());
        QVERIFY(Globals().CurrentUser.row_id > 0);
    }

    void cleanupTestCase()
    {
        cDM = nullptr;
        m_dm.reset();
    }

    // The page knows the own account by its row_id and keeps CurrentUser in step.
    void userPage()
    {
        std::unique_ptr<TfrUserAuth> page(OpenUserPage(nullptr, nullptr));
        QTRY_COMPARE(formWidget<QLabel>(page, "Label1")->text(), QString("帐号:admin"));
        formWidget<TTreeViewEH>(page, "TreeView1")->nodes().at(0)->setCheckState(0, Qt::Unchecked);
        formWidget<TTreeViewEH>(page, "TreeView1")->nodes().at(3)->setCheckState(0, Qt::Unchecked);
        clickAt(formWidget<TPNGButton>(page, "PNGButton1"), {5, 5});
        QCOMPARE(Globals().CurrentUser.user_able, 0xFFFFF & ~8);
        folioman::data::DataPacket p;
        cDM->QueryData("SELECT user_able FROM dboper WHERE row_id=" + QString::number(Globals().CurrentUser.row_id), p);
        QCOMPARE(p.rows.first().first().toInt(), 0xFFFFF & ~8);
        exec("UPDATE dboper SET user_able=-1 WHERE user_name='admin'");
    }

    // The log of this account set through the server's fetching provider.
    void sysLog()
    {
        QStringList values;
        for (int i = 0; i < 30; ++i)
            values << QString("('pages%1', 'admin', 'a', '登录', '%2', '2030-01-01 00:00:00' + INTERVAL %1 MINUTE)").arg(i).arg(Globals().CurrentSob);
        exec("INSERT INTO dbloginlog (id, user, oper, eventlog, sobook, visittime) VALUES " + values.join(','));
        std::unique_ptr<TfrSysLog> log(OpenSysLog(nullptr));
        QCOMPARE(log->CDS->recordCount(), 25);
        QCOMPARE(log->CDS->fieldByName("id")->asString(), QString("pages29"));
        QVERIFY(log->CDS->getNextPacket());
        QVERIFY(log->CDS->recordCount() > 25);
    }

    // The status page with window.external of the data module: the counts of the categories.
    void statusPage()
    {
        exec("INSERT INTO utwsjh (archiving) VALUES (-1), (-1), (0)");
        QWidget host;
        host.resize(800, 600);
        TLumWebBrowser *page = OpenStatusPage(*cDM, &host);
        page->resize(800, 600);
        host.show();
        QCOMPARE(cDM->ExternalObject, InstallExternal(*cDM));
        QString fragment;
        QVERIFY(QTest::qWaitFor([&] {
            bool done = false;
            page->page()->runJavaScript("document.getElementById('sysinfo').innerHTML", [&](const QVariant &v) {
                fragment = v.toString();
                done = true;
            });
            (void)QTest::qWaitFor([&] { return done; }, 5000);
            return fragment.contains("在库条目数");
        }, 30000));
        QVERIFY2(fragment.contains("文书档案:<em>2</em>条"), qPrintable(fragment));
        QVERIFY(fragment.contains("<em>admin</em>"));
        QVERIFY(fragment.contains("在库条目数:<em>2</em>条"));
    }
};

int main(int argc, char *argv[])
{
    folioman::test::prepareEnvironment();
    TLumWebBrowser::prepareProcess();
    QApplication app(argc, argv);
    TestPages tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_pages.moc"
