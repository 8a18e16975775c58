// The query pages of the use and custody modules in the real main window against the real
// vaultkeeper: use statistics with their totals and chart, use records with a registration's
// detail, and the archiving log over a date range, each over a small set of rows inserted here.
#include "ClientFixture.h"
#include "FormWidgets.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "DataPacket.h"
#include "FormWidgets.h"
#include "IceTabSet.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "UseQuery.h"
#include "frPrintItem.h"

#include <QChartView>
#include "cDM.h"
#include "fmMain.h"
#include "frCustodian.h"
#include "frUsing.h"

#include "Box.h"
#include "ButtonEdit.h"
#include "GridColumn.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

using namespace folioman::kit;
using namespace folioman::client;
using folioman::data::DataPacket;
using folioman::data::TClientDataSet;
using folioman::test::formWidget;
using folioman::test::widgetsOutside;

Q_DECLARE_METATYPE(UseTotals)

namespace {

// The values of one field of every row, sorted: rows with equal dates may come in either order.
QStringList column(const TClientDataSet &cds, const char *field)
{
    QStringList v;
    const int f = cds.fieldByName(QLatin1String(field))->index();
    for (int r = 0; r < cds.recordCount(); ++r)
        v << cds.valueAt(r, f).toString();
    v.sort();
    return v;
}

} // namespace

class TestUseStats : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fixture;
    std::unique_ptr<TfmMain> m_main;
    QList<QPair<QString, int>> &m_toasts = m_fixture.toasts;
    const QDate m_today = QDate::currentDate();

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QVERIFY2(code == 0, qPrintable(cDM->LastError()));
    }
    int lastId(const char *table)
    {
        DataPacket p;
        cDM->QueryData(QStringLiteral("SELECT max(row_id) FROM ") + QLatin1String(table), p);
        return p.rows.first().first().toInt();
    }
    // A registration `daysAgo` days old and its detail rows (archive number, detail status).
    void registration(const QString &user, const QString &unit, int type, int status, int daysAgo, int span,
                      const QList<QPair<QString, int>> &rows)
    {
        exec(QString("INSERT INTO dbusingregist (regDate, LendUser, WorkUnits, UsingDescr, UsingType, UsingSpan, oper, status)"
                     " VALUES (NOW() - INTERVAL %1 DAY, '%2', '%3', '查阅', %4, %5, '管理员', %6)")
                 .arg(daysAgo).arg(user, unit).arg(type).arg(span).arg(status));
        const int reg = lastId("dbusingregist");
        for (const auto &r : rows)
            exec(QString("INSERT INTO dbusingdetail (tablename, srowid, ArchiveNo, typicalfield, accid, regrowid, status, RevatTime)"
                         " VALUES ('utwsjh', %1, '%2', '%2|题名', 'admin', %3, %4, %5)")
                     .arg(reg * 10 + rows.indexOf(r)).arg(r.first).arg(reg).arg(r.second)
                     .arg(r.second == 0 && type == 1 ? "NOW()" : "NULL"));
    }
    template <class Page> Page *open(int module, const char *button)
    {
        m_main->SkinCommand(module, 0);
        auto *frame = qobject_cast<TUseContainer *>(m_main->moduleFrame(module));
        if (!frame)
            return nullptr;
        auto *b = frame->menu()->findChild<TPNGButton *>(QString::fromLatin1(button));
        clickAt(b, b->rect().center());
        TIceTab *tab = folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->GetActiveTab();
        return tab ? qobject_cast<Page *>(tab->Control()) : nullptr;
    }
    static void clickItem(QListWidget *list, int row)
    {
        clickAt(list->viewport(), list->visualItemRect(list->item(row)).center());
    }
    static QList<int> ticked(QListWidget *list)
    {
        QList<int> on;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                on << i;
        return on;
    }
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        m_main->grab().save(dir + "/usestats-" + name + ".png");
    }

private slots:
    void initTestCase()
    {
        m_fixture.start();
        QVERIFY(m_fixture.logOnToServer("tst-usestats"));
        RegisterUseModules();
        Globals().CurrentUser.user_able = -1;

        // A loan 31 days old with a term of 30: one record still out (late), one returned.
        registration("张三", "档案室", 1, 1, 31, 30, {{"A-1", 1}, {"A-2", 0}});
        // A loan as old with a term of 31: not late yet.
        registration("李四", "办公室", 1, 1, 31, 31, {{"A-3", 1}});
        // A copy long past its term: copies are never returned, so never late.
        registration("王五", "财务处", 2, 1, 40, 10, {{"A-4", 1}});
        // Today's return of A-2.
        registration("张三", "", 0, 0, 0, 0, {{"A-2", 0}});
        // A loan in preparation: never listed.
        registration("赵六", "档案室", 1, -1, 0, 30, {{"A-5", 1}});
        // A late loan outside the usual range.
        registration("钱七", "档案室", 1, 1, 400, 30, {{"A-6", 1}});

        // The archiving log: a pre-archive archiving (dated by its statement), a register
        // archiving written as the register list writes it (the column default dates it), and
        // an old row.
        exec("INSERT INTO dbarchivedetail(srowid,typicalfield,tabledesc,tablename,oper,regDate)"
             " VALUES (1, 'A-1|合同第1号', '文书档案', 'wsjh1', '管理员', NOW() - INTERVAL 2 DAY)");
        exec("INSERT INTO dbarchivedetail(srowid,typicalfield,tablename,targettable,oper)"
             " SELECT 9, concat_ws(\"|\",'收文','通知第9号'), 'wsdj', 'utwsjh', '李文书'");
        exec("INSERT INTO dbarchivedetail(srowid,typicalfield,tabledesc,tablename,oper,regDate)"
             " VALUES (3, 'A-9|旧档', '文书档案', 'wsjh1', '管理员', '2020-01-15 10:00:00')");
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        m_toasts.clear();
        m_main = folioman::test::ShowMainWindow(1200, 760);
        QVERIFY(m_main);
    }

    void cleanup() { m_main.reset(); }

    void pagesStartWithTheCurrentMonth()
    {
        auto *stats = open<TfrLendQuery>(5, "PNGButton3");
        QVERIFY(stats);
        QCOMPARE(formWidget<QDateEdit>(stats, "D1")->date(), QDate(m_today.year(), m_today.month(), 1));
        QCOMPARE(formWidget<QDateEdit>(stats, "D2")->date(), m_today);
        QCOMPARE(stats->gridTop(), 140);
        QVERIFY(formWidget<QWidget>(stats, "Panel1")->isVisible());
        QVERIFY(formWidget<TDBGridEh>(stats, "DBGrid1")->isHidden());
        QVERIFY(formWidget<TPNGButton>(stats, "btPrint")->isHidden());
        QCOMPARE(formWidget<TButtonEdit>(stats, "EditBox")->hint(), QString("标题 档号  文号 利用人"));
        QCOMPARE(formWidget<TBox>(stats, "Box1")->borderColor(), clGray);
        QVERIFY2(widgetsOutside(stats).isEmpty(), qPrintable(widgetsOutside(stats).join('\n')));
        shot("conditions");
        formWidget<TButtonEdit>(stats, "EditBox")->setText("张三");
        QTest::mouseDClick(formWidget<TButtonEdit>(stats, "EditBox"), Qt::LeftButton, {}, QPoint(20, formWidget<TButtonEdit>(stats, "EditBox")->height() / 2));
        QCOMPARE(formWidget<TButtonEdit>(stats, "EditBox")->text(), QString());
        auto *log = open<TfrArchiveQuery>(6, "PNGButton4");
        QVERIFY(log);
        QCOMPARE(formWidget<QDateEdit>(log, "D1")->date(), QDate(m_today.year(), m_today.month(), 1));
        QCOMPARE(formWidget<TButtonEdit>(log, "EditBox")->hint(), QString("关键词  操作员"));
        // The log has neither use types nor an overdue filter; its help moves up into their room.
        QVERIFY(!log->findChild<QListWidget *>("ListBox1"));
        QVERIFY(!log->findChild<QCheckBox *>("CheckBox1"));
        QCOMPARE(formWidget<QLabel>(log, "Label0")->pos(), QPoint(20, 60));
        shot("archiving-conditions");
    }

    void statisticsListAndCountTheUse_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("fromDaysAgo");
        QTest::addColumn<int>("useType");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<QStringList>("archiveNos");
        QTest::addColumn<UseTotals>("totals");
        // totals: lent, copied, returned, overdue
        QTest::newRow("all") << "" << 60 << -1 << false << QStringList{"A-1", "A-2", "A-2", "A-3", "A-4"}
                             << UseTotals{3, 1, 1, 1};
        QTest::newRow("lent") << "" << 60 << 1 << false << QStringList{"A-1", "A-2", "A-3"} << UseTotals{3, 0, 0, 1};
        QTest::newRow("copied") << "" << 60 << 2 << false << QStringList{"A-4"} << UseTotals{0, 1, 0, 0};
        QTest::newRow("returned") << "" << 60 << 0 << false << QStringList{"A-2"} << UseTotals{0, 0, 1, 0};
        // Only the record still out of the loan past its term: not the one returned, not the
        // loan within its term, not the old copy.
        QTest::newRow("overdue") << "" << 60 << -1 << true << QStringList{"A-1"} << UseTotals{1, 0, 0, 1};
        QTest::newRow("overdue copies") << "" << 60 << 2 << true << QStringList{} << UseTotals{};
        QTest::newRow("borrower") << "张三" << 60 << -1 << false << QStringList{"A-1", "A-2", "A-2"}
                                  << UseTotals{2, 0, 1, 1};
        QTest::newRow("every word") << "张三 档案室" << 60 << -1 << false << QStringList{"A-1", "A-2"}
                                    << UseTotals{2, 0, 0, 1};
        QTest::newRow("archive number") << "A-4" << 60 << -1 << false << QStringList{"A-4"} << UseTotals{0, 1, 0, 0};
        QTest::newRow("today only") << "" << 0 << -1 << false << QStringList{"A-2"} << UseTotals{0, 0, 1, 0};
        QTest::newRow("a year back") << "" << 500 << 1 << true << QStringList{"A-1", "A-6"} << UseTotals{2, 0, 0, 2};
    }
    void statisticsListAndCountTheUse()
    {
        QFETCH(QString, words);
        QFETCH(int, fromDaysAgo);
        QFETCH(int, useType);
        QFETCH(bool, overdue);
        QFETCH(QStringList, archiveNos);
        QFETCH(UseTotals, totals);
        auto *page = open<TfrLendQuery>(5, "PNGButton3");
        QVERIFY(page);
        auto *edit = formWidget<TButtonEdit>(page, "EditBox");
        auto *rows = formWidget<TClientDataSet>(page, "CDS");
        auto *grid = formWidget<TDBGridEh>(page, "DBGrid1");
        auto *chart = formWidget<QChartView>(page, "Chart1");
        auto *conditions = formWidget<QWidget>(page, "Panel1");
        auto *back = formWidget<TPNGButton>(page, "PNGButton2");
        formWidget<QDateEdit>(page, "D1")->setDate(m_today.addDays(-fromDaysAgo));
        if (useType >= 0)
            clickItem(formWidget<QListWidget>(page, "ListBox1"), useType);
        QCOMPARE(page->chosenUseType(), useType);
        formWidget<QCheckBox>(page, "CheckBox1")->setChecked(overdue);
        edit->setText(words); // typed Chinese does not go through key events
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(column(*rows, "ArchiveNo"), archiveNos);
        QCOMPARE(page->totals(), totals);
        if (archiveNos.isEmpty()) {
            QVERIFY(formWidget<QLabel>(page, "Panel2")->isVisible());
            QVERIFY(grid->isHidden());
            QVERIFY(chart->isHidden());
            QCOMPARE(page->gridTop(), 140);
            return;
        }
        QCOMPARE(page->chartValues(),
                 (QList<double>{double(totals.lent), double(totals.copied), double(totals.returned), double(totals.overdue)}));
        QVERIFY(grid->isVisible());
        QVERIFY(chart->isVisible());
        QVERIFY(formWidget<TPNGButton>(page, "btPrint")->isVisible());
        QVERIFY(conditions->isHidden());
        QCOMPARE(page->gridTop(), 70);
        QCOMPARE(grid->geometry().top(), 70);
        QVERIFY(grid->geometry().right() < chart->geometry().left());
        // The status column reads as words, and rows of a registration in preparation are out.
        const int status = grid->columnIndex(grid->ColumnByField("status"));
        QVERIFY(status >= 0);
        const QString shown = grid->model()->index(0, status).data().toString();
        QVERIFY2(QStringList({"已归还", "已借出"}).contains(shown), qPrintable(shown));
        if (QTest::currentDataTag() == QLatin1String("all")) {
            // Every fifth row is shaded; a lent row's status is blue, a returned one's black.
            QCOMPARE(grid->cellParams(4, status).background, QColor(0xED, 0xEE, 0xF1));
            QCOMPARE(grid->cellParams(3, status).background, QColor(Qt::white));
            const int statusField = rows->fieldByName("status")->index();
            for (int row = 0; row < rows->recordCount(); ++row)
                QCOMPARE(grid->cellParams(row, status).text,
                         rows->valueAt(row, statusField).toInt() == 1 ? QColor(0, 0, 0xFF) : QColor(0, 0, 0));
            QVERIFY2(widgetsOutside(page).isEmpty(), qPrintable(widgetsOutside(page).join('\n')));
            shot("statistics");
        }
        // Back to the conditions.
        clickAt(back, back->rect().center());
        QCOMPARE(page->gridTop(), 140);
        QVERIFY(conditions->isVisible());
        QVERIFY(grid->isHidden());
        QVERIFY(chart->isHidden());
    }

    void useTypeListKeepsAtMostOneChosen()
    {
        auto *page = open<TfrLendQuery>(5, "PNGButton3");
        QVERIFY(page);
        auto *useTypes = formWidget<QListWidget>(page, "ListBox1");
        clickItem(useTypes, 1);
        clickItem(useTypes, 2);
        QCOMPARE(ticked(useTypes), QList<int>{2});
        QCOMPARE(page->chosenUseType(), 2);
        QVERIFY(page->SearchSql().contains(" T1.UsingType=2"));
        clickItem(useTypes, 2);
        QCOMPARE(ticked(useTypes), QList<int>{});
        QCOMPARE(page->chosenUseType(), -1);
        QVERIFY(!page->SearchSql().contains("T1.UsingType="));
    }

    void recordsListTheRegistrations_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("useType");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<QStringList>("users");
        QTest::newRow("all") << "" << -1 << false << QStringList{"张三", "张三", "李四", "王五"};
        QTest::newRow("returns") << "" << 0 << false << QStringList{"张三"};
        QTest::newRow("copies") << "" << 2 << false << QStringList{"王五"};
        QTest::newRow("overdue") << "" << -1 << true << QStringList{"张三"};
        QTest::newRow("unit") << "办公室" << -1 << false << QStringList{"李四"};
        QTest::newRow("none") << "没有此人" << -1 << false << QStringList{};
    }
    void recordsListTheRegistrations()
    {
        QFETCH(QString, words);
        QFETCH(int, useType);
        QFETCH(bool, overdue);
        QFETCH(QStringList, users);
        auto *page = open<TfrLendMaster>(5, "PNGButton2");
        QVERIFY(page);
        auto *edit = formWidget<TButtonEdit>(page, "EditBox");
        auto *overdueBox = formWidget<QCheckBox>(page, "CheckBox1");
        QCOMPARE(edit->hint(), QString("利用人、利用单位、事由"));
        formWidget<QDateEdit>(page, "D1")->setDate(m_today.addDays(-60));
        if (overdue)
            clickAt(overdueBox, QPoint(8, overdueBox->height() / 2));
        QCOMPARE(overdueBox->isChecked(), overdue);
        if (useType >= 0)
            clickItem(formWidget<QListWidget>(page, "ListBox1"), useType);
        edit->setText(words);
        page->EditBoxButtonClick();
        QCOMPARE(column(*formWidget<TClientDataSet>(page, "CDS"), "LendUser"), users);
        QCOMPARE(formWidget<QLabel>(page, "Panel2")->isVisible(), users.isEmpty());
        QCOMPARE(formWidget<TDBGridEh>(page, "DBGrid1")->isVisible(), !users.isEmpty());
    }

    void overdueTicksLoanAndReturnUnticksOverdue()
    {
        auto *page = open<TfrLendMaster>(5, "PNGButton2");
        QVERIFY(page);
        auto *overdueBox = formWidget<QCheckBox>(page, "CheckBox1");
        auto *useTypes = formWidget<QListWidget>(page, "ListBox1");
        clickAt(overdueBox, QPoint(8, overdueBox->height() / 2));
        QVERIFY(overdueBox->isChecked());
        QCOMPARE(ticked(useTypes), QList<int>{1});
        QCOMPARE(page->chosenUseType(), -1); // ticked, not chosen
        clickItem(useTypes, 0);
        QCOMPARE(page->chosenUseType(), 0);
        QVERIFY(!overdueBox->isChecked());
        QCOMPARE(useTypes->item(0)->foreground().color(), QColor(0xFF, 0x80, 0x00));
        QCOMPARE(useTypes->item(1)->foreground().color(), QColor(0x80, 0x80, 0x80));
    }

    void registrationOpensWithItsRecords()
    {
        auto *page = open<TfrLendMaster>(5, "PNGButton2");
        QVERIFY(page);
        auto *rows = formWidget<TClientDataSet>(page, "CDS");
        auto *view = formWidget<TPNGButton>(page, "btView");
        auto *overlay = formWidget<QWidget>(page, "Panel0");
        formWidget<QDateEdit>(page, "D1")->setDate(m_today.addDays(-60));
        formWidget<TButtonEdit>(page, "EditBox")->setText("张三");
        page->EditBoxButtonClick();
        QCOMPARE(rows->recordCount(), 2);
        rows->first(); // the loan, 31 days old, before today's return
        QVERIFY(view->isVisible());
        clickAt(view, view->rect().center());
        TfrLendDetail *detail = page->detailFrame();
        QVERIFY(detail);
        auto *usingType = formWidget<QLabel>(detail, "UsingType");
        auto *records = formWidget<TClientDataSet>(detail, "CDS");
        auto *prior = formWidget<TPNGButton>(detail, "btPrior");
        auto *next = formWidget<TPNGButton>(detail, "btNext");
        auto *printNow = formWidget<TPNGButton>(detail, "PNGButton2");
        auto *detailOverlay = formWidget<QWidget>(detail, "Panel0");
        auto *quit = formWidget<TPNGButton>(detail, "PNGButton1");
        QVERIFY(detail->isVisible());
        QVERIFY(overlay->isVisible());
        QCOMPARE(formWidget<QLabel>(detail, "LendUser")->text(), QString("张三"));
        QCOMPARE(usingType->text(), QString("借阅"));
        QCOMPARE(column(*records, "ArchiveNo"), (QStringList{"A-1", "A-2"}));
        QVERIFY(!prior->isEnabled());
        QVERIFY(next->isEnabled());
        QVERIFY2(widgetsOutside(detail).isEmpty(), qPrintable(widgetsOutside(detail).join('\n')));
        shot("records-detail");

        // A loan prints its retrieval form over its records.
        clickAt(printNow, printNow->rect().center());
        QVERIFY(detail->printFrame());
        QCOMPARE(detail->printFrame()->TemplateId(), 137);
        const QStringList vars = detail->printFrame()->variables();
        QVERIFY2(vars.contains("ReportName='借阅'"), qPrintable(vars.join('|')));
        QVERIFY(vars.contains("p_LendUser='张三'"));
        QVERIFY(vars.contains("p_UsingSpan=30"));
        QVERIFY(!vars.contains("p_status=1")); // the last field stays out
        QVERIFY(detailOverlay->isVisible());
        QPointer<TfrPrintItem> preview(detail->printFrame());
        preview->PNGButton1Click();
        QTRY_VERIFY(preview.isNull());
        QVERIFY(detailOverlay->isHidden());
        QVERIFY(detail->isVisible());

        clickAt(next, next->rect().center());
        QCOMPARE(usingType->text(), QString("归还"));
        QCOMPARE(column(*records, "ArchiveNo"), QStringList{"A-2"});
        QVERIFY(prior->isEnabled());
        QVERIFY(!next->isEnabled());
        // A return prints nothing.
        clickAt(printNow, printNow->rect().center());
        QVERIFY(!detail->printFrame());
        QVERIFY(detailOverlay->isHidden());

        QPointer<TfrLendDetail> gone(detail);
        clickAt(quit, quit->rect().center());
        QTRY_VERIFY(gone.isNull());
        QVERIFY(overlay->isHidden());
    }

    void archivingLogOverADateRange_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        const QDate today = QDate::currentDate();
        QTest::newRow("last month") << "" << today.addDays(-30) << today
                                    << QStringList{"A-1|合同第1号", "收文|通知第9号"};
        QTest::newRow("register only") << "通知" << today.addDays(-30) << today << QStringList{"收文|通知第9号"};
        QTest::newRow("by operator") << "李文书" << today.addDays(-30) << today << QStringList{"收文|通知第9号"};
        QTest::newRow("operator and words") << "管理员 合同" << today.addDays(-30) << today << QStringList{"A-1|合同第1号"};
        QTest::newRow("days ago") << "" << today.addDays(-2) << today.addDays(-2) << QStringList{"A-1|合同第1号"};
        QTest::newRow("old range") << "" << QDate(2020, 1, 15) << QDate(2020, 1, 15) << QStringList{"A-9|旧档"};
        QTest::newRow("nothing") << "没有" << QDate(2000, 1, 1) << today << QStringList{};
    }
    void archivingLogOverADateRange()
    {
        QFETCH(QString, words);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        auto *page = open<TfrArchiveQuery>(6, "PNGButton4");
        QVERIFY(page);
        auto *edit = formWidget<TButtonEdit>(page, "EditBox");
        formWidget<QDateEdit>(page, "D1")->setDate(from);
        formWidget<QDateEdit>(page, "D2")->setDate(to);
        edit->setText(words); // typed Chinese does not go through key events
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(column(*formWidget<TClientDataSet>(page, "CDS"), "typicalfield"), rows);
        QCOMPARE(formWidget<TDBGridEh>(page, "DBGrid1")->isVisible(), !rows.isEmpty());
        QCOMPARE(formWidget<TPNGButton>(page, "btPrint")->isVisible(), !rows.isEmpty());
        QCOMPARE(formWidget<QLabel>(page, "Panel2")->isVisible(), rows.isEmpty());
        if (QTest::currentDataTag() == QLatin1String("last month"))
            shot("archiving-log");
    }

    void closingThePreviewReturnsToTheLog()
    {
        auto *page = open<TfrArchiveQuery>(6, "PNGButton4");
        QVERIFY(page);
        auto *print = formWidget<TPNGButton>(page, "btPrint");
        auto *overlay = formWidget<QWidget>(page, "Panel0");
        formWidget<QDateEdit>(page, "D1")->setDate(m_today.addDays(-30));
        page->EditBoxButtonClick();
        for (int round = 0; round < 2; ++round) {
            clickAt(print, print->rect().center());
            // The group holds one template: the chooser takes it at once.
            QTRY_VERIFY(page->printFrame());
            QPointer<TfrPrintItem> preview(page->printFrame());
            QCOMPARE(preview->TemplateId(), 137);
            QVERIFY(preview->variables().contains("ReportName='调卷单'"));
            QVERIFY(overlay->isVisible());
            preview->PNGButton1Click();
            QTRY_VERIFY(preview.isNull());
            QVERIFY(overlay->isHidden());
            QVERIFY(formWidget<TDBGridEh>(page, "DBGrid1")->isVisible());
            QCOMPARE(formWidget<TClientDataSet>(page, "CDS")->recordCount(), 2);
        }
    }

    void describingValuesFillTheLogsWidth()
    {
        auto *page = open<TfrArchiveQuery>(6, "PNGButton4");
        QVERIFY(page);
        auto *grid = formWidget<TDBGridEh>(page, "DBGrid1");
        formWidget<QDateEdit>(page, "D1")->setDate(m_today.addDays(-30));
        page->EditBoxButtonClick();
        TColumnEh *fit = grid->ColumnByField("typicalfield");
        QVERIFY(fit);
        const auto used = [grid] {
            int w = 0;
            for (const TColumnEh *c : grid->Columns())
                w += c->Visible() ? c->Width() : 0;
            return w;
        };
        for (int width : {1500, 1100}) {
            m_main->resize(width, 760);
            QTRY_VERIFY(qAbs(used() - grid->viewport()->width()) <= 2);
            QVERIFY(fit->Width() > 320);
        }
        // Fitting is not a change of the stored layout.
        DataPacket p;
        cDM->QueryData("SELECT gwidth FROM dbugridinterface WHERE tablename='ArchiveQuery' AND gfield='typicalfield'", p);
        QCOMPARE(p.rows.first().first().toInt(), 320);
    }

    void archivingLogJoinsItsFirstConditionWithWhere()
    {
        const QDate d(2026, 3, 1);
        QCOMPARE(ArchiveQuerySql("", d, d),
                 QString(" SELECT  *  FROM  dbarchivedetail  WHERE   Date(regDate) >=   date('2026-03-01') AND "
                         "  Date(regDate)<=  date('2026-03-01') ORDER By   regDate "));
        // A quote in a word stays inside its literal.
        QVERIFY(ArchiveQuerySql("O'Neil", d, d).startsWith(" SELECT  *  FROM  dbarchivedetail  WHERE "
                                                          "((typicalfield Like'%O\\'Neil%')\r"));
    }

    void failingSearchKeepsTheResult()
    {
        auto *page = open<TfrArchiveQuery>(6, "PNGButton4");
        QVERIFY(page);
        auto *rows = formWidget<TClientDataSet>(page, "CDS");
        formWidget<QDateEdit>(page, "D1")->setDate(m_today.addDays(-30));
        page->EditBoxButtonClick();
        QCOMPARE(rows->recordCount(), 2);
        exec("RENAME TABLE dbarchivedetail TO dbarchivedetail_away");
        page->EditBoxButtonClick();
        exec("RENAME TABLE dbarchivedetail_away TO dbarchivedetail");
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.first().second, 2500);
        QVERIFY2(m_toasts.first().first.contains("dbarchivedetail"), qPrintable(m_toasts.first().first));
        QCOMPARE(rows->recordCount(), 2);
        QVERIFY(formWidget<TDBGridEh>(page, "DBGrid1")->isVisible());
    }
};

QTEST_MAIN(TestUseStats)
#include "tst_usestats.moc"
