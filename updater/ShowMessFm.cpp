#include "ShowMessFm.h"

#include "ui_ShowMessFm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

// Resources of a static library are registered by hand, outside any namespace.
static void initUpdaterResources()
{
    Q_INIT_RESOURCE(updater);
}

namespace folioman::updater {

TShowMess::TShowMess(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::TShowMess)
{
    initUpdaterResources();
    ui->setupUi(this);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TShowMess::~TShowMess() = default;

void TShowMess::setVersion(const QString &version)
{
    ui->Label4->setText(QStringLiteral("Ver:") + version);
}

void TShowMess::setAddresses(const QString &manifest, const QString &files)
{
    ui->Label2->setText(manifest);
    ui->Label3->setText(files);
}

void TShowMess::addStep(const QString &line)
{
    ui->Memo1->appendPlainText(line);
    ui->Memo1->verticalScrollBar()->setValue(ui->Memo1->verticalScrollBar()->maximum());
}

void TShowMess::setFileProgress(int maximum, int position)
{
    ui->ProgressBar1->setMaximum(qMax(maximum, 1));
    ui->ProgressBar1->setValue(qBound(0, position, qMax(maximum, 1)));
}

void TShowMess::setByteProgress(qint64 maximum, qint64 position)
{
    // The bar counts in per mille, so files beyond 2 GiB keep their proportion.
    ui->ProgressBar2->setMaximum(1000);
    ui->ProgressBar2->setValue(maximum > 0 ? int(qBound(qint64(0), position * 1000 / maximum, qint64(1000))) : 0);
}

} // namespace folioman::updater
