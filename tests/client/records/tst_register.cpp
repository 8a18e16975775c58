// The document register (the list a doctype 1 category opens in the pre-archive library)
// against the real vaultkeeper: reached from the real main window, its search with the file
// status, its new rows and its grid.
#include "ClientDataSet.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "Dialogs.h"
#include "FormWidgets.h"
#include "GridColumn.h"
#include "ModuleWidgets.h"
#include "IceTabSet.h"
#include "LiBox.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "RecordModules.h"
#include "SheetFiles.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "ButtonEdit.h"
#include "cDM.h"
#include "fmMain.h"
#include "frData.h"
#include "frDataFile.h"
#include "frDataItem.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace folioman::kit;
using namespace folioman::client;
using folioman::test::formWidget;



class TestRegister : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fx;
    TUserRec m_admin;
    TTableDesc m_desc; // the register's descriptor, as the catalogue makes it

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QVERIFY2(code == 0, qPrintable(cDM->LastError()));
    }
    int count(const QString &sql)
    {
        folioman::data::DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.value(0).value(0).toInt();
    }
    std::unique_ptr<TfrDataFile> list()
    {
        auto f = std::make_unique<TfrDataFile>(m_desc, nullptr);
        f->resize(1100, 700);
        return f;
    }

private slots:
    void initTestCase()
    {
        m_fx.start();
        QVERIFY(m_fx.logOnToServer(QStringLiteral("tst-register")));
        m_admin = Globals().CurrentUser;
        // The keyword fields the search cases below are written for.
        exec("UPDATE dbtableinfo SET keywordfield='MainTitle,DocNo' WHERE tablename='wsdj'");
        exec("INSERT INTO wsdj (MainTitle, DocNo, filestatus) VALUES ('关于a的通知','b-1','已归档'),"
             "('关于a的函','x-2','未归档'),('O''Neil 来函','c-3','未归档')");
        m_desc.tablename = QStringLiteral("wsdj");
        m_desc.class_desc = QStringLiteral("收发文登记");
        m_desc.content_desc = QStringLiteral("收发文登记");
        m_desc.doctype = 1;
        m_desc.visible = true;
    }

    void cleanupTestCase() { m_fx.stop(); }

    void init()
    {
        Globals().CurrentUser = m_admin;
        m_fx.toasts.clear();
        folioman::win::dialogs::clear();
    }

    // Only the pre-archive catalogue lists the register; choosing it opens the register's list
    // in a tab, on its start view with the file-status chooser.
    void openedFromThePreArchiveCatalogue()
    {
        RegisterRecordModules();
        TfmMain main;
        main.resize(1200, 800);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.SkinCommand(2, 0);
        QCoreApplication::processEvents();
        auto *box = qobject_cast<TfrPrepare *>(main.moduleFrame(2));
        QVERIFY(box);
        TfrCatelog *c = box->Catelog();
        int reg = -1;
        for (int i = 0; i < c->count(); ++i)
            if (c->Desc(i).tablename == "wsdj")
                reg = i;
        QVERIFY(reg >= 0);
        QCOMPARE(c->Desc(reg).doctype, 1);
        c->OpenCategory(reg);
        auto *file = qobject_cast<TfrDataFile *>(stripOf(box)->Tabs()[0]->Control());
        QVERIFY(file);
        QCOMPARE(&file->Desc(), &c->Desc(reg)); // borrowed, not copied
        QCOMPARE(formWidget<QLabel>(file, "Label0")->text(), QStringLiteral("收发文登记"));
        QVERIFY(formWidget<QWidget>(file, "Panel3")->isVisible());
        QVERIFY(!formWidget<TDBGridEh>(file, "DBGrid1")->isVisible());
        QCOMPARE(formWidget<QComboBox>(file, "ComboBox1")->currentIndex(), -1);
        QCOMPARE(formWidget<QComboBox>(file, "ComboBox1")->count(), 2);
        QCOMPARE(formWidget<QComboBox>(file, "ComboBox1")->itemText(0), QStringLiteral("未归档"));
        QCOMPARE(formWidget<QComboBox>(file, "ComboBox1")->itemText(1), QStringLiteral("已归档"));
        QVERIFY(formWidget<QLabel>(file, "HelpLabel")->text().contains(QStringLiteral("关键词1 空格 关键词2")));
        // One level, no child table: no chooser, no 卷内, no btn column, no numbering or combining.
        QCOMPARE(int(file->Chain().size()), 1);
        QVERIFY(!file->HasChildLevel());
        QVERIFY(!formWidget<QListWidget>(file, "ListBox1")->isVisibleTo(file));
        QVERIFY(!formWidget<TDBGridEh>(file, "DBGrid1")->ColumnByField(QStringLiteral("btn")));
        QVERIFY(!formWidget<folioman::kit::TPNGButton>(file, "PNGButton7")->isVisibleTo(file));
        QVERIFY(!formWidget<folioman::kit::TPNGButton>(file, "btCombine")->isVisibleTo(file));
        QCOMPARE(formWidget<folioman::kit::TPNGButton>(file, "PNGButton6")->toolTip(), QStringLiteral("选择归档情况"));

        // The formal catalogue never offers it.
        main.SkinCommand(3, 0);
        TfrCatelog *formal = qobject_cast<TfrData *>(main.moduleFrame(3))->Catelog();
        for (int i = 0; i < formal->count(); ++i)
            QVERIFY(formal->Desc(i).doctype != 1);
    }

    void searchSql_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sql");
        QTest::newRow("nothing") << "" << -1 << " SELECT *  FROM  wsdj";
        QTest::newRow("status only") << "" << 1 << " SELECT *  FROM  wsdj WHERE (FileStatus='已归档')";
        QTest::newRow("two words and a status")
            << "a b" << 1
            << " SELECT *  FROM  wsdj WHERE ((MainTitle Like'%a%')or(DocNo Like'%a%'))AND((MainTitle Like'%b%')or(DocNo "
               "Like'%b%'))AND(FileStatus='已归档')";
        QTest::newRow("one word") << "a" << -1 << " SELECT *  FROM  wsdj WHERE ((MainTitle Like'%a%')or(DocNo Like'%a%'))";
        QTest::newRow("quote in a word")
            << "O'Neil" << 0
            << " SELECT *  FROM  wsdj WHERE ((MainTitle Like'%O\\'Neil%')or(DocNo Like'%O\\'Neil%'))AND(FileStatus='未归档')";
    }
    void searchSql()
    {
        QFETCH(QString, words);
        QFETCH(int, status);
        QFETCH(QString, sql);
        auto f = list();
        formWidget<QComboBox>(f, "ComboBox1")->setCurrentIndex(status);
        QCOMPARE(f->SearchSql(words), sql);
    }

    // What the searches find on the server.
    void searchFinds_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("found");
        QTest::newRow("all") << "" << -1 << 3;
        QTest::newRow("archived") << "" << 1 << 1;
        QTest::newRow("a, not archived") << "a" << 0 << 1;
        QTest::newRow("quote") << "O'Neil" << -1 << 1;
        QTest::newRow("nothing") << "zzz" << -1 << 0;
    }
    void searchFinds()
    {
        QFETCH(QString, words);
        QFETCH(int, status);
        QFETCH(int, found);
        auto f = list();
        f->show();
        formWidget<QComboBox>(f, "ComboBox1")->setCurrentIndex(status);
        formWidget<folioman::kit::TButtonEdit>(f, "EditBox")->setText(words);
        f->EditBoxButtonClick();
        QCOMPARE(f->CDS->recordCount(), found);
        QCOMPARE(formWidget<TDBGridEh>(f, "DBGrid1")->isVisible(), found > 0);
        QCOMPARE(formWidget<QLabel>(f, "Panel2")->isVisible(), found == 0);
        QCOMPARE(formWidget<folioman::kit::TPNGButton>(f, "btArchive")->isVisible(), found > 0);
        QCOMPARE(formWidget<folioman::kit::TPNGButton>(f, "btPrint")->isVisible(), found > 0);
        QVERIFY(!formWidget<folioman::kit::TPNGButton>(f, "btSub2")->isVisible());
        QVERIFY(m_fx.toasts.isEmpty());
    }

    // A register lists every row: there is no limit of 2000.
    void noLimit()
    {
        exec("CREATE TABLE regbig LIKE wsdj");
        exec("SET SESSION max_recursive_iterations=10000; INSERT INTO regbig (MainTitle) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2105)"
             " SELECT CONCAT('件', i) FROM n");
        exec("INSERT INTO dbtableinfo (tablename, content_desc, keywordfield, doctype) VALUES ('regbig','大登记','MainTitle',1)");
        TTableDesc big = m_desc;
        big.tablename = QStringLiteral("regbig");
        TfrDataFile f(big, nullptr);
        f.EditBoxButtonClick();
        QCOMPARE(f.CDS->recordCount(), 2105);
        formWidget<folioman::kit::TButtonEdit>(&f, "EditBox")->setText(QStringLiteral("件21"));
        f.EditBoxButtonClick();
        QCOMPARE(f.CDS->recordCount(), 1 + 10 + 6); // 件21, 件210-件219, 件2100-件2105
    }

    // 新增 starts a row with the operator and archiving 0; nothing else is preset.
    void newRow()
    {
        auto f = list();
        f->show();
        f->PNGButton1Click();
        QVERIFY(f->CDS->active());
        QCOMPARE(f->CDS->fieldByName("oper")->asString(), Globals().CurrentUser.user_oper);
        QCOMPARE(f->CDS->fieldByName("archiving")->asInteger(), 0);
        QVERIFY(f->CDS->fieldByName("permits")->isNull());
        QVERIFY(f->CDS->fieldByName("EntityStatus")->isNull());
        // Stored, the row is an unarchived one.
        f->CDS->fieldByName("MainTitle")->setAsString(QStringLiteral("新登记的来文"));
        f->CDS->post();
        QCOMPARE(cDM->ApplyDelta("wsdj", f->CDS->delta(), "row_id"), 0);
        QCOMPARE(count("SELECT archiving FROM wsdj WHERE MainTitle='新登记的来文'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM wsdj WHERE MainTitle='新登记的来文' AND archiving=0"), 1);
        exec("DELETE FROM wsdj WHERE MainTitle='新登记的来文'");
    }

    // The archiving column shows its labels; a double-click on it opens no form, on another
    // column it does.
    void gridColumns()
    {
        exec("INSERT INTO dbugridinterface (tablename,gfield,gdescription,gorder) VALUES ('wsdj','archiving','归档',0)");
        auto f = list();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->EditBoxButtonClick();
        TColumnEh *arch = formWidget<TDBGridEh>(f, "DBGrid1")->ColumnByField(QStringLiteral("archiving"));
        QVERIFY(arch);
        QCOMPARE(arch->KeyList(), (QStringList{"-1", "0", "1", "2"}));
        QCOMPARE(arch->PickList(), (QStringList{"已归档", "未归档", "拟归档"}));
        QVERIFY(!formWidget<TDBGridEh>(f, "DBGrid1")->ColumnByField(QStringLiteral("EntityStatus"))
                || formWidget<TDBGridEh>(f, "DBGrid1")->ColumnByField(QStringLiteral("EntityStatus"))->KeyList().isEmpty());
        const int archCol = formWidget<TDBGridEh>(f, "DBGrid1")->columnIndex(arch);
        const int titleCol = formWidget<TDBGridEh>(f, "DBGrid1")->columnIndex(formWidget<TDBGridEh>(f, "DBGrid1")->ColumnByField(QStringLiteral("MainTitle")));
        QTest::mouseDClick(formWidget<TDBGridEh>(f, "DBGrid1")->viewport(), Qt::LeftButton, {}, formWidget<TDBGridEh>(f, "DBGrid1")->CellRect(archCol, 0).center());
        QVERIFY(!f->RecordForm());
        QTest::mouseDClick(formWidget<TDBGridEh>(f, "DBGrid1")->viewport(), Qt::LeftButton, {}, formWidget<TDBGridEh>(f, "DBGrid1")->CellRect(titleCol, 0).center());
        QVERIFY(f->RecordForm());
        exec("DELETE FROM dbugridinterface WHERE tablename='wsdj' AND gfield='archiving'");
    }

    // 选择归档情况 goes back to the start view and shows 归档.
    void backToTheStartView()
    {
        auto f = list();
        f->show();
        f->EditBoxButtonClick();
        QVERIFY(formWidget<TDBGridEh>(f, "DBGrid1")->isVisible());
        f->PNGButton6Click();
        QVERIFY(!formWidget<TDBGridEh>(f, "DBGrid1")->isVisible());
        QVERIFY(formWidget<QWidget>(f, "Panel3")->isVisible());
        QVERIFY(formWidget<QComboBox>(f, "ComboBox1")->isVisible());
        QVERIFY(formWidget<folioman::kit::TPNGButton>(f, "btArchive")->isVisible());
        QCOMPARE(formWidget<QWidget>(f, "Panel1")->height(), 100);
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (!shots.isEmpty())
            f->grab().save(QDir(shots).filePath(QStringLiteral("register-start.png")));
    }

    // A register's import stores the sheet's rows as unarchived ones and says 已保存; a cell
    // its field cannot take stops it with nothing stored.
    void importIntoTheRegister_data()
    {
        QTest::addColumn<QVariant>("pages");
        QTest::addColumn<int>("stored");
        QTest::newRow("good sheet") << QVariant(7) << 2;
        QTest::newRow("bad cell") << QVariant(QStringLiteral("七页")) << 0;
    }
    void importIntoTheRegister()
    {
        QFETCH(QVariant, pages);
        QFETCH(int, stored);
        exec("DELETE FROM wsdj WHERE MainTitle LIKE '导入%'");
        const QString path = folioman::test::stateDir() + "/register.xlsx";
        folioman::test::WriteXlsx(path, {{"Sheet1", {{QStringLiteral("题名"), QStringLiteral("文号"), QStringLiteral("页数")},
                                                       {QStringLiteral("导入甲"), QStringLiteral("导1"), 3},
                                                       {QStringLiteral("导入乙"), QStringLiteral("导2"), pages}}}});
        auto f = list();
        f->show();
        if (stored == 0)
            folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        f->ImportFile(path);
        QCOMPARE(folioman::win::dialogs::shown().size(), stored == 0 ? 1 : 0);
        QCOMPARE(count("SELECT COUNT(*) FROM wsdj WHERE MainTitle LIKE '导入%'"), stored);
        QCOMPARE(count("SELECT COUNT(*) FROM wsdj WHERE MainTitle LIKE '导入%' AND archiving=0"), stored);
        if (stored > 0)
            QVERIFY(m_fx.toasts.contains({QStringLiteral("已保存"), 500}));
        else
            QVERIFY(!m_fx.toasts.contains({QStringLiteral("已保存"), 500}));
        exec("DELETE FROM wsdj WHERE MainTitle LIKE '导入%'");
    }

    // Printing without records says so.
    void printWithoutRecords()
    {
        auto f = list();
        f->btPrintClick();
        QCOMPARE(m_fx.toasts, (QList<QPair<QString, int>>{{"还没有查询可打印档案", 500}}));
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestRegister)
#include "tst_register.moc"
