// The query pages of the use and custody modules in the real main window against the real
// vaultkeeper: use statistics with their totals and chart, use records with a registration's
// detail, and the archiving log over a date range, each over a small set of rows inserted here.
#include "ClientFixture.h"
#include "FormWidgets.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "DataPacket.h"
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
        m_main = std::make_unique<TfmMain>();
        m_main->resize(1200, 760);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup() { m_main.reset(); }

    void pagesStartWithTheCurrentMonth()
    {
        auto *stats = open<TfrLendQuery>(5, "PNGButton3");
        QVERIFY(stats);
        QCOMPARE(stats->D1->date(), QDate(m_today.year(), m_today.month(), 1));
        QCOMPARE(stats->D2->date(), m_today);
        QCOMPARE(stats->GridTop, 140);
        QVERIFY(stats->Panel1->isVisible());
        QVERIFY(stats->DBGrid1->isHidden());
        QVERIFY(stats->btPrint->isHidden());
        QCOMPARE(stats->EditBox->hint(), QString("标题 档号  文号 利用人"));
        shot("conditions");
        stats->EditBox->setText("张三");
        QTest::mouseDClick(stats->EditBox, Qt::LeftButton, {}, QPoint(20, stats->EditBox->height() / 2));
        QCOMPARE(stats->EditBox->text(), QString());
        auto *log = open<TfrArchiveQuery>(6, "PNGButton4");
        QVERIFY(log);
        QCOMPARE(log->D1->date(), QDate(m_today.year(), m_today.month(), 1));
        QCOMPARE(log->EditBox->hint(), QString("关键词  操作员"));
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
        page->D1->setDate(m_today.addDays(-fromDaysAgo));
        if (useType >= 0)
            clickItem(page->ListBox1, useType);
        QCOMPARE(page->chosenUseType(), useType);
        page->CheckBox1->setChecked(overdue);
        page->EditBox->setText(words); // typed Chinese does not go through key events
        page->EditBox->setFocus();
        QTest::keyClick(page->EditBox, Qt::Key_Return);
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(column(*page->CDS, "ArchiveNo"), archiveNos);
        QCOMPARE(page->totals(), totals);
        if (archiveNos.isEmpty()) {
            QVERIFY(page->Panel2->isVisible());
            QVERIFY(page->DBGrid1->isHidden());
            QVERIFY(page->Chart1->isHidden());
            QCOMPARE(page->GridTop, 140);
            return;
        }
        QCOMPARE(page->chartValues(),
                 (QList<double>{double(totals.lent), double(totals.copied), double(totals.returned), double(totals.overdue)}));
        QVERIFY(page->DBGrid1->isVisible());
        QVERIFY(page->Chart1->isVisible());
        QVERIFY(page->btPrint->isVisible());
        QVERIFY(page->Panel1->isHidden());
        QCOMPARE(page->GridTop, 70);
        QCOMPARE(page->DBGrid1->geometry().top(), 70);
        QVERIFY(page->DBGrid1->geometry().right() < page->Chart1->geometry().left());
        // The status column reads as words, and rows of a registration in preparation are out.
        const int status = page->DBGrid1->columnIndex(page->DBGrid1->ColumnByField("status"));
        QVERIFY(status >= 0);
        const QString shown = page->DBGrid1->model()->index(0, status).data().toString();
        QVERIFY2(QStringList({"已归还", "已借出"}).contains(shown), qPrintable(shown));
        if (QTest::currentDataTag() == QLatin1String("all")) {
            // Every fifth row is shaded; a lent row's status is blue, a returned one's black.
            QCOMPARE(page->DBGrid1->cellParams(4, status).background, QColor(0xED, 0xEE, 0xF1));
            QCOMPARE(page->DBGrid1->cellParams(3, status).background, QColor(Qt::white));
            const int statusField = page->CDS->fieldByName("status")->index();
            for (int row = 0; row < page->CDS->recordCount(); ++row)
                QCOMPARE(page->DBGrid1->cellParams(row, status).text,
                         page->CDS->valueAt(row, statusField).toInt() == 1 ? QColor(0, 0, 0xFF) : QColor(0, 0, 0));
            shot("statistics");
        }
        // Back to the conditions.
        clickAt(page->PNGButton2, page->PNGButton2->rect().center());
        QCOMPARE(page->GridTop, 140);
        QVERIFY(page->Panel1->isVisible());
        QVERIFY(page->DBGrid1->isHidden());
        QVERIFY(page->Chart1->isHidden());
    }

    void useTypeListKeepsAtMostOneChosen()
    {
        auto *page = open<TfrLendQuery>(5, "PNGButton3");
        QVERIFY(page);
        clickItem(page->ListBox1, 1);
        clickItem(page->ListBox1, 2);
        QCOMPARE(ticked(page->ListBox1), QList<int>{2});
        QCOMPARE(page->chosenUseType(), 2);
        QVERIFY(page->SearchSql().contains(" T1.UsingType=2"));
        clickItem(page->ListBox1, 2);
        QCOMPARE(ticked(page->ListBox1), QList<int>{});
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
        QCOMPARE(page->EditBox->hint(), QString("利用人、利用单位、事由"));
        page->D1->setDate(m_today.addDays(-60));
        if (overdue)
            clickAt(page->CheckBox1, QPoint(8, page->CheckBox1->height() / 2));
        QCOMPARE(page->CheckBox1->isChecked(), overdue);
        if (useType >= 0)
            clickItem(page->ListBox1, useType);
        page->EditBox->setText(words);
        page->EditBoxButtonClick();
        QCOMPARE(column(*page->CDS, "LendUser"), users);
        QCOMPARE(page->Panel2->isVisible(), users.isEmpty());
        QCOMPARE(page->DBGrid1->isVisible(), !users.isEmpty());
    }

    void overdueTicksLoanAndReturnUnticksOverdue()
    {
        auto *page = open<TfrLendMaster>(5, "PNGButton2");
        QVERIFY(page);
        clickAt(page->CheckBox1, QPoint(8, page->CheckBox1->height() / 2));
        QVERIFY(page->CheckBox1->isChecked());
        QCOMPARE(ticked(page->ListBox1), QList<int>{1});
        QCOMPARE(page->chosenUseType(), -1); // ticked, not chosen
        clickItem(page->ListBox1, 0);
        QCOMPARE(page->chosenUseType(), 0);
        QVERIFY(!page->CheckBox1->isChecked());
        QCOMPARE(page->ListBox1->item(0)->foreground().color(), QColor(0xFF, 0x80, 0x00));
        QCOMPARE(page->ListBox1->item(1)->foreground().color(), QColor(0x80, 0x80, 0x80));
    }

    void registrationOpensWithItsRecords()
    {
        auto *page = open<TfrLendMaster>(5, "PNGButton2");
        QVERIFY(page);
        page->D1->setDate(m_today.addDays(-60));
        page->EditBox->setText("张三");
        page->EditBoxButtonClick();
        QCOMPARE(page->CDS->recordCount(), 2);
        page->CDS->first(); // the loan, 31 days old, before today's return
        QVERIFY(page->btView->isVisible());
        clickAt(page->btView, page->btView->rect().center());
        TfrLendDetail *detail = page->DetailFrame;
        QVERIFY(detail);
        QVERIFY(detail->isVisible());
        QVERIFY(page->Panel0->isVisible());
        QCOMPARE(detail->LendUser->text(), QString("张三"));
        QCOMPARE(detail->UsingType->text(), QString("借阅"));
        QCOMPARE(column(*detail->CDS, "ArchiveNo"), (QStringList{"A-1", "A-2"}));
        QVERIFY(!detail->btPrior->isEnabled());
        QVERIFY(detail->btNext->isEnabled());
        shot("records-detail");

        // A loan prints its retrieval form over its records.
        clickAt(detail->PNGButton2, detail->PNGButton2->rect().center());
        QVERIFY(detail->PrintFrame);
        QCOMPARE(detail->PrintFrame->TemplateId(), 137);
        const QStringList vars = detail->PrintFrame->variables();
        QVERIFY2(vars.contains("ReportName='借阅'"), qPrintable(vars.join('|')));
        QVERIFY(vars.contains("p_LendUser='张三'"));
        QVERIFY(vars.contains("p_UsingSpan=30"));
        QVERIFY(!vars.contains("p_status=1")); // the last field stays out
        QVERIFY(detail->Panel0->isVisible());
        QPointer<TfrPrintItem> preview(detail->PrintFrame.data());
        preview->PNGButton1Click();
        QTRY_VERIFY(preview.isNull());
        QVERIFY(detail->Panel0->isHidden());
        QVERIFY(detail->isVisible());

        clickAt(detail->btNext, detail->btNext->rect().center());
        QCOMPARE(detail->UsingType->text(), QString("归还"));
        QCOMPARE(column(*detail->CDS, "ArchiveNo"), QStringList{"A-2"});
        QVERIFY(detail->btPrior->isEnabled());
        QVERIFY(!detail->btNext->isEnabled());
        // A return prints nothing.
        clickAt(detail->PNGButton2, detail->PNGButton2->rect().center());
        QVERIFY(!detail->PrintFrame);
        QVERIFY(detail->Panel0->isHidden());

        QPointer<TfrLendDetail> gone(detail);
        clickAt(detail->PNGButton1, detail->PNGButton1->rect().center());
        QTRY_VERIFY(gone.isNull());
        QVERIFY(page->Panel0->isHidden());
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
        page->D1->setDate(from);
        page->D2->setDate(to);
        page->EditBox->setText(words); // typed Chinese does not go through key events
        page->EditBox->setFocus();
        QTest::keyClick(page->EditBox, Qt::Key_Return);
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(column(*page->CDS, "typicalfield"), rows);
        QCOMPARE(page->DBGrid1->isVisible(), !rows.isEmpty());
        QCOMPARE(page->btPrint->isVisible(), !rows.isEmpty());
        QCOMPARE(page->Panel2->isVisible(), rows.isEmpty());
        if (QTest::currentDataTag() == QLatin1String("last month"))
            shot("archiving-log");
    }

    void closingThePreviewReturnsToTheLog()
    {
        auto *page = open<TfrArchiveQuery>(6, "PNGButton4");
        QVERIFY(page);
        page->D1->setDate(m_today.addDays(-30));
        page->EditBoxButtonClick();
        for (int round = 0; round < 2; ++round) {
            clickAt(page->btPrint, page->btPrint->rect().center());
            // The group holds one template: the chooser takes it at once.
            QTRY_VERIFY(page->printFrame());
            QPointer<TfrPrintItem> preview(page->printFrame());
            QCOMPARE(preview->TemplateId(), 137);
            QVERIFY(preview->variables().contains("ReportName='调卷单'"));
            QVERIFY(page->Panel0->isVisible());
            preview->PNGButton1Click();
            QTRY_VERIFY(preview.isNull());
            QVERIFY(page->Panel0->isHidden());
            QVERIFY(page->DBGrid1->isVisible());
            QCOMPARE(page->CDS->recordCount(), 2);
        }
    }

    void describingValuesFillTheLogsWidth()
    {
        auto *page = open<TfrArchiveQuery>(6, "PNGButton4");
        QVERIFY(page);
        page->D1->setDate(m_today.addDays(-30));
        page->EditBoxButtonClick();
        TColumnEh *fit = page->DBGrid1->ColumnByField("typicalfield");
        QVERIFY(fit);
        const auto used = [page] {
            int w = 0;
            for (const TColumnEh *c : page->DBGrid1->Columns())
                w += c->Visible() ? c->Width() : 0;
            return w;
        };
        for (int width : {1500, 1100}) {
            m_main->resize(width, 760);
            QTRY_VERIFY(qAbs(used() - page->DBGrid1->viewport()->width()) <= 2);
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
        page->D1->setDate(m_today.addDays(-30));
        page->EditBoxButtonClick();
        QCOMPARE(page->CDS->recordCount(), 2);
        exec("RENAME TABLE dbarchivedetail TO dbarchivedetail_away");
        page->EditBoxButtonClick();
        exec("RENAME TABLE dbarchivedetail_away TO dbarchivedetail");
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.first().second, 2500);
        QVERIFY2(m_toasts.first().first.contains("dbarchivedetail"), qPrintable(m_toasts.first().first));
        QCOMPARE(page->CDS->recordCount(), 2);
        QVERIFY(page->DBGrid1->isVisible());
    }
};

QTEST_MAIN(TestUseStats)
#include "tst_usestats.moc"
