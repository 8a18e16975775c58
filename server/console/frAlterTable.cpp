#include "frAlterTable.h"
#include "ui_frAlterTable.h"

#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "Colors.h"
#include "ConsoleHost.h"
#include "ConsoleLog.h"
#include "Connection.h"
#include "DBGridEh.h"
#include "GridColumn.h"
#include "PNGButton.h"
#include "StructureEditor.h"
#include "TableDelta.h"
#include "TransPnl.h"
#include "fmShowTop.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

namespace {

struct Column
{
    const char *field;
    const char *title;
    int width;
    Qt::Alignment align;
};
const Column Columns[] = {
    {"dorder", "序号", 38, Qt::AlignCenter},        {"gfield", "字段名", 118, Qt::AlignLeft},
    {"gdescription", "中文字段名", 97, Qt::AlignLeft}, {"dvisible", "状态", 40, Qt::AlignLeft},
    {"dwidth", "宽度", 58, Qt::AlignRight},         {"dtop", "顶位置", 58, Qt::AlignRight},
    {"dleft", "左位置", 58, Qt::AlignRight},         {"galign", "对齐", 43, Qt::AlignLeft},
    {"dfstyle", "字段类型", 68, Qt::AlignLeft}};

} // namespace

QString TfrAlterTable::keyText(const QString &field, const QVariant &value)
{
    const int v = value.toInt();
    if (field == QLatin1String("dvisible"))
        return v == 1 ? QStringLiteral("可见") : v == 0 ? QStringLiteral("隐藏") : v == -1 ? QStringLiteral("停用") : QString();
    if (field == QLatin1String("galign"))
        return v == 0 ? QStringLiteral("左对齐") : v == 1 ? QStringLiteral("右对齐") : v == 2 ? QStringLiteral("中对齐") : QString();
    if (field == QLatin1String("dfstyle")) {
        static const char *names[] = {"", "手填", "日期", "可选项", "选项"};
        return v >= -1 && v <= 3 ? QString::fromUtf8(names[v + 1]) : QStringLiteral("");
    }
    return QString(); // null: the value's own text
}

int TfrAlterTable::keyColor(const QString &field, const QVariant &value)
{
    const int v = value.toInt();
    if (field == QLatin1String("galign"))
        return v == 0 ? 0x000000 : v == 1 ? 0x0000FF : 0xFF0000;
    if (field == QLatin1String("dfstyle") || field == QLatin1String("dvisible")) {
        switch (v < -1 || v > 4 ? 0 : v) {
        case -1: return 0xFF00FF;
        case 0: return 0x808080;
        case 1: return 0x000000;
        case 2: return 0x0000FF;
        case 3: return 0x008000;
        case 4: return 0x800000;
        }
    }
    return -1;
}

TfrAlterTable::TfrAlterTable(const QString &table, QWidget *parent)
    : TfrBase(parent), ui(std::make_unique<Ui::TfrAlterTable>()), m_table(table)
{
    ui->setupUi(this);
    ui->edtField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z][A-Za-z0-9]*")), ui->edtField));
    ui->edtWidth->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->edtWidth));
    for (const char *kind : {"字符", "数值"}) {
        auto *item = new QListWidgetItem(QString::fromUtf8(kind), ui->dblistBoxEx1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(ui->dblistBoxEx1->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    connect(ui->dblistBoxEx1, &QListWidget::itemChanged, this, [this](QListWidgetItem *changed) {
        if (changed->checkState() != Qt::Checked)
            return;
        const QSignalBlocker block(ui->dblistBoxEx1);
        for (int i = 0; i < ui->dblistBoxEx1->count(); ++i)
            if (ui->dblistBoxEx1->item(i) != changed)
                ui->dblistBoxEx1->item(i)->setCheckState(Qt::Unchecked);
    });
    for (const char *style : {"手填", "日期", "可选项", "必选项"})
        ui->dblistBoxEx2->addItem(QString::fromUtf8(style));

    CDS = new data::TClientDataSet(this);
    ui->DBGrid1->setDataSet(CDS);
    ui->DBGrid1->setAllowEditing(true);
    ui->DBGrid1->setAllowDelete(true);
    ui->DBGrid1->setRowHeight(28);
    ui->DBGrid1->setTitleHeight(20);
    ui->DBGrid1->BeginUpdate();
    for (const Column &col : Columns) {
        TColumnEh *c = ui->DBGrid1->AddColumn(QString::fromLatin1(col.field), QString::fromUtf8(col.title));
        c->setWidth(col.width);
        c->setAlignment(col.align | Qt::AlignVCenter);
    }
    TColumnEh *name = ui->DBGrid1->ColumnByField(QStringLiteral("gfield"));
    name->setReadOnly(true);
    name->setColor(kit::toQColor(0xFFDFDD));
    ui->DBGrid1->ColumnByField(QStringLiteral("dvisible"))->setKeyList({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-1")});
    ui->DBGrid1->ColumnByField(QStringLiteral("dvisible"))->setPickList({QStringLiteral("可见"), QStringLiteral("隐藏"), QStringLiteral("停用")});
    ui->DBGrid1->ColumnByField(QStringLiteral("galign"))->setKeyList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    ui->DBGrid1->ColumnByField(QStringLiteral("galign"))->setPickList({QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("中对齐")});
    TColumnEh *style = ui->DBGrid1->ColumnByField(QStringLiteral("dfstyle"));
    QStringList keys, texts;
    for (int k = -1; k <= 6; ++k) {
        keys << QString::number(k);
        texts << keyText(QStringLiteral("dfstyle"), k);
    }
    style->setKeyList(keys);
    style->setPickList(texts);
    style->setButtonStyle(TColumnButtonStyle::Ellipsis);
    ui->DBGrid1->EndUpdate();
    ui->DBGrid1->setCellParamsHandler([this](int row, const TColumnEh &column, TCellParams &params) {
        const data::TField *f = CDS->findField(column.FieldName());
        if (!f)
            return;
        const int colour = keyColor(f->fieldName(), CDS->valueAt(row, f->index()));
        if (colour >= 0)
            params.text = kit::toQColor(TColor(colour));
    });
    connect(ui->DBGrid1, &TDBGridEh::cellButtonClick, this, [this](TColumnEh *column) {
        if (column->FieldName() == QLatin1String("dfstyle"))
            openInputType();
    });
    connect(CDS, &data::TClientDataSet::stateChanged, this, [this] {
        if (CDS->state() == data::DataSetState::Edit || CDS->state() == data::DataSetState::Insert)
            ui->PNGButton2->setEnabled(true);
    });
    CDS->afterDelete = [this](data::TClientDataSet &) { ui->PNGButton2->setEnabled(true); };
    connect(ui->dblistBoxEx2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || !ui->Panel1->isVisible())
            return;
        console::guarded(this, [&] {
            if (CDS->fieldByName(QStringLiteral("dfstyle"))->asInteger() != row) {
                CDS->edit();
                CDS->fieldByName(QStringLiteral("dfstyle"))->setAsInteger(row);
            }
            showPickList();
        });
    });

    connect(ui->PNGButton1, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton1Click);
    connect(ui->PNGButton2, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton2Click);
    connect(ui->PNGButton3, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton3Click);
    connect(ui->PNGButton4, &TPNGButton::clicked, this, &TfrAlterTable::hideAddPanel);
    connect(ui->PNGButton5, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton5Click);
    connect(ui->PNGButton6, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton6Click);
    connect(ui->PNGButton7, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton7Click);
    connect(ui->btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(ui->btBack, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    reload();
}

TfrAlterTable::~TfrAlterTable() = default;

void TfrAlterTable::reload()
{
    mysql::Connection &c = console::connection();
    CDS->close();
    CDS->setData(c.query(QStringLiteral(" SELECT * FROM dbugridinterface WHERE tablename=") + c.quote(m_table)
                         + QStringLiteral(" ORDER BY dorder ")));
    ui->PNGButton2->setEnabled(false);
}

bool TfrAlterTable::save()
{
    CDS->checkBrowseMode();
    if (CDS->changeCount() == 0)
        return true;
    mysql::Connection &c = console::connection();
    QStringList errors;
    if (admin::applyTableDelta(c, QStringLiteral("dbugridinterface"), CDS->delta(), &errors) > 0) {
        console::showError(this, errors.join(QStringLiteral("\r\n")));
        return false;
    }
    CDS->mergeChangeLog();
    return true;
}

void TfrAlterTable::PNGButton2Click()
{
    console::guarded(this, [&] {
        const bool had = (CDS->checkBrowseMode(), CDS->changeCount() > 0);
        if (!save() || !had)
            return;
        admin::afterLayoutSaved(console::connection(), m_table);
        ShowTips(QStringLiteral("保存成功!"), 2000);
        ui->PNGButton2->setEnabled(false);
    });
}

void TfrAlterTable::PNGButton1Click()
{
    ui->TransPnl1->setGeometry(rect());
    ui->TransPnl1->show();
    ui->TransPnl1->raise();
    ui->Panel0->show();
    ui->Panel0->raise();
    ui->edtField->setFocus();
}

void TfrAlterTable::hideAddPanel()
{
    ui->Panel0->hide();
    ui->TransPnl1->hide();
}

void TfrAlterTable::PNGButton3Click()
{
    console::guarded(this, [&] {
        PNGButton2Click();
        if (!ui->edtField->isModified())
            return;
        const admin::FieldKind kind = ui->dblistBoxEx1->item(1)->checkState() == Qt::Checked ? admin::FieldKind::Number
                                                                                          : admin::FieldKind::Text;
        if (const admin::FieldRefusal refusal = admin::checkNewField(ui->edtField->text(), ui->edtTitle->text(), kind, ui->edtWidth->text())) {
            ShowTips(refusal.text, 2000);
            (refusal.where == admin::FieldRefusal::Title ? ui->edtTitle : refusal.where == admin::FieldRefusal::Width ? ui->edtWidth
                                                                                                                  : ui->edtField)
                ->setFocus();
            return;
        }
        admin::addField(console::connection(), admin::AdminAccount(), m_table, ui->edtField->text(), ui->edtTitle->text(), kind,
                        ui->edtWidth->text());
        ui->edtField->setModified(false);
        hideAddPanel();
        ShowTips(QStringLiteral("已增加了!"), 2000);
        reload();
        ui->edtField->clear();
        ui->edtTitle->clear();
    });
}

void TfrAlterTable::PNGButton5Click()
{
    if (CDS->isEmpty())
        return;
    const QString field = CDS->fieldByName(QStringLiteral("gfield"))->asString();
    TConsoleHost *host = console::consoleHost();
    if (!host)
        return;
    host->ShowConfirm(QStringLiteral("要移去字段") + field + QStringLiteral("吗?"),
                      [this, field](int tag) {
                          if (tag != 1)
                              return;
                          console::guarded(this, [&] {
                              const qint64 affected =
                                  admin::removeField(console::connection(), admin::AdminAccount(), m_table, field);
                              ShowTips(QStringLiteral("已移去字段:") + field + QString::number(affected), 800);
                              reload();
                          });
                      },
                      this);
}

void TfrAlterTable::showPickList()
{
    ui->DBMemo1->setVisible(CDS->fieldByName(QStringLiteral("dfstyle"))->asInteger() > 1);
}

void TfrAlterTable::openInputType()
{
    console::guarded(this, [&] {
        if (CDS->isEmpty())
            return;
        ui->TransPnl1->setGeometry(rect());
        ui->TransPnl1->show();
        ui->TransPnl1->raise();
        {
            const QSignalBlocker block(ui->dblistBoxEx2);
            ui->dblistBoxEx2->setCurrentRow(CDS->fieldByName(QStringLiteral("dfstyle"))->asInteger());
        }
        ui->DBMemo1->setPlainText(CDS->fieldByName(QStringLiteral("picklist"))->asString());
        showPickList();
        ui->Panel1->move((width() - ui->Panel1->width()) / 2, (height() - ui->Panel1->height()) / 2 + 10);
        ui->Panel1->show();
        ui->Panel1->raise();
    });
}

void TfrAlterTable::PNGButton6Click()
{
    console::guarded(this, [&] {
        data::TField *picklist = CDS->fieldByName(QStringLiteral("picklist"));
        if (picklist->asString() != ui->DBMemo1->toPlainText()) {
            CDS->edit();
            picklist->setAsString(ui->DBMemo1->toPlainText());
        }
        if (CDS->fieldByName(QStringLiteral("dfstyle"))->asInteger() == 3) {
            CDS->edit();
            CDS->fieldByName(QStringLiteral("keylist"))->setAsString(QString());
        }
        if (!save())
            return;
        ShowTips(QStringLiteral("已保存!"), 2000);
        ui->Panel1->hide();
        ui->TransPnl1->hide();
    });
}

void TfrAlterTable::PNGButton7Click()
{
    CDS->cancel();
    CDS->cancelUpdates();
    ui->Panel1->hide();
    ui->TransPnl1->hide();
    ui->PNGButton2->setEnabled(false);
}

// The shade, the drawer and the input-type box lie over the page, outside its layout.
void TfrAlterTable::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    ui->TransPnl1->setGeometry(rect());
    ui->Panel0->setGeometry(width() - ui->Panel0->width(), 0, ui->Panel0->width(), height());
    ui->Panel1->move((width() - ui->Panel1->width()) / 2, (height() - ui->Panel1->height()) / 2 + 10);
}

} // namespace folioman::console
