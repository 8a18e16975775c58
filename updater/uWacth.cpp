#include "uWacth.h"

#include "ui_uWacth.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace folioman::updater {

TfrWacth::TfrWacth(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), ui(new Ui::TfrWacth)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setWindowOpacity(240.0 / 255.0);
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->Label1), ui->Memo1->viewport()})
        w->installEventFilter(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrWacth::~TfrWacth() = default;

void TfrWacth::setTitle(const QString &text)
{
    ui->Label1->setText(text);
}

void TfrWacth::addLine(const QString &line)
{
    ui->Memo1->appendPlainText(line);
}

void TfrWacth::setProgress(qint64 maximum, qint64 position)
{
    ui->ProgressBar1->setMaximum(1000);
    ui->ProgressBar1->setValue(maximum > 0 ? int(qBound(qint64(0), position * 1000 / maximum, qint64(1000))) : 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

bool TfrWacth::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
        || event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            move(mouse->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            m_dragging = false;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace folioman::updater
