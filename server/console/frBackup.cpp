#include "frBackup.h"
#include "ui_frBackup.h"

#include "ConsoleHost.h"
#include "ConsoleLog.h"
#include "Connection.h"
#include "DatabaseDump.h"
#include "Dialogs.h"
#include "GSeparator.h"
#include "PNGButton.h"
#include "fmShowTop.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

const QString TfrBackup::FileFilter = QStringLiteral("SQL文件 (*.sql);;7z文件 (*.7z);;TEXT文件 (*.txt);;其它文件 (*.*)");

TfrBackup::TfrBackup(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrBackup>())
{
    ui->setupUi(this);
    ui->Label1->setText(QStringList{QStringLiteral("  注意:1、备份或恢复数据库时间都很长，要耐心等待到完成，"),
                                QStringLiteral("            备份或恢复数据库时前端程序与数据库连接会被切断。"),
                                QStringLiteral("         2、不要直接备份到U盘，要备份到电脑再复制到U盘。"),
                                QStringLiteral("         3、万不得已，不要随便恢复数据库，恢复备份数据库时，"),
                                QStringLiteral("              请不要强制结束程序，,否则造成数据库损坏。"),
                                QStringLiteral("             备份前会做FLUSH TABLES WITH READ LOCK")}
                        .join(QLatin1Char('\n')));
    ui->PNGButton1->setCaption(QStringLiteral("备份数据库到文件"));
    ui->PNGButton1->setButtonLayout(pbsImageLeft);
    ui->PNGButton2->setCaption(QStringLiteral("从文件恢复数据库"));
    ui->PNGButton2->setButtonLayout(pbsImageLeft);
    ui->ProgressBar1->setRange(0, 100);
    bindDrag(ui->Label1);
    connect(ui->PNGButton1, &TPNGButton::clicked, this, &TfrBackup::PNGButton1Click);
    connect(ui->PNGButton2, &TPNGButton::clicked, this, &TfrBackup::PNGButton2Click);
}

TfrBackup::~TfrBackup() = default;

void TfrBackup::PNGButton1Click()
{
    if (TConsoleHost *host = console::consoleHost())
        host->ShowConfirm(QStringLiteral("备份时将导致前端应用程序断开，请先退出前端应用程序再备份。要备份数据库吗?"),
                          [this](int tag) {
                              if (tag != 2)
                                  backup();
                          },
                          this);
}

void TfrBackup::PNGButton2Click()
{
    if (TConsoleHost *host = console::consoleHost())
        host->ShowConfirm(QStringLiteral("要从文件恢复数据库吗?"),
                          [this](int tag) {
                              if (tag != 2)
                                  restore();
                          },
                          this);
}

void TfrBackup::showProgress(int percent)
{
    if (percent == m_lastProgress)
        return;
    m_lastProgress = percent;
    ui->ProgressBar1->setValue(percent);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {

// Shows the bar and the hour-glass while a backup or restore runs, and puts both back.
class Busy
{
public:
    explicit Busy(QProgressBar *bar) : m_bar(bar)
    {
        m_bar->setValue(0);
        m_bar->show();
    }
    ~Busy() { m_bar->hide(); }

private:
    QProgressBar *m_bar;
    console::WaitCursor m_wait;
};

} // namespace

void TfrBackup::backup()
{
    console::guarded(this, [&] {
        QString file = win::GetSaveFileName(this, QStringLiteral("备份数据库到文件"), QString(), FileFilter);
        if (file.isEmpty())
            return;
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".sql");
        {
            Busy busy(ui->ProgressBar1);
            m_lastProgress = -1;
            admin::backupDatabase(console::connection(), admin::AdminAccount(), file, [this](int p) { showProgress(p); });
        }
        ShowTips(QStringLiteral("备份成功!"), 2000);
    });
}

void TfrBackup::restore()
{
    console::guarded(this, [&] {
        mysql::Connection &c = console::connection();
        const QString db = c.query(QStringLiteral("SELECT DATABASE()")).rows.value(0).value(0).toString();
        const QString file = win::GetOpenFileName(this, QStringLiteral("从文件恢复数据库"), db, FileFilter);
        if (file.isEmpty())
            return;
        {
            Busy busy(ui->ProgressBar1);
            m_lastProgress = -1;
            admin::restoreDatabase(c, admin::AdminAccount(), file, admin::defaultSafetyFile(),
                                   [this](int p) { showProgress(p); });
        }
        ShowTips(QStringLiteral("恢复数据库成功!"), 2000);
    });
}

} // namespace folioman::console
