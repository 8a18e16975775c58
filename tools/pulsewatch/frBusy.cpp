#include "frBusy.h"
#include "ui_frBusy.h"

#include "Colors.h"
#include "ServerProbe.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

namespace folioman::tools {

TfrBusy::TfrBusy(Probe probe, int limitMs, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrBusy>()), m_probe(probe ? std::move(probe) : Probe(serverRunning)),
      m_limitMs(limitMs)
{
    ui->setupUi(this);
    Label1 = ui->Label1;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kit::toQColor(7821344));
    setPalette(pal);
    setWindowOpacity(230 / 255.0);
    QFont font = Label1->font();
    font.setPixelSize(19);
    Label1->setFont(font);
    QPalette labelPal = Label1->palette();
    labelPal.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(labelPal);
    Label1->setAttribute(Qt::WA_TranslucentBackground);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setTimerType(Qt::PreciseTimer); // every half second, not about every
    connect(Timer1, &QTimer::timeout, this, &TfrBusy::Timer1Timer);
    Timer1->start();
    m_running.start();
    centre();
}

TfrBusy::~TfrBusy() = default;

void TfrBusy::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rounded outline of the notice, one pixel in from each edge.
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, width() - 3, height() - 3), 3, 3);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TfrBusy::centre()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
}

void TfrBusy::Timer1Timer()
{
    if (m_probe()) {
        if (m_running.elapsed() < m_limitMs)
            return;
        m_timedOut = true;
    }
    Timer1->stop();
    close();
    Q_EMIT finished();
}

} // namespace folioman::tools
