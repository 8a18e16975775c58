#include "fmGetSheet.h"

#include "ui_fmGetSheet.h"

#include "Dialogs.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace folioman::kit {

TfmGetSheet::TfmGetSheet(QWidget *parent) : QDialog(parent), ui(new Ui::TfmGetSheet)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fmGetSheet"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(344, 293);
    // Presses on the label reach the form, so the label drags the form as the background does.
    ui->Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(ui->btClose, &QToolButton::clicked, this, &QDialog::reject);
    ui->ListBox1->viewport()->installEventFilter(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmGetSheet::~TfmGetSheet()
{
    delete ui;
}

void TfmGetSheet::setNames(const QStringList &names)
{
    ui->ListBox1->clear();
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, ui->ListBox1);
        item->setSizeHint(QSize(0, RowHeight));
    }
}

int TfmGetSheet::selectedRow() const
{
    const QListWidgetItem *item = ui->ListBox1->currentItem();
    return item && item->isSelected() ? ui->ListBox1->row(item) : -1;
}

bool TfmGetSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        listDoubleClicked();
    }
    return QDialog::eventFilter(watched, event);
}

void TfmGetSheet::listDoubleClicked()
{
    // A double-click that leaves no row selected chooses nothing; the form stays open.
    if (selectedRow() >= 0)
        accept();
}

void TfmGetSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xF4, 0xF8, 0xFC));
    g.setColorAt(1, QColor(0xC8, 0xD8, 0xEC));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x80, 0x98, 0xB8));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfmGetSheet::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TfmGetSheet::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TfmGetSheet::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

bool ChooseWorksheet(const QStringList &names, int &index)
{
    index = -1;
    auto *form = new TfmGetSheet(QApplication::activeWindow());
    form->setNames(names);
    const bool chosen = folioman::win::ExecDialog(*form) == QDialog::Accepted;
    if (chosen)
        index = form->selectedRow();
    delete form;
    QCoreApplication::processEvents();
    return chosen && index >= 0;
}

} // namespace folioman::kit
