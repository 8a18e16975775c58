#include "frSysLog.h"
#include "ui_frSysLog.h"

#include "ClientDataSet.h"
#include "ConsoleHost.h"
#include "Connection.h"
#include "DataSetModel.h"
#include "Provider.h"

#include <QHeaderView>
#include <QTableView>

using namespace folioman;

namespace {
struct Column
{
    const char *field;
    const char *title;
    int width;
};
constexpr Column Columns[] = {
    {"id", "编号", 142}, {"user", "帐号", 82}, {"oper", "操作员", 63}, {"eventlog", "事件", 123}, {"visittime", "时间", 105}};
} // namespace

TfrSysLog::TfrSysLog(QWidget *parent)
    : TfrBase(parent), ui(std::make_unique<Ui::TfrSysLog>()), DSP(std::make_unique<data::TDataSetProvider>())
{
    ui->setupUi(this);
    DBGrid1 = ui->DBGrid1;
    CDS = new data::TClientDataSet(this);
    CDS->packetRecords = 25;
    CDS->fetchPacket = [this](int count) { return DSP->getRecords(count); };
    m_model = new data::TDataSetModel(CDS, this);
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->setDefaultSectionSize(28);
    DBGrid1->horizontalHeader()->setFixedHeight(32);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    console::guarded(this, [&] { reload(); });
}

TfrSysLog::~TfrSysLog() = default;

void TfrSysLog::reload()
{
    CDS->close();
    DSP->setResult(console::connection().query(QStringLiteral("SELECT  * FROM  dbloginlog  ORDER BY visittime DESC ")));
    CDS->setData(DSP->getRecords(CDS->packetRecords));
    for (int i = 0; i < CDS->fieldCount(); ++i)
        CDS->field(i)->setVisible(false);
    for (const Column &col : Columns)
        if (data::TField *f = CDS->findField(QString::fromLatin1(col.field))) {
            f->setVisible(true);
            f->setDisplayLabel(QString::fromUtf8(col.title));
        }
    m_model->refreshColumns();
    fitColumns();
}

void TfrSysLog::fitColumns()
{
    int total = 0;
    for (const Column &col : Columns)
        total += col.width;
    const int room = std::max(total, DBGrid1->viewport()->width());
    for (const Column &col : Columns) {
        const int column = m_model->columnOfField(QString::fromLatin1(col.field));
        if (column >= 0)
            DBGrid1->setColumnWidth(column, col.width * room / total);
    }
}

void TfrSysLog::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    DBGrid1->setGeometry(rect());
    fitColumns();
}
