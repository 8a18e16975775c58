// Lending, copying and return in the real main window against the real vaultkeeper, with a
// category of volumes and documents in store: the pages of module 5, the retrieval form printed
// to PDF, the records' states and the registrations afterwards, and two accounts working on the
// same records.
#include "ClientFixture.h"
#include "FormWidgets.h"
#include "ClientGlobals.h"
#include "DataPacket.h"
#include "DBEdit.h"
#include "DBGridEh.h"
#include "DBcomboBoxEx.h"
#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "IceTabSet.h"
#include "KitMessage.h"
#include "ModalHelpers.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "RecordCategory.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "TransPnl.h"
#include "UseBasket.h"
#include "cDM.h"
#include "fmMain.h"
#include "frConfirm.h"
#include "frLendDoc.h"
#include "frRevat.h"
#include "frUsing.h"
#include "frUsingPerson.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using folioman::test::formWidget;
using namespace folioman::kit;
using namespace folioman::client;
using folioman::data::DataPacket;

class TestLend : public QObject
{
    Q_OBJECT
    folioman::test::ClientFixture m_fixture;
    std::unique_ptr<TfmMain> m_main;
    QList<QPair<QString, int>> &m_toasts = m_fixture.toasts;
    TUserRec m_admin;
    QString m_volumes, m_documents, m_typical;

    void exec(const QString &sql)
    {
        int code = 0;
        cDM->ExecCommand(sql, code);
        QVERIFY2(code == 0, qPrintable(cDM->LastError()));
    }
    int number(const QString &sql)
    {
        DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.isEmpty() ? -99 : p.rows.first().first().toInt();
    }
    int volume(int i) { return number(QString("SELECT row_id FROM %1 WHERE PieceNo='%2'").arg(m_volumes).arg(i)); }
    QString archiveNo(int i) { return QString("A-%1").arg(i, 4, 10, QLatin1Char('0')); }
    int entityStatus(const QString &table, int rowId)
    {
        return number(QString("SELECT EntityStatus FROM %1 WHERE row_id=%2").arg(table).arg(rowId));
    }
    void collect(int rowId, CollectResult expected = CollectResult::Collected)
    {
        QCOMPARE(CollectRecord(*cDM, m_volumes, m_typical, rowId, Globals().CurrentUser.account), expected);
    }
    void actAs(const QString &account)
    {
        Globals().CurrentUser = m_admin;
        Globals().CurrentUser.user_able = -1;
        Globals().CurrentUser.account = account; // the full name (user_oper) stays the same
    }
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        m_main->grab().save(dir + "/lend-" + name + ".png");
    }
    TfrUsing *useModule()
    {
        m_main->SkinCommand(5, 0);
        return qobject_cast<TfrUsing *>(m_main->moduleFrame(5));
    }
    template <class Page> Page *openPage(const char *button)
    {
        TfrUsing *module = useModule();
        // The menu opens a further page from a "新任务" tab, as the user reaches it.
        if (folioman::test::formWidget<TIceTabSet>(module, "IceTabSet1")->Tabs().Count() > 0)
            module->IceTabSet1NewButtonClick();
        auto *b = module->menu()->findChild<TPNGButton *>(QString::fromLatin1(button));
        clickAt(b, b->rect().center());
        for (int i = 0; i < folioman::test::formWidget<TIceTabSet>(module, "IceTabSet1")->Tabs().Count(); ++i)
            if (auto *page = qobject_cast<Page *>(folioman::test::formWidget<TIceTabSet>(module, "IceTabSet1")->Tabs()[i]->Control()))
                return page;
        return nullptr;
    }
    template <class T = QWidget> static T *part(const QObject *form, const char *name)
    {
        return formWidget<T>(form, QString::fromLatin1(name));
    }
    // A widget of a page's registration panel (Panel2), where the page keeps its own buttons
    // apart from those of the frames it shows.
    template <class T = QWidget> static T *inPanel(const QObject *page, const char *name)
    {
        return part<T>(part(page, "Panel2"), name);
    }
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // Committed the way an input method hands over Chinese text.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QCoreApplication::sendEvent(edit, &typed);
    }
    static void press(TPNGButton *b) { clickAt(b, b->rect().center()); }
    // Fills the registration through its edits; an empty text leaves the edit alone.
    void fillRegistration(TfrLendDoc *page, const QString &borrower, const QString &span, bool purpose)
    {
        if (!borrower.isEmpty())
            type(inPanel<TDBEdit>(page, "DBEdit1"), borrower);
        type(inPanel<TDBEdit>(page, "DBEdit2"), "档案局");
        type(inPanel<TDBEdit>(page, "DBEdit3"), "查考");
        if (!span.isEmpty())
            type(inPanel<TDBEdit>(page, "DBEdit4"), span);
        if (purpose) {
            inPanel<TDBcomboBoxEx>(page, "DBComboBox1")->setFocus();
            QTest::keyClick(inPanel<TDBcomboBoxEx>(page, "DBComboBox1"), Qt::Key_Down);
        }
        inPanel<TDBEdit>(page, "DBEdit1")->setFocus();
    }
    TfrConfirm *overlayConfirm() { return qobject_cast<TfrConfirm *>(m_main->overlayFrame()); }
    void answerYes(const QString &question)
    {
        TfrConfirm *confirm = overlayConfirm();
        QVERIFY(confirm);
        QCOMPARE(formWidget<QLabel>(confirm, "Label1")->text(), question);
        press(formWidget<TPNGButton>(confirm, "PNGButton2"));
    }
    // Lends (usingType 1) or copies (2) the basket on the open lending page up to the preview.
    TfrPrnConfirm *preview(TfrLendDoc *page, int usingType)
    {
        fillRegistration(page, "王五", "30", true);
        press(usingType == 1 ? inPanel<TPNGButton>(page, "PNGButton2") : inPanel<TPNGButton>(page, "PNGButton1"));
        return page->confirmFrame();
    }
    void confirm(TfrPrnConfirm *frame)
    {
        press(part<TPNGButton>(frame, "PNGButton3"));
        answerYes(QString("现在就要%1吗?").arg(frame->title()));
    }
    // Lends the collected records through a fresh lending page and closes its overlay.
    int lendThroughPage()
    {
        auto *page = openPage<TfrLendDoc>("PNGButton1");
        page->LoadBasket();
        TfrPrnConfirm *frame = preview(page, 1);
        if (!frame)
            return 0;
        const int reg = frame->RegRowId;
        confirm(frame);
        press(part<TPNGButton>(frame, "PNGButton1"));
        (void)QTest::qWaitFor([page] { return !page->SubFrame; });
        return page->SubFrame ? 0 : reg;
    }

private slots:
    void initTestCase()
    {
        m_fixture.start();
        QVERIFY(m_fixture.logOnToServer("tst-lend"));
        m_admin = Globals().CurrentUser;
        RegisterUseModules();
        const auto category = folioman::test::CreateRecordCategory(2, "利用档案", 6);
        m_volumes = category.tables.value(0);
        m_documents = category.tables.value(1);
        DataPacket info;
        cDM->QueryData(QString("SELECT typicalfield FROM dbtableinfo WHERE tablename=%1").arg(QuotedSql(m_volumes)), info);
        m_typical = info.rows.value(0).value(0).toString();
        QVERIFY(!m_typical.isEmpty());
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        m_toasts.clear();
        actAs(m_admin.account);
        // Every record in the storeroom, no basket, no registration.
        exec(QString("UPDATE %1 SET EntityStatus=0").arg(m_volumes));
        exec(QString("UPDATE %1 SET EntityStatus=0").arg(m_documents));
        exec("DELETE FROM dbusingdetail");
        exec("DELETE FROM dbusingregist");
        m_main = folioman::test::ShowMainWindow(1100, 720);
        QVERIFY(m_main);
        // The checks of the registration move the focus: the window must hold it.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }

    void cleanup() { m_main.reset(); }

    void lendingTwoRecordsPrintsTheRetrievalForm()
    {
        collect(volume(1));
        collect(volume(2));
        auto *page = openPage<TfrLendDoc>("PNGButton1");
        QVERIFY(page);
        QCOMPARE(page->CDS->recordCount(), 2);
        QVERIFY(part<TDBGridEh>(page, "DBGrid1")->isVisible());
        QVERIFY(!part<QLabel>(page, "Label1")->isVisible());
        QVERIFY(part(page, "Panel2")->isVisible());
        shot("lending");

        TfrPrnConfirm *frame = preview(page, 1);
        QVERIFY2(frame, qPrintable(m_toasts.isEmpty() ? QString() : m_toasts.last().first));
        QVERIFY(part(page, "Panel3")->isVisible());
        QCOMPARE(frame->title(), QString("档案借出"));
        QVERIFY2(frame->Form(), qPrintable(frame->lastError()));
        QVERIFY(!part<TPNGButton>(frame, "btPrint")->isEnabled());
        // The registration is saved for the account before the preview.
        const int reg = frame->RegRowId;
        QVERIFY(reg > 0);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingregist WHERE row_id=%1 AND status=-1 AND UsingType=1 "
                                "AND LendUser='王五' AND UsingSpan=30 AND accid=%2 AND oper=%3")
                            .arg(reg).arg(QuotedSql(m_admin.account), QuotedSql(m_admin.user_oper))),
                 1);
        const QStringList vars = frame->variables();
        QVERIFY(vars.contains("t_UsingType='档案借出'"));
        QVERIFY(vars.contains("ReportName='调卷单'"));
        QVERIFY(vars.contains("p_LendUser='王五'"));
        QVERIFY(vars.contains("p_UsingSpan=30"));
        QVERIFY(vars.contains(QString("p_row_id=%1").arg(reg)));
        // The last field of the registration (status) has no line.
        QVERIFY(!vars.join('\n').contains("p_status="));
        shot("lending-preview");
        // The steps lie in the 70 pixels below the preview, 10 apart and 40 in from the right edge;
        // the report's buttons and the title above it, the cross in the corner.
        const auto at = [frame](const char *name) { return part<TPNGButton>(frame, name)->geometry(); };
        const int w = frame->width(), h = frame->height();
        QCOMPARE(at("PNGButton1"), QRect(w - 40 - 90, h - 60, 90, 32));
        QCOMPARE(at("btPrint"), QRect(w - 40 - 190, h - 60, 90, 34));
        QCOMPARE(at("PNGButton3"), QRect(w - 40 - 290, h - 60, 90, 32));
        QCOMPARE(at("btClose"), QRect(w - 25, -2, 24, 24));
        QCOMPARE(at("btOption"), QRect(w - 25 - 30 - 72, 3, 72, 34));
        QCOMPARE(at("btDesign").right() + 1 + 5, at("btOption").left());
        QCOMPARE(at("btScaled"), QRect(at("btDesign").left() - 15 - 28, 3, 28, 28));
        QCOMPARE(part<QLabel>(frame, "Label0")->geometry(), QRect(20, 12, 200, 30));
        QVERIFY(!part<TPNGButton>(frame, "btExit")->isVisible());

        confirm(frame);
        QVERIFY(!m_toasts.isEmpty());
        QVERIFY2(QRegularExpression("^已确认!\\d+行更改!$").match(m_toasts.last().first).hasMatch(),
                 qPrintable(m_toasts.last().first));
        QCOMPARE(m_toasts.last().second, 800);
        QVERIFY(part<TPNGButton>(frame, "btPrint")->isEnabled());
        QVERIFY(!part<TPNGButton>(frame, "PNGButton3")->isEnabled());
        for (int i : {1, 2})
            QCOMPARE(entityStatus(m_volumes, volume(i)), 1);
        QCOMPARE(entityStatus(m_volumes, volume(3)), 0);
        QCOMPARE(number(QString("SELECT status FROM dbusingregist WHERE row_id=%1").arg(reg)), 1);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingdetail WHERE regrowid=%1 AND status=1").arg(reg)), 2);
        // The documents of a lent volume go with it: they count as lent and cannot be collected.
        const int docs = number(QString("SELECT count(*) FROM %1 WHERE pid IN (%2,%3)").arg(m_documents).arg(volume(1)).arg(volume(2)));
        QVERIFY(docs > 0);
        QCOMPARE(number(QString("SELECT count(*) FROM %1 WHERE pid IN (%2,%3) AND EntityStatus=1")
                            .arg(m_documents).arg(volume(1)).arg(volume(2))),
                 docs);
        QCOMPARE(number(QString("SELECT count(*) FROM %1 WHERE EntityStatus=1").arg(m_documents)), docs);
        // A lent volume cannot be collected again.
        collect(volume(1), CollectResult::NotAvailable);

        // "2、打印" prints the retrieval form; here to a PDF file.
        const QString pdf = QDir(folioman::test::stateDir()).filePath("retrieval-form.pdf");
        whenModal("QFileDialog", [pdf](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(pdf);
            d->done(QDialog::Accepted);
        });
        press(part<TPNGButton>(frame, "btPrint"));
        const QString text = pdfText(pdf);
        for (const QString &e : {QString("调卷单"), archiveNo(1), archiveNo(2), QString("共 2 件")})
            QVERIFY2(text.contains(e), qPrintable(e + " not in: " + text.left(600)));
        QVERIFY(!text.contains(archiveNo(3)));
        if (const QString shots = qEnvironmentVariable("FOLIOMAN_SHOTS"); !shots.isEmpty())
            QFile::copy(pdf, QDir(shots).filePath("lend-retrieval-form.pdf"));

        // After the refresh the basket is empty and the counter reads 0件.
        auto *menu = qobject_cast<TfrUsingMenu *>(useModule()->menu());
        QTRY_COMPARE_WITH_TIMEOUT(page->CDS->recordCount(), 0, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(folioman::test::formWidget<QLabel>(menu, "Label11")->text(), QString("0件"), 3000);
        press(part<TPNGButton>(frame, "PNGButton1"));
        QTRY_VERIFY(!page->SubFrame);
        QVERIFY(!part(page, "Panel3")->isVisible());
        QVERIFY(part<QLabel>(page, "Label1")->isVisible());
    }

    void lendingAsksForWhatIsMissing_data()
    {
        QTest::addColumn<int>("usingType");
        QTest::addColumn<QString>("borrower");
        QTest::addColumn<QString>("span");
        QTest::addColumn<bool>("purpose");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("focused");
        QTest::newRow("loan, no borrower") << 1 << "" << "30" << true << "请填写利用人!" << "DBEdit1";
        QTest::newRow("loan, term 0") << 1 << "王五" << "0" << true << "请填写利用期限!" << "DBEdit4";
        QTest::newRow("loan, no purpose") << 1 << "王五" << "30" << false << "请填写利用目的 !" << "DBComboBox1";
        QTest::newRow("copy, no borrower") << 2 << "" << "" << true << "请填写利用人!" << "DBEdit1";
        QTest::newRow("copy, term 0 is fine") << 2 << "王五" << "0" << true << "" << "";
    }
    void lendingAsksForWhatIsMissing()
    {
        QFETCH(int, usingType);
        QFETCH(QString, borrower);
        QFETCH(QString, span);
        QFETCH(bool, purpose);
        QFETCH(QString, toast);
        QFETCH(QString, focused);
        collect(volume(3));
        auto *page = openPage<TfrLendDoc>("PNGButton1");
        fillRegistration(page, borrower, span, purpose);
        press(usingType == 1 ? inPanel<TPNGButton>(page, "PNGButton2") : inPanel<TPNGButton>(page, "PNGButton1"));
        if (toast.isEmpty()) {
            QVERIFY(page->confirmFrame());
            QCOMPARE(page->confirmFrame()->title(), QString("档案复印"));
            return;
        }
        QVERIFY(!page->confirmFrame());
        QVERIFY(!m_toasts.isEmpty());
        QCOMPARE(m_toasts.last(), qMakePair(toast, 2500));
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QCOMPARE(number("SELECT count(*) FROM dbusingregist"), 0);
    }

    void copyingLeavesTheRecordsInStore()
    {
        collect(volume(4));
        collect(volume(5));
        auto *page = openPage<TfrLendDoc>("PNGButton1");
        TfrPrnConfirm *frame = preview(page, 2);
        QVERIFY(frame);
        QVERIFY(frame->variables().contains("t_UsingType='档案复印'"));
        const int reg = frame->RegRowId;
        confirm(frame);
        // Two basket rows and the registration: the rows of both statements are summed.
        QCOMPARE(m_toasts.last(), qMakePair(QString("已确认!3行更改!"), 800));
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingdetail WHERE regrowid=%1 AND status=1").arg(reg)), 2);
        QCOMPARE(number(QString("SELECT UsingType FROM dbusingregist WHERE row_id=%1 AND status=1").arg(reg)), 2);
        QCOMPARE(entityStatus(m_volumes, volume(4)), 0);
        QCOMPARE(entityStatus(m_volumes, volume(5)), 0);
        // A copied record is in store and may be collected again.
        collect(volume(4));
    }

    void returningOneRecord()
    {
        collect(volume(1));
        collect(volume(2));
        const int loan = lendThroughPage();
        QVERIFY(loan > 0);
        // A copy of another record is never offered for return.
        collect(volume(6));
        {
            auto *page = openPage<TfrLendDoc>("PNGButton1");
            page->LoadBasket();
            TfrPrnConfirm *frame = preview(page, 2);
            QVERIFY(frame);
            confirm(frame);
        }

        auto *page = openPage<TfrRevat>("PNGButton4");
        QVERIFY(page);
        QVERIFY(part<QLabel>(page, "Label1")->isVisible());
        press(inPanel<TPNGButton>(page, "btApp"));
        TfrRevatFind *finder = page->finder();
        QVERIFY(finder && finder->isVisible());
        QVERIFY(part<TTransPnl>(page, "TransPnl1")->isVisible());
        finder->EditBoxButtonClick();
        QCOMPARE(finder->CDS->recordCount(), 2); // the copy is not listed
        shot("return-finder");
        type(part<TButtonEdit>(finder, "EditBox"), archiveNo(2));
        QTest::keyClick(part<TButtonEdit>(finder, "EditBox"), Qt::Key_Return);
        QCOMPARE(finder->CDS->recordCount(), 1);
        // Search words are values, never SQL.
        part<TButtonEdit>(finder, "EditBox")->setText("' OR '1'='1");
        finder->EditBoxButtonClick();
        QCOMPARE(finder->CDS->recordCount(), 0);
        part<TButtonEdit>(finder, "EditBox")->setText(archiveNo(2));
        finder->EditBoxButtonClick();
        finder->DBGrid1DblClick(-1, 0); // the title row picks nothing
        QCOMPARE(page->CDS->recordCount(), 0);
        finder->DBGrid1DblClick(0, 1);
        finder->DBGrid1DblClick(0, 1); // a record already in the basket is not added again
        QCOMPARE(page->CDS->recordCount(), 1);
        QCOMPARE(m_toasts.last(), qMakePair(QString("已添加!"), 500));
        QCOMPARE(inPanel<TDBEdit>(page, "DBEdit1")->text(), QString("王五"));
        QVERIFY(page->RegRowId > 0);
        press(part<TPNGButton>(finder, "btClose"));
        QTRY_VERIFY(!page->SubFrame);
        QVERIFY(!part<TTransPnl>(page, "TransPnl1")->isVisible());
        auto *menu = qobject_cast<TfrUsingMenu *>(useModule()->menu());
        QTRY_COMPARE_WITH_TIMEOUT(folioman::test::formWidget<QLabel>(menu, "Label22")->text(), QString("1件"), 3000);
        m_main->SkinCommand(5, 0);
        page->raise();
        shot("return");

        const int ret = page->RegRowId;
        press(inPanel<TPNGButton>(page, "PNGButton2"));
        answerYes("现在就要归还档案吗?");
        QCOMPARE(m_toasts.last(), qMakePair(QString("已保,档案状态更改！"), 2500));
        QCOMPARE(page->CDS->recordCount(), 0);
        QCOMPARE(page->RegRowId, 0); // ready for the next return
        QCOMPARE(entityStatus(m_volumes, volume(2)), 0);
        QCOMPARE(entityStatus(m_volumes, volume(1)), 1);
        QCOMPARE(number(QString("SELECT count(*) FROM %1 WHERE pid=%2 AND EntityStatus<>0").arg(m_documents).arg(volume(2))), 0);
        QVERIFY(number(QString("SELECT count(*) FROM %1 WHERE pid=%2 AND EntityStatus=1").arg(m_documents).arg(volume(1))) > 0);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingdetail WHERE regrowid=%1 AND srowid=%2 AND status=0 "
                                "AND RevatTime IS NOT NULL").arg(loan).arg(volume(2))),
                 1);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingdetail WHERE regrowid=%1 AND srowid=%2 AND status=1")
                            .arg(loan).arg(volume(1))),
                 1);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingregist WHERE row_id=%1 AND status=0 AND UsingType=0").arg(ret)), 1);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingdetail WHERE regrowid=%1 AND status=0").arg(ret)), 1);
        QTRY_COMPARE_WITH_TIMEOUT(folioman::test::formWidget<QLabel>(menu, "Label22")->text(), QString("0件"), 3000);
        QCOMPARE(folioman::test::formWidget<QLabel>(menu, "Label11")->text(), QString("0件"));
        // The returned volume is back in store and can be collected again.
        collect(volume(2));
    }

    void twoAccountsReturnSideBySide()
    {
        collect(volume(1));
        collect(volume(2));
        const int loan = lendThroughPage();
        QVERIFY(loan > 0);
        // The other account (same full name) has both records in its return basket.
        exec(QString("INSERT INTO dbusingdetail (tablename, srowid, ArchiveNo, accid, status) VALUES "
                     "(%1, %2, %4, 'clerk', 1), (%1, %3, %5, 'clerk', 1)")
                 .arg(QuotedSql(m_volumes)).arg(volume(1)).arg(volume(2))
                 .arg(QuotedSql(archiveNo(1)), QuotedSql(archiveNo(2))));
        auto *page = openPage<TfrRevat>("PNGButton4");
        QVERIFY(page);
        press(inPanel<TPNGButton>(page, "btApp"));
        part<TButtonEdit>(page->SubFrame, "EditBox")->setText(archiveNo(1));
        page->finder()->EditBoxButtonClick();
        page->finder()->DBGrid1DblClick(0, 0);
        QCOMPARE(page->CDS->recordCount(), 1);
        press(inPanel<TPNGButton>(page, "PNGButton2"));
        answerYes("现在就要归还档案吗?");
        QCOMPARE(m_toasts.last().first, QString("已保,档案状态更改！"));
        // The other account's rows are untouched: still in its return basket, none became a
        // row of its collection basket.
        QCOMPARE(number("SELECT count(*) FROM dbusingdetail WHERE accid='clerk' AND regrowid=-1 AND status=1"), 2);
        QCOMPARE(number("SELECT count(*) FROM dbusingdetail WHERE accid='clerk' AND status=0"), 0);

        // The other account's own return page shows only its rows and its own registration.
        actAs("clerk");
        auto *theirs = TfrRevat::CreateIn(useModule(), useModule()->pageArea());
        theirs->setGeometry(useModule()->pageArea()->rect());
        theirs->raise();
        QCOMPARE(theirs->CDS->recordCount(), 2);
        QCOMPARE(theirs->RegRowId, 0);
        // Its row of the record returned meanwhile is not returned again: it is told, and
        // nothing changes until it removes the row.
        type(inPanel<TDBEdit>(theirs, "DBEdit1"), "王五");
        press(inPanel<TPNGButton>(theirs, "PNGButton2"));
        answerYes("现在就要归还档案吗?");
        QCOMPARE(m_toasts.last(), qMakePair(QString("以下档案已归还，不能再归还：%1。请移去后再归还!").arg(archiveNo(1)), 2500));
        QCOMPARE(number("SELECT count(*) FROM dbusingdetail WHERE accid='clerk' AND regrowid=-1 AND status=1"), 2);
        QCOMPARE(entityStatus(m_volumes, volume(2)), 1);
        QVERIFY(theirs->CDS->locate("srowid", volume(1)));
        press(part<TPNGButton>(theirs, "btDelete"));
        press(inPanel<TPNGButton>(theirs, "PNGButton2"));
        answerYes("现在就要归还档案吗?");
        QCOMPARE(m_toasts.last().first, QString("已保,档案状态更改！"));
        QCOMPARE(entityStatus(m_volumes, volume(2)), 0);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingdetail WHERE regrowid=%1 AND status=1").arg(loan)), 0);
        delete theirs;
    }

    void twoAccountsLendTheSameRecordAtOnce()
    {
        // Both accounts collect the same record and both open the loan's preview.
        collect(volume(3));
        actAs("clerk");
        collect(volume(3));
        actAs(m_admin.account);
        auto *mine = openPage<TfrLendDoc>("PNGButton1");
        TfrPrnConfirm *myFrame = preview(mine, 1);
        QVERIFY(myFrame);
        const int myReg = myFrame->RegRowId;

        actAs("clerk");
        auto *theirs = TfrLendDoc::CreateIn(useModule(), useModule()->pageArea());
        theirs->setGeometry(useModule()->pageArea()->rect());
        theirs->raise();
        QCOMPARE(theirs->CDS->recordCount(), 1);
        // The same full name, another account: a registration of its own.
        QCOMPARE(theirs->RegRowId, 0);
        TfrPrnConfirm *theirFrame = preview(theirs, 1);
        QVERIFY(theirFrame);
        QVERIFY(theirFrame->RegRowId != myReg);
        confirm(theirFrame);
        QVERIFY(m_toasts.last().first.startsWith("已确认!"));
        QCOMPARE(entityStatus(m_volumes, volume(3)), 1);
        delete theirs;

        // Now the first account confirms: refused and told, and nothing of its loan was written.
        actAs(m_admin.account);
        m_toasts.clear();
        mine->raise();
        confirm(myFrame);
        const QString told = QString("以下档案已借出或已不在库，不能借出：%1。请移去后再借出!").arg(archiveNo(3));
        QCOMPARE(m_toasts, (QList<QPair<QString, int>>{{told, 2500}}));
        QVERIFY(part<TPNGButton>(myFrame, "PNGButton3")->isEnabled());
        QVERIFY(!part<TPNGButton>(myFrame, "btPrint")->isEnabled());
        QCOMPARE(number(QString("SELECT status FROM dbusingregist WHERE row_id=%1").arg(myReg)), -1);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingdetail WHERE accid=%1 AND regrowid=-1 AND status=0")
                            .arg(QuotedSql(m_admin.account))),
                 1);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingdetail WHERE srowid=%1 AND status=1").arg(volume(3))), 1);

        // Asking again for the loan tells the same before any preview.
        press(part<TPNGButton>(myFrame, "PNGButton1"));
        QTRY_VERIFY(!mine->SubFrame);
        m_toasts.clear();
        press(inPanel<TPNGButton>(mine, "PNGButton2"));
        QVERIFY(!mine->confirmFrame());
        QCOMPARE(m_toasts.last(), qMakePair(told, 2500));
    }

    void basketRowsOutsideTheArchiveLevelsAreNeverLent_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("not an archive level") << "dboper";
        QTest::newRow("not a plain name") << "dboper` SET user_able=0; --";
    }
    void basketRowsOutsideTheArchiveLevelsAreNeverLent()
    {
        QFETCH(QString, table);
        exec(QString("INSERT INTO dbusingdetail (tablename, srowid, ArchiveNo, accid) VALUES (%1, 1, 'X-1', %2)")
                 .arg(QuotedSql(table), QuotedSql(m_admin.account)));
        const QStringList gone = UnavailableBasketRecords(*cDM, m_admin.account);
        QCOMPARE(gone, QStringList{"X-1"});
        auto *page = openPage<TfrLendDoc>("PNGButton1");
        fillRegistration(page, "王五", "30", true);
        press(inPanel<TPNGButton>(page, "PNGButton2"));
        QVERIFY(!page->confirmFrame());
        QCOMPARE(m_toasts.last().first, QString("以下档案已借出或已不在库，不能借出：X-1。请移去后再借出!"));
        QCOMPARE(number("SELECT count(*) FROM dboper WHERE user_able=0"), 0);
    }

    void chooserHandsTheBorrowerToTheRegistration()
    {
        exec("DELETE FROM dbusingperson");
        exec("INSERT INTO dbusingperson (LendUser, Sex, WorkUnits) VALUES ('钱七', '男', '审计局')");
        collect(volume(1));
        auto *page = openPage<TfrLendDoc>("PNGButton1");
        press(inPanel<TPNGButton>(page, "btFind"));
        auto *chooser = qobject_cast<TfrUsingPerson *>(page->SubFrame.data());
        QVERIFY(chooser);
        QVERIFY(part(page, "Panel0")->isVisible() && part<TTransPnl>(page, "TransPnl1")->isVisible());
        QCOMPARE(part(page, "Panel0")->width(), 500);
        // A second press while the chooser is open opens no second one.
        press(inPanel<TPNGButton>(page, "btFind"));
        QCOMPARE(page->SubFrame.data(), chooser);
        // A click on the veil closes it.
        clickAt(part<TTransPnl>(page, "TransPnl1"), QPoint(5, 5));
        QTRY_VERIFY(!page->SubFrame);
        QVERIFY(!part(page, "Panel0")->isVisible() && !part<TTransPnl>(page, "TransPnl1")->isVisible());

        press(inPanel<TPNGButton>(page, "btFind"));
        chooser = qobject_cast<TfrUsingPerson *>(page->SubFrame.data());
        QVERIFY(chooser);
        chooser->EditBoxButtonClick();
        chooser->DBGrid1DblClick(0, 0);
        QTRY_VERIFY(!page->SubFrame);
        QCOMPARE(inPanel<TDBEdit>(page, "DBEdit1")->text(), QString("钱七"));
        QCOMPARE(inPanel<TDBEdit>(page, "DBEdit2")->text(), QString("审计局"));
        QVERIFY(inPanel<TPNGButton>(page, "btSave")->isVisible());
    }

    void unconfirmedRegistrationIsOfferedAgain()
    {
        collect(volume(2));
        auto *page = openPage<TfrLendDoc>("PNGButton1");
        fillRegistration(page, "孙八", "15", true);
        press(inPanel<TPNGButton>(page, "btSave"));
        const int reg = page->RegRowId;
        QVERIFY(reg > 0);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingregist WHERE row_id=%1 AND status=-1 AND LendUser='孙八'").arg(reg)), 1);
        // Saving again changes the same row.
        type(inPanel<TDBEdit>(page, "DBEdit3"), "编史");
        press(inPanel<TPNGButton>(page, "btSave"));
        QCOMPARE(page->RegRowId, reg);
        QCOMPARE(number("SELECT count(*) FROM dbusingregist"), 1);
        QCOMPARE(number(QString("SELECT count(*) FROM dbusingregist WHERE row_id=%1 AND UsingDescr='编史'").arg(reg)), 1);

        // A new main window (the program started again) offers the same registration.
        m_main.reset();
        m_main = std::make_unique<TfmMain>();
        m_main->resize(1100, 720);
        m_main->show();
        auto *again = openPage<TfrLendDoc>("PNGButton1");
        QCOMPARE(again->RegRowId, reg);
        QCOMPARE(inPanel<TDBEdit>(again, "DBEdit1")->text(), QString("孙八"));
        // Another account with the same full name does not see it.
        actAs("clerk");
        auto *theirs = TfrLendDoc::CreateIn(useModule(), useModule()->pageArea());
        QCOMPARE(theirs->RegRowId, 0);
        QCOMPARE(inPanel<TDBEdit>(theirs, "DBEdit1")->text(), QString());
        delete theirs;
    }

    void returnBasketRows_data()
    {
        QTest::addColumn<bool>("removedHere");
        QTest::newRow("removed on the page") << true;
        QTest::newRow("gone from the database meanwhile") << false;
    }
    void returnBasketRows()
    {
        QFETCH(bool, removedHere);
        collect(volume(4));
        QVERIFY(lendThroughPage() > 0);
        auto *page = openPage<TfrRevat>("PNGButton4");
        press(inPanel<TPNGButton>(page, "btApp"));
        page->finder()->EditBoxButtonClick();
        page->finder()->DBGrid1DblClick(0, 0);
        QCOMPARE(page->CDS->recordCount(), 1);
        press(part<TPNGButton>(page->SubFrame, "btClose"));
        QTRY_VERIFY(!page->SubFrame);
        if (removedHere) {
            // "移去" asks nothing.
            QVERIFY(part<TPNGButton>(page, "btDelete")->isVisible());
            press(part<TPNGButton>(page, "btDelete"));
            QVERIFY(!m_main->overlayShown());
            QCOMPARE(m_toasts.last(), qMakePair(QString("已移去！"), 400));
            QCOMPARE(page->CDS->recordCount(), 0);
            QCOMPARE(number("SELECT count(*) FROM dbusingdetail WHERE regrowid=-1"), 0);
            return;
        }
        exec("DELETE FROM dbusingdetail WHERE regrowid=-1");
        press(inPanel<TPNGButton>(page, "PNGButton2"));
        answerYes("现在就要归还档案吗?");
        QCOMPARE(m_toasts.last(), qMakePair(QString("未添加可归还记录了!"), 2500));
        QCOMPARE(entityStatus(m_volumes, volume(4)), 1);
        QCOMPARE(number("SELECT count(*) FROM dbusingregist WHERE status=-2"), 1);
    }

    void designNeedsTheReportRight_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with bit 3") << true;
        QTest::newRow("without bit 3") << false;
    }
    void designNeedsTheReportRight()
    {
        QFETCH(bool, right);
        // Bit 10 opens the lending page; bit 3 also guards designing the retrieval form.
        Globals().CurrentUser.user_able = (1 << 10) | (right ? 1 << 3 : 0);
        collect(volume(6));
        auto *page = openPage<TfrLendDoc>("PNGButton1");
        QVERIFY(page);
        TfrPrnConfirm *frame = preview(page, 2);
        QVERIFY(frame);
        auto *design = frame->findChild<TPNGButton *>("btDesign");
        QVERIFY(design);
        QCOMPARE(design->isVisible(), right);
    }

    void emptyPagesLeadToTheRecords_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("lending") << "PNGButton1";
        QTest::newRow("return") << "PNGButton4";
    }
    void emptyPagesLeadToTheRecords()
    {
        QFETCH(QString, button);
        TfrBase *page = button == "PNGButton1" ? static_cast<TfrBase *>(openPage<TfrLendDoc>("PNGButton1"))
                                               : static_cast<TfrBase *>(openPage<TfrRevat>("PNGButton4"));
        QVERIFY(page);
        auto *label = page->findChild<QLabel *>("Label1");
        QVERIFY(label && label->isVisible());
        QVERIFY(!m_main->moduleFrame(3));
        QTest::mouseClick(label, Qt::LeftButton);
        // The text posts the command of module 档案管理 to the main window.
        QTRY_VERIFY(m_main->moduleFrame(3) && m_main->moduleFrame(3)->isVisible());
    }

    // Both basket pages take a refresh, show their chooser at the right edge over a veil, and
    // close it on a click on the veil or on WM_KILLFRAME.
    void basketPagesRefreshAndCloseTheirChooser_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("chooserWidth");
        QTest::newRow("lending") << "PNGButton1" << "btFind" << 0 << 500;
        QTest::newRow("return") << "PNGButton4" << "btApp" << 1 << 550;
    }
    void basketPagesRefreshAndCloseTheirChooser()
    {
        QFETCH(QString, button);
        QFETCH(QString, opener);
        QFETCH(int, status);
        QFETCH(int, chooserWidth);
        TUseBasketPage *page = button == "PNGButton1" ? static_cast<TUseBasketPage *>(openPage<TfrLendDoc>("PNGButton1"))
                                                      : static_cast<TUseBasketPage *>(openPage<TfrRevat>("PNGButton4"));
        QVERIFY(page);
        QCOMPARE(page->CDS->recordCount(), 0);
        QVERIFY(part<QLabel>(page, "Label1")->isVisible());

        // A row put into the basket elsewhere shows after the refresh.
        exec(QString("INSERT INTO dbusingdetail (tablename, srowid, ArchiveNo, accid, status) VALUES (%1, %2, %3, %4, %5)")
                 .arg(QuotedSql(m_volumes)).arg(volume(1)).arg(QuotedSql(archiveNo(1)), QuotedSql(m_admin.account))
                 .arg(status));
        folioman::win::PostMessage(page, folioman::win::WM_REFRESHDB);
        QTRY_COMPARE_WITH_TIMEOUT(page->CDS->recordCount(), 1, 3000);
        QVERIFY(part<TDBGridEh>(page, "DBGrid1")->isVisible());
        QVERIFY(!part<QLabel>(page, "Label1")->isVisible());

        for (const bool byVeil : {true, false}) {
            press(inPanel<TPNGButton>(page, opener.toLatin1()));
            QVERIFY(page->SubFrame && page->SubFrame->isVisible());
            auto *veil = part<TTransPnl>(page, "TransPnl1");
            QVERIFY(veil->isVisible() && part(page, "Panel0")->isVisible());
            QCOMPARE(part(page, "Panel0")->geometry(),
                     QRect(page->width() - chooserWidth, 0, chooserWidth, page->height()));
            QCOMPARE(veil->geometry(), QRect(0, 0, page->width() - chooserWidth, page->height()));
            QCOMPARE(page->SubFrame->size(), part(page, "Panel0")->size());
            if (byVeil)
                clickAt(veil, QPoint(5, 5));
            else
                folioman::win::PostMessage(page, WM_KILLFRAME, reinterpret_cast<qintptr>(page->SubFrame.data()));
            QTRY_VERIFY(!page->SubFrame);
            QVERIFY(!veil->isVisible() && !part(page, "Panel0")->isVisible());
        }
        // The basket stays as it was.
        QCOMPARE(page->CDS->recordCount(), 1);
    }

    void removingTheLastBasketRow()
    {
        collect(volume(5));
        auto *page = openPage<TfrLendDoc>("PNGButton1");
        QVERIFY(part<TPNGButton>(page, "btDelete")->isVisible());
        press(part<TPNGButton>(page, "btDelete"));
        answerYes("要移去这一行吗?");
        QCOMPARE(m_toasts.last(), qMakePair(QString("已移去！"), 400));
        QCOMPARE(number("SELECT count(*) FROM dbusingdetail"), 0);
        // The refresh (400 ms, then 200 ms) hides the grid; the registration stays until the
        // overlay is next closed.
        QTRY_VERIFY_WITH_TIMEOUT(part<QLabel>(page, "Label1")->isVisible(), 3000);
        QVERIFY(!part<TDBGridEh>(page, "DBGrid1")->isVisible());
        QVERIFY(part(page, "Panel2")->isVisible());
        page->killFrame();
        QVERIFY(!part(page, "Panel2")->isVisible());
    }
};

QTEST_MAIN(TestLend)
#include "tst_lend.moc"
