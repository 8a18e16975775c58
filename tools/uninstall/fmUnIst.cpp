#include "fmUnIst.h"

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
#include <QVBoxLayout>

namespace folioman::tools {

namespace {

constexpr TColor BaseColor = 0x4BDAA7;

// The button's picture: a small bin drawn in the caption's red.
QImage binImage()
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kit::toQColor(clRed), 1.6));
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

TfmUnIst::TfmUnIst(QWidget *parent) : TSkinForm(BorderIcons(biSystemMenu), parent)
{
    setObjectName(QStringLiteral("fmUnIst"));
    setWindowTitle(QStringLiteral("卸载"));
    resize(517, 314);
    QFont font(QStringLiteral("Verdana"));
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);

    Label3 = new QLabel(QStringLiteral("感谢使用典藏档案管理系统"), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont title(QStringLiteral("Verdana"));
    title.setPixelSize(24);
    title.setBold(true);
    Label3->setFont(title);
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, kit::toQColor(clRed));
    Label3->setPalette(red);
    Label3->setGeometry(24, 12, 460, 34);

    Label1 = new QLabel(QStringLiteral("选择你卸载原因，以便改进程序"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(24, 56, 460, 20);

    dblistBoxEx1 = new TdblistBoxEx(Panel1);
    dblistBoxEx1->setObjectName(QStringLiteral("dblistBoxEx1"));
    dblistBoxEx1->setItems({QStringLiteral("1、业务功能不够完善。"),
                            QStringLiteral("2、用户界面难以理解，不方便操作"),
                            QStringLiteral("3、响应速度慢。"), QStringLiteral("4、重新安装")});
    dblistBoxEx1->setGeometry(24, 82, 460, 108);

    PNGButton1 = new TPNGButton(Panel1);
    PNGButton1->setObjectName(QStringLiteral("PNGButton1"));
    PNGButton1->setButtonStyle(pbsFlat);
    PNGButton1->setCaption(QStringLiteral("立即卸载"));
    PNGButton1->setImageNormal(binImage());
    PNGButton1->setFontColor(clRed);
    PNGButton1->setHotFontColor(clRed);
    PNGButton1->setBorderColor(0x0080FF); // orange
    QFont hot = font;
    hot.setUnderline(true);
    PNGButton1->setHotFont(hot);
    PNGButton1->setGeometry(190, 206, 120, 34);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfmUnIst::PNGButton1Click);

    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(24, 254, 460, 16);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    // Pressing on the panel or a label and moving drags the window.
    for (QWidget *source : {static_cast<QWidget *>(Panel1), static_cast<QWidget *>(Label1),
                            static_cast<QWidget *>(Label3)})
        m_drags.push_back(std::make_unique<kit::WindowDrag>(source, this));

    SetBaseColor(BaseColor, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kit::toQColor(BaseColor));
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
