#include "fmShowTop.h"

#include "Compositing.h"
#include "Gbk.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "WindowDrag.h"
#include "ui_fmShowTop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

// The pictures live in this static library; their registration must be pulled in explicitly.
// The registration names a global function, so it is made outside the namespace.
static void initFrameResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(frames);
        return true;
    }();
    Q_UNUSED(done);
}

namespace folioman::kit {

namespace {

QPointer<QWidget> g_mainForm;
// Built on first use, so that no static initialiser can run before it or reset it.
folioman::kit::ToastObserver &installedObserver()
{
    static folioman::kit::ToastObserver value;
    return value;
}

constexpr int kOpacity = 190; // of 255
constexpr int kWidth = 362;
constexpr int kHeight = 229;
constexpr int kDeactivateGraceMs = 800;
constexpr int kRetryCloseMs = 200;

QList<TfmShowTop *> liveToasts()
{
    QList<TfmShowTop *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *toast = qobject_cast<TfmShowTop *>(w); toast && toast->isVisible())
            found.append(toast);
    return found;
}

} // namespace

TfmShowTop::~TfmShowTop() = default;

TfmShowTop::TfmShowTop(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::TfmShowTop>())
{
    initFrameResources();
    m_created.start();
    setAttribute(Qt::WA_DeleteOnClose);

    m_ui->setupUi(this);
    if (desktopComposites()) {
        setWindowOpacity(kOpacity / 255.0);
        m_ground = Qt::black;
    } else {
        // Nothing would blend the window: it is drawn as it would look over the window behind
        // it rather than as a solid black box.
        const QColor behind = owner ? owner->window()->palette().color(QPalette::Window)
                                    : QApplication::palette().color(QPalette::Window);
        const auto seen = [](int channel) { return channel * (255 - kOpacity) / 255; };
        m_ground = QColor(seen(behind.red()), seen(behind.green()), seen(behind.blue()));
    }
    setFont(folioman::kit::pixelFont(QStringLiteral("宋体"), 16));
    Panel1 = m_ui->Panel1;
    Label1 = m_ui->Label1;
    PNGButton1 = m_ui->PNGButton1;
    btClose = m_ui->btClose;
    Label1->setFont(folioman::kit::pixelFont(QStringLiteral("宋体"), 16));
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, folioman::kit::toQColor(0xFFFFE1));
    Label1->setPalette(labelPalette);

    PNGButton1->setCaption(QStringLiteral("OK"));
    PNGButton1->Tag = 2;
    PNGButton1->setButtonStyle(pbsFlat);
    PNGButton1->setFontColor(0xFFFFE1);
    PNGButton1->setHotFontColor(clWhite);
    PNGButton1->setBorderColor(0x808080);

    btClose->setButtonStyle(pbsNoFrame);
    btClose->setImageNormal(QImage(QStringLiteral(":/kit/frames/tips-close.png")));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TfmShowTop::timerFired);
    connect(PNGButton1, &TPNGButton::clicked, this, &QWidget::close);
    connect(btClose, &TPNGButton::clicked, this, &QWidget::close);

    Label1->installEventFilter(this);
    Panel1->installEventFilter(this);
    m_drag = new folioman::kit::WindowDrag(nullptr, this);

    QPainterPath region;
    region.addRoundedRect(QRectF(1, 1, kWidth - 3, kHeight - 3), 3, 3);
    setMask(QRegion(region.toFillPolygon().toPolygon()));
}

void TfmShowTop::timerFired()
{
    // Try again every 200 ms until the window is gone.
    Timer1->setInterval(kRetryCloseMs);
    close();
}

bool TfmShowTop::event(QEvent *event)
{
    if (int(event->type()) == folioman::kit::WM_KILLTIPS) {
        close();
        return true;
    }
    if (event->type() == QEvent::WindowDeactivate && age() > kDeactivateGraceMs)
        close();
    return QWidget::event(event);
}

bool TfmShowTop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Label1 && watched != Panel1)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton)
            m_drag->begin(me->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        m_drag->follow(me->globalPosition().toPoint(), me->buttons() & Qt::LeftButton);
        return true;
    }
    case QEvent::MouseButtonRelease:
    {
        // A press and release without a drag in between is a click on the tip: it closes.
        const bool dragged = m_drag->dragged();
        m_drag->end();
        if (!dragged)
            close();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        close();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TfmShowTop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_ground);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 3, 3);
}

void TfmShowTop::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfmShowTop::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfmShowTop::setText(const QString &text)
{
    const int bytes = folioman::win::gbkLength(text);
    if (bytes < 20)
        Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    if (bytes < 18)
        Label1->setFont(folioman::kit::pointFont(QStringLiteral("宋体"), 20));
    Label1->setText(text);
}

void ShowTips(const QString &text, int time)
{
    // The toast showing now is closed at once rather than by pumping events here: a handler
    // that runs while events are pumped could free the frame that called ShowTips. Closing
    // only hides it; it is freed later by the event loop.
    for (TfmShowTop *old : liveToasts())
        old->close();

    auto *toast = new TfmShowTop(g_mainForm);
    toast->Timer1->setInterval(time);
    toast->setText(text);
    if (const ToastObserver &observer = installedObserver())
        observer(text, time);
    toast->show();
    toast->Timer1->start();
}

void CloseTips()
{
    for (TfmShowTop *toast : liveToasts())
        QCoreApplication::postEvent(toast, new folioman::kit::KitMessage(folioman::kit::WM_KILLTIPS));
}

void setMainForm(QWidget *form) { g_mainForm = form; }
QWidget *mainForm() { return g_mainForm; }
void setToastObserver(ToastObserver observer) { installedObserver() = std::move(observer); }

TfmShowTop *currentToast()
{
    const QList<TfmShowTop *> toasts = liveToasts();
    return toasts.isEmpty() ? nullptr : toasts.last();
}

} // namespace folioman::kit
