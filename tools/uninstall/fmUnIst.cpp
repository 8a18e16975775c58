#include "fmUnIst.h"
#include "ui_fmUnIst.h"

#include "Dialogs.h"
#include "PNGButton.h"
#include "WindowDrag.h"
#include "dblistBoxEx.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace folioman::tools {

using namespace folioman::kit;

namespace {

constexpr TColor BaseColor = 0x4BDAA7;

// The button's picture: a small bin drawn in the caption's red.
QImage binImage()
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(toQColor(clRed), 1.6));
    p.drawLine(QPointF(4, 5), QPointF(16, 5));
    p.drawLine(QPointF(8, 5), QPointF(8, 3));
    p.drawLine(QPointF(8, 3), QPointF(12, 3));
    p.drawLine(QPointF(12, 3), QPointF(12, 5));
    p.drawRoundedRect(QRectF(5.5, 6.5, 9, 11), 1.5, 1.5);
    p.drawLine(QPointF(8.5, 9), QPointF(8.5, 15));
    p.drawLine(QPointF(11.5, 9), QPointF(11.5, 15));
    return image;
}

} // namespace

TfmUnIst::TfmUnIst(QWidget *parent)
    : TSkinForm(BorderIcons(biSystemMenu), parent), ui(std::make_unique<Ui::TfmUnIst>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fmUnIst"));
    Panel1 = ui->Panel1;
    Label3 = ui->Label3;
    Label1 = ui->Label1;
    dblistBoxEx1 = ui->dblistBoxEx1;
    PNGButton1 = ui->PNGButton1;
    ProgressBar1 = ui->ProgressBar1;

    // Pixel sizes and colours, which the form file cannot say in the kit's terms.
    QFont title = Label3->font();
    title.setPixelSize(24);
    Label3->setFont(title);
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, toQColor(clRed));
    Label3->setPalette(red);

    // The reasons become the list's one-choice items.
    QStringList reasons;
    for (int i = 0; i < dblistBoxEx1->count(); ++i)
        reasons << dblistBoxEx1->item(i)->text();
    dblistBoxEx1->setItems(reasons);

    PNGButton1->setButtonStyle(pbsFlat);
    PNGButton1->setCaption(QStringLiteral("立即卸载"));
    PNGButton1->setImageNormal(binImage());
    PNGButton1->setFontColor(clRed);
    PNGButton1->setHotFontColor(clRed);
    PNGButton1->setBorderColor(0x0080FF); // orange
    QFont hot = font();
    hot.setUnderline(true);
    PNGButton1->setHotFont(hot);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfmUnIst::PNGButton1Click);

    // Pressing on the panel or a label and moving drags the window.
    for (QWidget *source : {static_cast<QWidget *>(Panel1), static_cast<QWidget *>(Label1),
                            static_cast<QWidget *>(Label3)})
        m_drags.push_back(std::make_unique<kit::WindowDrag>(source, this));

    SetBaseColor(BaseColor, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(BaseColor));
    setPalette(pal);
    Panel1->setPalette(pal);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TfmUnIst::~TfmUnIst() = default;

void TfmUnIst::PNGButton1Click()
{
    Uninstaller uninstaller;
    uninstaller.began = [this](int lines) {
        ProgressBar1->setRange(0, std::max(lines, 1));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
    };
    uninstaller.stepped = [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); };
    m_outcome = uninstaller.run();
    ProgressBar1->hide();
    if (m_outcome.result == UninstallOutcome::Done) {
        // The script removes the folders once this program, which lives in one, has ended.
        close();
        return;
    }
    win::ShowMessageBox(this, QMessageBox::Information, QApplication::applicationName(),
                        m_outcome.message);
}

} // namespace folioman::tools
