#include "uHome.h"

#include "GSeparator.h"
#include "KitFont.h"
#include "PNGButton.h"
#include "uMain.h"

#include <QFileDialog>
#include <QLabel>

namespace folioman::viewer {

using namespace folioman::kit;

namespace {

TfrHome::FileChooser &chooser()
{
    static TfrHome::FileChooser current;
    return current;
}

QString chooseWithDialog(QWidget *parent, const QString &filter)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(TfrHome::qtNameFilters(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QLabel *label(QWidget *parent, const QString &text, int pixels, const QPoint &at)
{
    auto *l = new QLabel(text, parent);
    l->setFont(pixelFont(QStringLiteral("宋体"), pixels));
    l->adjustSize();
    l->move(at);
    return l;
}

TPNGButton *linkButton(QWidget *parent, const QString &caption, const QRect &at)
{
    auto *b = new TPNGButton(parent);
    b->setCaption(caption);
    b->setButtonStyle(pbsNoFrame);
    b->setGeometry(at);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

void TfrHome::setFileChooser(FileChooser c)
{
    chooser() = std::move(c);
}

QString TfrHome::pictureFilter()
{
    return QStringLiteral(
        "全部图像 (*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.emf;*.wmf)|*.wmf;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.emf|"
        "Portable network graphics (AlphaControls) (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg|"
        "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps |*.bmp");
}

QString TfrHome::pdfFilter()
{
    return QStringLiteral("PDF 文档(*.PDF)|*.PDF");
}

QStringList TfrHome::qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        // The pattern list shown in the description goes; the real one is appended.
        const qsizetype open = desc.lastIndexOf(u'(');
        if (open > 0 && desc.endsWith(u')'))
            desc = desc.left(open).trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns)
            p = p.trimmed();
        out << desc + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

TfrHome::TfrHome(TfmMain *main, QWidget *parent) : TfrBase(parent), m_main(main)
{
    setObjectName(QStringLiteral("frHome"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(913, 582);
    Label0 = label(this, QStringLiteral("欢迎使用附件查看器"), 24, QPoint(117, 69));
    Label2 = label(this, QStringLiteral("1、查看图片文件，"), 16, QPoint(160, 170));
    PNGButton1 = linkButton(this, QStringLiteral("请点击这。"), QRect(160 + Label2->width(), 164, 100, 30));
    Label3 = label(this, QStringLiteral("2、查看PDF文件，"), 16, QPoint(160, 220));
    PNGButton2 = linkButton(this, QStringLiteral("请点击这。"), QRect(160 + Label3->width(), 214, 100, 30));
    GSeparator1 = new TGSeparator(this);
    GSeparator1->setGeometry(100, 457, 700, 4);
    LNotes = label(this, QStringLiteral("此程序用以解释档案附件,支持tif,jpg,png,bmp等图像文件及PDF文件"), 16,
                   QPoint(117, 467));
    LCorp = label(this, QStringLiteral("如果想让双击档案文件后能启动此程序,请点击此"), 16, QPoint(117, 496));
    PNGButton3 = linkButton(this, QStringLiteral("设置关联"), QRect(117 + LCorp->width(), 494, 90, 24));
    PNGButton1->setObjectName(QStringLiteral("PNGButton1"));
    PNGButton2->setObjectName(QStringLiteral("PNGButton2"));
    PNGButton3->setObjectName(QStringLiteral("PNGButton3"));
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrHome::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrHome::PNGButton2Click);
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrHome::PNGButton3Click);
}

void TfrHome::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    const int h = height();
    GSeparator1->move(GSeparator1->x(), h - 125);
    LNotes->move(LNotes->x(), h - 115);
    LCorp->move(LCorp->x(), h - 86);
    PNGButton3->move(PNGButton3->x(), h - 88);
}

static QString choose(QWidget *parent, const QString &filter)
{
    return chooser() ? chooser()(parent, filter) : chooseWithDialog(parent, filter);
}

void TfrHome::PNGButton1Click()
{
    const QString file = choose(this, pictureFilter());
    if (!file.isEmpty() && m_main)
        m_main->OpenPane(DocumentKind::Picture, file);
}

void TfrHome::PNGButton2Click()
{
    const QString file = choose(this, pdfFilter());
    if (!file.isEmpty() && m_main)
        m_main->OpenPane(DocumentKind::Pdf, file);
}

void TfrHome::PNGButton3Click()
{
    if (m_main)
        m_main->SetAssociations();
}

} // namespace folioman::viewer
