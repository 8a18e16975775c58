#include "StoreFrames.h"
#include "ui_frDeleteData.h"
#include "ui_frStoreList.h"
#include "ui_frStoreWork.h"

#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "DBGridEh.h"
#include "Dialogs.h"
#include "Error.h"
#include "GridColumn.h"
#include "KitFont.h"
#include "LiBox.h"
#include "ListPacket.h"
#include "PNGButton.h"
#include "RecordSearch.h"
#include "SqlText.h"
#include "StorePurge.h"
#include "StoreStatements.h"
#include "UseFrames.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::TClientDataSet;
using folioman::data::TField;

namespace {

struct PageText
{
    const char *title;
    const char *action;  // the work list's action button
    const char *toast;   // after n, once the changes are saved
    int toastTime;
    const char *listName; // object names of the category list and the work list
    const char *workName;
};

const PageText &textOf(StorePage page)
{
    static const PageText texts[] = {
        {"案卷入库", "立即入库", "条记录状态更改\r\r你选择的记录已标记为实体入库！", 600, "frStoreIn", "frStoreInData"},
        {"案卷出库", "立即出库", "条记录状态更改\r\r你选择的记录已标记为实体出库！", 600, "frStoreOut", "frStoreOutData"},
        {"鉴定销毁", "鉴定销毁", "条记录状态更改\r\r你选择的记录已标记为销毁 ！", 800, "frEvaluate", "frEvaluateData"},
        {"销毁清除", "开始销毁", "条销毁记录已清除 ！", 800, "frDelete", "frDeleteData"},
    };
    return texts[int(page)];
}

bool isStoreroom(StorePage page)
{
    return page == StorePage::StoreIn || page == StorePage::StoreOut;
}

QString shown(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The marks of the action column, in place of the ticked and unticked pictures: the state the
// list's action produces shows ticked, the opposite one unticked, anything else (a lent record,
// a volume kept from appraisal) as it is.
void setActionMarks(TColumnEh *column, StorePage page)
{
    switch (page) {
    case StorePage::StoreIn:
        column->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")});
        column->setPickList({QStringLiteral("□ 未入库"), QStringLiteral("√ 入库"), QStringLiteral("已借出")});
        break;
    case StorePage::StoreOut:
        column->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")});
        column->setPickList({QStringLiteral("√ 出库"), QStringLiteral("□ 在库"), QStringLiteral("已借出")});
        break;
    default:
        column->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")});
        column->setPickList({QStringLiteral("—"), QStringLiteral("□"), QStringLiteral("√ 销毁")});
        break;
    }
}

int producedValue(StorePage page)
{
    return page == StorePage::StoreIn ? 0 : page == StorePage::StoreOut ? -1 : 1;
}

void colourActionCells(TDBGridEh *grid, TClientDataSet *cds, StorePage page, const QString &field)
{
    grid->setCellParamsHandler([cds, page, field](int row, const TColumnEh &col, TCellParams &p) {
        if (col.FieldName().compare(field, Qt::CaseInsensitive) != 0 || !cds->active())
            return;
        const TField *f = cds->findField(field);
        if (!f)
            return;
        const int v = cds->valueAt(row, f->index()).toInt();
        if (v == producedValue(page)) {
            p.text = QColor(0, 0x80, 0);
            p.background = QColor(0xE0, 0xF4, 0xE0);
        } else if (isStoreroom(page) ? v >= 1 : v < 0) {
            p.text = QColor(0xC0, 0, 0);
        } else {
            p.text = QColor(0x60, 0x60, 0x60);
        }
    });
}

} // namespace

// ---- category list -----------------------------------------------------------------------

namespace {
constexpr int IconColumn = 32;
}

TCategoryBox::TCategoryBox(QWidget *parent) : TLiBox(parent)
{
    onAdjustItemRect = [](QRect &r) { r.setLeft(r.left() + IconColumn); };
}

void TCategoryBox::paintEvent(QPaintEvent *event)
{
    TLiBox::paintEvent(event);
    if (!cDM || !m_categories)
        return;
    QPainter p(viewport());
    for (int i = 0; i < count() && i < int(m_categories->size()); ++i) {
        const QRect row = visualItemRect(item(i));
        if (!row.intersects(viewport()->rect()))
            continue;
        const int index = m_categories->at(i)->ImageIndex;
        const int slot = index >= 1 && index <= 5 ? index : 0;
        if (slot >= cDM->FileIcons.size() || cDM->FileIcons.at(slot).isNull())
            continue;
        const QImage &icon = cDM->FileIcons.at(slot);
        const QRect column(row.left() + PaddingX, row.top(), IconColumn, row.height());
        p.drawImage(QPoint(column.center().x() - icon.width() / 2, column.center().y() - icon.height() / 2), icon);
    }
}

TfrStoreList::TfrStoreList(StorePage page, QWidget *parent)
    : TfrBase(parent), m_ui(std::make_unique<Ui::TfrStoreList>()), m_page(page)
{
    m_ui->setupUi(this);
    setObjectName(QString::fromLatin1(textOf(page).listName));
    Label0 = m_ui->Label0;
    Label1 = m_ui->Label1;
    Box1 = m_ui->Box1;
    ListBox1 = m_ui->ListBox1;
    Panel0 = m_ui->Panel0;
    Label0->setText(QString::fromUtf8(textOf(page).title));
    Label0->setFont(pixelFont(QStringLiteral("宋体"), 20, true));
    ListBox1->setCategories(&m_categories);
    setSubFramePanel(Panel0);
    bindDrag(Label0);
    bindDrag(Label1);

    folioman::data::DataPacket rows;
    cDM->QueryData(StoreCategorySql(page == StorePage::Evaluate || page == StorePage::Delete), rows);
    for (const auto &row : rows.rows) {
        // A category the operator has no right to is not listed at all.
        if (!Globals().CurrentUser.hasCategoryRight(row.value(4).toLongLong()))
            continue;
        auto d = std::make_unique<TTableDesc>();
        d->tablename = row.value(0).toString();
        d->content_desc = row.value(1).toString();
        d->ImageIndex = row.value(2).toInt();
        d->class_desc = row.value(3).toString();
        ListBox1->addItem(d->class_desc);
        m_categories.push_back(std::move(d));
    }
    connect(ListBox1, &TLiBox::changed, this, &TfrStoreList::ListBox1Change);

    if (m_categories.size() == 1) {
        ListBox1Change(0);
        if (isStoreroom(page))
            if (auto *work = qobject_cast<TfrStoreWork *>(WorkFrame()))
                work->setTitle(QString::fromUtf8(textOf(page).title));
    }
}

TfrStoreList::~TfrStoreList() = default;

void TfrStoreList::ListBox1Change(int index)
{
    if (index < 0 || index >= int(m_categories.size()))
        return;
    if (QWidget *w = window())
        if (QWidget *focus = w->focusWidget())
            focus->clearFocus();
    const TTableDesc &t = *m_categories.at(index);
    TfrBase *work = nullptr;
    switch (m_page) {
    case StorePage::StoreIn: work = new TfrStoreInData(t, Panel0); break;
    case StorePage::StoreOut: work = new TfrStoreOutData(t, Panel0); break;
    case StorePage::Evaluate: work = new TfrEvaluateData(t, Panel0); break;
    case StorePage::Delete: work = new TfrDeleteData(t.tablename, Panel0); break;
    }
    showSubFrame(work);
}

void TfrStoreList::subFrameClosed()
{
    // With one category the work list is the whole page: closing it closes the tab.
    if (m_categories.size() == 1)
        postKillFrame();
}

void TfrStoreList::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    // A long catalogue scrolls inside the box rather than running off the page.
    const int rows = qMax(1, int(m_categories.size()));
    Box1->setFixedHeight(qBound(1, rows * (ListBox1->ItemHeight + 4) + 8, qMax(1, height() - 160)));
    layout()->activate(); // the hint under the box moves with it now, not after the next pass
    update();
}

// ---- work list ---------------------------------------------------------------------------

TfrStoreWork::TfrStoreWork(StorePage page, const TTableDesc &table, QWidget *parent)
    : TfrBase(parent), Table(table), m_ui(std::make_unique<Ui::TfrStoreWork>()), m_page(page)
{
    m_ui->setupUi(this);
    setObjectName(QString::fromLatin1(textOf(page).workName));
    CDS = new TClientDataSet(this);
    PLeft = m_ui->PLeft;
    TreeView1 = m_ui->TreeView1;
    Panel1 = m_ui->Panel1;
    Label0 = m_ui->Label0;
    btClose = m_ui->btClose;
    Box1 = m_ui->Box1;
    btLayout = m_ui->btLayout;
    PNGButton6 = m_ui->PNGButton6;
    EditBox = m_ui->EditBox;
    Panel3 = m_ui->Panel3;
    Panel2 = m_ui->Panel2;
    DBGrid1 = m_ui->DBGrid1;
    Panel4 = m_ui->Panel4;
    Label3 = m_ui->Label3;
    btBack = m_ui->btBack;
    PNGButton8 = m_ui->PNGButton8;
    CheckBox1 = m_ui->CheckBox1;
    PLeft->setFixedWidth(Globals().GroupWidth > 0 ? Globals().GroupWidth : 200);
    Label0->setFont(pixelFont(QStringLiteral("宋体"), 18, true));
    PNGButton8->setCaption(QString::fromUtf8(textOf(page).action));
    PNGButton8->setToolTip(QString::fromUtf8(textOf(page).action));
    // The storeroom lists filter by storeroom state, appraisal by retention period.
    if (isStoreroom(page)) {
        RadioGroup1 = m_ui->RadioGroup1;
        RadioItems = new QButtonGroup(RadioGroup1);
        int i = 0;
        for (QRadioButton *r : {m_ui->RadioItem0, m_ui->RadioItem1, m_ui->RadioItem2, m_ui->RadioItem3})
            RadioItems->addButton(r, i++);
        setRadioIndex(page == StorePage::StoreIn ? 1 : 2);
        delete m_ui->RetentionRow;
        Label3->setText(QStringLiteral("点击状态格选择案卷,在存放位置格中输入存放位置。"));
    } else {
        ComboBox1 = m_ui->ComboBox1;
        CheckBox2 = m_ui->CheckBox2;
        const QString picks = cDM->GetPickList(QStringLiteral("Retention"));
        if (!picks.isEmpty())
            ComboBox1->addItems(picks.split(QLatin1Char(';')));
        ComboBox1->setCurrentIndex(-1);
        delete m_ui->RadioGroup1;
        Label3->setText(shown(QStringLiteral("鉴定销毁后,档案条目会临时标志销毁状态,不影响检索。 \r经过审批并清除销毁后,"
                                             "档案条目会标记为已清除(或直接删除)。")));
    }
    DBGrid1->setDataSet(CDS);
    DBGrid1->setRowHeight(28);
    DBGrid1->setTitleHeight(22);
    DBGrid1->setAllowDelete(false);

    readSettings();
    setupGrid();

    connect(EditBox, &TButtonEdit::buttonClicked, this, &TfrStoreWork::EditBoxButtonClick);
    connect(EditBox, &QLineEdit::returnPressed, this, &TfrStoreWork::EditBoxButtonClick);
    connect(PNGButton6, &TPNGButton::clicked, this, &TfrStoreWork::PNGButton6Click);
    connect(btLayout, &TPNGButton::clicked, this, &TfrStoreWork::btLayoutClick);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView1Change(n); });
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { DBGrid1CellClick(i.row(), i.column()); });
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrStoreWork::CheckBox1Click);
    connect(PNGButton8, &TPNGButton::clicked, this, &TfrStoreWork::PNGButton8Click);
    connect(btClose, &TPNGButton::clicked, this, &TfrStoreWork::btCloseClick);
    connect(btBack, &TPNGButton::clicked, this, &TfrStoreWork::btCloseClick);
}

TfrStoreWork::~TfrStoreWork() = default;

QString TfrStoreWork::actionField() const
{
    return isStoreroom(m_page) ? QStringLiteral("EntityStatus") : QStringLiteral("isdelete");
}

void TfrStoreWork::setTitle(const QString &title)
{
    Label0->setText(title);
}

int TfrStoreWork::radioIndex() const
{
    return RadioItems ? RadioItems->checkedId() : -1;
}

void TfrStoreWork::setRadioIndex(int index)
{
    if (RadioItems)
        if (QAbstractButton *b = RadioItems->button(index))
            b->setChecked(true);
}

void TfrStoreWork::readSettings()
{
    folioman::data::DataPacket p;
    cDM->QueryData(WorkListSettingsSql(Table.tablename), p);
    if (p.rows.isEmpty()) {
        folioman::win::ShowMessageBox(nullptr, QMessageBox::Information, QStringLiteral("提示"),
                                      Table.tablename + TableNotRegisteredText);
        Table.keywordfield.clear();
    } else {
        const auto &row = p.rows.first();
        Table.keywordfield = row.value(p.fieldIndex(QStringLiteral("keywordfield"))).toString();
        Table.keyworddescr = row.value(p.fieldIndex(QStringLiteral("keyworddescr"))).toString();
        Table.childtable = row.value(p.fieldIndex(QStringLiteral("childtable"))).toString().trimmed();
        NavFields = row.value(p.fieldIndex(QStringLiteral("groupfield"))).toString().trimmed();
    }
    EditBox->setHint(Table.keyworddescr);
    EditBox->setToolTip(Table.keyworddescr);
    Label0->setText(Table.content_desc);
    btLayout->setVisible(!NavFields.isEmpty());
}

void TfrStoreWork::setupGrid()
{
    cDM->LoadGridLayout(DBGrid1, Table.tablename);
    DBGrid1->setReadOnly(false);
    DBGrid1->setAllowEditing(true);
    DBGrid1->BeginUpdate();
    for (TColumnEh *c : DBGrid1->Columns())
        c->setReadOnly(true);
    auto ensure = [this](const QString &field, const QString &title) {
        TColumnEh *c = DBGrid1->ColumnByField(field);
        if (!c)
            c = DBGrid1->AddColumn(field, title);
        return c;
    };
    auto indexOf = [this](TColumnEh *c) {
        const auto &cols = DBGrid1->Columns();
        return int(std::find(cols.begin(), cols.end(), c) - cols.begin());
    };
    if (isStoreroom(m_page)) {
        TColumnEh *state = ensure(QStringLiteral("EntityStatus"), QStringLiteral("入库状态"));
        TColumnEh *place = ensure(QStringLiteral("WarehouseID"), QStringLiteral("存放位置"));
        state->setReadOnly(true);
        place->setReadOnly(false);
        place->setWidth(140);
        state->setWidth(90);
        // Both to the front, in the order of the layout turned round.
        TColumnEh *first = indexOf(state) < indexOf(place) ? state : place;
        TColumnEh *second = first == state ? place : state;
        DBGrid1->MoveColumn(indexOf(first), 0);
        DBGrid1->MoveColumn(indexOf(second), 0);
        setActionMarks(state, m_page);
    } else {
        TColumnEh *mark = DBGrid1->AddColumn(QStringLiteral("isdelete"), QStringLiteral("销毁"));
        mark->setWidth(60);
        mark->setReadOnly(true);
        DBGrid1->MoveColumn(indexOf(mark), 0);
        setActionMarks(mark, m_page);
    }
    DBGrid1->EndUpdate();
    colourActionCells(DBGrid1, CDS, m_page, actionField());
}

QString TfrStoreWork::SearchSql() const
{
    const QString filter = isStoreroom(m_page) ? StoreStateFilter(radioIndex())
                                               : RetentionFilter(ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText()
                                                                                                : QString());
    return WorkListSearchSql(Table, EditBox->text(), filter);
}

void TfrStoreWork::load(const QString &sql)
{
    LoadListPacket(CDS, DBGrid1, Panel2, sql);
    CDSAfterOpen();
}

void TfrStoreWork::CDSAfterOpen()
{
    Panel1->setFixedHeight(58);
    Panel4->setFixedHeight(85);
    Panel3->hide();
    const bool rows = CDS->active() && !CDS->isEmpty();
    DBGrid1->setVisible(rows);
    PNGButton8->setVisible(rows);
    CheckBox1->setVisible(rows);
    CheckBox1->setChecked(false);
}

void TfrStoreWork::EditBoxButtonClick()
{
    Panel3->hide();
    try {
        load(SearchSql());
        if (EditBox->isVisible())
            EditBox->setFocus();
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
    }
}

void TfrStoreWork::PNGButton6Click()
{
    Panel1->setFixedHeight(100);
    Panel2->hide();
    DBGrid1->hide();
    PLeft->hide();
    PNGButton8->hide();
    CheckBox1->hide();
    Panel3->show();
    Label0->show();
    if (isStoreroom(m_page))
        TreeView1->clear();
}

void TfrStoreWork::btLayoutClick()
{
    if (NavFields.isEmpty())
        return;
    try {
        if (TreeView1->topLevelItemCount() == 0) {
            folioman::data::DataPacket rows;
            cDM->QueryData(NavigationTreeSql(Table.tablename, FormalTreeScope(), NavFields), rows);
            BuildNavigationTree(TreeView1, rows, NavFields);
        }
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
        return;
    }
    PLeft->setVisible(!PLeft->isVisible());
    Label0->setVisible(!PLeft->isVisible());
    if (PLeft->isVisible())
        Panel3->hide();
}

void TfrStoreWork::TreeView1Change(QTreeWidgetItem *node)
{
    if (!node)
        return;
    Panel3->hide();
    try {
        // The node's records of the formal archive only, as the search lists them: a record of
        // the pre-archive library has no place in the storeroom yet.
        load(NavigationNodeSql(node, Table.tablename, FormalTreeScope(), NavFields, QString()));
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
    }
}

void TfrStoreWork::DBGrid1CellClick(int row, int column)
{
    const auto &cols = DBGrid1->Columns();
    if (!CDS->active() || row < 0 || row >= CDS->recordCount() || column < 0 || column >= int(cols.size()))
        return;
    if (cols.at(column)->FieldName().compare(actionField(), Qt::CaseInsensitive) != 0)
        return;
    TField *f = CDS->findField(actionField());
    if (!f)
        return;
    CDS->setRecNo(row + 1);
    const int v = f->isNull() ? (isStoreroom(m_page) ? -1 : 0) : f->asInteger();
    int next = v;
    if (isStoreroom(m_page)) {
        if (v >= 1)
            return; // a lent volume stays as it is
        next = v + 1 > 0 ? -1 : v + 1;
    } else {
        if (v < 0)
            return; // kept from appraisal
        next = v + 1 > 1 ? 0 : v + 1;
    }
    CDS->edit();
    f->setAsInteger(next);
    CDS->post();
}

void TfrStoreWork::CheckBox1Click()
{
    TField *f = CDS->findField(actionField());
    if (!CDS->active() || !f)
        return;
    const bool ticked = CheckBox1->isChecked();
    int value = 0;
    switch (m_page) {
    case StorePage::StoreIn: value = ticked ? 0 : -1; break;
    case StorePage::StoreOut: value = ticked ? -1 : 0; break;
    default: value = ticked ? 1 : 0; break;
    }
    const int current = CDS->recNo();
    CDS->disableControls();
    for (CDS->first(); !CDS->eof(); CDS->next()) {
        const int v = f->isNull() ? (isStoreroom(m_page) ? -1 : 0) : f->asInteger();
        // Lent volumes and volumes kept from appraisal stay as they are.
        if (isStoreroom(m_page) ? v >= 1 : v < 0)
            continue;
        if (v == value)
            continue;
        CDS->edit();
        f->setAsInteger(value);
        CDS->post();
    }
    if (current > 0)
        CDS->setRecNo(current);
    CDS->enableControls();
}

void TfrStoreWork::PNGButton8Click()
{
    if (!CDS->active())
        return;
    // A place still being typed counts: the button takes no focus, so the cell editor would
    // otherwise keep its text to itself.
    for (QLineEdit *editor : DBGrid1->viewport()->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            emit DBGrid1->itemDelegate()->commitData(editor);
    CDS->checkBrowseMode();
    // The count is of records: a record ticked and unticked again has not changed.
    const folioman::data::Delta delta = CDS->delta();
    const int n = int(delta.changes.size());
    if (n == 0) {
        CDS->mergeChangeLog();
        return;
    }
    int errors = 0;
    try {
        errors = cDM->ApplyDelta(Table.tablename, delta, QStringLiteral("row_id"));
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
        return;
    }
    if (errors != 0)
        return; // the change log stays for the next try
    CDS->mergeChangeLog();
    ShowTips(QString::number(n) + QString::fromUtf8(textOf(m_page).toast), textOf(m_page).toastTime);
    if (!isStoreroom(m_page))
        return; // a marked volume's documents are not marked
    try {
        const QString sql =
            StoreFollowUpSql(Table.tablename, Table.childtable, SavedVolumes(delta), m_page == StorePage::StoreOut);
        int code = 0;
        // A follow-up that failed leaves documents apart from their volumes: say so.
        if (!sql.isEmpty() && cDM->ExecCommand(sql, code) == 0 && code != 0) {
            ShowTips(cDM->LastError(), 2500);
            return;
        }
        if (m_page == StorePage::StoreOut)
            showClearedPlaces(delta);
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
    }
}

void TfrStoreWork::showClearedPlaces(const folioman::data::Delta &saved)
{
    // The volumes taken out have no place any more: the grid shows so without a change to send.
    TField *place = CDS->findField(QStringLiteral("WarehouseID"));
    if (!place)
        return;
    const int current = CDS->recNo();
    CDS->disableControls();
    for (const SavedVolume &v : SavedVolumes(saved)) {
        if (v.status >= 0 || !CDS->locate(QStringLiteral("row_id"), QVariantList{v.rowId}))
            continue;
        CDS->edit();
        place->setAsString(QString());
        CDS->post();
    }
    CDS->mergeChangeLog();
    if (current > 0 && current <= CDS->recordCount())
        CDS->setRecNo(current);
    CDS->enableControls();
}

void TfrStoreWork::btCloseClick()
{
    postKillFrame();
}

// ---- purge list --------------------------------------------------------------------------

TfrDeleteData::TfrDeleteData(const QString &table, QWidget *parent)
    : TfrBase(parent), m_ui(std::make_unique<Ui::TfrDeleteData>()), m_table(table)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frDeleteData"));
    CDS = new TClientDataSet(this);
    btClose = m_ui->btClose;
    Panel2 = m_ui->Panel2;
    DBGrid1 = m_ui->DBGrid1;
    Panel4 = m_ui->Panel4;
    Label3 = m_ui->Label3;
    btBack = m_ui->btBack;
    PNGButton8 = m_ui->PNGButton8;
    m_ui->Label0->setFont(pixelFont(QStringLiteral("宋体"), 18, true));
    Panel2->installEventFilter(this);
    DBGrid1->setDataSet(CDS);
    DBGrid1->setRowHeight(28);
    DBGrid1->setTitleHeight(22);
    DBGrid1->setReadOnly(true);

    connect(btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(btBack, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(PNGButton8, &TPNGButton::clicked, this, &TfrDeleteData::PNGButton8Click);

    cDM->LoadGridLayout(DBGrid1, m_table);
    DBGrid1->BeginUpdate();
    TColumnEh *mark = DBGrid1->AddColumn(QStringLiteral("isdelete"), QStringLiteral("销毁"));
    mark->setWidth(60);
    mark->setReadOnly(true);
    DBGrid1->MoveColumn(int(DBGrid1->Columns().size()) - 1, 0);
    setActionMarks(mark, StorePage::Delete);
    DBGrid1->EndUpdate();
    colourActionCells(DBGrid1, CDS, StorePage::Delete, QStringLiteral("isdelete"));
    load();
}

TfrDeleteData::~TfrDeleteData() = default;

void TfrDeleteData::load()
{
    cDM->QueryData(QStringLiteral(" SELECT *  FROM  ") + SqlIdentifier(m_table)
                       + QStringLiteral(" WHERE  isdelete =1 "),
                   *CDS);
    DBGrid1->ClearSortMarkers();
    const bool rows = !CDS->isEmpty();
    DBGrid1->setVisible(rows);
    PNGButton8->setVisible(rows);
    Panel2->setVisible(!rows);
}

bool TfrDeleteData::eventFilter(QObject *watched, QEvent *event)
{
    // The notice "没有鉴定销毁记录" closes the list when clicked, as 返回 does.
    if (watched == Panel2 && event->type() == QEvent::MouseButtonRelease) {
        postKillFrame();
        return true;
    }
    return TfrBase::eventFilter(watched, event);
}

void TfrDeleteData::PNGButton8Click()
{
    PurgePlan plan;
    try {
        plan = PlanPurge(*cDM, m_table);
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
        return;
    }
    const QString held = plan.refused.isEmpty()
                             ? QString()
                             : QString::number(plan.refused.size())
                                   + QStringLiteral("条案卷借出中或在利用登记中,不能销毁。");
    if (plan.volumes() == 0) {
        if (!held.isEmpty())
            ShowTips(held, 2500);
        return;
    }
    QString question = QStringLiteral("要彻底销毁") + QString::number(plan.volumes())
                       + QStringLiteral("条档案吗?其下级条目、利用记录和附件一并删除,不能恢复。");
    if (!held.isEmpty())
        question += QLatin1Char('\n') + held;
    if (!fmMain)
        return;
    QPointer<TfrDeleteData> self(this);
    const QList<int> asked = plan.records.first();
    fmMain->ShowConfirm(question, [self, asked](TPNGButton *pressed) {
        if (!self || !pressed || pressed->Tag != 1)
            return;
        // Read again: a volume lent or collected while the question was open stays, and
        // nothing the operator was not asked about goes.
        PurgePlan plan;
        try {
            plan = PlanPurge(*cDM, self->m_table, &asked);
        } catch (const folioman::Error &e) {
            ShowTips(e.text(), 2500);
            return;
        }
        if (plan.volumes() == 0)
            return;
        int code = 0;
        const int done = cDM->ExecCommand(plan.sql(), code);
        if (done <= 0 || code != 0) {
            if (code != 0)
                ShowTips(cDM->LastError(), 2500);
            return;
        }
        // The rows are gone for good: only now may their files go.
        RemoveFolders(plan.folders());
        ShowTips(QString::number(plan.volumes()) + QStringLiteral("条销毁记录已清除 ！"), 800);
        self->load();
    });
}

// ---- registration ------------------------------------------------------------------------

void RegisterStorePages()
{
    const QString store = QStringLiteral("folioman::client::TfrStoreMenu");
    const QString custody = QStringLiteral("folioman::client::TfrCustodianMenu");
    TUseMenu::RegisterPage(store, 1, [](TUseContainer *c, QWidget *parent) -> QWidget * {
        auto *page = new TfrStoreIn(parent);
        page->HostFrame = c;
        return page;
    });
    TUseMenu::RegisterPage(store, 2, [](TUseContainer *c, QWidget *parent) -> QWidget * {
        auto *page = new TfrStoreOut(parent);
        page->HostFrame = c;
        return page;
    });
    TUseMenu::RegisterPage(custody, 1, [](TUseContainer *, QWidget *parent) -> QWidget * { return new TfrEvaluate(parent); });
    TUseMenu::RegisterPage(custody, 2, [](TUseContainer *, QWidget *parent) -> QWidget * { return new TfrDelete(parent); });
}

} // namespace folioman::client
