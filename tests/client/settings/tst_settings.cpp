// The settings module in the real main window, logged on to the real vaultkeeper as its
// administrator: page rights and switching, the pages it opens, the system values and the
// dictionary saved through the server, and the table configuration pages writing dbtableinfo
// and dbugridinterface.
#include "FormWidgets.h"
#include "Box.h"
#include "ClientDataSet.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "DBGridEh.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "KitMessage.h"
#include "LiBox.h"
#include "LumWebBrowser.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "Paths.h"
#include "Startup.h"
#include "TestSupport.h"
#include "UserRec.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"
#include "frAbout.h"
#include "frChangePw.h"
#include "frConfigMouse.h"
#include "frDictionary.h"
#include "frEditCnfg.h"
#include "frEditJs.h"
#include "frFlagPage.h"
#include "frNavigateCnfg.h"
#include "frOptions.h"
#include "frSysInfo.h"
#include "frSysLog.h"
#include "frUserAuth.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>

using folioman::test::formWidget;

using namespace folioman::kit;
using namespace folioman::client;
using folioman::data::DataPacket;
using folioman::data::TClientDataSet;

// Stands for the frame that opened a sub-page: counts the WM_KILLFRAME messages it receives.
class KillFrameHost : public QWidget
{
public:
    int kills = 0;

protected:
    bool event(QEvent *e) override
    {
        if (int(e->type()) == folioman::kit::WM_KILLFRAME) {
            ++kills;
            return true;
        }
        return QWidget::event(e);
    }
};

class TestSettings : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fixture;
    std::unique_ptr<TfmMain> m_main;
    QList<QPair<QString, int>> &m_toasts = m_fixture.toasts;
    TUserRec m_admin;

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QCOMPARE(code, 0);
    }
    QString one(const QString &sql)
    {
        DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.isEmpty() ? QStringLiteral("<none>") : p.rows.first().first().toString();
    }
    // With FOLIOMAN_SHOTS set (scripts/screenshots/settings-pages.sh), the main window as it
    // stands is kept as <name>.png in that folder.
    void shot(const char *name, QWidget *w = nullptr)
    {
        const QString dir = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        (w ? w : m_main.get())->grab().save(dir + "/settings-" + name + ".png");
    }
    TfrOptions *options() { return qobject_cast<TfrOptions *>(m_main->moduleFrame(8)); }
    void press(const char *button)
    {
        auto *b = options()->findChild<TPNGButton *>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        clickAt(b, b->rect().center());
    }
    // Moves the grid's dataset to the row whose field has value.
    static void locate(TClientDataSet *ds, const QString &field, const QString &value)
    {
        QVERIFY(ds->locate(field, value));
    }

private slots:
    void initTestCase()
    {
        m_fixture.start();
        QVERIFY(m_fixture.logOnToServer("tst-settings"));
        m_admin = Globals().CurrentUser;
        RegisterSettingsModule();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        m_toasts.clear();
        Globals().CurrentUser = m_admin;
        Globals().CurrentUser.user_able = -1;
        m_main = folioman::test::ShowMainWindow(1100, 720);
        QVERIFY(m_main);
        m_main->SkinCommand(8, 0);
        QVERIFY(options());
    }

    void cleanup()
    {
        m_main.reset();
        folioman::win::dialogs::clear();
        setUpdaterStep({});
    }

    void moduleIsTheSettingsFrame()
    {
        QVERIFY(options()->LumWebB);
        QVERIFY(!formWidget<TPNGButton>(options(), "btEvulsion")->isVisible());
        QVERIFY(!options()->frontPage());
        shot("status");
        m_main->SkinCommand(1, 0);
        m_main->SkinCommand(8, 0);
        QCOMPARE(options()->lastActivationCount(), 2); // the browser and "关闭此页吧"
    }

    void rightsGuardThePages()
    {
        Globals().CurrentUser.user_able = 1; // 帐户管理 only
        press("PNGButton1");
        QCOMPARE(m_toasts.value(0), qMakePair(QStringLiteral("你无此权限!"), 2500));
        QVERIFY(!options()->page(TfrOptions::SysInfo));
        for (const char *b : {"PNGButton8", "PNGButton7", "PNGButton6"}) {
            m_toasts.clear();
            press(b);
            QCOMPARE(m_toasts.size(), 1);
        }
        press("PNGButton3");
        QVERIFY(qobject_cast<TfrUserAuth *>(options()->page(TfrOptions::UserAuth)));
        shot("userauth");
        press("PNGButton2");
        QVERIFY(qobject_cast<TfrSysLog *>(options()->page(TfrOptions::SysLog)));
        QCOMPARE(options()->frontPage(), options()->page(TfrOptions::SysLog));
        shot("syslog");

        Globals().CurrentUser.user_able = 0;
        m_toasts.clear();
        options()->btEvulsionClick();
        press("PNGButton2");
        QCOMPARE(m_toasts.value(0), qMakePair(QStringLiteral("只有管理员才能查看日志!"), 2500));
        QVERIFY(!options()->page(TfrOptions::SysLog));
        // Without any right the own password and the about page still open.
        press("PNGButton4");
        QVERIFY(qobject_cast<TfrChangePw *>(options()->page(TfrOptions::ChangePw)));
        shot("changepw");
        press("PNGButton5");
        QVERIFY(qobject_cast<TfrAbout *>(options()->page(TfrOptions::About)));
        QCOMPARE(options()->frontPage(), options()->page(TfrOptions::About));
        shot("about");
    }

    void closingTakesThePageInFront()
    {
        press("PNGButton1");
        QWidget *sys = options()->page(TfrOptions::SysInfo);
        QVERIFY(qobject_cast<TfrSysInfo *>(sys));
        press("PNGButton6");
        QWidget *dict = options()->page(TfrOptions::Dictionary);
        QVERIFY(qobject_cast<TfrDictionary *>(dict));
        QVERIFY(formWidget<TPNGButton>(options(), "btEvulsion")->isVisible());
        shot("dictionary");
        // A second press brings the page to the front and makes no second one.
        press("PNGButton1");
        QCOMPARE(options()->page(TfrOptions::SysInfo), sys);
        QCOMPARE(options()->frontPage(), sys);
        press("PNGButton6");
        QCOMPARE(options()->frontPage(), dict);

        QPointer<QWidget> gone = dict;
        clickAt(formWidget<TPNGButton>(options(), "btEvulsion"), {5, 5});
        QVERIFY(!gone);
        QCOMPARE(options()->frontPage(), sys);
        QVERIFY(formWidget<TPNGButton>(options(), "btEvulsion")->isVisible());
        clickAt(formWidget<TPNGButton>(options(), "btEvulsion"), {5, 5});
        QVERIFY(!options()->frontPage());
        QVERIFY(!formWidget<TPNGButton>(options(), "btEvulsion")->isVisible());
    }

    void logReloadsOnEveryPress()
    {
        press("PNGButton2");
        auto *log = qobject_cast<TfrSysLog *>(options()->page(TfrOptions::SysLog));
        QVERIFY(log);
        const int before = log->CDS->recordCount();
        exec("INSERT INTO dbloginlog (id, user, oper, eventlog, sobook, visittime) VALUES ('settings-log', 'admin', 'a', '登录', '"
             + Globals().CurrentSob + "', '2031-01-01 00:00:00')");
        press("PNGButton2");
        QCOMPARE(options()->page(TfrOptions::SysLog), log);
        QVERIFY(log->CDS->recordCount() >= qMin(before + 1, 25));
        QCOMPARE(log->CDS->fieldByName("id")->asString(), QString("settings-log"));
    }

    void updateCheckRunsOnce_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("no update") << false;
        QTest::newRow("update started") << true;
    }
    void updateCheckRunsOnce()
    {
        QFETCH(bool, started);
        QList<double> asked;
        setUpdaterStep([&](double v) {
            asked << v;
            return UpdateAnswer{started, 2.5};
        });
        Globals().CurrentVersion = 3.1;
        press("btCheckUpdate");
        QCOMPARE(asked, QList<double>{0});
        QVERIFY(!formWidget<TPNGButton>(options(), "btCheckUpdate")->isEnabled());
        QCOMPARE(m_main->isVisible(), !started);
    }

    void systemValueRoundTrip()
    {
        press("PNGButton1");
        auto *page = qobject_cast<TfrSysInfo *>(options()->page(TfrOptions::SysInfo));
        QVERIFY(page);
        // The two groups, 系统设置 first, each in its own order.
        QCOMPARE(page->cds->recordCount(), 8);
        page->cds->first();
        QCOMPARE(page->cds->fieldByName("classes")->asString(), QString("企业信息"));
        QCOMPARE(page->cds->fieldByName("ini_desc")->asString(), QString("企业名称"));
        locate(page->cds, "ini_desc", "档案实体状态");
        QCOMPARE(formWidget<QLabel>(page, "StatusPanel1")->text(), QString("新录入的档案是否默认在库"));
        QCOMPARE(formWidget<TDBGridEh>(page, "DBGrid1")->ColumnByField("ini_value")->PickList(), (QStringList{"默认入库", "默认不入库"}));
        locate(page->cds, "ini_desc", "企业名称");
        QVERIFY(formWidget<TDBGridEh>(page, "DBGrid1")->ColumnByField("ini_value")->PickList().isEmpty());

        page->cds->edit();
        page->cds->fieldByName("ini_value")->setAsString("甲，乙\r丙");
        page->cds->post();
        QCOMPARE(formWidget<QLabel>(page, "StatusPanel2")->text(), QString("已保存"));
        QCOMPARE(page->cds->changeCount(), 0);
        shot("sysinfo");
        QCOMPARE(one("SELECT ini_value FROM dbSysvalue WHERE ini_desc='企业名称'"), QString("甲,乙;丙"));
        QCOMPARE(Globals().CorpName, QString("甲,乙;丙")); // reloaded at once
        page->cds->edit();
        QVERIFY(formWidget<QLabel>(page, "StatusPanel2")->text().isEmpty());
        page->cds->cancel();
    }

    void failedSaveIsSaidAndKeepsTheMarks()
    {
        press("PNGButton1");
        auto *page = qobject_cast<TfrSysInfo *>(options()->page(TfrOptions::SysInfo));
        locate(page->cds, "ini_desc", "联系电话");
        const QString old = page->cds->fieldByName("ini_value")->asString();
        // The row vanishes on the server before the change arrives.
        exec("DELETE FROM dbSysvalue WHERE ini_desc='联系电话'");
        m_toasts.clear();
        page->cds->edit();
        page->cds->fieldByName("ini_value")->setAsString("110");
        page->cds->post();
        QCOMPARE(m_toasts.size(), 1);
        QVERIFY(m_toasts.at(0).first.startsWith(QStringLiteral("保存失败!")));
        QVERIFY(formWidget<QLabel>(page, "StatusPanel2")->text().isEmpty());
        QCOMPARE(page->cds->changeCount(), 1);
        const int col = formWidget<TDBGridEh>(page, "DBGrid1")->columnIndex(formWidget<TDBGridEh>(page, "DBGrid1")->ColumnByField("ini_value"));
        QCOMPARE(formWidget<TDBGridEh>(page, "DBGrid1")->cellParams(page->cds->currentRow(), col).text, QColor(Qt::red));
        exec("INSERT INTO dbSysvalue (ini_desc, ini_value, ini_message, ini_liststr, classes, ini_index, status) VALUES ('联系电话', '"
             + old + "', '单位电话', '', '企业信息', 4, 0)");
    }

    void dictionaryFeedsTheLayouts()
    {
        press("PNGButton6");
        auto *page = qobject_cast<TfrDictionary *>(options()->page(TfrOptions::Dictionary));
        QVERIFY(page);
        locate(page->CDS, "gfield", "Retention");
        page->CDS->edit();
        page->CDS->fieldByName("cvalue")->setAsString("永久;定期");
        page->CDS->fieldByName("dfstyle")->setAsInteger(2);
        page->CDS->post();
        QCOMPARE(formWidget<QLabel>(page, "StatusPanel2")->text(), QString("已保存"));
        QCOMPARE(cDM->GetPickList("Retention"), QString("永久;定期"));
        const QString all = one("SELECT COUNT(*) FROM dbugridinterface WHERE gfield='Retention'");
        QVERIFY(all.toInt() >= 2);
        QCOMPARE(one("SELECT COUNT(*) FROM dbugridinterface WHERE gfield='Retention' AND picklist='永久;定期' AND dfstyle=2"), all);
        const int col = formWidget<TDBGridEh>(page, "DBGrid1")->columnIndex(formWidget<TDBGridEh>(page, "DBGrid1")->ColumnByField("dfstyle"));
        QCOMPARE(formWidget<TDBGridEh>(page, "DBGrid1")->cellParams(page->CDS->currentRow(), col).text, QColor(0, 0x80, 0));
    }

    void dictionaryDeletionIsSentAtOnce()
    {
        exec("INSERT INTO sdictionary (gfield, cname, cvalue, dfstyle) VALUES ('SettingsGone', '临时', 'a;b', 2)");
        press("PNGButton6");
        auto *page = qobject_cast<TfrDictionary *>(options()->page(TfrOptions::Dictionary));
        locate(page->CDS, "gfield", "SettingsGone");
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        formWidget<TDBGridEh>(page, "DBGrid1")->DeleteCurrentRecord();
        QCOMPARE(folioman::win::dialogs::shown().size(), 1);
        QCOMPARE(one("SELECT COUNT(*) FROM sdictionary WHERE gfield='SettingsGone'"), QString("0"));
        QCOMPARE(page->CDS->changeCount(), 0);
    }

    void autoCopyFieldsThroughTheTablePage()
    {
        press("PNGButton7");
        auto *page = qobject_cast<TfrEditCnfg *>(options()->page(TfrOptions::EditCnfg));
        QVERIFY(page);
        locate(page->CDS, "tablename", "utwsjh");
        QTRY_VERIFY(formWidget<TPNGButton>(page, "btEdit1")->isVisible());
        shot("editcnfg");
        QCOMPARE(formWidget<TPNGButton>(page, "btEdit1")->caption(), QString("修改"));
        clickAt(formWidget<TPNGButton>(page, "btEdit1"), {5, 5});
        auto *sub = qobject_cast<TfrEditAutoCopy *>(page->subPage());
        QVERIFY(sub);
        QCOMPARE(sub->tableName(), QString("utwsjh"));
        QVERIFY2(sub->CDS->recordCount() == 17, qPrintable(QString::number(sub->CDS->recordCount())));
        QVERIFY(formWidget<QFrame>(options(), "Panel5")->isVisible());
        QCOMPARE(formWidget<QFrame>(options(), "Panel5")->width(), 450);
        QVERIFY(!formWidget<TBox>(options(), "Box1")->isEnabled());
        QVERIFY(!formWidget<TBox>(options(), "Box2")->isEnabled());
        shot("autocopy");

        // FondsNo (2), FilingYear (3) are ticked; tick Responser (6), untick FilingYear.
        locate(sub->CDS, "gfield", "Responser");
        QVERIFY(sub->ToggleFlag(sub->CDS->currentRow()));
        locate(sub->CDS, "gfield", "FilingYear");
        QVERIFY(sub->ToggleFlag(sub->CDS->currentRow()));
        QCOMPARE(one("SELECT allowcopy FROM dbugridinterface WHERE tablename='utwsjh' AND gfield='Responser'"), QString("0"));
        QPointer<QWidget> gone = sub;
        m_toasts.clear();
        clickAt(formWidget<TPNGButton>(sub, "PNGButton3"), {5, 5});
        QTRY_VERIFY(!gone);
        QCOMPARE(m_toasts.value(0), qMakePair(QStringLiteral("已保存"), 600));
        const QString expected = "FondsNo,Responser,CategoryNo,FolderUnit,Retention,Security,WarehouseID";
        QCOMPARE(one("SELECT copyfield FROM dbtableinfo WHERE tablename='utwsjh'"), expected);
        QCOMPARE(page->CDS->fieldByName("copyfield")->asString(), expected);
        QVERIFY(!formWidget<QFrame>(options(), "Panel5")->isVisible());
        QVERIFY(formWidget<TBox>(options(), "Box1")->isEnabled());
        QCOMPARE(page->CDS->changeCount(), 0);
    }

    void autoCopyWithoutTicksOnlyCloses()
    {
        const QString before = one("SELECT copyfield FROM dbtableinfo WHERE tablename='wsdj'");
        press("PNGButton7");
        auto *page = qobject_cast<TfrEditCnfg *>(options()->page(TfrOptions::EditCnfg));
        locate(page->CDS, "tablename", "wsdj");
        page->btEdit1Click();
        QPointer<QWidget> sub = page->subPage();
        QVERIFY(sub);
        m_toasts.clear();
        static_cast<TfrEditAutoCopy *>(sub.data())->PNGButton3Click();
        QTRY_VERIFY(!sub);
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(one("SELECT copyfield FROM dbtableinfo WHERE tablename='wsdj'"), before);
    }

    void formulaIsWritten()
    {
        press("PNGButton7");
        auto *page = qobject_cast<TfrEditCnfg *>(options()->page(TfrOptions::EditCnfg));
        locate(page->CDS, "tablename", "wsdj");
        page->btEdit2Click();
        auto *js = qobject_cast<TfrEditJs *>(page->subPage());
        QVERIFY(js);
        QCOMPARE(formWidget<QFrame>(options(), "Panel5")->width(), 500);
        shot("formula");
        QCOMPARE(formWidget<QLabel>(js, "Label2")->text(), QString("收发文登记"));
        const QString script = "档号=全宗号+'–'+\"x\\y\";";
        formWidget<QPlainTextEdit>(js, "Memo1")->setPlainText(script);
        QPointer<QWidget> gone = js;
        clickAt(formWidget<TPNGButton>(js, "PNGButton3"), {5, 5});
        QTRY_VERIFY(!gone);
        QCOMPARE(one("SELECT jscript FROM dbtableinfo WHERE tablename='wsdj'"), script);
        QCOMPARE(page->CDS->fieldByName("jscript")->asString(), script);
    }

    void navigationFieldsAreOrdered()
    {
        exec("UPDATE dbugridinterface SET allowgroup=0 WHERE tablename='utwsjh'");
        exec("UPDATE dbugridinterface SET allowgroup=1 WHERE tablename='utwsjh' AND gfield IN ('Retention','FilingYear')");
        exec("UPDATE dbugridinterface SET allowgroup=0 WHERE tablename='utwsjh' AND gfield='FilingYear'");
        // FilingYear's row comes first on the server, but its place in the layout is after
        // Retention: the lists follow the layout.
        exec("UPDATE dbugridinterface SET dorder=20 WHERE tablename='utwsjh' AND gfield='FilingYear'");
        press("PNGButton8");
        auto *page = qobject_cast<TfrNavigateCnfg *>(options()->page(TfrOptions::NavigateCnfg));
        QVERIFY(page);
        locate(page->CDS, "tablename", "utwsjh");
        QCOMPARE(page->CDS->fieldByName("class_desc")->asString().isEmpty(), false);
        page->btEdit1Click();
        auto *sub = qobject_cast<TfrNavigateField *>(page->subPage());
        QVERIFY(sub);
        locate(sub->CDS, "gfield", "Note");
        QVERIFY(!sub->ToggleFlag(sub->CDS->currentRow())); // a fixed field
        locate(sub->CDS, "gfield", "FilingYear");
        QVERIFY(sub->ToggleFlag(sub->CDS->currentRow()));
        sub->PNGButton3Click();
        QVERIFY(formWidget<TBox>(sub, "Box1")->isVisible());
        QVERIFY(!formWidget<TDBGridEh>(sub, "DBGrid1")->isVisible());
        shot("navigate-order");
        // Joined in dorder: 保管期限 (11) before 归档年度 (20).
        QCOMPARE(formWidget<TLiBox>(sub, "ListBox1")->count(), 2);
        QCOMPARE(formWidget<TLiBox>(sub, "ListBox1")->item(0)->text(), QString("保管期限"));
        QCOMPARE(formWidget<TLiBox>(sub, "ListBox1")->item(1)->text(), QString("归档年度"));
        formWidget<TLiBox>(sub, "ListBox1")->setCurrentRow(1);
        sub->PNGButton1Click();
        QCOMPARE(formWidget<TLiBox>(sub, "ListBox1")->currentRow(), 0);
        sub->PNGButton1Click(); // not above the first
        QCOMPARE(formWidget<TLiBox>(sub, "ListBox1")->item(0)->text(), QString("归档年度"));
        QPointer<QWidget> gone = sub;
        sub->PNGButton4Click();
        QTRY_VERIFY(!gone);
        exec("UPDATE dbugridinterface SET dorder=3 WHERE tablename='utwsjh' AND gfield='FilingYear'");
        QCOMPARE(one("SELECT groupfield FROM dbtableinfo WHERE tablename='utwsjh'"), QString("FilingYear,Retention"));
        QCOMPARE(page->CDS->fieldByName("groupfield")->asString(), QString("FilingYear,Retention"));
        shot("navigate");
    }

    void singleOrNoNavigationFieldIsWrittenDirectly()
    {
        press("PNGButton8");
        auto *page = qobject_cast<TfrNavigateCnfg *>(options()->page(TfrOptions::NavigateCnfg));
        locate(page->CDS, "tablename", "utwsjh");
        page->btEdit1Click();
        auto *sub = qobject_cast<TfrNavigateField *>(page->subPage());
        for (int r = 0; r < sub->CDS->recordCount(); ++r)
            if (sub->CDS->valueAt(r, sub->CDS->fieldByName("allowgroup")->index()).toInt() == 1)
                QVERIFY(sub->ToggleFlag(r));
        QPointer<QWidget> gone = sub;
        sub->PNGButton3Click();
        QTRY_VERIFY(!gone);
        QCOMPARE(one("SELECT groupfield FROM dbtableinfo WHERE tablename='utwsjh'"), QString(""));
    }

    void categoryListFollowsTheCategoryRights()
    {
        Globals().CurrentUser.user_able2 = 0;
        press("PNGButton8");
        auto *page = qobject_cast<TfrNavigateCnfg *>(options()->page(TfrOptions::NavigateCnfg));
        QCOMPARE(page->CDS->recordCount(), 0);
        QVERIFY(!formWidget<TPNGButton>(page, "btEdit1")->isVisible());
    }

    void searchFieldsAreRebuilt()
    {
        QWidget host;
        host.resize(450, 600);
        auto *page = TfrConfigGrid::CreateIn(&host, "utwsjh", &host);
        page->resize(450, 600);
        host.show();
        FlaggedFields rebuilt;
        page->Rebuilt = [&](const FlaggedFields &f) { rebuilt = f; };
        locate(page->CDS, "gfield", "MainTitle");
        QVERIFY(!page->ToggleFlag(page->CDS->currentRow()));
        // A click on the flag cell toggles it; a click on another cell does not.
        locate(page->CDS, "gfield", "Responser");
        const int row = page->CDS->currentRow();
        const int flagCol = formWidget<TDBGridEh>(page, "DBGrid1")->columnIndex(formWidget<TDBGridEh>(page, "DBGrid1")->ColumnByField("allowquery"));
        const QModelIndex flagCell = formWidget<TDBGridEh>(page, "DBGrid1")->model()->index(row, flagCol);
        const QModelIndex nameCell = formWidget<TDBGridEh>(page, "DBGrid1")->model()->index(row, flagCol - 1);
        QTest::mouseClick(formWidget<TDBGridEh>(page, "DBGrid1")->viewport(), Qt::LeftButton, {}, formWidget<TDBGridEh>(page, "DBGrid1")->visualRect(nameCell).center());
        QCOMPARE(page->CDS->changeCount(), 0);
        QTest::mouseClick(formWidget<TDBGridEh>(page, "DBGrid1")->viewport(), Qt::LeftButton, {}, formWidget<TDBGridEh>(page, "DBGrid1")->visualRect(flagCell).center());
        QCOMPARE(page->CDS->fieldByName("allowquery")->asInteger(), 0);
        QCOMPARE(page->CDS->changeCount(), 1);
        shot("configgrid", page);
        locate(page->CDS, "gfield", "DocNo");
        page->CDS->edit();
        page->CDS->fieldByName("gdescription")->setAsString("发文字号");
        page->CDS->post();
        page->PNGButton3Click();
        const QString fields = "ArchiveNo,FondsNo,FilingYear,DocNo,MainTitle,CreateDate,SbtWord,CategoryNo,FolderUnit,Retention,Security,WarehouseID,Note";
        QCOMPARE(one("SELECT keyWordfield FROM dbtableinfo WHERE tablename='utwsjh'"), fields);
        QVERIFY(one("SELECT keyWordDescr FROM dbtableinfo WHERE tablename='utwsjh'").startsWith("档号,全宗号,归档年度,发文字号,题名,成文日期"));
        QCOMPARE(rebuilt.fields, fields.left(100));
    }

    void deletedLayoutRowIsSentAtOnce()
    {
        exec("INSERT INTO dbugridinterface (tablename, gfield, gdescription, dorder, allowquery) VALUES ('wsdj', 'SettingsTmp', '临时', 99, 1)");
        QWidget host;
        auto *page = TfrConfigGrid::CreateIn(&host, "wsdj", &host);
        bool rebuilt = false;
        page->Rebuilt = [&](const FlaggedFields &) { rebuilt = true; };
        QVERIFY(one("SELECT keyWordfield FROM dbtableinfo WHERE tablename='wsdj'") != "<none>");
        locate(page->CDS, "gfield", "SettingsTmp");
        // Cancelled: nothing goes.
        folioman::win::dialogs::setNextAnswer(QMessageBox::Cancel);
        formWidget<TDBGridEh>(page, "DBGrid1")->DeleteCurrentRecord();
        QCOMPARE(one("SELECT COUNT(*) FROM dbugridinterface WHERE gfield='SettingsTmp'"), QString("1"));
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        formWidget<TDBGridEh>(page, "DBGrid1")->DeleteCurrentRecord();
        QCOMPARE(one("SELECT COUNT(*) FROM dbugridinterface WHERE gfield='SettingsTmp'"), QString("0"));
        // Confirming afterwards rebuilds the list without the removed field.
        exec("UPDATE dbtableinfo SET keyWordfield='SettingsTmp' WHERE tablename='wsdj'");
        page->PNGButton3Click();
        QVERIFY(rebuilt);
        QVERIFY(!one("SELECT keyWordfield FROM dbtableinfo WHERE tablename='wsdj'").contains("SettingsTmp"));
        QVERIFY(one("SELECT keyWordfield FROM dbtableinfo WHERE tablename='wsdj'").startsWith("DocNo,MainTitle,Responser"));
    }

    void failedFlagSaveKeepsThePageOpen()
    {
        exec("INSERT INTO dbugridinterface (tablename, gfield, gdescription, dorder, allowcopy) VALUES ('wsdj', 'SettingsLost', '丢失', 98, 0)");
        press("PNGButton7");
        auto *page = qobject_cast<TfrEditCnfg *>(options()->page(TfrOptions::EditCnfg));
        locate(page->CDS, "tablename", "wsdj");
        const QString before = page->CDS->fieldByName("copyfield")->asString();
        page->btEdit1Click();
        QPointer<TfrEditAutoCopy> sub = qobject_cast<TfrEditAutoCopy *>(page->subPage());
        QVERIFY(sub);
        locate(sub->CDS, "gfield", "SettingsLost");
        QVERIFY(sub->ToggleFlag(sub->CDS->currentRow()));
        // The layout row is gone on the server before the tick arrives.
        exec("DELETE FROM dbugridinterface WHERE gfield='SettingsLost'");
        m_toasts.clear();
        sub->PNGButton3Click();
        QCOMPARE(m_toasts.size(), 1);
        QVERIFY(m_toasts.at(0).first.startsWith(QStringLiteral("保存失败!")));
        QCoreApplication::processEvents();
        QVERIFY(sub);
        QCOMPARE(sub->CDS->changeCount(), 1);
        QVERIFY(formWidget<QFrame>(options(), "Panel5")->isVisible());
        QCOMPARE(page->CDS->fieldByName("copyfield")->asString(), before);
        QCOMPARE(one("SELECT copyfield FROM dbtableinfo WHERE tablename='wsdj'"), before);
        // Closing drops the tick.
        clickAt(formWidget<TPNGButton>(sub, "btClose"), {5, 5});
        QTRY_VERIFY(!sub);
        QVERIFY(formWidget<TBox>(options(), "Box1")->isEnabled());
    }

    void killFrameOnlyClosesTheToast()
    {
        press("PNGButton1");
        QWidget *page = options()->page(TfrOptions::SysInfo);
        ShowTips(QStringLiteral("一条提示"), 60000);
        QVERIFY(currentToast());
        QCoreApplication::postEvent(options(), new folioman::kit::KitMessage(folioman::kit::WM_KILLFRAME, 0));
        QTRY_VERIFY(!currentToast());
        QCOMPARE(options()->page(TfrOptions::SysInfo), page);
        QCOMPARE(options()->frontPage(), page);
    }

    void doubleClickActionIsKept()
    {
        KillFrameHost host;
        Globals().DblClickOption = 0;
        host.resize(300, 220);
        auto *page = TfrConfigMouse::CreateIn(&host, "utwsjh", &host);
        page->resize(300, 220);
        host.show();
        QCOMPARE(formWidget<QListWidget>(page, "ListBox1")->item(0)->checkState(), Qt::Checked);
        shot("configmouse", &host);
        formWidget<QListWidget>(page, "ListBox1")->setCurrentRow(2);
        page->ListBox1Click();
        QCOMPARE(Globals().DblClickOption, 2);
        QCOMPARE(folioman::win::TIniFile(Globals().SettingsFile).ReadInteger(SecSystem, "双击选项", -1), 2);
        QCOMPARE(formWidget<QListWidget>(page, "ListBox1")->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(formWidget<QListWidget>(page, "ListBox1")->item(2)->checkState(), Qt::Checked);
        QTRY_COMPARE(host.kills, 1);
        // Closing without a choice keeps the action.
        clickAt(formWidget<TPNGButton>(page, "btClose"), {5, 5});
        QTRY_COMPARE(host.kills, 2);
        QCOMPARE(folioman::win::TIniFile(Globals().SettingsFile).ReadInteger(SecSystem, "双击选项", -1), 2);
    }
};

int main(int argc, char *argv[])
{
    folioman::test::prepareEnvironment();
    TLumWebBrowser::prepareProcess();
    QApplication app(argc, argv);
    TestSettings tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_settings.moc"
