// Modules 5, 6 and 7 in the real main window against the real vaultkeeper: their menus and
// rights, the tab containers' new-tab and close rules, collecting into the basket with its
// outcomes, and the counters of two accounts kept apart.
#include "FormWidgets.h"
#include "Colors.h"
#include "ClientFixture.h"
#include "ClientGlobals.h"
#include "DataPacket.h"
#include "Error.h"
#include "IceTabSet.h"
#include "KitMessage.h"
#include "MouseHelpers.h"
#include "PNGButton.h"
#include "Paths.h"
#include "Startup.h"
#include "TestSupport.h"
#include "UseBasket.h"
#include "UserRec.h"
#include "SqlText.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"
#include "frConfirm.h"
#include "frCustodian.h"
#include "frStore.h"
#include "frUsing.h"
#include "frUsingPerson.h"

#include "Box.h"
#include "ClientDataSet.h"
#include "TransPnl.h"
#include "DBGridEh.h"
#include "ButtonEdit.h"
#include <QInputMethodEvent>
#include <QLineEdit>

#include <QLabel>
#include <QProcess>

using folioman::test::formWidget;

using namespace folioman::kit;
using namespace folioman::client;
using folioman::data::DataPacket;

// Stands for the lending page: receives the chooser's WM_KILLFRAME.
class LendPageStandIn : public QWidget
{
public:
    using QWidget::QWidget;
    int kills = 0;

protected:
    bool event(QEvent *e) override
    {
        if (int(e->type()) == WM_KILLFRAME) {
            ++kills;
            return true;
        }
        return QWidget::event(e);
    }
};

class TestUse : public QObject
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
    int count(const QString &sql)
    {
        DataPacket p;
        cDM->QueryData(sql, p);
        return p.rows.isEmpty() ? -1 : p.rows.first().first().toInt();
    }
    int addRecord(const QString &title, int entityStatus)
    {
        exec(QString("INSERT INTO utwsjh (ArchiveNo, MainTitle, EntityStatus) VALUES ('A-%1', '%1', %2)")
                 .arg(title)
                 .arg(entityStatus));
        return count("SELECT max(row_id) FROM utwsjh");
    }
    CollectResult collect(int rowId)
    {
        return CollectRecord(*cDM, "utwsjh", "ArchiveNo,MainTitle", rowId, Globals().CurrentUser.account);
    }
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("FOLIOMAN_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        m_main->grab().save(dir + "/use-" + name + ".png");
    }
    template <class T> T *module(int id)
    {
        m_main->SkinCommand(id, 0);
        return qobject_cast<T *>(m_main->moduleFrame(id));
    }
    static void press(TUseMenu *menu, const char *button)
    {
        auto *b = menu->findChild<TPNGButton *>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        clickAt(b, b->rect().center());
    }
    // Lets the main window's 400 ms refresh reach the menu.
    void waitForRefresh(TfrUsingMenu *menu, const QString &collected, const QString &returned)
    {
        QTRY_COMPARE_WITH_TIMEOUT(folioman::test::formWidget<QLabel>(menu, "Label11")->text(), collected, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(folioman::test::formWidget<QLabel>(menu, "Label22")->text(), returned, 3000);
    }

private slots:
    void initTestCase()
    {
        m_fixture.start();
        QVERIFY(m_fixture.logOnToServer("tst-use"));
        m_admin = Globals().CurrentUser;
        RegisterUseModules();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        m_toasts.clear();
        Globals().CurrentUser = m_admin;
        Globals().CurrentUser.user_able = -1;
        exec("DELETE FROM dbusingdetail");
        m_main = folioman::test::ShowMainWindow(1100, 720);
        QVERIFY(m_main);
    }

    void cleanup() { m_main.reset(); }

    void modulesOpenWithTheirMenus_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("use") << 5 << "folioman::client::TfrUsingMenu"
                             << QStringList{"申请利用(我的收藏)", "利用记录查询", "利用统计汇总", "借阅归还"};
        QTest::newRow("custody") << 6 << "folioman::client::TfrCustodianMenu"
                                 << QStringList{"鉴定销毁", "销毁清除", "销毁还原", "归档查询"};
        QTest::newRow("store") << 7 << "folioman::client::TfrStoreMenu"
                               << QStringList{"档案入库", "档案出库", "库房示意图", "库房统计"};
    }
    void modulesOpenWithTheirMenus()
    {
        QFETCH(int, id);
        QFETCH(QString, menu);
        QFETCH(QStringList, captions);
        m_main->SkinCommand(id, 0);
        auto *frame = qobject_cast<TUseContainer *>(m_main->moduleFrame(id));
        QVERIFY(frame);
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->menu()->metaObject()->className(), menu);
        QVERIFY(frame->menu()->isVisible());
        QVERIFY(folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->isHidden());
        QStringList seen;
        for (int i = 1; i <= 4; ++i)
            seen << frame->menu()->findChild<TPNGButton *>(QString("PNGButton%1").arg(i))->caption();
        QCOMPARE(seen, captions);
        shot(QByteArray::number(id).constData());
    }

    void menuButtonsTestTheirRights_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("bit");
        QTest::newRow("lending") << 5 << "PNGButton1" << 10;
        QTest::newRow("use records") << 5 << "PNGButton2" << 11;
        QTest::newRow("statistics") << 5 << "PNGButton3" << 7;
        QTest::newRow("return") << 5 << "PNGButton4" << 3;
        QTest::newRow("appraisal") << 6 << "PNGButton1" << 17;
        QTest::newRow("purge") << 6 << "PNGButton2" << 18;
        QTest::newRow("archiving log") << 6 << "PNGButton4" << 11;
        QTest::newRow("entry") << 7 << "PNGButton1" << 13;
        QTest::newRow("exit") << 7 << "PNGButton2" << 14;
    }
    void menuButtonsTestTheirRights()
    {
        QFETCH(int, id);
        QFETCH(QString, button);
        QFETCH(int, bit);
        m_main->SkinCommand(id, 0);
        auto *frame = qobject_cast<TUseContainer *>(m_main->moduleFrame(id));
        QVERIFY(frame);
        Globals().CurrentUser.user_able = ~(1 << bit);
        press(frame->menu(), button.toLatin1());
        QCOMPARE(m_toasts, (QList<QPair<QString, int>>{{"你无此权限!", 2500}}));
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->Tabs().Count(), 0);
        Globals().CurrentUser.user_able = 1 << bit;
        press(frame->menu(), button.toLatin1());
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->Tabs().Count(), 1);
    }

    void inertButtonsOpenNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("button");
        QTest::newRow("销毁还原") << 6 << "PNGButton3";
        QTest::newRow("库房示意图") << 7 << "PNGButton3";
        QTest::newRow("库房统计") << 7 << "PNGButton4";
    }
    void inertButtonsOpenNothing()
    {
        QFETCH(int, id);
        QFETCH(QString, button);
        m_main->SkinCommand(id, 0);
        auto *frame = qobject_cast<TUseContainer *>(m_main->moduleFrame(id));
        Globals().CurrentUser.user_able = 0; // no right asked for either
        press(frame->menu(), button.toLatin1());
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->Tabs().Count(), 0);
        QVERIFY(folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->isHidden());
    }

    void tabsFollowTheNewTabAndCloseRules()
    {
        auto *using_ = module<TfrUsing>(5);
        QVERIFY(using_);
        TIceTabSet *strip = folioman::test::formWidget<TIceTabSet>(using_, "IceTabSet1");
        TUseMenu *menu = using_->menu();
        press(menu, "PNGButton1");
        QVERIFY(!strip->isHidden());
        QCOMPARE(strip->Tabs().Count(), 1);
        QCOMPARE(strip->Tabs()[0]->Caption(), QString("档案利用"));
        QCOMPARE(strip->Tabs()[0]->Tag(), 1);
        QWidget *lending = strip->Tabs()[0]->Control();
        QVERIFY(lending && lending->isVisible());
        QVERIFY(strip->ShowNewTab());

        // The button of an open page selects it and opens no second one.
        press(menu, "PNGButton1");
        QCOMPARE(strip->Tabs().Count(), 1);

        // Each further page comes from a "新任务" tab, which takes the page's caption.
        const char *buttons[] = {"PNGButton2", "PNGButton3", "PNGButton4"};
        for (const char *b : buttons) {
            using_->IceTabSet1NewButtonClick();
            TIceTab *blank = strip->GetActiveTab();
            QCOMPARE(blank->Caption(), QString("新任务"));
            QCOMPARE(blank->Tag(), -1);
            QVERIFY(!blank->ShowCloseBtn());
            QVERIFY(!strip->ShowNewTab());
            // A second press finds the page-less tab instead of adding one.
            using_->IceTabSet1NewButtonClick();
            QCOMPARE(strip->GetActiveTab(), blank);
            press(menu, b);
            QVERIFY(blank->Control());
            QVERIFY(blank->ShowCloseBtn());
        }
        QCOMPARE(strip->Tabs().Count(), 4);
        QVERIFY(!strip->ShowNewTab()); // four use pages: no new-tab button
        shot("tabs");

        // Closing one page through its tab's cross shows the new-tab button again.
        TIceTab *last = strip->Tabs()[3];
        QPointer<QWidget> page = last->Control();
        QPoint cross(-1, -1);
        for (int x = last->Left(); x < last->Left() + last->Width() && cross.x() < 0; ++x)
            for (int y = 0; y < strip->height() && cross.x() < 0; ++y)
                if (strip->InCloseButton(last, x, y))
                    cross = QPoint(x, y);
        QVERIFY(cross.x() >= 0);
        clickAt(strip, cross);
        QTRY_VERIFY(page.isNull());
        QCOMPARE(strip->Tabs().Count(), 3);
        QVERIFY(strip->ShowNewTab());

        // While a "新任务" tab exists, closing a page leaves the strip as it is.
        using_->IceTabSet1NewButtonClick();
        const bool shown = strip->ShowNewTab();
        TIceTab *second = strip->Tabs()[1];
        using_->IceTabSet1TabClose(second);
        strip->RemoveTab(second);
        QCOMPARE(strip->ShowNewTab(), shown);

        // The page-less tab takes the next page; then closing every page one by one, the last
        // close hides the strip and shows the menu.
        press(menu, "PNGButton2");
        QCOMPARE(strip->Tabs().Count(), 3);
        while (strip->Tabs().Count() > 0) {
            TIceTab *t = strip->Tabs()[0];
            QVERIFY(t->Control());
            using_->IceTabSet1TabClose(t);
            strip->RemoveTab(t);
            QCOMPARE(strip->ShowNewTab(), strip->Tabs().Count() >= 1 && strip->Tabs().Count() <= 3);
        }
        QVERIFY(strip->isHidden());
        QVERIFY(menu->isVisible());
        QCOMPARE(using_->pageArea()->children().last(), menu);
    }

    void useModuleIgnoresKillFrameOthersCloseThePage_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("closes");
        QTest::newRow("use") << 5 << false;
        QTest::newRow("custody") << 6 << true;
        QTest::newRow("store") << 7 << true;
    }
    void useModuleIgnoresKillFrameOthersCloseThePage()
    {
        QFETCH(int, id);
        QFETCH(bool, closes);
        m_main->SkinCommand(id, 0);
        auto *frame = qobject_cast<TUseContainer *>(m_main->moduleFrame(id));
        press(frame->menu(), "PNGButton1");
        QPointer<QWidget> page = folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->Tabs()[0]->Control();
        // A message naming no open page changes nothing.
        QWidget stranger;
        KitMessage other(WM_KILLFRAME, reinterpret_cast<qintptr>(&stranger));
        QCoreApplication::sendEvent(frame, &other);
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->Tabs().Count(), 1);
        KitMessage kill(WM_KILLFRAME, reinterpret_cast<qintptr>(page.data()));
        QCoreApplication::sendEvent(frame, &kill);
        QCOMPARE(page.isNull(), closes);
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->Tabs().Count(), closes ? 0 : 1);
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(frame, "IceTabSet1")->isHidden(), closes);
    }

    void collectingHasThreeOutcomes()
    {
        const int inStore = addRecord("在库", 0);
        const int lent = addRecord("已借", 1);
        QCOMPARE(collect(inStore), CollectResult::Collected);
        QVERIFY(Globals().RefreshPending);
        QCOMPARE(collect(inStore), CollectResult::AlreadyInBasket);
        QCOMPARE(collect(lent), CollectResult::NotAvailable);
        DataPacket row;
        cDM->QueryData(QString("SELECT ArchiveNo, typicalfield, regrowid, status, accid FROM dbusingdetail "
                               "WHERE srowid=%1 AND tablename='utwsjh'").arg(inStore),
                       row);
        QCOMPARE(row.rows.size(), 1);
        QCOMPARE(row.rows[0].value(0).toString(), QString("A-在库"));
        QCOMPARE(row.rows[0].value(1).toString(), QString("A-在库|在库"));
        QCOMPARE(row.rows[0].value(2).toInt(), -1);
        QCOMPARE(row.rows[0].value(3).toInt(), 0);
        QCOMPARE(row.rows[0].value(4).toString(), m_admin.account);
    }

    void configuredNamesAreCheckedBeforeTheyReachSql_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("fields");
        QTest::newRow("table") << "utwsjh; DROP TABLE dboper" << "ArchiveNo";
        QTest::newRow("field") << "utwsjh" << "ArchiveNo,(SELECT user_pw FROM dboper LIMIT 1)";
    }
    void configuredNamesAreCheckedBeforeTheyReachSql()
    {
        QFETCH(QString, table);
        QFETCH(QString, fields);
        QVERIFY_THROWS_EXCEPTION(folioman::Error, CollectStatement(table, fields, 1, "admin"));
    }

    void countersFollowTheBasketsOfTheAccount()
    {
        auto *using_ = module<TfrUsing>(5);
        auto *menu = qobject_cast<TfrUsingMenu *>(using_->menu());
        QVERIFY(menu);
        waitForRefresh(menu, "0件", "0件");
        shot("counters-empty");

        int rows[3];
        for (int i = 0; i < 3; ++i) {
            rows[i] = addRecord(QString("卷%1").arg(i), 0);
            QCOMPARE(collect(rows[i]), CollectResult::Collected);
        }
        // Two rows in the return basket (regrowid -1, status 1) of this account.
        exec(QString("INSERT INTO dbusingdetail (tablename, srowid, accid, status) VALUES "
                     "('utwsjh', %1, %3, 1), ('utwsjh', %2, %3, 1)")
                 .arg(rows[0]).arg(rows[1]).arg(QuotedSql(m_admin.account)));

        // A second account with the same full name collects the same record: both baskets
        // hold it, and neither sees the other's rows.
        Globals().CurrentUser.account = "clerk";
        QCOMPARE(collect(rows[0]), CollectResult::Collected);
        Globals().CurrentUser = m_admin;
        Globals().CurrentUser.user_able = -1;
        m_main->UpdateStatus(false);
        waitForRefresh(menu, "3件", "2件");
        shot("counters");

        Globals().CurrentUser.account = "clerk";
        m_main->UpdateStatus(true);
        waitForRefresh(menu, "1件", "0件");
        QCOMPARE(count(QString("SELECT count(*) FROM dbusingdetail WHERE accid=%1")
                           .arg(QuotedSql(m_admin.account))),
                 5);
    }

    void preparedRegistrationBelongsToTheAccount_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("loan or copy") << -1;
        QTest::newRow("return") << -2;
    }
    void preparedRegistrationBelongsToTheAccount()
    {
        QFETCH(int, status);
        exec("DELETE FROM dbusingregist");
        // Two accounts with the same full name each prepare one registration.
        exec(QString("INSERT INTO dbusingregist (LendUser, oper, accid, status) VALUES "
                     "('甲方', '张三', 'zhang1', %1), ('乙方', '张三', 'zhang2', %1), ('丙方', '张三', 'zhang1', 1)")
                 .arg(status));
        for (const auto &[account, borrower] : {std::pair{"zhang1", "甲方"}, std::pair{"zhang2", "乙方"}}) {
            DataPacket p;
            cDM->QueryData(PreparedRegistrationStatement(status, account), p);
            QCOMPARE(p.rows.size(), 1);
            QCOMPARE(p.rows[0].value(p.fieldIndex("LendUser")).toString(), QString(borrower));
        }
        DataPacket none;
        cDM->QueryData(PreparedRegistrationStatement(status, "zhang1' OR '1'='1"), none);
        QCOMPARE(none.rows.size(), 0);
    }

    void counterLabelsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::newRow("collection") << "Label11" << "档案利用";
        QTest::newRow("return") << "Label22" << "借阅归还";
    }
    void counterLabelsOpenTheirPages()
    {
        QFETCH(QString, label);
        QFETCH(QString, caption);
        auto *using_ = module<TfrUsing>(5);
        auto *l = using_->menu()->findChild<QLabel *>(label);
        QVERIFY(l);
        QTest::mouseClick(l, Qt::LeftButton);
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(using_, "IceTabSet1")->Tabs().Count(), 1);
        QCOMPARE(folioman::test::formWidget<TIceTabSet>(using_, "IceTabSet1")->Tabs()[0]->Caption(), caption);
    }
    // The chooser inside the lending tab of module 5, the way the lending page shows it.
    TfrUsingPerson *openChooser(LendPageStandIn *&host, QStringList *chosen = nullptr)
    {
        auto *using_ = module<TfrUsing>(5);
        press(using_->menu(), "PNGButton1");
        QWidget *page = folioman::test::formWidget<TIceTabSet>(using_, "IceTabSet1")->Tabs()[0]->Control();
        host = new LendPageStandIn(page);
        host->setGeometry(page->rect());
        host->show();
        auto *chooser = TfrUsingPerson::CreateIn(host, host, [chosen](const QString &n, const QString &u) {
            if (chosen)
                *chosen << n << u;
        });
        chooser->setGeometry(host->width() - 420, 0, 420, host->height());
        return chooser;
    }
    static void fill(TfrUsingPerson *c, const QStringList &values)
    {
        for (int i = 0; i < values.size(); ++i) {
            auto *e = c->findChild<QLineEdit *>(QString("DBEdit%1").arg(i + 1));
            e->clear();
            // Typed as an input method commits it, the way Chinese text arrives.
            QInputMethodEvent typed;
            typed.setCommitString(values[i]);
            QCoreApplication::sendEvent(e, &typed);
        }
    }

    void borrowersAreAddedOnceEach()
    {
        exec("DELETE FROM dbusingperson");
        LendPageStandIn *host = nullptr;
        TfrUsingPerson *c = openChooser(host);
        clickAt(formWidget<TPNGButton>(c, "btApp"), formWidget<TPNGButton>(c, "btApp")->rect().center());
        QVERIFY(formWidget<TBox>(c, "Box1")->isVisible());
        QVERIFY(formWidget<TTransPnl>(c, "TransPnl1")->isVisible());
        // The entry box is framed in the colour its form gives it.
        const QImage framed = formWidget<TBox>(c, "Box1")->grab().toImage();
        QCOMPARE(framed.pixelColor(0, framed.height() / 2), toQColor(0xFFC03E));
        fill(c, {"王五", "男", "档案局", "123"});
        clickAt(formWidget<TPNGButton>(c, "btSubmit"), formWidget<TPNGButton>(c, "btSubmit")->rect().center());
        QCOMPARE(m_toasts.last(), qMakePair(QString("已保存！"), 2500));
        QVERIFY(formWidget<TPNGButton>(c, "btNew")->isEnabled());
        QVERIFY(!formWidget<TPNGButton>(c, "btSubmit")->isEnabled());
        shot("borrower-entry");
        clickAt(formWidget<TPNGButton>(c, "btNew"), formWidget<TPNGButton>(c, "btNew")->rect().center());
        fill(c, {"赵六", "女", "财政局"});
        clickAt(formWidget<TPNGButton>(c, "btSubmit"), formWidget<TPNGButton>(c, "btSubmit")->rect().center());
        QCOMPARE(count("SELECT count(*) FROM dbusingperson"), 2);
        QCOMPARE(count("SELECT count(*) FROM dbusingperson WHERE LendUser='王五' AND WorkUnits='档案局' AND PhoneNo='123'"), 1);
        QCOMPARE(count("SELECT count(*) FROM dbusingperson WHERE LendUser='赵六' AND Sex='女'"), 1);

        // The entry box closes through its own WM_KILLFRAME.
        clickAt(formWidget<TPNGButton>(c, "btBack"), formWidget<TPNGButton>(c, "btBack")->rect().center());
        QTRY_VERIFY(!formWidget<TBox>(c, "Box1")->isVisible());
        QVERIFY(!formWidget<TTransPnl>(c, "TransPnl1")->isVisible());

        // An empty search lists every borrower; a name part finds one.
        c->EditBoxButtonClick();
        QCOMPARE(c->CDS->recordCount(), 2);
        formWidget<TButtonEdit>(c, "EditBox")->setText("王");
        QTest::keyClick(formWidget<TButtonEdit>(c, "EditBox"), Qt::Key_Return);
        QCOMPARE(c->CDS->recordCount(), 1);
        // Search text is a value, never SQL.
        formWidget<TButtonEdit>(c, "EditBox")->setText("' OR '1'='1");
        c->EditBoxButtonClick();
        QCOMPARE(c->CDS->recordCount(), 0);
    }

    void requiredFieldsAreAskedForInOrder_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("focused");
        QTest::newRow("only telephone") << QStringList{"", "", "", "555"} << "请填写利用人!" << 1;
        QTest::newRow("no sex") << QStringList{"王五", "", "档案局"} << "请填写性别!" << 2;
        QTest::newRow("no unit") << QStringList{"王五", "男", ""} << "请填写工作单位!" << 3;
    }
    void requiredFieldsAreAskedForInOrder()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, toast);
        QFETCH(int, focused);
        exec("DELETE FROM dbusingperson");
        LendPageStandIn *host = nullptr;
        TfrUsingPerson *c = openChooser(host);
        clickAt(formWidget<TPNGButton>(c, "btApp"), formWidget<TPNGButton>(c, "btApp")->rect().center());
        fill(c, values);
        clickAt(formWidget<TPNGButton>(c, "btSubmit"), formWidget<TPNGButton>(c, "btSubmit")->rect().center());
        QCOMPARE(m_toasts.last(), qMakePair(toast, 500));
        QCOMPARE(QApplication::focusWidget(), c->findChild<QLineEdit *>(QString("DBEdit%1").arg(focused)));
        QCOMPARE(count("SELECT count(*) FROM dbusingperson"), 0);
    }

    void choosingHandsTheBorrowerToTheLendingPage()
    {
        exec("DELETE FROM dbusingperson");
        exec("INSERT INTO dbusingperson (LendUser, Sex, WorkUnits) VALUES ('钱七', '男', '审计局')");
        LendPageStandIn *host = nullptr;
        QStringList chosen;
        TfrUsingPerson *c = openChooser(host, &chosen);
        c->EditBoxButtonClick();
        shot("borrowers");
        // The title row chooses nothing.
        c->DBGrid1DblClick(-1, 0);
        QCoreApplication::processEvents();
        QCOMPARE(host->kills, 0);
        const QModelIndex cell = formWidget<TDBGridEh>(c, "DBGrid1")->model()->index(0, 0);
        QWidget *cells = formWidget<TDBGridEh>(c, "DBGrid1")->viewport();
        const QPoint at = formWidget<TDBGridEh>(c, "DBGrid1")->visualRect(cell).center();
        clickAt(cells, at);
        sendMouse(cells, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        releaseAt(cells, at);
        QCOMPARE(chosen, (QStringList{"钱七", "审计局"}));
        QTRY_COMPARE(host->kills, 1);
    }

    void deletingThenAddingSendsTheDeletionOnce()
    {
        exec("DELETE FROM dbusingperson");
        exec("INSERT INTO dbusingperson (LendUser, Sex, WorkUnits) VALUES ('甲', '男', '一'), ('乙', '女', '二')");
        LendPageStandIn *host = nullptr;
        TfrUsingPerson *c = openChooser(host);
        c->EditBoxButtonClick();
        QVERIFY(c->CDS->locate("LendUser", "甲"));
        clickAt(formWidget<TPNGButton>(c, "btDel"), formWidget<TPNGButton>(c, "btDel")->rect().center());
        auto *confirm = qobject_cast<TfrConfirm *>(m_main->overlayFrame());
        QVERIFY(confirm);
        QCOMPARE(formWidget<QLabel>(confirm, "Label1")->text(), QString("要删除[甲]吗"));
        clickAt(formWidget<TPNGButton>(confirm, "PNGButton2"), formWidget<TPNGButton>(confirm, "PNGButton2")->rect().center());
        QTRY_COMPARE(m_toasts.last(), qMakePair(QString("已删除!"), 2500));
        QCOMPARE(c->CDS->changeCount(), 0);
        clickAt(formWidget<TPNGButton>(c, "btApp"), formWidget<TPNGButton>(c, "btApp")->rect().center());
        fill(c, {"丙", "男", "三"});
        clickAt(formWidget<TPNGButton>(c, "btSubmit"), formWidget<TPNGButton>(c, "btSubmit")->rect().center());
        QCOMPARE(count("SELECT count(*) FROM dbusingperson"), 2);
        QCOMPARE(count("SELECT count(*) FROM dbusingperson WHERE LendUser='甲'"), 0);
        QCOMPARE(count("SELECT count(*) FROM dbusingperson WHERE LendUser='乙'"), 1);
    }
};

QTEST_MAIN(TestUse)
#include "tst_use.moc"
