#include "frSysLog.h"
#include "ui_frSysLog.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "SysLog.h"

#include <QTimer>

namespace folioman::client {

TfrSysLog::TfrSysLog(IClientData &data, const QString &sob, QWidget *parent)
    : QFrame(parent), CDS(new folioman::data::TClientDataSet(this)), Timer1(new QTimer(this)),
      m_ui(std::make_unique<Ui::TfrSysLog>()), m_data(data), m_sob(sob)
{
    m_ui->setupUi(this);
    DBGrid1 = m_ui->DBGrid1;
    CDS->setObjectName(QStringLiteral("CDS"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(150);
    connect(Timer1, &QTimer::timeout, Timer1, &QTimer::stop);

    DBGrid1->setDataSet(CDS);
    DBGrid1->BeginUpdate();
    DBGrid1->AddColumn(QStringLiteral("id"), QStringLiteral("id"))->setWidth(142);
    DBGrid1->AddColumn(QStringLiteral("user"), QStringLiteral("帐号"))->setWidth(82);
    DBGrid1->AddColumn(QStringLiteral("oper"), QStringLiteral("操作员"))->setWidth(63);
    DBGrid1->AddColumn(QStringLiteral("eventlog"), QStringLiteral("事件"))->setWidth(123);
    DBGrid1->AddColumn(QStringLiteral("visittime"), QStringLiteral("时间"))->setWidth(105);
    DBGrid1->EndUpdate();
    // Every fifth record on a light grey, the others white.
    DBGrid1->setCellParamsHandler([](int row, const TColumnEh &, TCellParams &p) {
        p.background = (row + 1) % 5 == 0 ? QColor(0xED, 0xEE, 0xF1) : QColor(Qt::white);
    });
}

TfrSysLog::~TfrSysLog()
{
    Timer1->stop();
}

void TfrSysLog::ShowLog()
{
    DBGrid1->setRowHeight(26);
    DBGrid1->setTitleHeight(22);
    Timer1->start();
    OpenLog();
}

void TfrSysLog::OpenLog()
{
    SysLog::open(*CDS, m_data, m_sob);
}

} // namespace folioman::client
