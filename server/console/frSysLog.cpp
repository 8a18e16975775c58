#include "frSysLog.h"
#include "ui_frSysLog.h"

#include "ClientDataSet.h"
#include "ConsoleHost.h"
#include "Connection.h"
#include "ActnDBGrids.h"
#include "DBGridEh.h"
#include "GridColumn.h"
#include "Provider.h"

#include <QMenu>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;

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
    DBGrid1->setDataSet(CDS);
    DBGrid1->setReadOnly(true);
    DBGrid1->setMultiSelect(true);
    DBGrid1->setRowHeight(28);
    DBGrid1->setTitleHeight(32);
    DBGrid1->BeginUpdate();
    for (const Column &col : Columns) {
        TColumnEh *c = DBGrid1->AddColumn(QString::fromLatin1(col.field), QString::fromUtf8(col.title));
        c->setWidth(col.width);
        c->setTitleAlignment(Qt::AlignCenter);
        c->setToolTips(QLatin1String(col.field) == QLatin1String("visittime"));
    }
    DBGrid1->EndUpdate();
    // The columns share the width the grid shows rows in, which is known only once the grid
    // has its size and knows whether it needs a scroll bar.
    DBGrid1->viewport()->installEventFilter(this);
    m_actions = new TGridActions(this);
    m_actions->addTo(this);
    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    m_actions->FillGridMenu(GridMenu, nullptr);
    for (TColumnEh *c : DBGrid1->Columns())
        c->setPopupMenu(GridMenu);
    console::guarded(this, [&] { reload(); });
}

TfrSysLog::~TfrSysLog() = default;

void TfrSysLog::reload()
{
    CDS->close();
    DSP->setResult(console::connection().query(QStringLiteral("SELECT  * FROM  dbloginlog  ORDER BY visittime DESC ")));
    CDS->setData(DSP->getRecords(CDS->packetRecords));
    fitColumns();
}

void TfrSysLog::fitColumns()
{
    int total = 0;
    for (const Column &col : Columns)
        total += col.width;
    const int room = std::max(total, DBGrid1->viewport()->width());
    for (const Column &col : Columns)
        if (TColumnEh *c = DBGrid1->ColumnByField(QString::fromLatin1(col.field)))
            c->setWidth(col.width * room / total);
}

bool TfrSysLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return TfrBase::eventFilter(watched, event);
}

} // namespace folioman::console
