// The main window without a server: module switching with its rights tests, the overlay layer,
// the progress display, the delayed reload of the use frames, the home page and the colour
// picker.
#include "FormWidgets.h"
#include "TestSupport.h"

#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "Error.h"
#include "GSeparator.h"
#include "IceTabSet.h"
#include "ImgTrackBar.h"
#include "IniFile.h"
#include "Messages.h"
#include "PNGButton.h"
#include "Paths.h"
#include "TrPanel.h"
#include "TransPnl.h"
#include "fmMain.h"
#include "fmShowTop.h"
#include "frBase.h"
#include "frConfirm.h"
#include "frHome.h"
#include "frSkinColor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

using folioman::test::formWidget;

using namespace folioman::kit;

using namespace folioman::client;

// The stand-ins carry the names and the namespace of the screens they stand for: the main
// window finds those screens by their qualified class names.
namespace folioman::client {

// Stands for the use module's menu page: counts the reload messages it receives.
class TfrUsingMenu : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    int refreshes = 0;
    QElapsedTimer sinceCreated;

protected:
    bool event(QEvent *e) override
    {
        if (int(e->type()) == folioman::win::WM_REFRESHDB) {
            ++refreshes;
            lastAt = sinceCreated.elapsed();
            return true;
        }
        return QWidget::event(e);
    }

public:
    qint64 lastAt = -1;
};

} // namespace folioman::client

// Stands for the settings module: counts how often it is told that it is shown again.
class TfrOptionsStub : public TfrBase
{
    Q_OBJECT
public:
    using TfrBase::TfrBase;
    int activations = 0;
    Q_INVOKABLE void Activate() { ++activations; }
};

namespace folioman::client {

// Stands for an attachment page: keeps the files dropped on the main window.
class TfrAttachment : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QStringList dropped;

protected:
    bool event(QEvent *e) override
    {
        if (int(e->type()) == TDropFilesEvent::Type) {
            dropped += static_cast<TDropFilesEvent *>(e)->files();
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace folioman::client

class TestMainWindow : public QObject
{
    Q_OBJECT

    QList<QPair<QString, int>> m_toasts;
    std::unique_ptr<TfmMain> m_main;

    void press(int id) { m_main->SkinCommand(id, 0); }

private slots:
    void initTestCase()
    {
        folioman::kit::setToastObserver(
            [this](const QString &text, int time) { m_toasts.append({text, time}); });
        SetBuiltInSettings();
        DeriveSkinColors();
        Globals().SystemName = QStringLiteral("测试档案系统");
        Globals().ProviderName = QStringLiteral("测试提供商");
    }

    void cleanupTestCase() { folioman::kit::setToastObserver({}); }

    void init()
    {
        m_toasts.clear();
        Globals().CurrentUser = TUserRec();
        m_main = std::make_unique<TfmMain>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        m_main.reset();
        for (int id = 2; id <= 8; ++id)
            TfmMain::RegisterModule(id, {});
        folioman::kit::setConfirmAnswerer({});
    }

    void createsTheWindowAsItsSettingsSay()
    {
        QCOMPARE(m_main->size(), QSize(Globals().MainWidth, Globals().MainHeight));
        QCOMPARE(m_main->minimumSize(), QSize(800, 640));
        QCOMPARE(m_main->windowTitle(), QStringLiteral("档案管理"));
        QVERIFY(Globals().RefreshPending);
        QVERIFY(qobject_cast<TfrHome *>(m_main->moduleFrame(1)));
        for (int id = 2; id <= 8; ++id)
            QVERIFY(!m_main->moduleFrame(id));
        int toolButtons = 0;
        for (int i = 0; i < m_main->controlCount(); ++i)
            if (m_main->control(i).Kind == TSkinForm::ToolButton) {
                ++toolButtons;
                QCOMPARE(m_main->control(i).Checked, m_main->control(i).Id == 1);
            }
        QCOMPARE(toolButtons, 8);
    }

    void moduleWithoutRightIsRefused_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("right");
        QTest::newRow("预归档库 needs right 7") << 2 << 7;
        QTest::newRow("档案管理 needs right 9") << 3 << 9;
    }

    void moduleWithoutRightIsRefused()
    {
        QFETCH(int, id);
        QFETCH(int, right);
        Globals().CurrentUser.user_able = ~(1 << right);
        press(id);
        QCOMPARE(m_toasts, (QList<QPair<QString, int>>{{QStringLiteral("你无此权限!"), 800}}));
        QVERIFY(!m_main->moduleFrame(id));
        QVERIFY(!m_main->busy());
        QCOMPARE(m_main->control(m_main->systemButtonCount()).Checked, true); // still 首 页

        Globals().CurrentUser.user_able = 1 << right;
        press(id);
        QVERIFY(m_main->moduleFrame(id));
        QCOMPARE(m_toasts.size(), 1);
    }

    void homePageButtonsGoThroughTheRightsTest()
    {
        auto *home = qobject_cast<TfrHome *>(m_main->moduleFrame(1));
        QTest::mouseClick(formWidget<TPNGButton>(home, "PNGButton2"), Qt::LeftButton, {}, formWidget<TPNGButton>(home, "PNGButton2")->rect().center());
        QTRY_COMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.at(0).first, QStringLiteral("你无此权限!"));
        QVERIFY(!m_main->moduleFrame(3));
        QTest::mouseClick(formWidget<TPNGButton>(home, "PNGButton3"), Qt::LeftButton, {}, formWidget<TPNGButton>(home, "PNGButton3")->rect().center());
        QTRY_VERIFY(m_main->moduleFrame(4));
    }

    void aSecondPressCreatesNoSecondFrame()
    {
        int created = 0;
        TfmMain::RegisterModule(4, [&created](TfmMain *main, QWidget *host) {
            ++created;
            auto *frame = new TfrBase(host);
            frame->HostFrame = main;
            frame->setObjectName(QStringLiteral("frSearch"));
            return frame;
        });
        Globals().CurrentUser.user_able = (1 << 7) | (1 << 9);
        for (int id = 2; id <= 8; ++id) {
            press(id);
            QWidget *first = m_main->moduleFrame(id);
            QVERIFY(first);
            press(1);
            press(id);
            QCOMPARE(m_main->moduleFrame(id), first);
            QCOMPARE(formWidget<QWidget>(m_main, "Panel1")->findChildren<QWidget *>(first->objectName(), Qt::FindDirectChildrenOnly).size(), 1);
        }
        QCOMPARE(created, 1);
        QCOMPARE(m_main->moduleFrame(2)->objectName(), QStringLiteral("frPrepare"));
        QCOMPARE(m_main->moduleFrame(8)->objectName(), QStringLiteral("frOptions"));
    }

    void settingsModuleIsToldItIsShownAgain()
    {
        TfrOptionsStub *options = nullptr;
        TfmMain::RegisterModule(8, [&options](TfmMain *, QWidget *host) {
            options = new TfrOptionsStub(host);
            return options;
        });
        press(8);
        QVERIFY(options);
        QCOMPARE(m_main->moduleFrame(8), options);
        press(1);
        press(8);
        QCOMPARE(options->activations, 2);
    }

    void droppedFilesGoToTheAttachmentPage()
    {
        // Without an attachment page the drop is ignored.
        QVERIFY(!m_main->WMDROPFILES({QStringLiteral("/tmp/a.pdf")}));
        auto *page = new TfrAttachment(formWidget<QWidget>(m_main, "Panel1"));
        page->show();
        QVERIFY(!m_main->WMDROPFILES({}));
        QVERIFY(m_main->WMDROPFILES({QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.jpg")}));
        QTRY_COMPARE(page->dropped, (QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.jpg")}));
        // A page that is hidden (another tab, a closed overlay) gets none; a shown one after it does.
        auto *shown = new TfrAttachment(formWidget<QWidget>(m_main, "Panel1"));
        shown->show();
        page->hide();
        QVERIFY(m_main->WMDROPFILES({QStringLiteral("/tmp/c.doc")}));
        QTRY_COMPARE(shown->dropped, QStringList{QStringLiteral("/tmp/c.doc")});
        QCOMPARE(page->dropped.size(), 2);
        QCOMPARE(m_main->dropTarget(), shown);
        shown->hide();
        QCOMPARE(m_main->dropTarget(), nullptr); // a drag is not even taken then
        QVERIFY(!m_main->WMDROPFILES({QStringLiteral("/tmp/d.doc")}));
        delete shown;
        delete page;
    }

    void memoryFigures()
    {
        QVERIFY(GetOwnMemory() > 1024 * 1024);
        QCOMPARE(GetProcessMemory(-1), 0);
    }

    void aFailingModuleReleasesTheSwitch()
    {
        TfmMain::RegisterModule(6, [](TfmMain *, QWidget *) -> QWidget * {
            throw folioman::Error(QStringLiteral("无法打开档案保管"));
        });
        press(6);
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.at(0).first, QStringLiteral("无法打开档案保管"));
        QVERIFY(!m_main->busy());
        QVERIFY(!m_main->moduleFrame(6));
        press(7);
        QVERIFY(m_main->moduleFrame(7));
    }

    void progressDisplayHoldsTheButtons()
    {
        m_main->ReportProgress(30);
        QVERIFY(formWidget<TTrPanel>(m_main, "Panel3")->isVisible());
        QCOMPARE(formWidget<QProgressBar>(m_main, "ProgressBar1")->value(), 30);
        QVERIFY(m_main->busy());
        press(4);
        QVERIFY(!m_main->moduleFrame(4));
        m_main->HideProgress();
        QVERIFY(!formWidget<TTrPanel>(m_main, "Panel3")->isVisible());
        press(4);
        QVERIFY(m_main->moduleFrame(4));

        // A report run that fails still ends its progress display.
        try {
            TProgressScope scope(m_main.get());
            m_main->ReportProgress(50);
            throw folioman::Error(QStringLiteral("报表失败"));
        } catch (const folioman::Error &) {
        }
        QVERIFY(!m_main->busy());
        QVERIFY(!formWidget<TTrPanel>(m_main, "Panel3")->isVisible());
        // The panel sits centred, 40 pixels above the middle of the area below the top band.
        QCOMPARE(formWidget<TTrPanel>(m_main, "Panel3")->geometry(),
                 QRect((m_main->width() - 282) / 2, 15 + (m_main->height() - 15 - 74) / 2 - 40, 282, 74));
    }

    void updateStatusSendsOneReloadAfter400ms()
    {
        auto *menu = new TfrUsingMenu(formWidget<QWidget>(m_main, "Panel1"));
        auto *other = new TfrUsingMenu(menu); // deeper windows are reached too
        menu->sinceCreated.start();
        other->sinceCreated.start();
        QVERIFY(Globals().RefreshPending);
        m_main->UpdateStatus(false);
        QVERIFY(!Globals().RefreshPending);
        m_main->UpdateStatus(false); // nothing changed since: no second reload
        QTest::qWait(300);
        QCOMPARE(menu->refreshes, 0);
        QTRY_COMPARE_WITH_TIMEOUT(menu->refreshes, 1, 1000);
        QVERIFY(menu->lastAt >= 400);
        QTest::qWait(600);
        QCOMPARE(menu->refreshes, 1);
        QCOMPARE(other->refreshes, 1);

        // A forced reload, and the first opening of the use module.
        m_main->UpdateStatus(true);
        QTRY_COMPARE_WITH_TIMEOUT(menu->refreshes, 2, 1000);
        press(5);
        QVERIFY(m_main->reloadScheduled());
        QTRY_COMPARE_WITH_TIMEOUT(menu->refreshes, 3, 1000);
        press(1);
        press(5); // opened before and nothing changed
        QVERIFY(!m_main->reloadScheduled());
        Globals().RefreshPending = true;
        press(1);
        press(5);
        QVERIFY(m_main->reloadScheduled());
    }

    void confirmationCallsBackOnceAfterHiding_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("确定") << 1;
        QTest::newRow("取消") << 2;
    }

    void confirmationCallsBackOnceAfterHiding()
    {
        QFETCH(int, answer);
        folioman::kit::setConfirmAnswerer([answer](const QString &) { return answer; });
        int calls = 0;
        int tag = 0;
        bool layerHidden = false;
        m_main->ShowConfirm(QStringLiteral("删除选中记录吗?"), [&](TPNGButton *sender) {
            ++calls;
            tag = sender ? sender->Tag : -1;
            layerHidden = !m_main->overlayShown();
        });
        QVERIFY(m_main->overlayShown());
        QCOMPARE(formWidget<TOverlayPanel>(m_main, "Panel0")->size(), QSize(330, 210));
        QCOMPARE(formWidget<TOverlayPanel>(m_main, "Panel0")->pos(), QPoint((m_main->width() - 330) / 2, (m_main->height() - 210) / 2 - 30));
        QCOMPARE(formWidget<TTransPnl>(m_main, "TransPnl1")->geometry(), QRect(0, 15, m_main->width(), m_main->height() - 15));
        auto *confirm = qobject_cast<TfrConfirm *>(m_main->overlayFrame());
        QVERIFY(confirm);
        QCOMPARE(formWidget<QLabel>(confirm, "Label1")->text(), QStringLiteral("删除选中记录吗?"));
        QTRY_COMPARE(calls, 1);
        QCOMPARE(tag, answer);
        QVERIFY(layerHidden);
        QTest::qWait(50);
        QCOMPARE(calls, 1);
        // The frame stays until the next overlay or WM_KILLFRAME frees it.
        QCOMPARE(m_main->overlayFrame(), confirm);
        m_main->killFrame();
        QVERIFY(!m_main->overlayFrame());
    }

    void confirmationCallbackMayOpenAnotherOverlay()
    {
        folioman::kit::setConfirmAnswerer([](const QString &q) {
            return q == QStringLiteral("第一个") ? 1 : 0;
        });
        QPointer<TPNGButton> seen;
        int tagAfter = 0;
        m_main->ShowConfirm(QStringLiteral("第一个"), [&](TPNGButton *sender) {
            QPointer<TPNGButton> guard(sender);
            m_main->ShowConfirm(QStringLiteral("第二个"), [](TPNGButton *) {});
            // The first frame, the owner of the sender, is still alive here.
            seen = guard;
            tagAfter = guard ? guard->Tag : -1;
        });
        QTRY_COMPARE(tagAfter, 1);
        QVERIFY(m_main->overlayShown());
        auto *second = qobject_cast<TfrConfirm *>(m_main->overlayFrame());
        QVERIFY(second);
        QCOMPARE(formWidget<QLabel>(second, "Label1")->text(), QStringLiteral("第二个"));
        QTRY_VERIFY(seen.isNull()); // freed once back in the event loop
    }

    void colourPickerRecoloursLiveAndStoresOnClose()
    {
        // A module with a tab strip, as the library containers have.
        TfmMain::RegisterModule(4, [](TfmMain *, QWidget *host) {
            auto *frame = new TfrBase(host);
            new TIceTabSet(frame);
            return frame;
        });
        press(4);
        const int help = m_main->indexOfSystemButton(TSkinForm::IdHelp);
        QVERIFY(help >= 0);
        m_main->SkinCommand(TSkinForm::IdHelp, help);
        const QRect button = m_main->GetControlRect(help);
        auto *picker = qobject_cast<folioman::kit::TfrSkinColor *>(m_main->overlayFrame());
        QVERIFY(picker);
        QVERIFY(m_main->overlayShown());
        QCOMPARE(formWidget<TOverlayPanel>(m_main, "Panel0")->geometry(), QRect(button.right() + 1 - 300, button.bottom() + 1, 300, 190));
        QCOMPARE(m_main->skinColorAnchor(), QPoint(button.right() + 1, button.bottom() + 1));

        const TColor before = Globals().SkinColor;
        formWidget<TPlayProgress>(picker, "PlayProgress3")->setPosPlay(200);
        const TColor lighter = Globals().SkinColor;
        QVERIFY(lighter != before);
        std::uint8_t h = 0, s = 0, l = 0;
        ColorToHsl240(before, h, s, l);
        QCOMPARE(lighter, Hsl240ToColor(h, s, 200));
        QCOMPARE(Globals().SkinLightColor, BlendColor(lighter, clWhite, 45));
        QCOMPARE(m_main->baseColor(), folioman::kit::toQColor(lighter));
        auto *strip = m_main->moduleFrame(4)->findChild<TIceTabSet *>();
        QCOMPARE(strip->BackgroundStartColor(), folioman::kit::toQColor(lighter));
        QCOMPARE(strip->BackgroundStopColor(), folioman::kit::toQColor(lighter));

        QTest::mouseClick(formWidget<TPNGButton>(picker, "btClose"), Qt::LeftButton, {}, formWidget<TPNGButton>(picker, "btClose")->rect().center());
        const folioman::win::TIniFile ini(Globals().SettingsFile);
        QCOMPARE(ini.ReadString(SecSystem, QStringLiteral("颜色"), QString()), folioman::kit::colorText(lighter));
        QTRY_VERIFY(!m_main->overlayShown());
        QVERIFY(!m_main->overlayFrame());
    }

    void colourPickerSwatchAndUntouchedClose()
    {
        m_main->ShowSkinColor(10, 20);
        auto *picker = qobject_cast<folioman::kit::TfrSkinColor *>(m_main->overlayFrame());
        QVERIFY(picker);
        QCOMPARE(picker->Swatches[9]->objectName(), QStringLiteral("PNGButton10"));
        QCOMPARE(picker->Swatches[9]->geometry(), QRect(214, 134, 30, 30));
        QTest::mouseClick(picker->Swatches[7], Qt::LeftButton, {}, QPoint(15, 15));
        QCOMPARE(picker->color(), TColor(0x00467EFF));
        QCOMPARE(m_main->baseColor(), folioman::kit::toQColor(0x00467EFF));
        QTest::mouseClick(formWidget<TPNGButton>(picker, "btClose"), Qt::LeftButton, {}, formWidget<TPNGButton>(picker, "btClose")->rect().center());
        QCOMPARE(Globals().SkinColor, TColor(0x00467EFF));
        QCOMPARE(folioman::win::TIniFile(Globals().SettingsFile).ReadString(SecSystem, QStringLiteral("颜色"), QString()),
                 QStringLiteral("$00467EFF"));

        // Closing without touching anything writes the current colour again.
        folioman::win::TIniFile(Globals().SettingsFile).DeleteKey(SecSystem, QStringLiteral("颜色"));
        QTRY_VERIFY(!m_main->overlayFrame());
        m_main->ShowSkinColor(10, 20);
        picker = qobject_cast<folioman::kit::TfrSkinColor *>(m_main->overlayFrame());
        QTest::mouseClick(formWidget<TPNGButton>(picker, "btClose"), Qt::LeftButton, {}, formWidget<TPNGButton>(picker, "btClose")->rect().center());
        QCOMPARE(folioman::win::TIniFile(Globals().SettingsFile).ReadString(SecSystem, QStringLiteral("颜色"), QString()),
                 QStringLiteral("$00467EFF"));
    }

    void homePageFollowsItsHeight()
    {
        TfrHome home;
        QCOMPARE(formWidget<QLabel>(&home, "Lwelcome")->text(), QStringLiteral("欢迎使用测试档案系统"));
        QCOMPARE(formWidget<QLabel>(&home, "LCorp")->text(), QStringLiteral("测试提供商"));
        home.resize(913, 400);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QCOMPARE(formWidget<QLabel>(&home, "LCorp")->y(), 314);
        QCOMPARE(formWidget<QLabel>(&home, "LNotes")->y(), 285);
        QCOMPARE(formWidget<TGSeparator>(&home, "GSeparator1")->y(), 275);
    }
};

FOLIOMAN_TEST_GUI_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
