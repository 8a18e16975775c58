// The client against the real server program: vaultkeeper registered in this run's state
// folder, activated by the data module over the registry substitute, with its embedded
// database. Logon, the four remote calls, the system values, pick lists, the print-template
// chooser and the grid layouts through dbugridinterface.
#include "FormWidgets.h"
#include "TestSupport.h"
#include "ClientFixture.h"

#include "ButtonEdit.h"
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "DBGridEh.h"
#include "Dialogs.h"
#include "Error.h"
#include "IniFile.h"
#include "Label.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "Paths.h"
#include "cDM.h"
#include "fmLogon.h"
#include "fmMain.h"
#include "fmShowTop.h"
#include "frBase.h"
#include "frSelPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>

using folioman::test::formWidget;

using namespace folioman::kit;

using folioman::Error;
using folioman::data::TClientDataSet;
using folioman::win::TIniFile;
using namespace folioman::client;

namespace {

// Fills the logon window that ExecuteLogon is about to show and presses the button.
void logOnWhenShown(const QString &account, const QString &password, bool remember)
{
    QTimer::singleShot(0, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TfmLogon *>(w);
            if (!form || !form->isVisible())
                continue;
            formWidget<TButtonEdit>(form, "edtUser")->setText(account);
            formWidget<TButtonEdit>(form, "editPW")->setText(password);
            formWidget<QCheckBox>(form, "CheckBox1")->setChecked(remember);
            form->btLoginClick();
            return;
        }
        logOnWhenShown(account, password, remember);
    });
}

QStringList columnFields(const TDBGridEh &grid)
{
    QStringList fields;
    for (const TColumnEh *c : grid.Columns())
        fields << c->FieldName();
    return fields;
}

} // namespace

class TestDataServer : public QObject
{
    Q_OBJECT

    folioman::test::ClientFixture m_fx;

    static QString iniPath() { return folioman::test::ClientFixture::iniPath(); }

    // A statement of the test's own; a failure fails the test.
    static bool exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        if (code != 0)
            qWarning("%s: %s", qPrintable(sql), qPrintable(cDM->LastError()));
        return code == 0;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QProcess::execute(folioman::win::programPath(QStringLiteral("vaultkeeper")),
                                   {QStringLiteral("/regserver")}),
                 0);
        m_fx.start();
        // The first start creates the database.
        cDM->DCOMCon.setActivationTimeout(120000);
    }

    void cleanupTestCase()
    {
        m_fx.stop();
    }

    void init()
    {
        m_fx.toasts.clear();
        folioman::win::dialogs::clear();
    }

    void callsBeforeTheLogonAreRefused()
    {
        const QString text = QStringLiteral("未连接主机,无指定帐套!");
        folioman::data::DataPacket packet;
        try {
            cDM->QueryData(QStringLiteral("SELECT 1"), packet);
            QFAIL("QueryData answered");
        } catch (const Error &e) {
            QCOMPARE(e.text(), text);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!cDM->DCOMCon.isOpen());
        int code = 5;
        QVERIFY_THROWS_EXCEPTION(Error, cDM->ExecCommand(QStringLiteral("SELECT 1"), code));
        QCOMPARE(code, 5);
        QVERIFY_THROWS_EXCEPTION(Error, cDM->ApplyDelta(QStringLiteral("dboper"), {}, QStringLiteral("row_id")));
        QVERIFY(!cDM->DCOMCon.isOpen());
    }

    void wrongPasswordKeepsTheWindowOpen()
    {
        TfmLogon form;
        form.show();
        formWidget<TButtonEdit>(&form, "edtUser")->setText(QStringLiteral("admin"));
        formWidget<TButtonEdit>(&form, "editPW")->setText(QStringLiteral("not-the-password"));
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(formWidget<TPNGButton>(&form, "btLogin"), Qt::LeftButton, {}, formWidget<TPNGButton>(&form, "btLogin")->rect().center());
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("帐号或密码无效!"));
        QCOMPARE(shown.at(0).caption, QStringLiteral("档案管理"));
        QVERIFY(form.isVisible());
        QVERIFY(!form.accepted());
        QVERIFY(Globals().CurrentSob.isEmpty());
        QCOMPARE(Globals().CurrentUser.row_id, 0);
        QVERIFY(cDM->DCOMCon.isOpen()); // the server was started for the try
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void rightPasswordLogsOnAndIsRemembered()
    {
        logOnWhenShown(QStringLiteral("admin"), QStringLiteral("908172"), true);
        QVERIFY(ExecuteLogon());
        QCOMPARE(Globals().CurrentSob, QStringLiteral("folioman"));
        QCOMPARE(Globals().CurrentUser.account, QStringLiteral("admin"));
        QCOMPARE(Globals().CurrentUser.user_name, QStringLiteral("admin"));
        QVERIFY(Globals().CurrentUser.user_pw.isEmpty());
        QVERIFY(Globals().CurrentUser.row_id > 0);
        QVERIFY(Globals().CurrentUser.user_able != 0);

        const TIniFile ini(iniPath());
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("记住"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("帐号"), QString()), QStringLiteral("admin"));
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("密码"), QStringLiteral("x")), QString());
        QCOMPARE(ini.ReadSection(SecAccounts), QStringList{QStringLiteral("admin")});
        QVERIFY(!folioman::test::readFile(iniPath()).contains("908172"));
        QCOMPARE(m_fx.vault.kept.value(QStringLiteral("admin")), QStringLiteral("908172"));
    }

    void rememberWithoutAKeyringTellsOnceAndKeepsTheAccount()
    {
        m_fx.vault.kept.clear();
        m_fx.vault.answers = false; // no keyring answers on this desktop
        const auto restore = qScopeGuard([this] { m_fx.vault.answers = true; });
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok); // taken only if told twice
        for (int logon = 0; logon < 2; ++logon) {
            logOnWhenShown(QStringLiteral("admin"), QStringLiteral("908172"), true);
            QVERIFY(ExecuteLogon());
        }
        QList<QString> told;
        for (const auto &shown : folioman::win::dialogs::shown())
            if (shown.kind == folioman::win::dialogs::Shown::MessageBox)
                told << shown.text;
        QCOMPARE(told, QList<QString>{NoKeyringText});
        const TIniFile ini(iniPath());
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("帐号"), QString()), QStringLiteral("admin"));
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("记住"), QString()), QStringLiteral("1"));
        QVERIFY(!folioman::test::readFile(iniPath()).contains("908172"));
        QVERIFY(m_fx.vault.kept.isEmpty());
    }

    void logonWithoutRememberForgetsEveryAccount()
    {
        TIniFile ini(iniPath());
        ini.WriteString(SecAccounts, QStringLiteral("clerk"), QString());
        m_fx.vault.kept.insert(QStringLiteral("clerk"), QStringLiteral("pw"));
        logOnWhenShown(QStringLiteral("admin"), QStringLiteral("908172"), false);
        QVERIFY(ExecuteLogon());
        ini.Reload();
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("记住"), QString()), QStringLiteral("0"));
        QVERIFY(!ini.ValueExists(SecSystem, QStringLiteral("帐号")));
        QVERIFY(!ini.ValueExists(SecSystem, QStringLiteral("密码")));
        QVERIFY(!ini.SectionExists(SecAccounts));
        QVERIFY(m_fx.vault.kept.isEmpty());
    }

    void failedQueryRaisesTheServersTextWithTheDefaultCursor()
    {
        folioman::data::DataPacket packet;
        try {
            cDM->QueryData(QStringLiteral("SELECT * FROM no_such_table"), packet);
            QFAIL("QueryData answered");
        } catch (const Error &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("1146,")), qPrintable(e.text()));
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void bigAnswerComesWholeAndAFailedOneChangesNothing()
    {
        // Enough rows for the answer to come in several parts, each decoded as it arrives.
        const QString numbers = QStringLiteral("WITH s AS (SELECT seq AS n FROM seq_1_to_40000) ");
        const QString sql = numbers + QStringLiteral("SELECT n, CONCAT('第', n, '行') AS t, n / 8 AS d FROM s ORDER BY n");
        TClientDataSet cds;
        cDM->QueryData(sql, cds);
        folioman::data::DataPacket whole; // the same answer as one reply
        cDM->QueryData(sql, whole);
        QCOMPARE(cds.recordCount(), 40000);
        QCOMPARE(whole.rows.size(), 40000);
        for (int row = 0; row < cds.recordCount(); ++row)
            for (int field = 0; field < 3; ++field)
                if (cds.valueAt(row, field) != whole.rows.at(row).at(field))
                    QFAIL(qPrintable(QStringLiteral("row %1, field %2 differs").arg(row).arg(field)));
        QCOMPARE(cds.valueAt(39999, 1).toString(), QStringLiteral("第40000行"));

        // A statement failing at row 30,000, long after the first rows went out: the error
        // reaches the caller, the dataset keeps what it held and the connection serves on.
        try {
            cDM->QueryData(numbers + QStringLiteral("SELECT n, IF(n = 30000, (SELECT 1 UNION SELECT 2), n) AS t "
                                                    "FROM s ORDER BY n"),
                           cds);
            QFAIL("QueryData answered");
        } catch (const Error &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("1242,")), qPrintable(e.text()));
        }
        QCOMPARE(cds.recordCount(), 40000);
        QCOMPARE(cds.valueAt(0, 1).toString(), QStringLiteral("第1行"));
        cDM->QueryData(QStringLiteral("SELECT 7 AS n"), cds);
        QCOMPARE(cds.recordCount(), 1);
        QCOMPARE(cds.valueAt(0, 0).toInt(), 7);
    }

    void execCommandAnswersErrorNumbers()
    {
        QVERIFY(exec(QStringLiteral("CREATE TABLE t_dup (k INT PRIMARY KEY)")));
        int code = 77;
        QCOMPARE(cDM->ExecCommand(QStringLiteral("INSERT INTO t_dup VALUES (1); INSERT INTO t_dup VALUES (2)"), code), 2);
        QCOMPARE(code, 77); // untouched on success
        QCOMPARE(cDM->ExecCommand(QStringLiteral("INSERT INTO t_dup VALUES (1)"), code), 0);
        QCOMPARE(code, 1062);
        QVERIFY(cDM->LastError().startsWith(QStringLiteral("1062,")));

        // Failures that are not the database's carry no number: no exception, code -1, the
        // text kept for the caller's toast. A connection that is not open ...
        TcDM other;
        code = 0;
        QCOMPARE(other.ExecCommand(QStringLiteral("INSERT INTO t_dup VALUES (3)"), code), 0);
        QCOMPARE(code, -1);
        QVERIFY(!other.LastError().isEmpty());
        // ... and a server object that is not logged on.
        other.OpenConnection();
        code = 0;
        QCOMPARE(other.ExecCommand(QStringLiteral("INSERT INTO t_dup VALUES (3)"), code), 0);
        QCOMPARE(code, -1);
        QCOMPARE(other.LastError(), QStringLiteral("尚未登录, 请先登录"));
    }

    void systemValuesComeFromDbSysvalue()
    {
        QVERIFY(exec(QStringLiteral("UPDATE dbSysvalue SET ini_value='测试系统' WHERE ini_desc='系统名称'")));
        QVERIFY(exec(QStringLiteral("UPDATE dbSysvalue SET ini_value='某某单位' WHERE ini_desc='企业名称';"
                                  "UPDATE dbSysvalue SET ini_value='Z001' WHERE ini_desc='全宗号'")));
        cDM->LoadSysValues();
        QCOMPARE(Globals().SystemName, QStringLiteral("测试系统"));
        QCOMPARE(Globals().ProviderName, QStringLiteral("folioman"));
        QCOMPARE(Globals().CorpName, QStringLiteral("某某单位"));
        QCOMPARE(Globals().FondsNo, QStringLiteral("Z001"));
        QCOMPARE(Globals().CorpAbbr, QStringLiteral("典藏"));
        QVERIFY(Globals().DefaultInStore);

        QVERIFY(exec(QStringLiteral("DELETE FROM dbSysvalue WHERE ini_desc='系统名称'")));
        QVERIFY(exec(QStringLiteral("UPDATE dbSysvalue SET ini_value='默认不入库' WHERE ini_desc='档案实体状态'")));
        cDM->LoadSysValues();
        QCOMPARE(Globals().SystemName, QStringLiteral("典藏档案管理系统"));
        QVERIFY(!Globals().DefaultInStore);
    }

    void pickListsAreLookedUpByQuotedName()
    {
        QVERIFY(exec(QStringLiteral("INSERT INTO sdictionary (gfield, cvalue) VALUES ('seclevel','秘密;机密'),"
                                    "('it''s','a;b')")));
        QCOMPARE(cDM->GetPickList(QStringLiteral("seclevel")), QStringLiteral("秘密;机密"));
        QCOMPARE(cDM->GetPickList(QStringLiteral("it's")), QStringLiteral("a;b"));
        QCOMPARE(cDM->GetPickList(QStringLiteral("nothing")), QString());
        QCOMPARE(cDM->GetPickList(QStringLiteral("x' OR '1'='1")), QString());
    }

    void applyRowAndDelta()
    {
        TClientDataSet cds;
        cDM->QueryData(QStringLiteral("SELECT * FROM sdictionary WHERE gfield='seclevel'"), cds);
        QCOMPARE(cds.recordCount(), 1);
        cds.append();
        cds.fieldByName(QStringLiteral("gfield"))->setAsString(QStringLiteral("docclass"));
        cds.fieldByName(QStringLiteral("cvalue"))->setAsString(QStringLiteral("文书;科技"));
        cds.post();
        const int rowId = cDM->ApplyRow(QStringLiteral("sdictionary"), cds.delta(), QStringLiteral("row_id"));
        QVERIFY(rowId > 0);
        cds.mergeChangeLog();
        cds.first();
        cds.edit();
        cds.fieldByName(QStringLiteral("cvalue"))->setAsString(QStringLiteral("绝密"));
        cds.post();
        QCOMPARE(cDM->ApplyDelta(QStringLiteral("sdictionary"), cds.delta(), QStringLiteral("row_id")), 0);
        QCOMPARE(cDM->GetPickList(QStringLiteral("seclevel")), QStringLiteral("绝密"));
        QCOMPARE(cDM->GetPickList(QStringLiteral("docclass")), QStringLiteral("文书;科技"));
    }

    void templateChooserSizes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("columns");
        QTest::newRow("none") << 0 << QSize() << 0;
        QTest::newRow("one") << 1 << QSize() << 0;
        QTest::newRow("five") << 5 << QSize(320, 280) << 1;
        QTest::newRow("ten") << 10 << QSize(320, 365) << 1;
        QTest::newRow("eleven") << 11 << QSize(450, 300) << 2;
    }

    void templateChooserSizes()
    {
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(int, columns);
        // The key holds a quote, as report names may; an unnamed template is never offered.
        const QString key = QStringLiteral("利用'查询%1").arg(count);
        const QString quotedKey = QStringLiteral("'利用''查询%1'").arg(count);
        QVERIFY(exec(QStringLiteral("INSERT INTO dbfrtemplate (tablename, name, forder) VALUES (%1, '', 0)").arg(quotedKey)));
        for (int i = 0; i < count; ++i)
            QVERIFY(exec(QStringLiteral("INSERT INTO dbfrtemplate (tablename, name, forder) VALUES (%1, '模板%2', %3)")
                     .arg(quotedKey)
                     .arg(i)
                     .arg(count - i)));

        TfmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QList<QPair<QString, int>> chosen;
        main.SelectPrintTemplate(key, [&](const QString &name, int rowId) { chosen.append({name, rowId}); });
        if (count == 0) {
            QCOMPARE(m_fx.toasts, (QList<QPair<QString, int>>{{QStringLiteral("无有打印模板!请在后台创建打印的模板!"), 2500}}));
            QVERIFY(!main.overlayShown());
            QVERIFY(chosen.isEmpty());
            return;
        }
        if (count == 1) {
            QVERIFY(!main.overlayShown());
            QCOMPARE(chosen.size(), 1);
            QCOMPARE(chosen.at(0).first, QStringLiteral("模板0"));
            QVERIFY(chosen.at(0).second > 0);
            return;
        }
        QVERIFY(main.overlayShown());
        QCOMPARE(formWidget<TOverlayPanel>(&main, "Panel0")->size(), size);
        QCOMPARE(formWidget<TOverlayPanel>(&main, "Panel0")->pos(),
                 QPoint((main.width() - size.width()) / 2, (main.height() - size.height()) / 2 + 30));
        QCOMPARE(main.overlayFrame()->parentWidget(), formWidget<TOverlayPanel>(&main, "Panel0"));
        auto *chooser = qobject_cast<TfrSelPrint *>(main.overlayFrame());
        QVERIFY(chooser);
        QCOMPARE(chooser->TemplateCount, count);
        QCOMPARE(chooser->columns(), columns);
        // Listed by forder: the last inserted comes first.
        QCOMPARE(chooser->templateName(0), QStringLiteral("模板%1").arg(count - 1));
        QVERIFY(chosen.isEmpty());

        // A drag on the chooser moves the overlay panel inside the window, not the window.
        const QPoint panelAt = formWidget<TOverlayPanel>(&main, "Panel0")->pos();
        const QPoint windowAt = main.pos();
        const QPoint press(chooser->width() / 2, 4);
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, chooser->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(chooser, &e);
        };
        send(QEvent::MouseButtonPress, press, Qt::LeftButton);
        send(QEvent::MouseMove, press + QPoint(15, 10), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, press + QPoint(15, 10), Qt::NoButton);
        QCOMPARE(formWidget<TOverlayPanel>(&main, "Panel0")->pos(), panelAt + QPoint(15, 10));
        QCOMPARE(main.pos(), windowAt);

        const QRect first = formWidget<TLiBox>(chooser, "ListBox1")->ItemRect(0, formWidget<TLiBox>(chooser, "ListBox1")->wholeItem());
        QTest::mouseClick(formWidget<TLiBox>(chooser, "ListBox1")->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).first, QStringLiteral("模板%1").arg(count - 1));
        QCOMPARE(chosen.at(0).second, chooser->templateRowId(0));
        QVERIFY(!main.overlayShown());

        // The chooser's close button asks the main window to free it.
        main.SelectPrintTemplate(key, [&](const QString &name, int rowId) { chosen.append({name, rowId}); });
        chooser = qobject_cast<TfrSelPrint *>(main.overlayFrame());
        QVERIFY(main.overlayShown());
        QCOMPARE(formWidget<TPNGButton>(chooser, "btClose")->geometry().topRight(), QPoint(chooser->width() - 1, -3));
        QTest::mouseClick(formWidget<TPNGButton>(chooser, "btClose"), Qt::LeftButton, {}, formWidget<TPNGButton>(chooser, "btClose")->rect().center());
        QTRY_VERIFY(!main.overlayShown());
        QVERIFY(!main.overlayFrame());
        QCOMPARE(chosen.size(), 1);
    }

    void gridLayoutRoundTrip()
    {
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO dbugridinterface (tablename, gfield, gdescription, gwidth, galign, greadonly, gvisible,"
            " dvisible, gorder, tfname, tfsize) VALUES"
            " ('tst_layout','a','甲',10,0,0,1,1,0,'宋体',10),"
            " ('tst_layout','b','乙',64,1,1,1,0,1,'宋体',12),"
            " ('tst_layout','c','丙',63,2,0,1,1,2,'宋体',10),"
            " ('tst_layout','d','丁',65,0,0,1,1,3,'宋体',10),"
            " ('tst_layout','e','戊',80,0,0,1,-1,4,'宋体',10),"
            " ('tst_layout','','己',80,0,0,1,1,5,'宋体',10),"
            " ('tst_layout','g','庚',80,0,0,0,1,6,'宋体',10),"
            " ('other_layout','z','其他',80,0,0,1,1,0,'宋体',10)")));
        TDBGridEh grid;
        grid.setFrozenCols(1);
        cDM->LoadGridLayout(&grid, QStringLiteral("tst_layout"));
        QCOMPARE(grid.FrozenCols(), 0);
        QCOMPARE(columnFields(grid), (QStringList{"a", "b", "c", "d"}));
        QList<int> widths;
        for (const TColumnEh *c : grid.Columns())
            widths << c->Width();
        QCOMPARE(widths, (QList<int>{28, 65, 63, 65}));
        const TColumnEh *b = grid.Columns().at(1);
        QCOMPARE(b->Title(), QStringLiteral("乙"));
        QVERIFY(b->ReadOnly());
        QVERIFY(!grid.Columns().at(0)->ReadOnly());
        QCOMPARE(b->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(grid.Columns().at(2)->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(b->Font().pointSize(), 12);
        QCOMPARE(b->PopupMenu(), cDM->GridMenu);
        QVERIFY(b->TitleButton());
        QVERIFY(b->ToolTips());

        // The user drags the third column to the front and widens the last.
        grid.MoveColumn(2, 0);
        grid.Columns().at(3)->setWidth(120);
        const auto saved = [] {
            TClientDataSet rows;
            cDM->QueryData(QStringLiteral("SELECT gfield, gorder, gwidth FROM dbugridinterface WHERE"
                                          " tablename='tst_layout' AND gfield IN ('a','b','c','d') ORDER BY gorder"),
                           rows);
            QStringList out;
            for (rows.first(); !rows.eof(); rows.next())
                out << QStringLiteral("%1:%2:%3").arg(rows.fieldByName("gfield")->asString())
                           .arg(rows.fieldByName("gorder")->asInteger())
                           .arg(rows.fieldByName("gwidth")->asInteger());
            return out;
        };
        // Nothing is written while the columns are being changed.
        grid.BeginUpdate();
        cDM->SaveGridLayout(&grid, QStringLiteral("tst_layout"));
        grid.EndUpdate();
        QCOMPARE(saved(), (QStringList{"a:0:10", "b:1:64", "c:2:63", "d:3:65"}));
        cDM->SaveGridLayout(&grid, QStringLiteral("tst_layout"));
        QCOMPARE(saved(), (QStringList{"c:0:63", "a:1:28", "b:2:65", "d:3:120"}));

        TDBGridEh again;
        cDM->LoadGridLayout(&again, QStringLiteral("tst_layout"));
        QCOMPARE(columnFields(again), (QStringList{"c", "a", "b", "d"}));

        // A key is a value, never SQL.
        TDBGridEh none;
        cDM->LoadGridLayout(&none, QStringLiteral("x') OR ('1'='1"));
        QVERIFY(none.Columns().empty());
    }

    void gridMenuOrder()
    {
        QStringList items;
        for (QAction *a : cDM->GridMenu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
        QCOMPARE(items, (QStringList{"删除选中记录|", "-", "剪切选区|Ctrl+X", "复制选区|Ctrl+C", "删除选区|Ctrl+Del",
                                     "全部选择|Ctrl+A", "粘贴到光标处|Ctrl+V", "-", "查找搜索|Ctrl+F", "-",
                                     "自动调栅格宽度|", "-", "打印预览选区|Ctrl+P", "把选区另存为EXCELL文件|Ctrl+S"}));
        QVERIFY(!cDM->atDeleteDB->isEnabled());
    }

    void copyAndSortGridRows()
    {
        TClientDataSet cds;
        cDM->QueryData(QStringLiteral("SELECT row_id, gfield, gdescription, gwidth FROM dbugridinterface"
                                      " WHERE tablename='tst_layout' ORDER BY row_id"),
                       cds);
        QCOMPARE(cds.recordCount(), 7);
        TDBGridEh grid;
        grid.setDataSet(&cds);
        grid.AddAllColumns();
        grid.show();
        cds.setRecNo(4);
        const auto select = [&grid](int row) {
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        select(1);
        select(2);
        select(5);
        std::unique_ptr<TClientDataSet> copy(cDM->CopyGridRows(&grid));
        QCOMPARE(copy->recordCount(), 3);
        QCOMPARE(cds.recNo(), 4);
        QStringList fields;
        for (copy->first(); !copy->eof(); copy->next())
            fields << copy->fieldByName("gdescription")->asString();
        QCOMPARE(fields, (QStringList{"乙", "丙", "己"}));
        QVERIFY(!copy->fieldByName("row_id")->readOnly());

        grid.ClearSelection();
        std::unique_ptr<TClientDataSet> all(cDM->CopyGridRows(&grid));
        QCOMPARE(all->recordCount(), 7);
        QVERIFY(!QGuiApplication::overrideCursor());

        // Sorting by a column: descending first, ascending on the next click.
        TColumnEh *width = grid.ColumnByField(QStringLiteral("gwidth"));
        QVERIFY(cDM->SortByColumn(width));
        cds.first();
        QCOMPARE(cds.fieldByName("gwidth")->asInteger(), 120); // widened in the layout test
        QCOMPARE(width->SortMarker(), TSortMarker::Down);
        QVERIFY(cDM->SortByColumn(width));
        cds.first();
        QCOMPARE(cds.fieldByName("gwidth")->asInteger(), 28); // saved at its shown width
        QCOMPARE(width->SortMarker(), TSortMarker::Up);
    }

    void memoColumnsAreNotSorted()
    {
        TClientDataSet cds;
        cDM->QueryData(QStringLiteral("SELECT row_id, frfcontent FROM dbfrtemplate ORDER BY row_id"), cds);
        TDBGridEh grid;
        grid.setDataSet(&cds);
        grid.AddAllColumns();
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        cds.first();
        const int firstRow = cds.fieldByName("row_id")->asInteger();
        QVERIFY(!cDM->SortByColumn(grid.ColumnByField(QStringLiteral("frfcontent"))));
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("该字段类型不支持排序!"));
        QCOMPARE(shown.at(0).caption, QStringLiteral("提示"));
        cds.first();
        QCOMPARE(cds.fieldByName("row_id")->asInteger(), firstRow);
    }

    void controlsAreCreatedByClassName()
    {
        TfrBase frame;
        auto *panel = new QWidget(&frame);
        new TLabel(&frame);
        new TLabel(panel);
        QWidget *label = cDM->CreateControlByClassName(QStringLiteral("TLabel"), &frame, panel);
        QVERIFY(qobject_cast<TLabel *>(label));
        QCOMPARE(label->objectName(), QStringLiteral("TLabel2"));
        QCOMPARE(label->parentWidget(), panel);
        QCOMPARE(cDM->CreateControlByClassName(QStringLiteral("TPNGButton"), &frame, panel)->objectName(),
                 QStringLiteral("TPNGButton0"));
        try {
            cDM->CreateControlByClassName(QStringLiteral("TNoSuchEdit"), &frame, panel);
            QFAIL("created an unregistered class");
        } catch (const Error &e) {
            QCOMPARE(e.text(), QStringLiteral("Class TNoSuchEdit not found"));
        }
        RegisterControlClass(QStringLiteral("TTimerLike"), &QObject::staticMetaObject,
                             [](QWidget *parent) { return new QObject(parent); });
        QVERIFY(!cDM->CreateControlByClassName(QStringLiteral("TTimerLike"), &frame, panel));
        UnregisterControlClass(QStringLiteral("TTimerLike"));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestDataServer)
#include "tst_dataserver.moc"
