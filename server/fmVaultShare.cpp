#include "fmVaultShare.h"
#include "ui_fmVaultShare.h"

#include "Connection.h"
#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "IceTabSet.h"
#include "Paths.h"
#include "Shell.h"
#include "TransPnl.h"
#include "frBase.h"
#include "frConfirm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace folioman::server {
using namespace folioman::kit;

using folioman::kit::toQColor;

namespace {

QWidget *placeholderFrame(const char *name, QWidget *parent)
{
    auto *f = new TfrBase(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

// The installed factories live in function-local statics: built on first use, so no static
// initialiser of another unit can run before them or reset what the program installed.
struct Installed
{
    TfmVaultShare::FrameFactory loginFactory;
    TfmVaultShare::FrameFactory menuFactory;
    TfmVaultShare::WatcherStarter watcherStarter;
};

Installed &installed()
{
    static Installed value;
    return value;
}

// Keeps every frame inside the page area as large as the area: the menu and the pages lie on
// top of each other and are brought to the front in turn.
class FillChildren : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *area = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded
            || event->type() == QEvent::ChildPolished) {
            for (QObject *child : area->children())
                if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
                    w->setGeometry(area->rect());
        }
        return false;
    }
};

constexpr int kBalloonWaitStepMs = 100;
constexpr int kBalloonWaitSteps = 20; // two seconds for Qt to learn where the icon is
// A tray panel that starts with the session, or a loaded machine, can take a good while to
// embed the icon; the balloon waits for that rather than go to the corner of the screen.
constexpr int kEmbedWaitSteps = 150; // fifteen seconds

// Where the X server has the tray icon's window: nothing where Qt does not run on X or has no
// such window, an empty rectangle while no panel has embedded it yet.
std::optional<QRect> embeddedTrayIconRect()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t *c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->inherits("QSystemTrayIconSys") || !w->isVisible() || !w->internalWinId())
            continue;
        const auto window = xcb_window_t(w->internalWinId());
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree || tree->parent == root)
            return QRect(); // not in a panel yet
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr),
            &std::free);
        if (!at)
            return std::nullopt;
        return QRect(at->dst_x, at->dst_y, w->width(), w->height());
    }
    return std::nullopt;
}

// The start balloon where Qt cannot point one at the icon: a note in the tooltip's colours
// beside the icon, gone after its time or at a click. It stays while other windows are
// activated (a tooltip would go at once when the window manager activates the main window).
class TrayNote : public QLabel
{
public:
    TrayNote(const QString &text, const QRect &icon, int msecs)
        : QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("TrayNote"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        setFrameShape(QFrame::Box);
        setMargin(6);
        adjustSize();
        // Below the icon when it sits in the upper half of its screen, above it otherwise;
        // kept on that screen.
        const QScreen *screen = QGuiApplication::screenAt(icon.center());
        const QRect area = screen ? screen->geometry() : QRect(icon.topLeft(), size());
        QPoint at(icon.left(), icon.center().y() < area.center().y() ? icon.bottom() + 2 : icon.top() - height() - 2);
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width() + 1)));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height() + 1)));
        move(at);
        QTimer::singleShot(msecs, this, &QWidget::close);
    }

protected:
    void mousePressEvent(QMouseEvent *) override { close(); }
};

QIcon trayIcon()
{
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull())
        return appIcon;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(toQColor(0x4BDAA7));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    return QIcon(pm);
}

} // namespace

void TfmVaultShare::setLoginFrameFactory(FrameFactory factory) { installed().loginFactory = std::move(factory); }
void TfmVaultShare::setMenuFrameFactory(FrameFactory factory) { installed().menuFactory = std::move(factory); }
void TfmVaultShare::setWatcherStarter(WatcherStarter starter) { installed().watcherStarter = std::move(starter); }

void TfmVaultShare::startShutdownWatcher()
{
    if (const WatcherStarter &starter = installed().watcherStarter) {
        starter();
        return;
    }
    // Whether it starts does not matter to the program that is ending.
    const QString watcher = folioman::win::programPath(QStringLiteral("pulsewatch"));
    if (QFileInfo(watcher).isExecutable())
        folioman::win::ShellExecute(QStringLiteral("open"), watcher, {}, folioman::win::programDir());
}

TfmVaultShare::TfmVaultShare(QWidget *parent)
    : TSkinForm(BorderIcons(biSystemMenu | biMinimize), parent), ui(std::make_unique<Ui::TfmVaultShare>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fmVaultShare"));
    IceTabSet1 = ui->IceTabSet1;
    Panel1 = ui->Panel1;
    TransPnl1 = ui->TransPnl1;
    Panel0 = ui->Panel0;

    resize(661, 459);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(15);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(clCream));
    pal.setColor(QPalette::WindowText, toQColor(0xC08000));
    setPalette(pal);

    setUpTabSet();
    Panel1->setAutoFillBackground(false);
    Panel1->installEventFilter(new FillChildren(Panel1));

    TransPnl1->hide();
    Panel0->hide();
    Panel0->setAutoFillBackground(true);
    QPalette p0 = Panel0->palette();
    p0.setColor(QPalette::Window, toQColor(clCream));
    p0.setColor(QPalette::WindowText, toQColor(clRed));
    Panel0->setPalette(p0);
    QFont p0font(QStringLiteral("Verdana"));
    p0font.setPixelSize(16);
    p0font.setBold(true);
    Panel0->setFont(p0font);
    auto *p0layout = new QVBoxLayout(Panel0);
    p0layout->setContentsMargins(18, 18, 18, 18);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->setLayoutDirection(Qt::RightToLeft);
    auto addItem = [this](const char *name, const QString &caption) {
        QAction *a = PopupMenu2->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mishow = addItem("mishow", QStringLiteral("显示设置界面"));
    N3 = addItem("N3", QStringLiteral("检查新版本"));
    N2 = addItem("N2", QStringLiteral("关于本程序"));
    PopupMenu2->addSeparator();
    miClose = addItem("miClose", QStringLiteral("退出程序"));
    connect(mishow, &QAction::triggered, this, &TfmVaultShare::mishowClick);
    connect(miClose, &QAction::triggered, this, &TfmVaultShare::miCloseClick);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon1 = new QSystemTrayIcon(this);
        TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
        TrayIcon1->setToolTip(QStringLiteral("购入式数据库"));
        TrayIcon1->setContextMenu(PopupMenu2);
        connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick)
                mishowClick();
            else if (r == QSystemTrayIcon::Trigger)
                PopupMenu2->popup(QCursor::pos());
        });
    }

    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TfmVaultShare::~TfmVaultShare()
{
    FormDestroy();
}

void TfmVaultShare::setUpTabSet()
{
    TIceTabSet *t = IceTabSet1;
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    t->SetFont({f, toQColor(0x857954)});
    t->SetSelectedFont({f, toQColor(0x7B5300)});
    t->SetModifiedFont({f, toQColor(0x0080FF)});
    t->SetTabBorderColor(toQColor(0x675743));
    t->SetMaintainMenu(true);
    t->SetMinTabWidth(80);
    t->SetMaxTabWidth(220);
    t->SetTabWidth(122);
    t->SetTabHeight(25);
    t->SetEdgeWidth(16);
    t->SetTaboverlap(8);
    t->SetShowNewTab(false);
    t->SetTabCloseColor(toQColor(0x706453));
    t->SetArrowColor(toQColor(0xFFFFD2));
    t->SetArrowHighlightColor(toQColor(clYellow));
    t->SetTabStartColor(toQColor(clWhite));
    t->SetTabStopColor(toQColor(0xE4DDD6));
    t->SetTabStartAlpha(125);
    t->SetTabStopAlpha(230);
    t->SetIndentLeft(5);
    t->SetIndentRight(0);
    t->SetSelectedTabStartColor(toQColor(0xF2EFEC));
    t->SetSelectedTabStopColor(toQColor(clWhite));
    t->SetModifiedTabStartColor(toQColor(0xE4DDD6));
    t->SetModifiedTabStopColor(toQColor(0xE4DDD6));
    t->SetBackgroundAlphaByte(0);
    t->SetBackgroundStartAlpha(0);
    t->SetBackgroundStopAlpha(0);
    t->SetBackgroundStartColor(toQColor(clSilver));
    t->SetBackgroundStopColor(toQColor(clSilver));
    t->SetCanDragTabs(true);
    t->hide(); // until an administrator logs in
    connect(t, &TIceTabSet::OnTabActive, this, &TfmVaultShare::IceTabSet1TabActive);
    connect(t, &TIceTabSet::OnTabClose, this, &TfmVaultShare::IceTabSet1TabClose);
    connect(t, &TIceTabSet::OnNewButtonClick, this, &TfmVaultShare::IceTabSet1NewButtonClick);
}

void TfmVaultShare::FormCreate()
{
    SetBaseColor(0x4BDAA7, true);
    SetTitleHeight(19);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(0x4BDAA7));
    setPalette(pal);
    try {
        folioman::db::startDatabase();
        m_connection = folioman::mysql::openConnection();
    } catch (const folioman::Error &e) {
        // No database: the window stays without its login frame and the program keeps
        // running, so that the message can be read and the program ended from the tray.
        // Shown from the event loop, so that the start goes on and clients learn the same text
        // from their calls instead of waiting for a server that never listens.
        m_databaseError = e.text();
        QTimer::singleShot(0, this, [this] {
            folioman::win::ShowMessageBox(this, QMessageBox::Critical, QApplication::applicationName(),
                                          m_databaseError);
        });
        return;
    }
    const FrameFactory &login = installed().loginFactory;
    m_frLogin = login ? login(this, this) : placeholderFrame("frLogin", this);
    QPalette framePal = m_frLogin->palette();
    framePal.setColor(QPalette::Window, palette().color(QPalette::Window));
    m_frLogin->setPalette(framePal);
    m_frLogin->setAutoFillBackground(true);
    m_frLogin->setGeometry(contentsRect());
    m_frLogin->raise();
}

void TfmVaultShare::FormDestroy()
{
    for (int i = IceTabSet1->Tabs().Count() - 1; i >= 0; --i)
        delete IceTabSet1->Tabs()[i]->Control();
    delete m_frConfirm;
    startShutdownWatcher();
}

void TfmVaultShare::CloseConnection()
{
    m_connection.reset();
}

void TfmVaultShare::ShowTrayIcon(int balloonMsecs)
{
    if (!TrayIcon1)
        return;
    TrayIcon1->setIcon(trayIcon());
    TrayIcon1->show();
    // The panel embeds the icon a moment after it is shown; a balloon asked for before that
    // has no icon to point at and goes to the corner of the screen, or nowhere. It waits for
    // the icon's place: while an X tray panel has not embedded the icon yet, up to
    // kEmbedWaitSteps; otherwise a short while (a notification service places it by itself).
    auto *waiter = new QTimer(TrayIcon1);
    auto tries = std::make_shared<int>(0);
    const QPointer<QSystemTrayIcon> tray = TrayIcon1;
    const auto showBalloon = [tray, balloonMsecs, waiter, tries] {
        if (!tray)
            return;
        const std::optional<QRect> placed = embeddedTrayIconRect();
        // With an X tray panel, ready once the panel embedded the icon and Qt knows where:
        // Qt's balloon points at the place Qt has, which lags behind the panel's at first.
        const bool ready = placed ? placed->isValid() && placed->intersects(tray->geometry())
                                  : !tray->geometry().isEmpty();
        if (!ready && ++*tries < (placed ? kEmbedWaitSteps : kBalloonWaitSteps))
            return;
        waiter->stop();
        waiter->deleteLater();
        const QString text = QStringLiteral("嵌入式数据库");
        // A panel that took the icon in without Qt learning its place: Qt's balloon would
        // point at the screen's corner. Where the X server tells the place, a note is shown
        // there instead.
        if (placed && placed->isValid() && !placed->intersects(tray->geometry())) {
            (new TrayNote(text, *placed, balloonMsecs))->show();
            return;
        }
        tray->showMessage(QString(), text, QSystemTrayIcon::Information, balloonMsecs);
    };
    connect(waiter, &QTimer::timeout, TrayIcon1, showBalloon);
    waiter->start(kBalloonWaitStepMs);
    showBalloon();
}

// ---- tab host ----------------------------------------------------------------------------

void TfmVaultShare::ShowAdminMenu()
{
    if (!m_frMenu)
    {
        const FrameFactory &menu = installed().menuFactory;
        m_frMenu = menu ? menu(this, Panel1) : placeholderFrame("frMenu", Panel1);
    }
    m_frMenu->setGeometry(Panel1->rect());
    m_frMenu->show();
    if (m_frLogin)
        m_frLogin->lower();
    IceTabSet1->show();
}

bool TfmVaultShare::anyBlankTab(const TIceTab *except) const
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (tabs[i] != except && !tabs[i]->Control())
            return true;
    return false;
}

void TfmVaultShare::IceTabSet1TabActive(TIceTabSet *, TIceTab *tab)
{
    if (tab && tab->Control()) {
        if (m_frMenu)
            m_frMenu->lower();
        tab->Control()->show();
        tab->Control()->raise();
    } else if (m_frMenu) {
        m_frMenu->raise();
    }
}

void TfmVaultShare::IceTabSet1NewButtonClick(TIceTabSet *)
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (!tabs[i]->Control()) {
            IceTabSet1->SelectTab(tabs[i]);
            return;
        }
    TIceTab *tab = IceTabSet1->AddTab(QStringLiteral("新项目"));
    IceTabSet1->SelectTab(tab);
    tab->SetTag(-1);
    if (m_frMenu)
        m_frMenu->raise();
    IceTabSet1->SetShowNewTab(tabs.Count() < MaxTabs);
}

void TfmVaultShare::IceTabSet1TabClose(TIceTabSet *, TIceTab *tab)
{
    // The strip removes the tab after this event: counts below still include it.
    if (QWidget *page = tab->Control()) {
        tab->SetControl(nullptr);
        delete page;
    }
    if (anyBlankTab(tab))
        return;
    const int count = IceTabSet1->Tabs().Count();
    if (count <= 1 && m_frMenu)
        m_frMenu->raise();
    IceTabSet1->SetShowNewTab(count >= 2 && count <= MaxTabs);
}

// ---- confirmation overlay ----------------------------------------------------------------

void TfmVaultShare::ShowConfirm(const QString &text, ConfirmCallback callback, QWidget *caller)
{
    m_confirmCallback = std::move(callback);
    m_confirmCaller = caller;
    delete m_frConfirm;
    m_frConfirm = new TfrConfirm(Panel0);
    Panel0->layout()->addWidget(m_frConfirm);
    placeOverlay();
    TransPnl1->show();
    TransPnl1->raise();
    Panel0->show();
    Panel0->raise();
    m_frConfirm->show();
    m_frConfirm->Ask(text, [this](int tag) { ConfirmDone(tag); });
}

void TfmVaultShare::ConfirmDone(int tag)
{
    TransPnl1->hide();
    Panel0->hide();
    if (!m_confirmCallback)
        return;
    ConfirmCallback callback = std::move(m_confirmCallback);
    m_confirmCallback = nullptr;
    m_confirmCaller = nullptr;
    callback(tag);
}

void TfmVaultShare::placeOverlay()
{
    const QRect area = contentsRect();
    // The dimmer reaches 18 px below the client area, so no strip of it shows at the bottom.
    TransPnl1->setGeometry(area.x(), area.y(), area.width(), area.height() + 18);
    Panel0->move(area.x() + (area.width() - Panel0->width()) / 2,
                 area.y() + (area.height() - Panel0->height()) / 2 + 30);
}

// ---- visibility and end ------------------------------------------------------------------

void TfmVaultShare::mishowClick()
{
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    QApplication::alert(this);
}

void TfmVaultShare::miCloseClick()
{
    emit exitRequested();
}

bool TfmVaultShare::event(QEvent *event)
{
    if (int(event->type()) == WM_PHPWEB) {
        mishowClick();
        return true;
    }
    return TSkinForm::event(event);
}

void TfmVaultShare::closeEvent(QCloseEvent *event)
{
    // The window is never closed: the database and the tray icon go on.
    event->ignore();
    hide();
}

void TfmVaultShare::changeEvent(QEvent *event)
{
    TSkinForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
}

void TfmVaultShare::hideEvent(QHideEvent *event)
{
    TSkinForm::hideEvent(event);
    // The next showing asks for the administrator login again; open pages stay.
    if (m_frMenu)
        m_frMenu->lower();
    if (m_frLogin)
        m_frLogin->raise();
    IceTabSet1->hide();
}

void TfmVaultShare::resizeEvent(QResizeEvent *event)
{
    TSkinForm::resizeEvent(event);
    if (m_frLogin)
        m_frLogin->setGeometry(contentsRect());
    placeOverlay();
}

} // namespace folioman::server
