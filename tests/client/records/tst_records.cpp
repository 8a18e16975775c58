// The volume-level record lists against the real vaultkeeper: the table chain, the search
// statements and what they find, the navigation tree, new records, carry-over, live archive
// numbers, the numbering page and the rights the lists test.
#include "ArchiveNo.h"
#include "ButtonEdit.h"
#include "FormWidgets.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "ClientDataSet.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "DataPacket.h"
#include "Dialogs.h"
#include "Paths.h"
#include "RecordCategory.h"
#include "RecordSearch.h"
#include "TableDesc.h"
#include "TestSupport.h"
#include "TrPanel.h"
#include "cDM.h"
#include "frDataEdit.h"
#include "frEditCode.h"
#include "frPrintItem.h"
#include "frDataItem.h"
#include "FormBuilder.h"
#include "FormWidgets.h"
#include "DataSource.h"
#include "DBEdit.h"
#include "DBcomboBoxEx.h"
#include "DBDateTimePicker.h"
#include "fmMain.h"
#include "RecordModules.h"
#include "frData.h"
#include "ModuleWidgets.h"
#include "IceTabSet.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace folioman::kit;
using namespace folioman::client;
using folioman::test::RecordCategory;
using folioman::test::formWidget;



class TestRecords : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fx;
    RecordCategory m_two;
    folioman::kit::TUserRec m_admin;

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QCOMPARE(code, 0);
    }
    int count(const QString &sql) { return folioman::test::FirstValue(sql).toInt(); }
    QString value(const QString &sql) { return folioman::test::FirstValue(sql).toString(); }
    QString t() const { return m_two.tables.first(); }
    std::unique_ptr<TfrDataEdit> formal()
    {
        auto f = std::make_unique<TfrDataEdit>(t(), nullptr);
        f->resize(1000, 700);
        return f;
    }
    void search(TfrRecordList &list, const QString &text)
    {
        formWidget<folioman::kit::TButtonEdit>(&list, "EditBox")->setText(text);
        list.EditBoxButtonClick();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QProcess::execute(folioman::win::programPath(QStringLiteral("vaultkeeper")), {QStringLiteral("/regserver")}), 0);
        m_fx.start();
        cDM->DCOMCon.setActivationTimeout(120000);
        cDM->OpenConnection();
        QCOMPARE(cDM->Login(QStringLiteral("tst-records"), QStringLiteral("admin"), QStringLiteral("908172")), 1);
        m_admin = Globals().CurrentUser;
        m_two = folioman::test::CreateRecordCategory(2, QStringLiteral("测试文书档案"), 300);
        // The keyword fields of the level as the settings module would store them.
        exec("UPDATE dbtableinfo SET keywordfield='MainTitle,ArchiveNo', keyworddescr='题名,档号' WHERE tablename="
             + QuotedSql(t()));
    }

    void cleanupTestCase() { m_fx.stop(); }

    void init()
    {
        Globals().CurrentUser = m_admin;
        m_fx.toasts.clear();
        folioman::win::dialogs::clear();
    }

    void chainOfTwoLevels()
    {
        const TableChain chain = WalkChain(t());
        QCOMPARE(int(chain.size()), 2);
        QCOMPARE(chain.at(0)->tablename, t());
        QCOMPARE(chain.at(0)->childtable, m_two.tables.at(1));
        QCOMPARE(chain.at(0)->content_desc, QStringLiteral("案卷"));
        QCOMPARE(chain.at(0)->entity_unit, QStringLiteral("卷"));
        QVERIFY(chain.at(0)->selected);
        QVERIFY(!chain.at(0)->cancombine);
        QVERIFY(chain.at(0)->canunknit);
        QCOMPARE(chain.at(0)->orderField, QStringLiteral("ArchiveNo"));
        QCOMPARE(chain.at(1)->childtable, QString());
        QVERIFY(chain.at(1)->cancombine);
        QVERIFY(!chain.at(1)->selected);
        QVERIFY(folioman::win::dialogs::shown().isEmpty());
    }

    // A loop back to the first level ends the walk; a link to an unregistered table gives one
    // message box and a last level that carries only its name; a long keyword list stays whole.
    void chainEdges()
    {
        const RecordCategory three = folioman::test::CreateRecordCategory(3, QStringLiteral("测试科技档案"), 20);
        QCOMPARE(int(WalkChain(three.tables.first()).size()), 3);

        QStringList longList;
        for (int i = 0; i < 12; ++i)
            longList << QStringLiteral("MainTitle,ArchiveNo");
        const QString keywords = longList.join(QLatin1Char(',')); // 227 characters
        exec("UPDATE dbtableinfo SET keywordfield=" + QuotedSql(keywords) + " WHERE tablename=" + QuotedSql(three.tables.at(0)));
        TTableDesc d;
        QVERIFY(ReadTableDesc(three.tables.at(0), d));
        QCOMPARE(d.keywordfield, keywords);

        exec("INSERT INTO dbchildlist (tablename, childtable) VALUES (" + QuotedSql(three.tables.at(2)) + ", 'nosuch_tbl')");
        folioman::win::dialogs::setNextAnswer(QMessageBox::Ok);
        TableChain chain = WalkChain(three.tables.first());
        QCOMPARE(int(chain.size()), 4);
        QCOMPARE(chain.at(3)->tablename, QStringLiteral("nosuch_tbl"));
        QCOMPARE(chain.at(3)->content_desc, QString());
        const auto shown = folioman::win::dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("nosuch_tbl未在dbtableinfo中注册信息"));

        exec("UPDATE dbchildlist SET childtable=" + QuotedSql(three.tables.at(0)) + " WHERE tablename=" + QuotedSql(three.tables.at(2)));
        chain = WalkChain(three.tables.first());
        QCOMPARE(int(chain.size()), 3);
        QCOMPARE(chain.at(2)->childtable, three.tables.at(0)); // the link is read, the walk stops

        TTableDesc child;
        QVERIFY(!ReadChildTable(QStringLiteral("nosuch_tbl"), child));
        QVERIFY(ReadChildTable(three.tables.at(0), child));
        QCOMPARE(child.childtable, three.tables.at(1));
    }

    void searchSql_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");   // after the base; T stands for the table
        QTest::addColumn<int>("found");
        const QString tail = QStringLiteral(" ORDER BY ArchiveNo LIMIT 2000 ");
        QTest::newRow("empty box") << "" << tail << 227;
        QTest::newRow("one word") << "合同"
            << "" " AND ((MainTitle Like'%合同%')or(ArchiveNo Like'%合同%'))" + tail << 150;
        QTest::newRow("two words") << "2019 合同"
            << " AND ((MainTitle Like'%2019%')or(ArchiveNo Like'%2019%')) AND ((MainTitle Like'%合同%')or(ArchiveNo Like'%合同%'))" + tail
            << 30;
        QTest::newRow("comma") << " 2019,合同 "
            << " AND ((MainTitle Like'%2019%')or(ArchiveNo Like'%2019%')) AND ((MainTitle Like'%合同%')or(ArchiveNo Like'%合同%'))" + tail
            << 30;
        QTest::newRow("quoted phrase") << "\"2019年度合同\""
            << " AND ((MainTitle Like'%2019年度合同%')or(ArchiveNo Like'%2019年度合同%'))" + tail << 30;
        QTest::newRow("phrase with blank") << "'O\\'Neil 档案'"
            << "" << -1; // placeholder replaced below
        QTest::newRow("single quote") << "O'Neil"
            << R"( AND ((MainTitle Like'%O\'Neil%')or(ArchiveNo Like'%O\'Neil%')))" + tail << 1;
        QTest::newRow("backslash") << R"(temp\a)"
            << R"( AND ((MainTitle Like'%temp\\\\a%')or(ArchiveNo Like'%temp\\\\a%')))" + tail << 1;
        QTest::newRow("underscore wildcard") << "a_b"
            << " AND ((MainTitle Like'%a_b%')or(ArchiveNo Like'%a_b%'))" + tail << 1;
        QTest::newRow("percent wildcard") << "100%"
            << " AND ((MainTitle Like'%100%%')or(ArchiveNo Like'%100%%'))" + tail << 1;
        QTest::newRow("archive number") << "A-0007"
            << " AND ((MainTitle Like'%A-0007%')or(ArchiveNo Like'%A-0007%'))" + tail << 1;
        QTest::newRow("nothing found") << "不存在"
            << " AND ((MainTitle Like'%不存在%')or(ArchiveNo Like'%不存在%'))" + tail << 0;
    }

    void searchSql()
    {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(int, found);
        if (found < 0) { // a quoted phrase keeps its blank
            text = QStringLiteral("\"O'Neil 档案\"");
            sql = R"( AND ((MainTitle Like'%O\'Neil 档案%')or(ArchiveNo Like'%O\'Neil 档案%')) ORDER BY ArchiveNo LIMIT 2000 )";
            found = 1;
        }
        auto list = formal();
        const QString base = " SELECT *  FROM  " + t() + " WHERE archiving=-1 ";
        QCOMPARE(list->SearchSql(text), base + sql);
        search(*list, text);
        QVERIFY(m_fx.toasts.isEmpty());
        QCOMPARE(list->CDS->recordCount(), found);
        QCOMPARE(formWidget<QLabel>(list, "Panel2")->isVisibleTo(list.get()), found == 0);
        QCOMPARE(formWidget<TDBGridEh>(list, "DBGrid1")->isVisibleTo(list.get()), found > 0);
        for (list->CDS->first(); !list->CDS->eof(); list->CDS->next())
            QCOMPARE(list->CDS->fieldByName("archiving")->asInteger(), -1);
    }

    // A keyword field that is not a column name is refused before anything reaches the server,
    // and the rows already shown stay.
    void searchRefusesBadField()
    {
        auto list = formal();
        search(*list, "合同");
        QCOMPARE(list->CDS->recordCount(), 150);
        list->CurrentLevel()->keywordfield = QStringLiteral("MainTitle,1=1) OR (1");
        search(*list, "合同");
        QCOMPARE(m_fx.toasts.size(), 1);
        QCOMPARE(m_fx.toasts.first().second, 2500);
        QCOMPARE(list->CDS->recordCount(), 150);
    }

    // The pre-archive search sees the rows of the account's roles only.
    void prepareSearchScope()
    {
        Globals().CurrentUser.user_able3 = 1;
        TfrPrepareEdit list(t(), nullptr);
        QCOMPARE(list.SearchSql(""), " SELECT *  FROM  " + t()
                 + " WHERE archiving >=0 AND (permits=0 OR permits & 1  ) ORDER BY ArchiveNo LIMIT 2000 ");
        search(list, "");
        QCOMPARE(list.CDS->recordCount(), 38);
        Globals().CurrentUser.user_able3 = 2;
        search(list, "");
        QCOMPARE(list.CDS->recordCount(), 75);
    }

    // Rows of (year, retention) from GROUP BY give the years as top nodes with their
    // retentions below; a node lists its records.
    void navigationTree()
    {
        auto list = formal();
        QVERIFY(formWidget<folioman::kit::TPNGButton>(list, "btLayout")->isVisibleTo(list.get()));
        QCOMPARE(NavigationTreeSql(t(), FormalTreeScope(), list->Settings().groupfield),
                 " SELECT    FilingYear,Retention FROM " + t()
                     + " WHERE archiving=-1  AND FilingYear<> ''  AND Retention<> ''  GROUP BY FilingYear,Retention"
                       " ORDER BY FilingYear,Retention");
        exec("INSERT INTO " + t() + " (FilingYear, Retention, MainTitle) VALUES ('2020', '', '无期限')");
        list->btLayoutClick();
        exec("DELETE FROM " + t() + " WHERE MainTitle='无期限'");
        QVERIFY(formWidget<QWidget>(list, "PLeft")->isVisibleTo(list.get()));
        QTreeWidget *tree = formWidget<QTreeWidget>(list, "TreeView1");
        QStringList years;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            years << tree->topLevelItem(i)->text(0);
        QCOMPARE(years, (QStringList{"2015", "2016", "2017", "2018", "2019"})); // 2020 has no retention
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        int leaves = 0;
        QTreeWidgetItem *node2016long = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *year = tree->topLevelItem(i);
            QStringList kids;
            for (int k = 0; k < year->childCount(); ++k) {
                kids << year->child(k)->text(0);
                if (year->text(0) == "2016" && year->child(k)->text(0) == "长期")
                    node2016long = year->child(k);
            }
            QCOMPARE(QSet<QString>(kids.begin(), kids.end()), (QSet<QString>{"永久", "长期", "短期"}));
            leaves += year->childCount();
        }
        QCOMPARE(leaves, 15);
        QVERIFY(node2016long);
        QCOMPARE(NodeInfo(node2016long).values, (QStringList{"2016", "长期"}));
        QCOMPARE(NavigationNodeSql(node2016long, t(), FormalTreeScope(), list->Settings().groupfield, "ArchiveNo"),
                 " SELECT *  FROM     " + t() + " WHERE archiving=-1  AND FilingYear='2016' AND Retention='长期' ORDER BY ArchiveNo");
        // A click beside the node's text only clears the selection; on the text it lists.
        list->show();
        node2016long->parent()->setExpanded(true);
        const QRect row = tree->visualItemRect(node2016long);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(std::min(row.right(), tree->viewport()->width()) - 4, row.center().y()));
        QVERIFY(row.left() + tree->fontMetrics().horizontalAdvance("长期") + 12 < std::min(row.right(), tree->viewport()->width()) - 4);
        QVERIFY(!list->CDS->active());
        QVERIFY(tree->selectedItems().isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 4, row.center().y()));
        QCOMPARE(list->CDS->recordCount(), 15); // i = 1 (mod 15) below 300, without every fourth
        QCOMPARE(list->CDS->fieldByName("ArchiveNo")->asString(), QStringLiteral("A-0001"));
        list->TreeView1Change(tree->topLevelItem(0));
        QCOMPARE(list->CDS->recordCount(), 47); // 2015: 60 records, 15 of them pre-archive, plus two
    }

    void treeFromRows()
    {
        folioman::data::DataPacket rows;
        folioman::data::FieldDef y, k;
        y.name = "y";
        k.name = "k";
        rows.fields = {y, k};
        rows.rows = {{"2015", "a"}, {"2015", "b"}, {"2016", "a"}};
        QTreeWidget tree;
        BuildNavigationTree(&tree, rows, "y,k");
        QCOMPARE(tree.topLevelItemCount(), 2);
        QCOMPARE(tree.topLevelItem(0)->childCount(), 2);
        QCOMPARE(tree.topLevelItem(0)->child(1)->text(0), QStringLiteral("b"));
        QCOMPARE(tree.topLevelItem(1)->childCount(), 1);
        QCOMPARE(NodeInfo(tree.topLevelItem(1)->child(0)).values, (QStringList{"2016", "a"}));
        BuildNavigationTree(&tree, rows, "y");
        QCOMPARE(tree.topLevelItemCount(), 3);
        QCOMPARE(NavigationNodeSql(tree.topLevelItem(2), "t", QString(), "y", QString()),
                 QStringLiteral(" SELECT *  FROM     t WHERE y='2016'"));
    }

    // The pre-archive tree and its nodes apply the same role test as the pre-archive search.
    void prepareTreeScope()
    {
        Globals().CurrentUser.user_able3 = 1;
        TfrPrepareEdit list(t(), nullptr);
        list.btLayoutClick();
        int total = 0;
        QTreeWidget *tree = formWidget<QTreeWidget>(&list, "TreeView1");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int k = 0; k < tree->topLevelItem(i)->childCount(); ++k) {
                list.TreeView1Change(tree->topLevelItem(i)->child(k));
                total += list.CDS->recordCount();
                for (list.CDS->first(); !list.CDS->eof(); list.CDS->next()) {
                    QCOMPARE(list.CDS->fieldByName("archiving")->asInteger(), 0);
                    QCOMPARE(list.CDS->fieldByName("permits")->asInteger(), 0);
                }
            }
        QCOMPARE(total, 38);
    }

    void newRecord_data()
    {
        QTest::addColumn<bool>("prepare");
        QTest::addColumn<bool>("inStore");
        QTest::addColumn<int>("archiving");
        QTest::addColumn<int>("status");
        QTest::newRow("formal") << false << false << -1 << -1;
        QTest::newRow("formal, in store") << false << true << -1 << 0;
        QTest::newRow("pre-archive") << true << false << 0 << -1;
    }

    void newRecord()
    {
        QFETCH(bool, prepare);
        QFETCH(bool, inStore);
        QFETCH(int, archiving);
        QFETCH(int, status);
        Globals().DefaultInStore = inStore;
        Globals().CurrentUser.user_able3 = 6;
        std::unique_ptr<TfrRecordList> list;
        if (prepare)
            list = std::make_unique<TfrPrepareEdit>(t(), nullptr);
        else
            list = formal();
        QVERIFY(!list->CDS->active());
        list->PNGButton1Click();
        QVERIFY(list->CDS->active());
        QCOMPARE(list->CDS->recordCount(), 1);
        QCOMPARE(list->CDS->fieldByName("oper")->asString(), QStringLiteral("系统管理员"));
        QCOMPARE(list->CDS->fieldByName("archiving")->asInteger(), archiving);
        QCOMPARE(list->CDS->fieldByName("EntityStatus")->asInteger(), status);
        if (prepare)
            QCOMPARE(list->CDS->fieldByName("permits")->asInteger(), 6);
        else
            QVERIFY(list->CDS->fieldByName("permits")->isNull());
        // Nothing to carry over from an empty list.
        QVERIFY(list->CDS->fieldByName("FondsNo")->isNull());
        Globals().DefaultInStore = false;
    }

    void carryOver()
    {
        auto list = formal();
        QCOMPARE(list->Settings().copyfield, QStringLiteral("FondsNo;CatalogNo;FilingYear;Retention;Security"));
        search(*list, "A-0009");
        QCOMPARE(list->CDS->recordCount(), 1);
        list->PNGButton1Click();
        QCOMPARE(list->CDS->recordCount(), 2);
        QCOMPARE(list->CDS->fieldByName("FondsNo")->asString(), QStringLiteral("F1"));
        QCOMPARE(list->CDS->fieldByName("FilingYear")->asString(), QStringLiteral("2019"));
        QCOMPARE(list->CDS->fieldByName("Retention")->asString(), QStringLiteral("永久"));
        QVERIFY(list->CDS->fieldByName("MainTitle")->isNull());
        QCOMPARE(list->CarryValue().size(), 5);
    }

    void liveArchiveNo_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("number");
        QTest::newRow("padded") << "档号=归档年度+\"-\"+format(件号,4);" << "2019" << "7" << "2019-0007";
        QTest::newRow("leading zero stays") << "档号=归档年度+\"-\"+件号;" << "2019" << "0012" << "2019-0012";
        QTest::newRow("letters") << "档号=归档年度+\"-\"+件号;" << "2019" << "12A" << "2019-12A";
        QTest::newRow("quote and backslash") << "档号=件号+归档年度;" << "'\\" << "x" << "x'\\";
        QTest::newRow("long digits stay") << "档号=件号;" << "2019" << "1234567890123456789" << "1234567890123456789";
        QTest::newRow("sum of numbers") << "档号=归档年度+件号;" << "2019" << "1" << "2020";
    }

    void liveArchiveNo()
    {
        QFETCH(QString, formula);
        QFETCH(QString, year);
        QFETCH(QString, piece);
        QFETCH(QString, number);
        exec("UPDATE dbtableinfo SET jscript=" + QuotedSql(formula) + " WHERE tablename=" + QuotedSql(t()));
        auto list = formal();
        QCOMPARE(list->WatchedFields(), (QStringList{"FilingYear", "PieceNo"}).mid(formula.contains("归档年度") ? 0 : 1));
        list->PNGButton1Click();
        list->CDS->fieldByName("FilingYear")->setAsString(year);
        list->CDS->fieldByName("PieceNo")->setAsString(piece);
        QVERIFY2(m_fx.toasts.isEmpty(), qPrintable(m_fx.toasts.value(0).first));
        QCOMPARE(list->CDS->fieldByName("ArchiveNo")->asString(), number);
        exec("UPDATE dbtableinfo SET jscript='' WHERE tablename=" + QuotedSql(t()));
    }

    void formulaErrors()
    {
        exec("UPDATE dbtableinfo SET jscript=" + QuotedSql("档号=件号+未知;") + " WHERE tablename=" + QuotedSql(t()));
        auto list = formal();
        list->PNGButton1Click();
        list->CDS->fieldByName("ArchiveNo")->setAsString("旧号");
        list->CDS->fieldByName("PieceNo")->setAsString("7");
        QCOMPARE(m_fx.toasts.size(), 1);
        QVERIFY2(m_fx.toasts.first().first.contains("未知"), qPrintable(m_fx.toasts.first().first));
        QCOMPARE(m_fx.toasts.first().second, 2500);
        QCOMPARE(list->CDS->fieldByName("ArchiveNo")->asString(), QStringLiteral("旧号"));
        exec("UPDATE dbtableinfo SET jscript='' WHERE tablename=" + QuotedSql(t()));
    }

    void watchedFields()
    {
        const CaptionList captions = {{"档号", "ArchiveNo"}, {"年度", "Year"}, {"件号", "PieceNo"}, {"题名", "MainTitle"}};
        QCOMPARE(CollectWatchedFields("档号=年度+\"-\"+format(件号,4);", captions), (QStringList{"Year", "PieceNo"}));
        QCOMPARE(CollectWatchedFields("档号=件号+年度+件号;\r档号=档号+年度;", captions), (QStringList{"Year", "PieceNo"}));
        QCOMPARE(CollectWatchedFields("档号='x';", captions), QStringList());
        QCOMPARE(FormulaLiteral("0012"), QStringLiteral("'0012'"));
        QCOMPARE(FormulaLiteral("12"), QStringLiteral("12"));
        QCOMPARE(FormulaLiteral("0"), QStringLiteral("0"));
        QCOMPARE(FormulaLiteral(""), QStringLiteral("''"));
        QCOMPARE(FormulaLiteral("12A"), QStringLiteral("'12A'"));
        QCOMPARE(FormulaAssignments({"年度", "件号"}, {"2019", "7"}), QStringLiteral(" 年度=2019; 件号=7;"));
    }

    // Untick 目录号, put 件号 before 归档年度 and renumber the formal rows; a piece number longer
    // than its place size keeps every digit, the pre-archive rows keep their numbers.
    void numberingPage()
    {
        const QString t = folioman::test::CreateRecordCategory(2, QStringLiteral("测试编号档案"), 300).tables.first();
        exec("UPDATE " + t + " SET PieceNo='123456' WHERE PieceNo='9001'");
        auto list = std::make_unique<TfrDataEdit>(t, nullptr);
        list->show();
        list->PNGButton7Click();
        TfrEditCode *page = list->EditCodePage();
        QVERIFY(page);
        QVERIFY(formWidget<QWidget>(list, "Panel5")->isVisible());
        // The list beside the page lies under a veil that lets 30 percent of it through.
        auto *veil = formWidget<folioman::kit::TTrPanel>(list, "TransPnl1");
        QVERIFY(veil->isVisible());
        QCOMPARE(veil->alphaByte(), 30);
        page->DBGrid1CellClick("CatalogNo");
        page->DBGrid1CellClick("MainTitle"); // a fixed field cannot be chosen
        page->PNGButton3Click();
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (!shots.isEmpty())
            page->grab().save(QDir(shots).filePath(QStringLiteral("numbering-order.png")));
        auto *start = formWidget<TPNGButton>(page, "PNGButton4"); // its caption is shown whole
        QVERIFY2(start->width() >= start->fontMetrics().horizontalAdvance(start->caption()) + 8,
                 qPrintable(QString::number(start->width())));
        QVERIFY(formWidget(page, "Box1")->isVisible());
        QCOMPARE(formWidget<QListWidget>(page, "ListBox1")->count(), 3);
        QCOMPARE(formWidget<QLabel>(page, "Label0")->text(), QStringLiteral("档号 = 全宗号-归档年度-件号"));
        formWidget<QListWidget>(page, "ListBox1")->setCurrentRow(2);
        page->PNGButton1Click();
        QCOMPARE(formWidget<QListWidget>(page, "ListBox1")->currentRow(), 1);
        QCOMPARE(formWidget<QLabel>(page, "Label0")->text(), QStringLiteral("档号 = 全宗号-件号-归档年度"));
        QCOMPARE(formWidget<QLabel>(page, "Label3")->text(), QStringLiteral("格式： XXX-0000-XXX"));
        QCOMPARE(NumberingSql(t, page->Entries(), 1),
                 " UPDATE  " + t + " SET ArchiveNo= CONCAT_WS('',FondsNo,'-',"
                 "IF(CHAR_LENGTH(PieceNo)>=4,PieceNo,LPAD(PieceNo,4,'0')),'-',FilingYear) WHERE archiving=-1;");
        QCOMPARE(page->PNGButton4Click(), 227);
        QCOMPARE(m_fx.toasts.last(), qMakePair(QStringLiteral("227行档号已更新!"), 800));
        QTRY_VERIFY(!list->EditCodePage());
        QVERIFY(!formWidget<QWidget>(list, "Panel5")->isVisible());
        QCOMPARE(value("SELECT ArchiveNo FROM " + t + " WHERE PieceNo='7'"), QStringLiteral("F1-0007-2017"));
        QCOMPARE(value("SELECT ArchiveNo FROM " + t + " WHERE PieceNo='123456'"), QStringLiteral("F1-123456-2015"));
        QCOMPARE(value("SELECT ArchiveNo FROM " + t + " WHERE PieceNo='8'"), QStringLiteral("A-0008"));
        QCOMPARE(value("SELECT GROUP_CONCAT(gfield ORDER BY allowcalcu) FROM dbugridinterface WHERE allowcalcu>0 AND tablename="
                       + QuotedSql(t)),
                 QStringLiteral("FondsNo,PieceNo,FilingYear"));
        // The next page starts with the last choice.
        list->PNGButton7Click();
        list->EditCodePage()->PNGButton3Click();
        QCOMPARE(formWidget<QLabel>(list->EditCodePage(), "Label0")->text(), QStringLiteral("档号 = 全宗号-件号-归档年度"));
    }

    void numberingPreArchive()
    {
        const QString t = folioman::test::CreateRecordCategory(2, QStringLiteral("测试预归档编号"), 300).tables.first();
        TfrPrepareEdit list(t, nullptr);
        list.PNGButton7Click();
        TfrEditCode *page = list.EditCodePage();
        page->PNGButton3Click();
        QCOMPARE(page->PNGButton4Click(), 75);
        QCOMPARE(value("SELECT ArchiveNo FROM " + t + " WHERE PieceNo='8'"), QStringLiteral("F1-ML-2018-0008"));
        QCOMPARE(value("SELECT ArchiveNo FROM " + t + " WHERE PieceNo='9'"), QStringLiteral("A-0009"));
        QCOMPARE(count("SELECT COUNT(*) FROM " + t + " WHERE archiving=0 AND ArchiveNo LIKE 'A-%'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM " + t + " WHERE archiving=-1 AND ArchiveNo NOT LIKE '_-____'"), 0);
    }

    // A failed UPDATE says why and leaves the page open for another try.
    void numberingFailure()
    {
        const QString t = folioman::test::CreateRecordCategory(2, QStringLiteral("测试编号失败"), 30).tables.first();
        exec("INSERT INTO dbugridinterface (tablename, gfield, gdescription, allowcalcu, placesize) VALUES ("
             + QuotedSql(t) + ", 'NoSuchColumn', '无此列', 9, 0)");
        auto list = std::make_unique<TfrDataEdit>(t, nullptr);
        list->PNGButton7Click();
        TfrEditCode *page = list->EditCodePage();
        page->PNGButton3Click();
        QCOMPARE(page->PNGButton4Click(), 0);
        QCOMPARE(m_fx.toasts.size(), 1);
        QVERIFY2(m_fx.toasts.first().first.contains("NoSuchColumn"), qPrintable(m_fx.toasts.first().first));
        QVERIFY(formWidget<TPNGButton>(page, "PNGButton4")->isEnabled());
        QCoreApplication::processEvents();
        QCOMPARE(list->EditCodePage(), page);
        exec("DELETE FROM dbugridinterface WHERE gfield='NoSuchColumn'");
    }

    void rights()
    {
        Globals().CurrentUser.user_able = -1 & ~(1 << 5);
        auto list = formal();
        list->PNGButton7Click();
        QVERIFY(!list->EditCodePage());
        QCOMPARE(m_fx.toasts, (QList<QPair<QString, int>>{{"你无此权限!", 2500}}));

        m_fx.toasts.clear();
        Globals().CurrentUser.user_able = -1 & ~(1 << 8);
        TfrPrepareEdit prepare(t(), nullptr);
        QSignalSpy archive(&prepare, &TfrPrepareEdit::archiveRequested);
        prepare.btArchiveClick();
        QCOMPARE(m_fx.toasts, (QList<QPair<QString, int>>{{"你无此权限!", 800}}));
        QCOMPARE(archive.count(), 0);
        Globals().CurrentUser.user_able = 1 << 8;
        prepare.btArchiveClick();
        QCOMPARE(archive.count(), 1);
        prepare.PNGButton7Click();
        QVERIFY(!prepare.EditCodePage());
        QCOMPARE(m_fx.toasts.size(), 2);
    }

    void oneLevel()
    {
        const RecordCategory one = folioman::test::CreateRecordCategory(1, QStringLiteral("测试人事档案"), 10);
        TfrDataEdit list(one.tables.first(), nullptr);
        QVERIFY(!formWidget<QListWidget>(&list, "ListBox1")->isVisibleTo(&list));
        QVERIFY(!list.HasChildLevel());
        QVERIFY(formWidget<TDBGridEh>(&list, "DBGrid1")->ColumnByField(QStringLiteral("btn")) == nullptr);
        search(list, "");
        QCOMPARE(list.CDS->recordCount(), 10);
        QVERIFY(!formWidget<folioman::kit::TPNGButton>(&list, "btSub2")->isVisibleTo(&list));
    }

    // The lists are reached from the main window's library modules.
    void reachedFromMainWindow()
    {
        RegisterRecordModules();
        TfmMain main;
        main.resize(1200, 800);
        main.SkinCommand(3, 0);
        auto *data = qobject_cast<TfrData *>(main.moduleFrame(3));
        QVERIFY(data);
        TfrCatelog *catalog = data->Catelog();
        int mine = -1;
        for (int i = 0; i < catalog->count(); ++i)
            if (catalog->Desc(i).class_desc == m_two.title)
                mine = i;
        QVERIFY(mine >= 0);
        catalog->OpenCategory(mine);
        QCOMPARE(stripOf(data)->Tabs().Count(), 1);
        auto *list = qobject_cast<TfrDataEdit *>(stripOf(data)->Tabs()[0]->Control());
        QVERIFY(list);
        QCOMPARE(list->CurrentLevel()->tablename, t());
        main.SkinCommand(2, 0);
        auto *prepare = qobject_cast<TfrPrepare *>(main.moduleFrame(2));
        QVERIFY(prepare);
        for (int i = 0; i < prepare->Catelog()->count(); ++i)
            if (prepare->Catelog()->Desc(i).class_desc == m_two.title)
                prepare->Catelog()->OpenCategory(i);
        QCOMPARE(stripOf(prepare)->Tabs().Count(), 1);
        QVERIFY(qobject_cast<TfrPrepareEdit *>(stripOf(prepare)->Tabs()[0]->Control()));
    }

    void printFromTheList()
    {
        TfmMain main;
        main.resize(1200, 800);
        auto list = formal();
        list->setParent(&main);
        exec("INSERT INTO dbfrtemplate (tablename,name,description,frfcontent,forder) SELECT " + QuotedSql(t())
             + ",name,description,frfcontent,forder FROM dbfrtemplate WHERE tablename='utwsjh' AND name='文书档案目录'");
        search(*list, QString());
        QVERIFY(list->CDS->recordCount() > 0);
        list->btPrintClick();
        auto *chooser = main.overlayFrame();
        QVERIFY(chooser);
        QVERIFY(QMetaObject::invokeMethod(chooser, "templateChosen", Q_ARG(int, 0)));
        QTRY_VERIFY(list->PageHost()->findChild<TfrPrintItem *>());
        auto *frame = list->PageHost()->findChild<TfrPrintItem *>();
        QCOMPARE(frame->TemplateName(), QStringLiteral("文书档案目录"));
        QVERIFY(list->PageHost()->isVisibleTo(list.get()));
        const QStringList vars = frame->variables();
        QVERIFY2(vars.contains(QStringLiteral("ReportName='文书档案目录'")), qPrintable(vars.join('|')));
        QVERIFY2(vars.contains(QStringLiteral("ArchiveNo='档号'")), qPrintable(vars.join('|')));

        // the page is freed with its rows when the list closes it
        QPointer<TfrPrintItem> alive(frame);
        list->killFrame(frame);
        QVERIFY(alive.isNull());
        QVERIFY(!list->PageHost()->isVisibleTo(list.get()));
        QVERIFY(list->PageHost()->findChildren<QObject *>(Qt::FindDirectChildrenOnly).isEmpty());
    }

    void formBuiltFromStoredLayout()
    {
        exec("DELETE FROM dbugridinterface WHERE tablename='formtest'");
        exec("INSERT INTO dbugridinterface (tablename,gfield,gdescription,dorder,dleft,dtop,dwidth,dheight,greadonly,dfstyle,picklist)"
             " VALUES ('formtest','title','题名',1,0,0,300,25,1,0,''),"
             "('formtest','status','状态',2,420,-25,200,25,0,3,'在库;借出'),"
             "('formtest','nosuchcol','旧字段',3,0,5,100,25,0,0,''),"
             "('formtest','lenddate','日期',4,0,5,150,25,1,1,''),"
             "('formtest','title','题名2',5,0,5,150,25,1,2,'甲;乙;丙'),"
             "('formtest','kind','类别',6,0,5,150,25,0,3,'文书;科技'),"
             "('formtest','amount','金额',7,0,5,150,25,0,3,'一;二'),"
             "('formtest','title','隐藏',8,0,5,150,25,0,0,'')");
        exec("UPDATE dbugridinterface SET dvisible=0 WHERE tablename='formtest' AND gdescription='隐藏'");
        folioman::data::DataPacket p;
        auto def = [](const char *name, folioman::data::FieldType type) {
            folioman::data::FieldDef d;
            d.name = QString::fromLatin1(name);
            d.type = type;
            d.size = 40;
            return d;
        };
        using FT = folioman::data::FieldType;
        p.fields = {def("title", FT::String), def("status", FT::Integer), def("lenddate", FT::Date),
                    def("kind", FT::String), def("amount", FT::Float)};
        p.rows = {{QStringLiteral("关于档案"), 1, QDate(2024, 1, 2), QStringLiteral("科技"), 3.5}};
        folioman::data::TClientDataSet records;
        records.setData(p);
        TDataSource source;
        source.setDataSet(&records);
        QWidget form;
        const int bottom = BuildForm(&form, &source, &records, QStringLiteral("formtest"));

        const auto edits = form.findChildren<TDBEdit *>();
        const auto combos = form.findChildren<TDBcomboBoxEx *>();
        const auto pickers = form.findChildren<TDBDateTimePicker *>();
        QCOMPARE(edits.size(), 1);  // the row of a missing column is skipped, the hidden row not asked for
        QCOMPARE(combos.size(), 4);
        QCOMPARE(pickers.size(), 1);
        QCOMPARE(form.findChildren<QLabel *>().size(), 6);

        TDBEdit *title = edits.first();
        QCOMPARE(title->geometry(), QRect(120, 50, 300, 25));
        QCOMPARE(title->text(), QStringLiteral("关于档案"));
        QVERIFY(title->isReadOnly());
        QCOMPARE(title->palette().color(QPalette::Base), QColor(0xEE, 0xEE, 0xEE));
        QCOMPARE(title->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(title->palette().color(QPalette::Text), QColor(0x00, 0x62, 0x91));

        TDBcomboBoxEx *status = combos.at(0);
        QCOMPARE(status->geometry(), QRect(540, 50, 200, 25));
        QCOMPARE(status->Items(), (QStringList{"0", "1"})); // an integer column stores the position
        QCOMPARE(status->currentText(), QStringLiteral("借出"));
        // the skipped row still took its place in the walk: the date row sits below it
        QCOMPARE(pickers.first()->geometry(), QRect(120, 110, 150, 25));
        QVERIFY(pickers.first()->isEnabled());
        TDBcomboBoxEx *pick = combos.at(1);
        QCOMPARE(pick->Items(), (QStringList{"甲", "乙", "丙"}));
        QVERIFY(pick->isEditable());
        QCOMPARE(combos.at(2)->Items(), (QStringList{"文书", "科技"})); // a text column stores the text
        QVERIFY(combos.at(3)->Items().isEmpty());                      // any other type: no values
        QCOMPARE(bottom, 225); // the last row's own height once more

        // each editor and label is called by its field
        QCOMPARE(formWidget<TDBEdit>(&form, "title"), title);
        QCOMPARE(formWidget<TDBcomboBoxEx>(&form, "status"), status);
        QCOMPARE(formWidget<TDBDateTimePicker>(&form, "lenddate"), pickers.first());
        QCOMPARE(formWidget<TDBcomboBoxEx>(&form, "kind"), combos.at(2));
        QCOMPARE(formWidget<QLabel>(&form, "lbstatus")->text(), QStringLiteral("状态"));
        QCOMPARE(formWidget<QLabel>(&form, "lbamount")->text(), QStringLiteral("金额"));
        QVERIFY(!form.findChild<QWidget *>("nosuchcol"));
        QVERIFY(!form.findChild<QWidget *>("lbnosuchcol"));

        // the editors follow the dataset's tab order of creation
        QList<QWidget *> chain;
        for (QWidget *w = title->nextInFocusChain(); w && w != title; w = w->nextInFocusChain())
            if (qobject_cast<TDBcomboBoxEx *>(w) || qobject_cast<TDBDateTimePicker *>(w))
                chain << w;
        QCOMPARE(chain.mid(0, 2), (QList<QWidget *>{status, pickers.first()}));
    }

    void unboundRowsNamedByPlace()
    {
        // Rule B keeps a row without a field: its editor and label are named after its place.
        exec("DELETE FROM dbugridinterface WHERE tablename='formtest'");
        exec("INSERT INTO dbugridinterface (tablename,gfield,gdescription,dorder,dleft,dtop,dwidth,dheight,greadonly,dfstyle,picklist)"
             " VALUES ('formtest','title','题名',1,0,0,300,25,0,0,''),"
             "('formtest','','附注',2,0,5,200,25,0,0,'')");
        folioman::data::DataPacket p;
        folioman::data::FieldDef d;
        d.name = QStringLiteral("title");
        d.type = folioman::data::FieldType::String;
        d.size = 40;
        p.fields = {d};
        p.rows = {{QStringLiteral("关于档案")}};
        folioman::data::TClientDataSet records;
        records.setData(p);
        TDataSource source;
        source.setDataSet(&records);
        QWidget form;
        BuildOptions options;
        options.rule = LeftEdgeRule::B;
        BuildForm(&form, &source, &records, QStringLiteral("formtest"), options);
        QCOMPARE(formWidget<TDBEdit>(&form, "title")->text(), QStringLiteral("关于档案"));
        QCOMPARE(formWidget<TDBEdit>(&form, "row1")->geometry(), QRect(120, 80, 200, 25));
        QCOMPARE(formWidget<QLabel>(&form, "lbrow1")->text(), QStringLiteral("附注"));
    }

    void recordFormEditsSavesNavigatesDeletes()
    {
        TfmMain main;
        auto list = formal();
        list->setParent(&main);
        search(*list, QString());
        QVERIFY(list->CDS->recordCount() > 2);
        list->CDS->first();
        const int first = list->CDS->fieldByName(QStringLiteral("row_id"))->asInteger();
        main.resize(1200, 800);
        main.show();
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTest::mouseDClick(formWidget<TDBGridEh>(list, "DBGrid1")->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
        TfrDataItem *form = list->RecordForm();
        QVERIFY(form);
        QCOMPARE(form->RowId(), first);
        TDBEdit *title = nullptr;
        for (TDBEdit *e : form->findChildren<TDBEdit *>())
            if (e->DataField().compare(QStringLiteral("MainTitle"), Qt::CaseInsensitive) == 0)
                title = e;
        QVERIFY2(title, "the stored layout binds an editor to MainTitle");
        QCOMPARE(title->text(), list->CDS->fieldByName(QStringLiteral("MainTitle"))->asString());
        const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (!shots.isEmpty())
            main.grab().save(QDir(shots).filePath(QStringLiteral("record-form.png")));

        // an unchanged save sends nothing and says nothing
        form->btSubmitClick();
        QVERIFY(m_fx.toasts.isEmpty());

        // typing and saving reaches the server
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Edited title"));
        formWidget<TPNGButton>(form, "btSubmit")->setFocus();
        form->btSubmitClick();
        QCOMPARE(m_fx.toasts.value(0).first, QStringLiteral("已修改"));
        QCOMPARE(value("SELECT MainTitle FROM " + t() + " WHERE row_id=" + QString::number(first)),
                 QStringLiteral("Edited title"));
        QCOMPARE(list->CDS->changeCount(), 0);

        // next: the editors follow
        form->PNGButton1Click();
        QVERIFY(form->RowId() != first);
        QCOMPARE(title->text(), list->CDS->fieldByName(QStringLiteral("MainTitle"))->asString());

        // 新增 then 保存: a new row with its own row_id
        const int before = count("SELECT COUNT(*) FROM " + t());
        m_fx.toasts.clear();
        form->btNewClick();
        QCOMPARE(form->RowId(), 0);
        QVERIFY(!formWidget<TPNGButton>(form, "btNew")->isEnabled());
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        QTest::keyClicks(title, QStringLiteral("New one"));
        formWidget<TPNGButton>(form, "btSubmit")->setFocus();
        form->btSubmitClick();
        QCOMPARE(m_fx.toasts.value(0).first, QStringLiteral("新条目已保存！"));
        QVERIFY(form->RowId() > 0);
        QCOMPARE(count("SELECT COUNT(*) FROM " + t()), before + 1);
        QCOMPARE(value("SELECT MainTitle FROM " + t() + " WHERE row_id=" + QString::number(form->RowId())),
                 QStringLiteral("New one"));
        QVERIFY(formWidget<TPNGButton>(form, "btNew")->isEnabled());
        // saving again updates that row, never inserts it twice
        m_fx.toasts.clear();
        form->btSubmitClick();
        QVERIFY(m_fx.toasts.isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM " + t()), before + 1);

        // 删除 answered with 取消 changes nothing; with 确定 the row goes
        const int doomed = form->RowId();
        form->DeleteConfirmed(2);
        QCOMPARE(count("SELECT COUNT(*) FROM " + t()), before + 1);
        form->DeleteConfirmed(1);
        QCOMPARE(count("SELECT COUNT(*) FROM " + t() + " WHERE row_id=" + QString::number(doomed)), 0);
        QVERIFY(form->RowId() != doomed);

        // 返回 hands the form back to the list, which frees it
        QPointer<TfrDataItem> alive(form);
        form->btCloseClick();
        QTRY_VERIFY(alive.isNull());
    }

    void levelChooser()
    {
        auto list = formal();
        QCOMPARE(formWidget<QListWidget>(list, "ListBox1")->count(), 2);
        QVERIFY(formWidget<QListWidget>(list, "ListBox1")->isVisibleTo(list.get()));
        QCOMPARE(formWidget<QListWidget>(list, "ListBox1")->item(0)->checkState(), Qt::Checked);
        QCOMPARE(formWidget<TDBGridEh>(list, "DBGrid1")->Columns().front()->FieldName(), QStringLiteral("btn"));
        QCOMPARE(formWidget<TDBGridEh>(list, "DBGrid1")->Columns().front()->Title(), QStringLiteral("层次"));
        QCOMPARE(formWidget<folioman::kit::TPNGButton>(list, "btSub")->caption(), QStringLiteral("卷"));
        QCOMPARE(formWidget<folioman::kit::TPNGButton>(list, "btSub")->toolTip(), QStringLiteral("查看卷目录"));
        list->btPrintClick();
        QCOMPARE(m_fx.toasts, (QList<QPair<QString, int>>{{"你还没有查询可打印档案", 500}}));
        search(*list, "A-0003");
        QSignalSpy sub(list.get(), &TfrRecordList::subListRequested);
        QVERIFY(formWidget<folioman::kit::TPNGButton>(list, "btSub2")->isVisibleTo(list.get()));
        list->btSubClick();
        QCOMPARE(sub.count(), 1);
        QCOMPARE(sub.first().first().toInt(), 3);
        QVERIFY(!formWidget<folioman::kit::TPNGButton>(list, "btCombine")->isVisibleTo(list.get()));
        list->ListBox1Click(1);
        QVERIFY(formWidget<folioman::kit::TPNGButton>(list, "btCombine")->isVisibleTo(list.get())); // documents may be combined
        QCOMPARE(formWidget<QListWidget>(list, "ListBox1")->item(1)->checkState(), Qt::Checked);
        QCOMPARE(formWidget<QListWidget>(list, "ListBox1")->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(list->CurrentLevel()->tablename, m_two.tables.at(1));
        QCOMPARE(list->ParentLevel()->tablename, t());
        QCOMPARE(formWidget<QLabel>(list, "Label0")->text(), QStringLiteral("卷内文件"));
        QVERIFY(formWidget<TDBGridEh>(list, "DBGrid1")->Columns().front()->FieldName() != QStringLiteral("btn")); // the last level
        search(*list, "");
        QCOMPARE(list->CDS->recordCount(), 225);
        list->PNGButton6Click();
        QVERIFY(!formWidget<TDBGridEh>(list, "DBGrid1")->isVisibleTo(list.get()));
        QVERIFY(formWidget<QWidget>(list, "Panel3")->isVisibleTo(list.get()));
    }
};

int main(int argc, char *argv[])
{
    folioman::test::prepareEnvironment();
    QApplication app(argc, argv);
    TestRecords tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_records.moc"
