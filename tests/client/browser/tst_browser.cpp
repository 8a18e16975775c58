#include "FormWidgets.h"
#include "IDispatchProxy.h"
#include "Dialogs.h"
#include "EmbeddedClientData.h"
#include "Error.h"
#include "Externals.h"
#include "LumWebBrowser.h"
#include "TestSupport.h"
#include "frAbout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

using folioman::test::formWidget;

using namespace folioman::kit;
using namespace folioman::client;

using namespace folioman;
using folioman::test::EmbeddedClientData;

namespace {

// Runs script in the page and waits for its answer.
QVariant runJs(TLumWebBrowser *view, const QString &script)
{
    QVariant answer;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        answer = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("<no answer>");
    return answer;
}

// Waits until the page's script sets window.__answer (a promise's outcome) and answers it.
QString awaitJs(TLumWebBrowser *view, const QString &script)
{
    runJs(view, QStringLiteral("window.__answer = undefined; (async () => { try { window.__answer = 'ok:' + String(await (")
                    + script + QStringLiteral(")); } catch (e) { window.__answer = 'error:' + e.message; } })(); 0"));
    QString answer;
    (void)QTest::qWaitFor([&] {
        const QVariant v = runJs(view, QStringLiteral("window.__answer === undefined ? null : window.__answer"));
        answer = v.toString();
        return !v.isNull() && v.isValid();
    }, 10000);
    return answer;
}

bool loadAndWait(TLumWebBrowser *view, const QUrl &url)
{
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    view->setUrl(url);
    return finished.wait(20000) && finished.first().first().toBool();
}

} // namespace

class TestBrowser : public QObject
{
    Q_OBJECT
    std::unique_ptr<EmbeddedClientData> db;

    void exec(const QString &sql) { db->connection().run(sql); }

private slots:
    void initTestCase()
    {
        db = std::make_unique<EmbeddedClientData>();
        exec("CREATE TABLE dbtableinfo (row_id INT AUTO_INCREMENT PRIMARY KEY, tablename VARCHAR(64) NOT NULL,"
             " classid INT NOT NULL DEFAULT 0, content_desc VARCHAR(60) NOT NULL DEFAULT '',"
             " doctype INT NOT NULL DEFAULT 0, entryflag INT NOT NULL DEFAULT 0)");
        for (const char *t : {"wsda", "wsdb", "kjda", "jjda"})
            exec(QString("CREATE TABLE %1 (row_id INT AUTO_INCREMENT PRIMARY KEY, archiving INT NOT NULL DEFAULT 0)").arg(t));
    }

    void cleanupTestCase()
    {
        db.reset();
        EmbeddedClientData::stopServer();
    }

    void init()
    {
        exec("DELETE FROM dbtableinfo");
        for (const char *t : {"wsda", "wsdb", "kjda", "jjda"})
            exec(QString("DELETE FROM %1").arg(t));
    }

    // The count statement quotes the descriptions and checks the table names.
    void countStatementQuotesAndChecks()
    {
        data::DataPacket p;
        p.fields.resize(3);
        p.fields[0].name = "classid";
        p.fields[1].name = "tablename";
        p.fields[2].name = "content_desc";
        p.rows = {{1, "wsda", "O'Brien\\"}, {2, "kjda", "科技"}};
        QCOMPARE(TExternal::countStatement(p),
                 QString(" SELECT  ('O\\'Brien\\\\')as tablename,count(*)as nCount FROM `wsda` WHERE archiving=-1 "
                         " UNION ALL "
                         " SELECT  ('科技')as tablename,count(*)as nCount FROM `kjda` WHERE archiving=-1 "));
        p.rows = {{1, "wsda; DROP TABLE dboper", "x"}};
        QVERIFY_THROWS_EXCEPTION(Error, TExternal::countStatement(p));
        p.rows.clear();
        QCOMPARE(TExternal::countStatement(p), QString());
    }

    void sysinfoCountsPerCategory()
    {
        // Two categories of one name and one count, one without archived records, one level
        // that is not an entry level, and a name that would be markup.
        exec("INSERT INTO dbtableinfo (tablename, classid, content_desc, doctype, entryflag) VALUES"
             " ('wsda', 1, '文书档案', 0, 1), ('wsdb', 2, '文书档案', 0, 1), ('kjda', 3, '<b>科技</b>', 0, 1),"
             " ('jjda', 4, '基建', 1, 1)");
        exec("INSERT INTO wsda (archiving) VALUES (-1), (-1), (0)");
        exec("INSERT INTO wsdb (archiving) VALUES (-1), (-1), (1)");
        exec("INSERT INTO jjda (archiving) VALUES (-1)");
        TExternal ext(db.get());
        ext.currentUser = [] { return TSysUser{"admin<", "张三&"}; };
        ext.ownMemory = [] { return qint64(5000 * 1024 + 1000); };
        const QString s = ext.getsysinfo();
        QVERIFY(s.startsWith("\r\n<span>登录帐号:<em>admin&lt;</em></span><span>操作员:<em>张三&amp;</em></span>"));
        QVERIFY(s.contains("<span>内存占用:<em> 5000 KB</em></span>"));
        QVERIFY(s.contains("各类目档案收集条目数量:<em>(按F5刷新)</em><br>"));
        const QString div = "<div style=\"height:22px;width:250px;text-indent:0.6cm;display:block;float:left;\">";
        QCOMPARE(s.count(div + "文书档案:<em>2</em>条</div>"), 2);
        QVERIFY(s.contains(div + "&lt;b&gt;科技&lt;/b&gt;:<em>0</em>条</div>"));
        QVERIFY(!s.contains("基建"));
        QVERIFY(s.endsWith("</span><span>在库条目数:<em>4</em>条</span>"));
        QVERIFY(db->queries.last().contains(" UNION ALL "));
    }

    void sysinfoWithoutCategories()
    {
        TExternal ext(db.get());
        const int before = int(db->queries.size());
        const QString s = ext.getsysinfo();
        QVERIFY(s.endsWith("</span><span>在库条目数:<em>0</em>条</span>"));
        QCOMPARE(int(db->queries.size()), before + 1); // only the category list was asked for
    }

    // A failing count fails the call; through the proxy the failure is an answer, not a throw.
    void sysinfoFailure()
    {
        exec("INSERT INTO dbtableinfo (tablename, classid, content_desc, doctype, entryflag) VALUES ('nosuch', 1, 'x', 0, 1)");
        TExternal ext(db.get());
        QVERIFY_THROWS_EXCEPTION(Error, ext.getsysinfo());
        TIDispatchProxy proxy(&ext);
        QVERIFY(proxy.invoke("GetSysInfo", {}).value("error").toString().contains("1146"));
        QCOMPARE(proxy.invoke("msgdlg", {"a", "b"}).value("result").toInt(), 0);
        QVERIFY(proxy.invoke("MessageDlg", {}).contains("error"));
        QCOMPARE(proxy.methods(), QStringList({"msgDlg", "WinMove", "getsysinfo"}));
    }

    // The status page, offscreen, with window.external over the channel.
    void statusPage()
    {
        exec("INSERT INTO dbtableinfo (tablename, classid, content_desc, doctype, entryflag) VALUES"
             " ('wsda', 1, '文书档案', 0, 1), ('kjda', 2, '科技档案', 0, 1)");
        exec("INSERT INTO wsda (archiving) VALUES (-1), (-1), (-1)");
        TExternal ext(db.get());
        ext.currentUser = [] { return TSysUser{"admin", "管理员"}; };
        TLumWebBrowser view;
        view.resize(800, 600);
        view.setExternal(&ext);
        view.show();
        QVERIFY(loadAndWait(&view, QUrl("qrc:/browser/sysinfo.htm")));

        QString fragment;
        QVERIFY(QTest::qWaitFor([&] {
            fragment = runJs(&view, "document.getElementById('sysinfo').innerHTML").toString();
            return fragment.contains("在库条目数");
        }, 20000));
        QVERIFY(fragment.contains("文书档案:<em>3</em>条"));
        QVERIFY(fragment.contains("科技档案:<em>0</em>条"));
        QVERIFY(fragment.contains("<em>admin</em>"));

        // Names without regard to case; a name the object does not answer fails in the script.
        QCOMPARE(runJs(&view, "typeof external.GETSYSINFO + ',' + typeof external.msgdlg + ',' + ('WINMOVE' in external)").toString(),
                 QString("function,function,true"));
        QCOMPARE(runJs(&view, "try { external.MessageDlg('a', 'b'); 'called' } catch (e) { e.name }").toString(),
                 QString("TypeError"));
        QCOMPARE(runJs(&view, "typeof external.constructor").toString(), QString("undefined"));
        QCOMPARE(awaitJs(&view, "external.MsgDlg('a', 'b')"), QString("ok:0"));
        QVERIFY(awaitJs(&view, "external.GetSysInfo()").contains("科技档案:<em>0</em>"));

        // F5 brings the figures up to date without reloading the page.
        exec("INSERT INTO dbtableinfo (tablename, classid, content_desc, doctype, entryflag) VALUES ('kjda', 3, '会计档案', 0, 1)");
        QSignalSpy loads(&view, &QWebEngineView::loadStarted);
        QTest::keyClick(view.focusProxy(), Qt::Key_F5);
        QVERIFY(QTest::qWaitFor([&] {
            return runJs(&view, "document.getElementById('sysinfo').innerHTML").toString().contains("会计档案");
        }, 10000));
        QCOMPARE(loads.size(), 0);

        // A page that holds the client's object does not leave the suite's own pages.
        const QString outside = test::writeStateFile("outside.html", "<html><body>outside</body></html>");
        view.setUrl(QUrl::fromLocalFile(outside));
        QTest::qWait(1000);
        QCOMPARE(view.url(), QUrl("qrc:/browser/sysinfo.htm"));
        QCOMPARE(runJs(&view, "document.getElementById('sysinfo') !== null").toBool(), true);
    }

    // The about page: no window.external, F5 never reaches the page, alerts use the message box.
    void aboutPage()
    {
        const QString page = test::writeStateFile(
            "about.html", "<html><body><script>window.keys = [];"
                          "document.addEventListener('keydown', e => window.keys.push(e.keyCode));</script>关于</body></html>");
        test::writeStateFile("settings.ini", ("[Client]\nAboutUrl=" + QUrl::fromLocalFile(page).toString() + "\n").toUtf8());
        TfrAbout about;
        about.resize(640, 480);
        about.show();
        QSignalSpy finished(formWidget<TLumWebBrowser>(&about, "LumWebBrowser1"), &QWebEngineView::loadFinished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(formWidget<TLumWebBrowser>(&about, "LumWebBrowser1")->url(), QUrl::fromLocalFile(page));
        QCOMPARE(runJs(formWidget<TLumWebBrowser>(&about, "LumWebBrowser1"), "typeof qt === 'undefined' || !qt.webChannelTransport").toBool(), true);

        QWidget *keys = formWidget<TLumWebBrowser>(&about, "LumWebBrowser1")->focusProxy();
        QVERIFY(keys);
        keys->setFocus();
        QTest::keyClick(keys, Qt::Key_F5);
        QTest::keyClick(keys, Qt::Key_A);
        QVERIFY(QTest::qWaitFor([&] { return runJs(formWidget<TLumWebBrowser>(&about, "LumWebBrowser1"), "window.keys.join(',')").toString() == "65"; }, 5000));

        win::dialogs::clear();
        win::dialogs::setNextAnswer(QMessageBox::Cancel);
        QCOMPARE(runJs(formWidget<TLumWebBrowser>(&about, "LumWebBrowser1"), "confirm('删除吗')").toBool(), false);
        const auto shown = win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QString("确认"));
        QCOMPARE(shown.first().text, QString("删除吗"));
    }
};

int main(int argc, char *argv[])
{
    folioman::test::prepareEnvironment();
    TLumWebBrowser::prepareProcess();
    QApplication app(argc, argv);
    TestBrowser tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_browser.moc"
