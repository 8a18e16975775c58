#include "uHome.h"
#include "ui_uHome.h"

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

TfrHome::TfrHome(TfmMain *main, QWidget *parent)
    : TfrBase(parent), ui(std::make_unique<Ui::TfrHome>()), m_main(main)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    ui->Label0->setFont(pixelFont(QStringLiteral("宋体"), 24));
    for (QLabel *l : {ui->Label2, ui->Label3, ui->LNotes, ui->LCorp})
        l->setFont(pixelFont(QStringLiteral("宋体"), 16));
    connect(ui->PNGButton1, &TPNGButton::clicked, this, &TfrHome::PNGButton1Click);
    connect(ui->PNGButton2, &TPNGButton::clicked, this, &TfrHome::PNGButton2Click);
    connect(ui->PNGButton3, &TPNGButton::clicked, this, &TfrHome::PNGButton3Click);
}

TfrHome::~TfrHome() = default;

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
