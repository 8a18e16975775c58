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
    DBGrid1 = ui->DBGrid1;
    PNGButton1 = ui->PNGButton1;
    PNGButton2 = ui->PNGButton2;
    PNGButton5 = ui->PNGButton5;
    btClose = ui->btClose;
    btBack = ui->btBack;
    TransPnl1 = ui->TransPnl1;
    Panel0 = ui->Panel0;
    edtField = ui->edtField;
    edtTitle = ui->edtTitle;
    edtWidth = ui->edtWidth;
    dblistBoxEx1 = ui->dblistBoxEx1;
    PNGButton3 = ui->PNGButton3;
    PNGButton4 = ui->PNGButton4;
    Label6 = ui->Label6;
    Panel1 = ui->Panel1;
    Label5 = ui->Label5;
    dblistBoxEx2 = ui->dblistBoxEx2;
    DBMemo1 = ui->DBMemo1;
    PNGButton6 = ui->PNGButton6;
    PNGButton7 = ui->PNGButton7;

    PNGButton1->setCaption(QStringLiteral("添加字段"));
    PNGButton1->setToolTip(QStringLiteral("添加一列"));
    PNGButton1->setFontColor(0x008000);
    PNGButton2->setCaption(QStringLiteral("保存"));
    PNGButton2->setToolTip(QStringLiteral("保存到数据库"));
    PNGButton2->setEnabled(false);
    PNGButton5->setCaption(QStringLiteral("移去字段"));
    btClose->setToolTip(QStringLiteral("关闭"));
    btClose->setCaption(QStringLiteral("×"));
    btBack->setCaption(QStringLiteral("返回"));
    edtField->setHint(QStringLiteral("4位英文字母"));
    edtField->setButtonVisible(false);
    edtField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z][A-Za-z0-9]*")), edtField));
    edtTitle->setHint(QStringLiteral("中文名称"));
    edtTitle->setButtonVisible(false);
    edtWidth->setHint(QStringLiteral("数字"));
    edtWidth->setButtonVisible(false);
    edtWidth->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtWidth));
    for (const char *kind : {"字符", "数值"}) {
        auto *item = new QListWidgetItem(QString::fromUtf8(kind), dblistBoxEx1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(dblistBoxEx1->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    dblistBoxEx1->setFlow(QListView::LeftToRight);
    connect(dblistBoxEx1, &QListWidget::itemChanged, this, [this](QListWidgetItem *changed) {
        if (changed->checkState() != Qt::Checked)
            return;
        const QSignalBlocker block(dblistBoxEx1);
        for (int i = 0; i < dblistBoxEx1->count(); ++i)
            if (dblistBoxEx1->item(i) != changed)
                dblistBoxEx1->item(i)->setCheckState(Qt::Unchecked);
    });
    PNGButton3->setCaption(QStringLiteral("确定"));
    PNGButton4->setToolTip(QStringLiteral("关闭"));
    PNGButton4->setCaption(QStringLiteral("×"));
    Label6->setText(QStringLiteral("字段名必须由字符开头的字符或数字组成，\n中间不能有空格。\n字段大小表示要储存多少个字节,"));
    Label5->setText(QStringLiteral("设置字段录入类型"));
    for (const char *style : {"手填", "日期", "可选项", "必选项"})
        dblistBoxEx2->addItem(QString::fromUtf8(style));
    dblistBoxEx2->setFlow(QListView::LeftToRight);
    PNGButton6->setCaption(QStringLiteral("确定"));
    PNGButton7->setToolTip(QStringLiteral("关闭"));
    PNGButton7->setCaption(QStringLiteral("×"));
    Panel0->setAutoFillBackground(true);
    Panel1->setAutoFillBackground(true);
    Panel1->setFrameShape(QFrame::Box);

    CDS = new data::TClientDataSet(this);
    DBGrid1->setDataSet(CDS);
    DBGrid1->setAllowEditing(true);
    DBGrid1->setAllowDelete(true);
    DBGrid1->setRowHeight(28);
    DBGrid1->setTitleHeight(20);
    DBGrid1->BeginUpdate();
    for (const Column &col : Columns) {
        TColumnEh *c = DBGrid1->AddColumn(QString::fromLatin1(col.field), QString::fromUtf8(col.title));
        c->setWidth(col.width);
        c->setAlignment(col.align | Qt::AlignVCenter);
    }
    TColumnEh *name = DBGrid1->ColumnByField(QStringLiteral("gfield"));
    name->setReadOnly(true);
    name->setColor(kit::toQColor(0xFFDFDD));
    DBGrid1->ColumnByField(QStringLiteral("dvisible"))->setKeyList({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-1")});
    DBGrid1->ColumnByField(QStringLiteral("dvisible"))->setPickList({QStringLiteral("可见"), QStringLiteral("隐藏"), QStringLiteral("停用")});
    DBGrid1->ColumnByField(QStringLiteral("galign"))->setKeyList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    DBGrid1->ColumnByField(QStringLiteral("galign"))->setPickList({QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("中对齐")});
    TColumnEh *style = DBGrid1->ColumnByField(QStringLiteral("dfstyle"));
    QStringList keys, texts;
    for (int k = -1; k <= 6; ++k) {
        keys << QString::number(k);
        texts << keyText(QStringLiteral("dfstyle"), k);
    }
    style->setKeyList(keys);
    style->setPickList(texts);
    style->setButtonStyle(TColumnButtonStyle::Ellipsis);
    DBGrid1->EndUpdate();
    DBGrid1->setCellParamsHandler([this](int row, const TColumnEh &column, TCellParams &params) {
        const data::TField *f = CDS->findField(column.FieldName());
        if (!f)
            return;
        const int colour = keyColor(f->fieldName(), CDS->valueAt(row, f->index()));
        if (colour >= 0)
            params.text = kit::toQColor(TColor(colour));
    });
    connect(DBGrid1, &TDBGridEh::cellButtonClick, this, [this](TColumnEh *column) {
        if (column->FieldName() == QLatin1String("dfstyle"))
            openInputType();
    });
    connect(CDS, &data::TClientDataSet::stateChanged, this, [this] {
        if (CDS->state() == data::DataSetState::Edit || CDS->state() == data::DataSetState::Insert)
            PNGButton2->setEnabled(true);
    });
    CDS->afterDelete = [this](data::TClientDataSet &) { PNGButton2->setEnabled(true); };
    connect(dblistBoxEx2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || !Panel1->isVisible())
            return;
        console::guarded(this, [&] {
            if (CDS->fieldByName(QStringLiteral("dfstyle"))->asInteger() != row) {
                CDS->edit();
                CDS->fieldByName(QStringLiteral("dfstyle"))->setAsInteger(row);
            }
            showPickList();
        });
    });

    connect(PNGButton1, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton2Click);
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton3Click);
    connect(PNGButton4, &TPNGButton::clicked, this, &TfrAlterTable::hideAddPanel);
    connect(PNGButton5, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton5Click);
    connect(PNGButton6, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton6Click);
    connect(PNGButton7, &TPNGButton::clicked, this, &TfrAlterTable::PNGButton7Click);
    connect(btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(btBack, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    reload();
}

TfrAlterTable::~TfrAlterTable() = default;

void TfrAlterTable::reload()
{
    mysql::Connection &c = console::connection();
    CDS->close();
    CDS->setData(c.query(QStringLiteral(" SELECT * FROM dbugridinterface WHERE tablename=") + c.quote(m_table)
                         + QStringLiteral(" ORDER BY dorder ")));
    PNGButton2->setEnabled(false);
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
        PNGButton2->setEnabled(false);
    });
}

void TfrAlterTable::PNGButton1Click()
{
    TransPnl1->setGeometry(rect());
    TransPnl1->show();
    TransPnl1->raise();
    Panel0->show();
    Panel0->raise();
    edtField->setFocus();
}

void TfrAlterTable::hideAddPanel()
{
    Panel0->hide();
    TransPnl1->hide();
}

void TfrAlterTable::PNGButton3Click()
{
    console::guarded(this, [&] {
        PNGButton2Click();
        if (!edtField->isModified())
            return;
        const admin::FieldKind kind = dblistBoxEx1->item(1)->checkState() == Qt::Checked ? admin::FieldKind::Number
                                                                                          : admin::FieldKind::Text;
        if (const admin::FieldRefusal refusal = admin::checkNewField(edtField->text(), edtTitle->text(), kind, edtWidth->text())) {
            ShowTips(refusal.text, 2000);
            (refusal.where == admin::FieldRefusal::Title ? edtTitle : refusal.where == admin::FieldRefusal::Width ? edtWidth
                                                                                                                  : edtField)
                ->setFocus();
            return;
        }
        admin::addField(console::connection(), admin::AdminAccount(), m_table, edtField->text(), edtTitle->text(), kind,
                        edtWidth->text());
        edtField->setModified(false);
        hideAddPanel();
        ShowTips(QStringLiteral("已增加了!"), 2000);
        reload();
        edtField->clear();
        edtTitle->clear();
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
    DBMemo1->setVisible(CDS->fieldByName(QStringLiteral("dfstyle"))->asInteger() > 1);
}

void TfrAlterTable::openInputType()
{
    console::guarded(this, [&] {
        if (CDS->isEmpty())
            return;
        TransPnl1->setGeometry(rect());
        TransPnl1->show();
        TransPnl1->raise();
        {
            const QSignalBlocker block(dblistBoxEx2);
            dblistBoxEx2->setCurrentRow(CDS->fieldByName(QStringLiteral("dfstyle"))->asInteger());
        }
        DBMemo1->setPlainText(CDS->fieldByName(QStringLiteral("picklist"))->asString());
        showPickList();
        Panel1->move((width() - Panel1->width()) / 2, (height() - Panel1->height()) / 2 + 10);
        Panel1->show();
        Panel1->raise();
    });
}

void TfrAlterTable::PNGButton6Click()
{
    console::guarded(this, [&] {
        data::TField *picklist = CDS->fieldByName(QStringLiteral("picklist"));
        if (picklist->asString() != DBMemo1->toPlainText()) {
            CDS->edit();
            picklist->setAsString(DBMemo1->toPlainText());
        }
        if (CDS->fieldByName(QStringLiteral("dfstyle"))->asInteger() == 3) {
            CDS->edit();
            CDS->fieldByName(QStringLiteral("keylist"))->setAsString(QString());
        }
        if (!save())
            return;
        ShowTips(QStringLiteral("已保存!"), 2000);
        Panel1->hide();
        TransPnl1->hide();
    });
}

void TfrAlterTable::PNGButton7Click()
{
    CDS->cancel();
    CDS->cancelUpdates();
    Panel1->hide();
    TransPnl1->hide();
    PNGButton2->setEnabled(false);
}

void TfrAlterTable::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    TransPnl1->setGeometry(rect());
    DBGrid1->setGeometry(10, 19, width() - 20, height() - 19 - 100);
    const int buttons = DBGrid1->geometry().bottom() + 30;
    PNGButton1->move(10, buttons);
    PNGButton2->move(20 + PNGButton1->width(), buttons);
    PNGButton5->move(30 + 2 * PNGButton1->width(), buttons);
    btClose->move(width() - btClose->width() - 1, 1);
    btBack->move(width() - btBack->width() - 10, height() - btBack->height() - 30);
    Panel0->setGeometry(width() - 384, 0, 384, height());
    Panel1->move((width() - Panel1->width()) / 2, (height() - Panel1->height()) / 2 + 10);
}

} // namespace folioman::console
