#include "fmMain.h"

#include "ClientGlobals.h"
#include "Error.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "Messages.h"
#include "PNGButton.h"
#include "TrPanel.h"
#include "TransPnl.h"
#include "WindowDrag.h"
#include "fmShowTop.h"
#include "frBase.h"
#include "frConfirm.h"
#include "frHome.h"
#include "IceTabSet.h"
#include "ClientSettings.h"
#include "frSelPrint.h"
#include "frSkinColor.h"
#include "ui_fmMain.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>

#include <malloc.h>
#include <unistd.h>

namespace folioman::client {
using namespace folioman::kit;

TfmMain *fmMain = nullptr;

namespace {

struct ModuleButton
{
    int id;
    const char *caption;
    const char *resource;
    const char *frameName; // object name of the frame
    int right;             // user_able bit needed, -1 for none
};

const ModuleButton Modules[TfmMain::ModuleCount] = {
    {1, "首 页", "Module_logo", "frHome", -1},
    {2, "预归档库", "Module_database", "frPrepare", 7},
    {3, "档案管理", "Module_Archive", "frData", 9},
    {4, "档案检索", "Module_user", "frSearch", -1},
    {5, "档案利用", "Module_get", "frUsing", -1},
    {6, "档案保管", "Module_chart", "frCustodian", -1},
    {7, "库房管理", "Module_store", "frStore", -1},
    {8, "系统设置", "Module_config", "frOptions", -1},
};

std::map<int, TfmMain::ModuleFactory> &moduleFactories()
{
    static std::map<int, TfmMain::ModuleFactory> factories;
    return factories;
}

// Clears a flag when the scope ends, however it ends.
struct FlagRelease
{
    bool &flag;
    ~FlagRelease() { flag = false; }
};

// The use-module windows that reload when their counters changed (QObject::inherits compares
// qualified class names).
const char *const UseFrameClasses[] = {"folioman::client::TfrUsingMenu", "folioman::client::TfrLendDoc",
                                       "folioman::client::TfrRevat"};
// The windows that take dropped files.
const char *const DropFrameClasses[] = {"folioman::client::TfrAttachment", "folioman::client::TfrAttachUpload"};

bool inheritsAny(const QObject *o, const char *const *names, int count)
{
    for (int i = 0; i < count; ++i)
        if (o->inherits(names[i]))
            return true;
    return false;
}

} // namespace

void TOverlayPanel::mousePressEvent(QMouseEvent *event) { event->accept(); }
void TOverlayPanel::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void TOverlayPanel::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }

void TfmMain::RegisterModule(int id, ModuleFactory factory)
{
    moduleFactories()[id] = std::move(factory);
}

TfmMain::TfmMain(QWidget *parent)
    : TSkinForm(TSkinForm::BorderIcons(biSystemMenu | biMinimize | biMaximize | biHelp), parent),
      m_ui(std::make_unique<Ui::TfmMain>())
{
    InitClientResources();
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("档案管理"));
    Panel1 = m_ui->Panel1;
    Panel0 = m_ui->Panel0;
    TransPnl1 = m_ui->TransPnl1;
    Panel3 = m_ui->Panel3;
    ProgressBar1 = m_ui->ProgressBar1;
    fmMain = this;

    setMinimumSize(800, 640);
    resize(Globals().MainWidth, Globals().MainHeight);
    Globals().RefreshPending = true;
    ApplySkinColor(Globals().SkinColor);

    auto fill = [](QWidget *w, TColor colour) {
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, folioman::kit::toQColor(colour));
        w->setPalette(pal);
    };
    fill(Panel1, clCream);
    fill(Panel0, clCream);
    Panel0->setFont(folioman::kit::pixelFont(QStringLiteral("Verdana"), 16, true));
    QPalette overlayPal = Panel0->palette();
    overlayPal.setColor(QPalette::WindowText, Qt::red);
    Panel0->setPalette(overlayPal);
    auto *overlayLayout = new QGridLayout(Panel0);
    overlayLayout->setContentsMargins(0, 0, 0, 0);
    TransPnl1->setColor(clWhite);
    Panel3->setColor(0x00998A57);
    Panel3->setAlphaByte(90);
    auto *hostLayout = new QGridLayout(Panel1);
    hostLayout->setContentsMargins(0, 0, 0, 0);

    // Pressing on the dimming layer moves the window, on the overlay panel the panel itself.
    new folioman::kit::WindowDrag(TransPnl1, this);
    new folioman::kit::WindowDrag(Panel0, Panel0, true);

    SetToolbarHeight(80);
    SetTitleHeight(8);
    for (const ModuleButton &m : Modules)
        AddToolButton(m.id, QString::fromUtf8(m.caption), QString::fromLatin1(m.resource),
                      QStringLiteral("Skin"));
    CheckToolButton(1);
    connect(this, &TSkinForm::skinCommand, this, &TfmMain::SkinCommand);

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    m_refreshTimer.setInterval(400);
    connect(&m_refreshTimer, &QTimer::timeout, this, &TfmMain::refreshUseFrames);

    m_modules[0] = createModule(1);
    m_modules[0]->raise();

    TrimWorkingSet();
    setAcceptDrops(true);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                        QSize(Globals().MainWidth, Globals().MainHeight), area));
    }
    folioman::kit::setMainForm(this);
}

TfmMain::~TfmMain()
{
    if (folioman::kit::mainForm() == this)
        folioman::kit::setMainForm(nullptr);
    if (fmMain == this)
        fmMain = nullptr;
    m_confirmCallback = nullptr;
    m_templateCallback = nullptr;
    delete m_overlayFrame.data();
    for (QPointer<QWidget> &frame : m_modules)
        delete frame.data();
}

QWidget *TfmMain::moduleFrame(int id) const
{
    return id >= 1 && id <= ModuleCount ? m_modules[id - 1].data() : nullptr;
}

QWidget *TfmMain::createModule(int id)
{
    QWidget *frame = nullptr;
    if (id == 1) {
        frame = new TfrHome(Panel1);
    } else {
        const auto it = moduleFactories().find(id);
        if (it != moduleFactories().end() && it->second)
            frame = it->second(this, Panel1);
        if (!frame) {
            // A module whose screens are not part of this build shows an empty page.
            auto *empty = new TfrBase(Panel1);
            empty->HostFrame = this;
            frame = empty;
        }
    }
    if (frame->objectName().isEmpty())
        frame->setObjectName(QString::fromLatin1(Modules[id - 1].frameName));
    static_cast<QGridLayout *>(Panel1->layout())->addWidget(frame, 0, 0);
    frame->show();
    return frame;
}

void TfmMain::SkinCommand(int id, int index)
{
    if (m_busy)
        return;
    m_busy = true;
    FlagRelease release{m_busy};
    try {
        if (id >= 1 && id <= ModuleCount) {
            const ModuleButton &m = Modules[id - 1];
            if (m.right >= 0 && !RequireRight(m.right, 800))
                return;
            CheckToolButton(id);
            const bool created = !m_modules[id - 1];
            if (created)
                m_modules[id - 1] = createModule(id);
            QWidget *frame = m_modules[id - 1];
            if (id == 5)
                UpdateStatus(created);
            if (id == 7 || id == 8)
                QCoreApplication::processEvents();
            if (frame)
                frame->raise();
            if (id == 8 && frame && frame->metaObject()->indexOfMethod("Activate()") >= 0)
                QMetaObject::invokeMethod(frame, "Activate");
        } else if (id == IdHelp) {
            const QRect r = GetControlRect(index);
            m_skinColorAnchor = QPoint(r.right() + 1, r.bottom() + 1);
            ShowSkinColor(m_skinColorAnchor.x() - 300, m_skinColorAnchor.y());
        }
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
    }
    layoutLayers();
}

bool TfmMain::overlayShown() const
{
    return Panel0->isVisible() && TransPnl1->isVisible();
}

void TfmMain::dropOverlayFrame()
{
    // The old frame may be the sender of the callback that asks for the new overlay, so it
    // goes once control is back in the event loop.
    if (QWidget *old = m_overlayFrame.data()) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_overlayFrame = nullptr;
}

void TfmMain::prepareOverlay(QWidget *frame)
{
    dropOverlayFrame();
    m_overlayFrame = frame;
    static_cast<QGridLayout *>(Panel0->layout())->addWidget(frame, 0, 0);
    frame->show();
}

void TfmMain::showOverlay()
{
    layoutLayers();
    TransPnl1->raise();
    TransPnl1->show();
    Panel0->raise();
    Panel0->show();
}

void TfmMain::hideOverlay()
{
    TransPnl1->hide();
    Panel0->hide();
}

void TfmMain::ShowConfirm(const QString &text, ConfirmCallback callback)
{
    auto *confirm = new TfrConfirm(Panel0);
    prepareOverlay(confirm);
    m_confirmCallback = std::move(callback);
    Panel0->layout()->setContentsMargins(18, 18, 18, 18);
    Panel0->resize(330, 210);
    Panel0->move((width() - Panel0->width()) / 2, (height() - Panel0->height()) / 2 - 30);
    showOverlay();
    QPointer<TfrConfirm> frame(confirm);
    confirm->Ask(text, [this, frame](int tag) {
        if (frame)
            proceClick(tag);
    });
}

void TfmMain::proceClick(int tag)
{
    hideOverlay();
    auto *confirm = qobject_cast<TfrConfirm *>(m_overlayFrame.data());
    TPNGButton *sender = nullptr;
    if (confirm)
        sender = confirm->button(tag);
    if (!m_confirmCallback)
        return;
    ConfirmCallback callback = std::move(m_confirmCallback);
    m_confirmCallback = nullptr;
    try {
        callback(sender);
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
    }
}

void TfmMain::SelectPrintTemplate(const QString &key, TemplateCallback callback, const QVariant &)
{
    TfrSelPrint *chooser = TfrSelPrint::CreateIn(this, key, Panel0);
    prepareOverlay(chooser);
    m_templateCallback = std::move(callback);
    connect(chooser, &TfrSelPrint::templateChosen, this, &TfmMain::proceChgeEvnt);
    const int n = chooser->TemplateCount;
    if (n == 0) {
        hideOverlay();
        ShowTips(QStringLiteral("无有打印模板!请在后台创建打印的模板!"), 2500);
        return;
    }
    if (n == 1) {
        hideOverlay();
        TemplateCallback cb = std::move(m_templateCallback);
        m_templateCallback = nullptr;
        if (cb)
            cb(chooser->templateName(0), chooser->templateRowId(0));
        return;
    }
    int w = 320, h = 280;
    if (n > 10) {
        w = 450;
        h = 300;
    } else if (n >= 9) {
        h = 365;
    } else if (n >= 6) {
        h = 320;
    }
    chooser->setColumns(n > 10 ? 2 : 1);
    Panel0->layout()->setContentsMargins(0, 0, 0, 0);
    Panel0->resize(w, h);
    Panel0->move((width() - w) / 2, (height() - h) / 2 + 30);
    showOverlay();
}

void TfmMain::proceChgeEvnt(int index)
{
    hideOverlay();
    auto *chooser = qobject_cast<TfrSelPrint *>(m_overlayFrame.data());
    if (!m_templateCallback || !chooser || index < 0 || index >= chooser->TemplateCount)
        return;
    TemplateCallback callback = std::move(m_templateCallback);
    m_templateCallback = nullptr;
    try {
        callback(chooser->templateName(index), chooser->templateRowId(index));
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
    }
}

void TfmMain::ShowSkinColor(int x, int y)
{
    auto *picker = new folioman::kit::TfrSkinColor(Panel0, this);
    prepareOverlay(picker);
    Panel0->layout()->setContentsMargins(0, 0, 0, 0);
    Panel0->setGeometry(x, y, 300, 190);
    showOverlay();
}

void TfmMain::killFrame()
{
    dropOverlayFrame();
    hideOverlay();
}

void TfmMain::ApplySkinColor(TColor color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, folioman::kit::toQColor(color));
    setPalette(pal);
    SetBaseColor(color, true);
}

TColor TfmMain::currentColour() const
{
    return folioman::kit::fromQColor(palette().color(QPalette::Window));
}

void TfmMain::previewColour(TColor colour, Change change)
{
    ApplySkinColor(colour);
    if (change != Change::Bars)
        return;
    Globals().SkinColor = colour;
    folioman::client::DeriveSkinColors();
    // The tab strips of the open module containers follow the skin.
    const QColor tabColour = folioman::kit::toQColor(colour);
    for (int id = 2; id <= 7; ++id) {
        QWidget *frame = moduleFrame(id);
        if (!frame)
            continue;
        const QList<TIceTabSet *> strips = frame->findChildren<TIceTabSet *>();
        for (TIceTabSet *strip : strips) {
            strip->SetBackgroundStartColor(tabColour);
            strip->SetBackgroundStopColor(tabColour);
            strip->update();
        }
    }
}

void TfmMain::keepColour(TColor colour)
{
    Globals().SkinColor = colour;
}

QString TfmMain::colourFile() const
{
    return Globals().SettingsFile;
}

QString TfmMain::colourSection() const
{
    return folioman::client::SecSystem;
}

QString TfmMain::colourKey() const
{
    return QStringLiteral("颜色");
}

void TfmMain::UpdateStatus(bool force)
{
    if (!force && !Globals().RefreshPending)
        return;
    m_refreshTimer.start();
    Globals().RefreshPending = false;
}

void TfmMain::refreshUseFrames()
{
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *w : children)
        if (inheritsAny(w, UseFrameClasses, 3))
            folioman::win::PostMessage(w, folioman::win::WM_REFRESHDB);
}

void TfmMain::ReportProgress(int percent)
{
    m_busy = true;
    layoutLayers();
    Panel3->raise();
    Panel3->show();
    ProgressBar1->setValue(percent);
    QCoreApplication::processEvents();
}

void TfmMain::HideProgress()
{
    Panel3->hide();
    m_busy = false;
}

void TfmMain::layoutLayers()
{
    TransPnl1->setGeometry(0, 15, width(), qMax(0, height() - 15));
    Panel3->move((width() - Panel3->width()) / 2,
                 15 + (height() - 15 - Panel3->height()) / 2 - 40);
}

void TfmMain::resizeEvent(QResizeEvent *event)
{
    TSkinForm::resizeEvent(event);
    layoutLayers();
}

bool TfmMain::event(QEvent *event)
{
    if (int(event->type()) == folioman::kit::WM_KILLFRAME) {
        killFrame();
        return true;
    }
    return TSkinForm::event(event);
}

void TfmMain::dragEnterEvent(QDragEnterEvent *event)
{
    // Files are taken only while an attachment page is there to receive them.
    if (event->mimeData()->hasUrls() && dropTarget())
        event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent *event)
{
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    if (WMDROPFILES(files))
        event->acceptProposedAction();
}

bool TfmMain::WMDROPFILES(const QStringList &files)
{
    QWidget *target = files.isEmpty() ? nullptr : dropTarget();
    if (!target)
        return false;
    QCoreApplication::postEvent(target, new TDropFilesEvent(files));
    return true;
}

QWidget *TfmMain::dropTarget() const
{
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *w : children)
        // A frame in a hidden tab or a closed overlay is not the one the user dropped on: its
        // record is not on the screen.
        if (inheritsAny(w, DropFrameClasses, 2) && w->isVisibleTo(this))
            return w;
    return nullptr;
}

void TrimWorkingSet()
{
    malloc_trim(0);
    QCoreApplication::processEvents();
}

qint64 GetProcessMemory(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const qint64 pages = parts.at(1).trimmed().toLongLong(&ok);
    return ok ? pages * sysconf(_SC_PAGESIZE) : 0;
}

qint64 GetOwnMemory()
{
    return GetProcessMemory(QCoreApplication::applicationPid());
}

} // namespace folioman::client
