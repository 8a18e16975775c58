// Archiving against the real vaultkeeper, from the real main window: ticked pre-archive
// volumes go to the formal library with their documents and grand-documents and one log row
// each, other operators' ticks and rows outside the account's roles stay; the document
// register's ticked rows are copied into utwsjh.
#include "Archiving.h"
#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "Error.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "Dialogs.h"
#include "FormWidgets.h"
#include "ModuleWidgets.h"
#include "IceTabSet.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "RecordCategory.h"
#include "RecordModules.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "cDM.h"
#include "fmMain.h"
#include "frConfirm.h"
#include "frData.h"
#include "frDataEdit.h"
#include "frDataFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using namespace folioman::kit;
using namespace folioman::client;
using folioman::test::RecordCategory;
using folioman::test::formWidget;



class TestArchiving : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fx;
    TUserRec m_admin;
    std::unique_ptr<TfmMain> m_main;
    RecordCategory m_cat; // three levels: volumes, documents, grand-documents

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QVERIFY2(code == 0, qPrintable(cDM->LastError() + "\n" + sql));
    }
    QString value(const QString &sql)
    {
        folioman::data::DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.value(0).value(0).toString();
    }
    int number(const QString &sql) { return value(sql).toInt(); }
    QString t(int level) const { return m_cat.tables.at(level); }
    int insert(int level, const QString &title, int pid, int archiving, int permits = 0)
    {
        exec(QStringLiteral("INSERT INTO %1 (pid,MainTitle,ArchiveNo,FondsNo,FilingYear,archiving,permits) "
                            "VALUES (%2,%3,%4,'F0','2000',%5,%6)")
                 .arg(t(level))
                 .arg(pid)
                 .arg(QuotedSql(title), QuotedSql(title + "-号"))
                 .arg(archiving)
                 .arg(permits));
        return number("SELECT MAX(row_id) FROM " + t(level));
    }
    // archiving of the row titled title at a level.
    int state(int level, const QString &title)
    {
        return number("SELECT archiving FROM " + t(level) + " WHERE MainTitle=" + QuotedSql(title));
    }
    // The category's list in the pre-archive module of the main window, searched.
    TfrPrepareEdit *prepareList()
    {
        m_main->SkinCommand(2, 0);
        auto *box = qobject_cast<TfrPrepare *>(m_main->moduleFrame(2));
        if (!box)
            return nullptr;
        for (int i = 0; i < box->Catelog()->count(); ++i)
            if (box->Catelog()->Desc(i).class_desc == m_cat.title) {
                box->Catelog()->OpenCategory(i);
                auto *list = qobject_cast<TfrPrepareEdit *>(box->Catelog()->OpenedList(i));
                if (list) {
                    formWidget<folioman::kit::TButtonEdit>(list, "EditBox")->clear();
                    list->EditBoxButtonClick();
                }
                return list;
            }
        return nullptr;
    }
    TfrDataFile *registerList()
    {
        m_main->SkinCommand(2, 0);
        auto *box = qobject_cast<TfrPrepare *>(m_main->moduleFrame(2));
        for (int i = 0; box && i < box->Catelog()->count(); ++i)
            if (box->Catelog()->Desc(i).tablename == "wsdj") {
                box->Catelog()->OpenCategory(i);
                auto *list = qobject_cast<TfrDataFile *>(box->Catelog()->OpenedList(i));
                if (list)
                    list->EditBoxButtonClick();
                return list;
            }
        return nullptr;
    }
    static int rowOf(TfrRecordList &list, const QString &title)
    {
        const auto *f = list.CDS->findField(QStringLiteral("MainTitle"));
        for (int r = 0; f && r < list.CDS->recordCount(); ++r)
            if (list.CDS->valueAt(r, f->index()).toString() == title)
                return r;
        return -1;
    }
    // The archiving layer of a list.
    static TArchiveLayer *layerOf(const QObject *list) { return formWidget<TArchiveLayer>(list, "ArchiveLayer"); }
    static void pressArchiveNow(const QObject *list)
    {
        auto *button = formWidget<TPNGButton>(layerOf(list), "btArchiveNow");
        clickAt(button, button->rect().center());
    }
    // A click on the tick cell of the row titled title (the layer's column is the first).
    static void clickTick(TfrRecordList &list, const QString &title)
    {
        const int row = rowOf(list, title);
        QVERIFY2(row >= 0, qPrintable(title));
        auto *grid = formWidget<TDBGridEh>(&list, "DBGrid1");
        clickAt(grid->viewport(), grid->visualRect(grid->model()->index(row, 0)).center());
    }
    // Another operator's client ticked (and stored) the row titled title.
    void tickedElsewhere(int level, const QString &title)
    {
        exec("UPDATE " + t(level) + " SET archiving=1 WHERE MainTitle=" + QuotedSql(title));
    }
    // Answers the confirmation the main window shows: tag 1 确定, 2 取消.
    void answer(int tag)
    {
        auto *confirm = qobject_cast<TfrConfirm *>(m_main->overlayFrame());
        QVERIFY(confirm);
        QVERIFY(m_main->overlayShown());
        TPNGButton *b = confirm->button(tag);
        clickAt(b, b->rect().center());
        QCoreApplication::processEvents();
    }
    // Each case starts on the catalogue: the lists of earlier cases are closed.
    void closeTabs()
    {
        auto *box = qobject_cast<TfrPrepare *>(m_main->moduleFrame(2));
        if (!box)
            return;
        while (stripOf(box)->Tabs().Count() > 0) {
            TIceTab *tab = stripOf(box)->Tabs()[0];
            box->IceTabSet1TabClose(tab);
            stripOf(box)->RemoveTab(tab);
        }
    }
    int logRows() { return number("SELECT COUNT(*) FROM dbarchivedetail"); }

private slots:
    void initTestCase()
    {
        m_fx.start();
        QVERIFY(m_fx.logOnToServer(QStringLiteral("tst-archiving")));
        m_admin = Globals().CurrentUser;
        m_cat = folioman::test::CreateRecordCategory(3, QStringLiteral("归档测试档案"), 0);
        QCOMPARE(m_cat.tables.size(), 3);
        RegisterRecordModules();
        m_main = folioman::test::ShowMainWindow(1280, 860);
        QVERIFY(m_main);
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_fx.stop();
    }

    void init()
    {
        Globals().CurrentUser = m_admin;
        m_fx.toasts.clear();
        folioman::win::dialogs::clear();
        closeTabs();
        for (int level = 2; level >= 0; --level)
            exec("DELETE FROM " + t(level));
        exec("DELETE FROM dbarchivedetail");
        exec("UPDATE dbtableinfo SET typicalfield='ArchiveNo,MainTitle' WHERE tablename=" + QuotedSql(t(0)));
    }

    // Two operators tick volumes at once: archiving takes this operator's ticked volume with
    // all its documents and grand-documents (whatever their own flag), writes one log row, and
    // leaves the other operator's tick and everything under it alone. The typical field list
    // may be empty.
    void tickedVolumeWithItsDescendants_data()
    {
        QTest::addColumn<QString>("typical");
        QTest::addColumn<QString>("logged");
        QTest::newRow("typical fields") << "ArchiveNo,MainTitle" << "甲卷-号|甲卷";
        QTest::newRow("no typical fields") << "" << "";
    }
    void tickedVolumeWithItsDescendants()
    {
        QFETCH(QString, typical);
        QFETCH(QString, logged);
        exec("UPDATE dbtableinfo SET typicalfield=" + QuotedSql(typical) + " WHERE tablename=" + QuotedSql(t(0)));
        const int a = insert(0, "甲卷", 0, 0);
        const int b = insert(0, "乙卷", 0, 0);
        insert(0, "丙卷", 0, 0);
        const int a1 = insert(1, "甲卷文件一", a, 0);
        insert(1, "甲卷文件二", a, 1); // ticked earlier, still goes with its volume
        const int b1 = insert(1, "乙卷文件", b, 0);
        insert(2, "甲卷文件一的附件", a1, 0);
        insert(2, "乙卷文件的附件", b1, 0);
        tickedElsewhere(0, "乙卷");

        TfrPrepareEdit *list = prepareList();
        QVERIFY(list);
        QCOMPARE(list->CDS->recordCount(), 3);
        list->btArchiveClick();
        QVERIFY(list->ArchiveLayerShown());
        QCOMPARE(formWidget<TDBGridEh>(list, "DBGrid1")->Columns().at(0)->FieldName(), QStringLiteral("archiving"));
        QCOMPARE(formWidget<TDBGridEh>(list, "DBGrid1")->Columns().at(0)->Title(), QStringLiteral("选择"));
        QCOMPARE(list->CDS->recordCount(), 3); // the listed rows stay
        clickTick(*list, "甲卷");
        QCOMPARE(list->ArchiveTicks().TickedRowIds(), QList<int>{a});
        QVERIFY(!formWidget<folioman::kit::TPNGButton>(list, "btSub")->isVisible()); // no 卷内 over the ticked row
        formWidget<QLineEdit>(layerOf(list), "Edit1")->setText("001");
        shotOf(*m_main, "prepare-archiving");
        pressArchiveNow(list);
        answer(1);

        for (const char *title : {"甲卷"})
            QCOMPARE(state(0, title), -1);
        for (const char *title : {"甲卷文件一", "甲卷文件二"})
            QCOMPARE(state(1, title), -1);
        QCOMPARE(state(2, "甲卷文件一的附件"), -1);
        QCOMPARE(number("SELECT COUNT(*) FROM " + t(1) + " WHERE pid=" + QString::number(a) + " AND FondsNo='001' AND permits=0"), 2);
        QCOMPARE(value("SELECT FondsNo FROM " + t(0) + " WHERE row_id=" + QString::number(a)), QStringLiteral("001"));
        QCOMPARE(value("SELECT FilingYear FROM " + t(0) + " WHERE row_id=" + QString::number(a)), QStringLiteral("2000"));
        // The other operator's tick and the untouched volume stay as they were.
        QCOMPARE(state(0, "乙卷"), 1);
        QCOMPARE(state(1, "乙卷文件"), 0);
        QCOMPARE(state(2, "乙卷文件的附件"), 0);
        QCOMPARE(state(0, "丙卷"), 0);
        // One log row, for the ticked volume.
        QCOMPARE(logRows(), 1);
        QCOMPARE(number("SELECT srowid FROM dbarchivedetail"), a);
        QCOMPARE(value("SELECT typicalfield FROM dbarchivedetail"), logged);
        QCOMPARE(value("SELECT tablename FROM dbarchivedetail"), t(0));
        QCOMPARE(value("SELECT oper FROM dbarchivedetail"), Globals().CurrentUser.user_oper);
        QCOMPARE(number("SELECT COUNT(*) FROM dbarchivedetail WHERE regDate > NOW() - INTERVAL 1 HOUR"), 1);
        QVERIFY(m_fx.toasts.contains({QStringLiteral("已完成归档，共!1条"), 2500}));
        // The layer closed and the list was read again: the archived volume is gone from it.
        QVERIFY(!list->ArchiveLayerShown());
        QCOMPARE(list->CDS->recordCount(), 2);
        QCOMPARE(rowOf(*list, "甲卷"), -1);
    }

    // Archived rows cannot be ticked; 全选 ticks the others; the level chooser closes the layer.
    void archivedRowsStayUnticked()
    {
        insert(0, "甲卷", 0, 0);
        insert(0, "乙卷", 0, 0);
        TfrPrepareEdit *list = prepareList();
        list->btArchiveClick();
        // Archived by another client after the search listed it.
        exec("UPDATE " + t(0) + " SET archiving=-1 WHERE MainTitle='乙卷'");
        list->CDS->setRecNo(rowOf(*list, "乙卷") + 1);
        list->CDS->edit();
        list->CDS->fieldByName("archiving")->setAsInteger(-1);
        list->CDS->post();
        list->CDS->mergeChangeLog();
        clickTick(*list, "乙卷");
        QVERIFY(list->ArchiveTicks().TickedRowIds().isEmpty());
        QCOMPARE(list->CDS->changeCount(), 0);
        formWidget<QCheckBox>(layerOf(list), "CheckBox")->click();
        QCOMPARE(list->ArchiveTicks().TickedRowIds().size(), 1);
        auto *PNGButton6 = formWidget<folioman::kit::TPNGButton>(list, "PNGButton6");
        clickAt(PNGButton6, PNGButton6->rect().center());
        QVERIFY(!list->ArchiveLayerShown());
        QCOMPARE(state(0, "甲卷"), 0);
    }

    // Pressing 取消 leaves everything, the unsent ticks included.
    void cancelLeavesTheTicks()
    {
        insert(0, "甲卷", 0, 0);
        TfrPrepareEdit *list = prepareList();
        list->btArchiveClick();
        clickTick(*list, "甲卷");
        pressArchiveNow(list);
        answer(2);
        QCOMPARE(state(0, "甲卷"), 0);
        QCOMPARE(logRows(), 0);
        QVERIFY(list->ArchiveLayerShown());
        QCOMPARE(list->CDS->changeCount(), 1);
        QCOMPARE(list->ArchiveTicks().TickedRowIds().size(), 1);
        list->btCloselayer2Click();
        QVERIFY(!list->ArchiveLayerShown());
    }

    // When the ticks cannot be stored nothing is archived, not even rows that carry the flag.
    void failedTicksArchiveNothing()
    {
        insert(0, "甲卷", 0, 0);
        insert(0, "乙卷", 0, 0);
        tickedElsewhere(0, "乙卷");
        TfrPrepareEdit *list = prepareList();
        list->btArchiveClick();
        clickTick(*list, "甲卷");
        // The server refuses the tick from now on.
        exec("CREATE TRIGGER refuse_tick BEFORE UPDATE ON " + t(0)
             + " FOR EACH ROW BEGIN IF NEW.archiving=1 AND OLD.archiving=0 THEN"
               " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END");
        QCOMPARE(list->ArchiveTicked(1), 0);
        exec("DROP TRIGGER refuse_tick");
        QCOMPARE(state(0, "甲卷"), 0);
        QCOMPARE(state(0, "乙卷"), 1);
        QCOMPARE(logRows(), 0);
        QVERIFY(!m_fx.toasts.isEmpty());
        for (const auto &toast : m_fx.toasts)
            QVERIFY2(!toast.first.startsWith(QStringLiteral("已完成归档")), qPrintable(toast.first));
    }

    // Ticked rows of a role the account does not have are never archived, even when their
    // row_ids reach the statement.
    void rowsOutsideTheRolesStay()
    {
        const int mine = insert(0, "甲卷", 0, 1, 2);
        const int theirs = insert(0, "乙卷", 0, 1, 4);
        insert(1, "乙卷文件", theirs, 0);
        ArchiveRequest r;
        r.table = t(0);
        r.contentDesc = QStringLiteral("案卷");
        r.oper = QStringLiteral("测试");
        r.rowIds = {mine, theirs};
        int code = 0;
        QVERIFY(cDM->ExecCommand(PrepareArchiveSql(r, m_cat.tables, 2), code) > 0);
        QCOMPARE(code, 0);
        QCOMPARE(state(0, "甲卷"), -1);
        QCOMPARE(state(0, "乙卷"), 1);
        QCOMPARE(state(1, "乙卷文件"), 0);
        QCOMPARE(logRows(), 1);
    }

    // The archiving right is needed for 归档 in both lists.
    void archivingNeedsTheRight()
    {
        insert(0, "甲卷", 0, 0);
        Globals().CurrentUser.user_able = -1 & ~(1 << 8);
        TfrPrepareEdit *list = prepareList();
        list->btArchiveClick();
        QVERIFY(!list->ArchiveLayerShown());
        exec("INSERT INTO wsdj (MainTitle) VALUES ('无权归档的来文')");
        TfrDataFile *reg = registerList();
        QVERIFY(reg);
        QVERIFY(formWidget<folioman::kit::TPNGButton>(reg, "btArchive")->isVisible());
        reg->btArchiveClick();
        QVERIFY(!reg->ArchiveLayerShown());
        QCOMPARE(m_fx.toasts, (QList<QPair<QString, int>>{{"你无此权限!", 800}, {"你无此权限!", 800}}));
        exec("DELETE FROM wsdj WHERE MainTitle='无权归档的来文'");
    }

    // The register's ticked rows become rows of utwsjh, logged with date and description, and
    // are marked archived; another operator's stored tick stays.
    void registerIntoUtwsjh_data()
    {
        QTest::addColumn<QString>("fonds");
        QTest::addColumn<QString>("expectedFonds");
        QTest::newRow("fonds box") << "Q9" << "Q9";
        QTest::newRow("empty fonds box: the row's own") << "" << "R1";
    }
    void registerIntoUtwsjh()
    {
        QFETCH(QString, fonds);
        QFETCH(QString, expectedFonds);
        exec("DELETE FROM wsdj");
        exec("INSERT INTO wsdj (MainTitle,DocNo,Responser,FileUnit,Quantity,PageNum,FondsNo,FilingYear,CreateDate,archiving)"
             " VALUES ('甲来文','发1','张','某局',3,12,'R1','2023','2023-05-06',0),"
             "('乙来文','发2','李','某厅',1,2,'R2','2023',NULL,1),('丙来文','发3','王','某处',1,1,'R3','2023',NULL,0)");
        const int formalBefore = number("SELECT COUNT(*) FROM utwsjh");
        TfrDataFile *reg = registerList();
        QVERIFY(reg);
        QCOMPARE(reg->CDS->recordCount(), 3);
        reg->btArchiveClick();
        QVERIFY(reg->ArchiveLayerShown());
        QCOMPARE(formWidget<QLineEdit>(layerOf(reg), "Edit1")->text(), Globals().FondsNo);
        formWidget<QLineEdit>(layerOf(reg), "Edit1")->setText(fonds);
        formWidget<QLineEdit>(layerOf(reg), "Edit2")->setText(QStringLiteral("2024"));
        clickTick(*reg, "甲来文");
        shotOf(*m_main, "register-archiving");
        pressArchiveNow(reg);

        QCOMPARE(number("SELECT COUNT(*) FROM utwsjh"), formalBefore + 1);
        const QString row = " FROM utwsjh WHERE MainTitle='甲来文'";
        QCOMPARE(value("SELECT DocNo" + row), QStringLiteral("发1"));
        QCOMPARE(value("SELECT FolderUnit" + row), QStringLiteral("某局"));
        QCOMPARE(number("SELECT ObjQuantity" + row), 3);
        QCOMPARE(number("SELECT PageNum" + row), 12);
        QCOMPARE(value("SELECT FondsNo" + row), expectedFonds);
        QCOMPARE(value("SELECT FilingYear" + row), QStringLiteral("2024"));
        QCOMPARE(value("SELECT CreateDate" + row), QStringLiteral("2023-05-06"));
        QCOMPARE(number("SELECT archiving" + row), -1);
        QCOMPARE(number("SELECT entitystatus" + row), Globals().DefaultInStore ? 0 : -1);
        QCOMPARE(number("SELECT COUNT(*) FROM wsdj WHERE MainTitle='甲来文' AND archiving=-1 AND filestatus='已归档'"), 1);
        QCOMPARE(number("SELECT archiving FROM wsdj WHERE MainTitle='乙来文'"), 1);
        QCOMPARE(number("SELECT archiving FROM wsdj WHERE MainTitle='丙来文'"), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM utwsjh WHERE MainTitle IN ('乙来文','丙来文')"), 0);
        // The log row carries the register, the target, the description and the date.
        QCOMPARE(logRows(), 1);
        QCOMPARE(value("SELECT tablename FROM dbarchivedetail"), QStringLiteral("wsdj"));
        QCOMPARE(value("SELECT targettable FROM dbarchivedetail"), QStringLiteral("utwsjh"));
        QCOMPARE(value("SELECT tabledesc FROM dbarchivedetail"), reg->Desc().content_desc);
        QCOMPARE(value("SELECT typicalfield FROM dbarchivedetail"), QStringLiteral("发1|甲来文"));
        QCOMPARE(number("SELECT COUNT(*) FROM dbarchivedetail WHERE regDate > NOW() - INTERVAL 1 HOUR"), 1);
        QVERIFY(m_fx.toasts.contains({QStringLiteral("已归至文书档案正式档案库，共!1条"), 2500}));
        QVERIFY(!reg->ArchiveLayerShown());
        exec("DELETE FROM utwsjh WHERE MainTitle='甲来文'");
    }

    // In the register a drag with the left button held down the tick column ticks every row
    // it passes; a row already archived stays as it is.
    void registerTicksByDragging()
    {
        exec("DELETE FROM wsdj");
        exec("INSERT INTO wsdj (MainTitle,archiving) VALUES ('一号',0),('二号',-1),('三号',0),('四号',0)");
        TfrDataFile *reg = registerList();
        QVERIFY(reg);
        reg->btArchiveClick();
        QWidget *grid = formWidget<TDBGridEh>(reg, "DBGrid1")->viewport();
        const auto cell = [reg](const char *title) {
            auto *g = formWidget<TDBGridEh>(reg, "DBGrid1");
            return g->visualRect(g->model()->index(rowOf(*reg, title), 0)).center();
        };
        pressAt(grid, cell("一号"));
        dragTo(grid, cell("二号"));
        dragTo(grid, cell("三号"));
        releaseAt(grid, cell("三号"));
        hoverAt(grid, cell("四号")); // the button is up: no tick
        QCOMPARE(reg->ArchiveTicks().TickedRowIds().size(), 2);
        QCOMPARE(number("SELECT COUNT(*) FROM wsdj WHERE archiving=1"), 0); // nothing sent yet
        QCOMPARE(reg->PNGButton8Click(), 2);
        QCOMPARE(number("SELECT COUNT(*) FROM wsdj WHERE archiving=-1"), 3);
        QCOMPARE(number("SELECT archiving FROM wsdj WHERE MainTitle='四号'"), 0);
        exec("DELETE FROM utwsjh WHERE MainTitle IN ('一号','三号')");
    }

    // The statement texts, written out for a chain of three levels.
    void statementTexts()
    {
        ArchiveRequest r;
        r.table = "v";
        r.contentDesc = "案卷";
        r.typicalField = "ArchiveNo, MainTitle";
        r.oper = "O'Neil";
        r.fondsNo = "001";
        r.rowIds = {7, 9};
        const QString sql = PrepareArchiveSql(r, {"v", "d", "g"}, 6);
        const QStringList parts = sql.split('\r');
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QStringLiteral(
                                  " INSERT INTO dbarchivedetail(srowid,typicalfield,tabledesc,tablename,oper,regDate) SELECT row_id, "
                                  "concat_ws(\"|\",`ArchiveNo`,`MainTitle`),'案卷','v','O\\'Neil',NOW()  FROM  `v` WHERE "
                                  "archiving=1 AND row_id IN (7,9) AND (permits=0 OR permits & 6) ; "));
        QVERIFY(parts.at(1).startsWith(" UPDATE `g` SET archiving=-1 ,permits=0 ,FondsNo='001' WHERE pid IN (SELECT row_id FROM `d`"));
        QVERIFY(parts.at(2).startsWith(" UPDATE `d` SET archiving=-1 ,permits=0 ,FondsNo='001' WHERE pid IN (SELECT row_id FROM `v`"));
        QCOMPARE(parts.at(3), QStringLiteral(" UPDATE `v` SET archiving=-1 ,permits=0 ,FondsNo='001' WHERE archiving=1 AND "
                                             "row_id IN (7,9) AND (permits=0 OR permits & 6);"));
        // Nothing ticked, nothing to run; a field that is no column name is refused.
        r.rowIds.clear();
        QVERIFY(PrepareArchiveSql(r, {"v"}, 6).isEmpty());
        QVERIFY(RegisterArchiveSql(r, true).isEmpty());
        QVERIFY_THROWS_EXCEPTION(folioman::Error, TypicalFieldExpr("MainTitle,1;DROP TABLE v"));
        QCOMPARE(TypicalFieldExpr(" , "), QStringLiteral("''"));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestArchiving)
#include "tst_archiving.moc"
