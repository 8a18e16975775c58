#include "frExecSQL.h"
#include "ui_frExecSQL.h"

#include "ClientDataSet.h"
#include "ConsoleHost.h"
#include "ConsoleLog.h"
#include "Connection.h"
#include "DBGridEh.h"
#include "PNGButton.h"
#include "TableDelta.h"

#include <QHeaderView>
#include <QPlainTextEdit>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

using data::FieldType;

TfrExecSQL::TfrExecSQL(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrExecSQL>())
{
    ui->setupUi(this);
    MyQuery1 = new data::TClientDataSet(this);
    ui->DBGrid1->setDataSet(MyQuery1);
    ui->DBGrid1->setRowHeight(28);
    ui->DBGrid1->setTitleHeight(20);
    MyQuery1->afterPost = [this](data::TClientDataSet &) { writeBack(); };
    MyQuery1->afterDelete = [this](data::TClientDataSet &) { writeBack(); };
    ui->DBGrid1->horizontalHeader()->setMinimumSectionSize(10); // Boolean columns are 30 wide
    ui->Splitter1->setSizes({150, 400});
    bindDrag(ui->Label1);
    connect(ui->PNGButton1, &TPNGButton::clicked, this, &TfrExecSQL::PNGButton1Click);
    connect(ui->PNGButton2, &TPNGButton::clicked, this, &TfrExecSQL::PNGButton2Click);
    connect(ui->PNGButton3, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(ui->btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
}

TfrExecSQL::~TfrExecSQL() = default;

void TfrExecSQL::PNGButton1Click()
{
    console::guarded(this, [&] {
        console::WaitCursor wait;
        MyQuery1->close();
        MyQuery1->setData(console::connection().query(ui->Memo1->toPlainText()));
        ui->DBGrid1->BeginUpdate();
        ui->DBGrid1->ClearColumns();
        for (int i = 0; i < MyQuery1->fieldCount(); ++i) {
            int width = 95;
            switch (MyQuery1->field(i)->dataType()) {
            case FieldType::Integer:
            case FieldType::Float:
            case FieldType::Bcd:
                width = 48;
                break;
            case FieldType::Boolean:
                width = 30;
                break;
            default:
                break;
            }
            ui->DBGrid1->AddColumn(MyQuery1->field(i)->fieldName())->setWidth(width);
        }
        ui->DBGrid1->EndUpdate();
        // A narrow number column still shows its whole field name.
        ui->DBGrid1->WidenToTitles();
        m_table.clear();
        bool keyed = false;
        for (int i = 0; i < MyQuery1->fieldCount(); ++i) {
            const data::FieldDef &def = MyQuery1->field(i)->def();
            if (i == 0)
                m_table = def.table;
            if (def.table.isEmpty() || def.table.compare(m_table, Qt::CaseInsensitive) != 0 || def.readOnly)
                m_table = QStringLiteral("\n"); // mixed: no single table
            keyed = keyed || def.name.compare(QLatin1String("row_id"), Qt::CaseInsensitive) == 0;
        }
        if (!keyed || !mysql::Connection::isValidIdentifier(m_table))
            m_table.clear();
        ui->DBGrid1->setAllowEditing(!m_table.isEmpty());
        ui->DBGrid1->setAllowDelete(!m_table.isEmpty());
        ui->DBGrid1->show();
    });
}

// Edits in the grid go to the query's table at once, keyed by row_id; a refused one is undone.
void TfrExecSQL::writeBack()
{
    if (m_table.isEmpty() || MyQuery1->changeCount() == 0)
        return;
    QStringList errors;
    if (admin::applyTableDelta(console::connection(), m_table, MyQuery1->delta(), &errors) > 0) {
        MyQuery1->cancelUpdates();
        console::showError(this, errors.join(QStringLiteral("\r\n")));
        return;
    }
    MyQuery1->mergeChangeLog();
}

void TfrExecSQL::PNGButton2Click()
{
    console::guarded(this, [&] {
        console::WaitCursor wait;
        admin::runConsoleScript(console::connection(), admin::AdminAccount(), ui->Memo1->toPlainText());
    });
}

} // namespace folioman::console
