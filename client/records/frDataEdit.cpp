#include "frDataEdit.h"
#include "ui_frDataEdit.h"

#include "ListPacket.h"

#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "DBGridEh.h"
#include "Error.h"
#include "GridColumn.h"
#include "Messages.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "TrPanel.h"
#include "WaitCursor.h"
#include "cDM.h"
#include "fmShowTop.h"
#include "frEditCode.h"
#include "fmMain.h"
#include "frPrintItem.h"
#include "frDataItem.h"
#include "frDataSubdoc.h"
#include "frAttachUpload.h"
#include "CommonRoutines.h"
#include "SheetImport.h"
#include "frDataCombine.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTreeWidget>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::TClientDataSet;
using folioman::data::TField;

namespace {

} // namespace

TfrRecordList::TfrRecordList(int library, const QString &table, QWidget *parent, bool oneLevel)
    : QFrame(parent), m_library(library), m_combineTicks(nullptr, QStringLiteral("combine")),
      m_archiveTicks(nullptr, QStringLiteral("archiving")), m_ui(std::make_unique<Ui::TfrRecordList>())
{
    CDS = new TClientDataSet(this);
    m_combineTicks = TickColumn(CDS, QStringLiteral("combine"));
    m_archiveTicks = TickColumn(CDS, QStringLiteral("archiving"));
    buildScreen();
    m_chain = WalkChain(table);
    // A one-level list keeps its table's descriptor (with its child table) and no level below.
    if (oneLevel && m_chain.size() > 1)
        m_chain.resize(1);
    for (const auto &d : m_chain) {
        auto *item = new QListWidgetItem(d->content_desc, ListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ListBox1->setVisible(m_chain.size() > 1);
    if (!m_chain.empty())
        SelectLevel(0);
    // Search fields saved from any frame's settings page hold here too, in either library.
    connect(cDM, &TcDM::searchFieldsChanged, this, [this](const QString &t, const QString &fields, const QString &captions) {
        for (const auto &d : m_chain)
            if (d->tablename.compare(t, Qt::CaseInsensitive) == 0) {
                d->keywordfield = fields;
                d->keyworddescr = captions;
            }
        if (m_current && m_current->tablename.compare(t, Qt::CaseInsensitive) == 0) {
            EditBox->setHint(captions);
            EditBox->setToolTip(captions);
        }
    });
}

TfrRecordList::~TfrRecordList() = default;

TfrEditCode *TfrRecordList::EditCodePage() const
{
    return m_editCode.data();
}

void TfrRecordList::buildScreen()
{
    m_ui->setupUi(this);
    PLeft = m_ui->PLeft;
    TreeView1 = m_ui->TreeView1;
    Panel1 = m_ui->Panel1;
    Label0 = m_ui->Label0;
    Box1 = m_ui->Box1;
    btLayout = m_ui->btLayout;
    EditBox = m_ui->EditBox;
    btOption = m_ui->btOption;
    PNGButton6 = m_ui->PNGButton6;
    DBGrid1 = m_ui->DBGrid1;
    Panel2 = m_ui->Panel2;
    Panel3 = m_ui->Panel3;
    ListBox1 = m_ui->ListBox1;
    HelpLabel = m_ui->HelpLabel;
    Panel4 = m_ui->Panel4;
    btSub = m_ui->btSub;
    btSub2 = m_ui->btSub2;
    PNGButton1 = m_ui->PNGButton1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton3 = m_ui->PNGButton3;
    btPrint = m_ui->btPrint;
    btCombine = m_ui->btCombine;
    PNGButton7 = m_ui->PNGButton7;
    btArchive = m_ui->btArchive;
    ProgressBar1 = m_ui->ProgressBar1;
    btCancelImport = m_ui->btCancelImport;
    Box4 = m_ui->Box4;
    Label1 = m_ui->Label1;
    PNGButton8 = m_ui->PNGButton8;
    btCloselayer1 = m_ui->btCloselayer1;
    CheckBox1 = m_ui->CheckBox1;
    TransPnl1 = m_ui->TransPnl1;
    Panel5 = m_ui->Panel5;
    Panel0 = m_ui->Panel0;

    // The tree is as wide as the account's setting asks.
    PLeft->setFixedWidth(Globals().GroupWidth > 0 ? Globals().GroupWidth : 200);
    DBGrid1->setDataSet(CDS);
    DBGrid1->setReadOnly(true);
    DBGrid1->setMultiSelect(true);
    DBGrid1->setRowHeight(28);
    DBGrid1->setTitleHeight(22);
    btArchive->setVisible(m_library == 0);
    Panel4->installEventFilter(this);
    // The layers and overlays lie over the widgets laid out beneath them.
    for (QWidget *w : std::initializer_list<QWidget *>{Box4, btCloselayer1, TransPnl1, Panel5, Panel0})
        w->raise();

    connect(EditBox, &TButtonEdit::buttonClicked, this, &TfrRecordList::EditBoxButtonClick);
    connect(EditBox, &QLineEdit::returnPressed, this, &TfrRecordList::EditBoxButtonClick);
    connect(EditBox, &QLineEdit::textEdited, Panel2, &QWidget::hide);
    connect(btLayout, &TPNGButton::clicked, this, &TfrRecordList::btLayoutClick);
    connect(PNGButton6, &TPNGButton::clicked, this, &TfrRecordList::PNGButton6Click);
    connect(PNGButton1, &TPNGButton::clicked, this, [this] {
        PNGButton1Click();
        OpenRecordForm();
    });
    DBGrid1->viewport()->installEventFilter(this);
    connect(PNGButton7, &TPNGButton::clicked, this, &TfrRecordList::PNGButton7Click);
    connect(this, &TfrRecordList::printRequested, this, &TfrRecordList::PrintWithTemplate);
    connect(this, &TfrRecordList::subListRequested, this, &TfrRecordList::OpenSubdocList);
    connect(btPrint, &TPNGButton::clicked, this, &TfrRecordList::btPrintClick);
    connect(btSub, &TPNGButton::clicked, this, &TfrRecordList::btSubClick);
    connect(btSub2, &TPNGButton::clicked, this, &TfrRecordList::btSubClick);
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrRecordList::PNGButton3Click);
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, [this] {
        if (CDS->active() && m_current)
            cDM->SaveGridLayout(DBGrid1, m_current->tablename);
    });
    EditBox->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) {
        // Only a click on the node's text lists its records; beside it the click only clears
        // the selection.
        const QRect row = TreeView1->visualItemRect(n);
        const QRect text(row.left(), row.top(), TreeView1->fontMetrics().horizontalAdvance(n->text(0)) + 8, row.height());
        if (!text.contains(m_treePress)) {
            TreeView1->clearSelection();
            return;
        }
        TreeView1Change(n);
    });
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { ListBox1Click(ListBox1->row(i)); });
    connect(btCombine, &TPNGButton::clicked, this, &TfrRecordList::btCombineClick);
    connect(PNGButton8, &TPNGButton::clicked, this, &TfrRecordList::PNGButton8Click);
    connect(btCloselayer1, &TPNGButton::clicked, this, &TfrRecordList::btCloselayer1Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrRecordList::CheckBox1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrRecordList::PNGButton2Click);
    connect(btCancelImport, &TPNGButton::clicked, this, [this] { m_importCancelled = true; });
}

void TfrRecordList::SelectLevel(int index)
{
    if (index < 0 || index >= int(m_chain.size()))
        return;
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setCheckState(i == index ? Qt::Checked : Qt::Unchecked);
    m_current = m_chain.at(index).get();
    m_parent = index > 0 ? m_chain.at(index - 1).get() : nullptr;
    EditBox->setHint(m_current->keyworddescr);
    EditBox->setToolTip(m_current->keyworddescr);
    Label0->setText(m_current->content_desc);
    ReadTableSettings(*m_current, m_settings);
    m_settings.copyfield.replace(QLatin1Char(','), QLatin1Char(';'));
    btLayout->setVisible(!m_settings.groupfield.isEmpty());
    CDS->close();
    TreeView1->clear();
    setupColumns();
    m_watched.clear();
    if (!m_settings.jscript.isEmpty())
        m_watched = CollectWatchedFields(m_settings.jscript, m_captions);
}

void TfrRecordList::ListBox1Click(int index)
{
    SelectLevel(index);
    Box4->hide();
    m_combineTicks.Begin();
    // The combine button shows only once a level was chosen by hand.
    btCombine->setVisible(m_current && m_current->cancombine);
}

void TfrRecordList::setupColumns()
{
    cDM->LoadGridLayout(DBGrid1, m_current->tablename);
    DBGrid1->setReadOnly(true);
    m_captions.clear();
    for (TColumnEh *c : DBGrid1->Columns())
        m_captions.append({c->Title(), c->FieldName()});
    btSub->hide();
    DBGrid1->setFloatingButton(nullptr, nullptr);
    if (HasChildLevel()) {
        DBGrid1->setFrozenCols(1);
        btSub2->setCaption(m_current->entity_unit);
        btSub->setCaption(m_current->entity_unit);
        btSub->setToolTip(QStringLiteral("查看") + m_current->entity_unit + QStringLiteral("目录"));
        DBGrid1->BeginUpdate();
        TColumnEh *btn = DBGrid1->AddColumn(QStringLiteral("btn"), QStringLiteral("层次"));
        btn->setWidth(42);
        btn->setReadOnly(true);
        DBGrid1->MoveColumn(int(DBGrid1->Columns().size()) - 1, 0);
        DBGrid1->EndUpdate();
        DBGrid1->setFloatingButton(btSub, btn, 42);
    }
    SetupSpecialColumns();
}

void TfrRecordList::SetupSpecialColumns()
{
    if (TColumnEh *c = DBGrid1->ColumnByField(QStringLiteral("EntityStatus"))) {
        c->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        c->setPickList({QStringLiteral("未入库"), QStringLiteral("在库"), QStringLiteral("借出")});
        c->setVisible(m_library == 1);
    }
    if (TColumnEh *c = DBGrid1->ColumnByField(QStringLiteral("combine"))) {
        c->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QString()});
        c->setPickList({QStringLiteral("已组卷"), QStringLiteral("未组卷"), QStringLiteral("在组卷")});
        c->setReadOnly(true);
    }
    DBGrid1->setCellParamsHandler([this](int row, const TColumnEh &col, TCellParams &p) {
        if (!CDS->active())
            return;
        // The pre-archive lists tick archiving as well as combine.
        if (col.FieldName().compare(m_combineTicks.Field(), Qt::CaseInsensitive) == 0
            || (m_library == 0 && col.FieldName().compare(m_archiveTicks.Field(), Qt::CaseInsensitive) == 0)) {
            if (const TField *f = CDS->findField(col.FieldName()))
                p.picture = TickColumn::Picture(CDS->valueAt(row, f->index()).toInt());
            return;
        }
        if (col.FieldName().compare(QLatin1String("EntityStatus"), Qt::CaseInsensitive) != 0)
            return;
        const TField *f = CDS->findField(QStringLiteral("EntityStatus"));
        if (!f)
            return;
        switch (CDS->valueAt(row, f->index()).toInt()) {
        case 0: p.text = QColor(0x80, 0x80, 0x80); break;
        case 1: p.text = QColor(0, 0, 0xFF); break;
        default: p.text = QColor(0xFF, 0, 0); break;
        }
    });
}

void TfrRecordList::loadPacket(const QString &sql)
{
    LoadListPacket(CDS, DBGrid1, Panel2, sql);
    CDSAfterOpen();
}

QString TfrRecordList::SearchSql(const QString &text) const
{
    SearchParams p;
    p.base = SearchBase();
    p.firstConnector = QStringLiteral(" AND ");
    p.nextConnector = QStringLiteral(" AND ");
    p.keywordFields = m_current->keywordfield;
    p.orderField = m_current->orderField;
    p.limit = true;
    return KeywordSearchSql(p, text);
}

void TfrRecordList::EditBoxButtonClick()
{
    if (!m_current)
        return;
    Panel3->hide();
    try {
        loadPacket(SearchSql(EditBox->text()));
        if (EditBox->isVisible())
            EditBox->setFocus();
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
    }
    TreeView1->clearSelection();
}

QString TfrRecordList::TreeScope() const
{
    return m_library == 1 ? FormalTreeScope() : PrepareTreeScope(Globals().CurrentUser.user_able3);
}

QString TfrRecordList::NodeOrder() const
{
    return m_current ? m_current->orderField : QString();
}

void TfrRecordList::btLayoutClick()
{
    if (!m_current)
        return;
    if (TreeView1->topLevelItemCount() == 0) {
        folioman::data::DataPacket rows;
        cDM->QueryData(NavigationTreeSql(m_current->tablename, TreeScope(), m_settings.groupfield), rows);
        BuildNavigationTree(TreeView1, rows, m_settings.groupfield);
    }
    PLeft->setVisible(!PLeft->isVisible());
    Label0->setVisible(!PLeft->isVisible());
    if (PLeft->isVisible())
        Panel3->hide();
}

void TfrRecordList::TreeView1Change(QTreeWidgetItem *node)
{
    if (!node || !m_current)
        return;
    Panel3->hide();
    loadPacket(NavigationNodeSql(node, m_current->tablename, TreeScope(), m_settings.groupfield, NodeOrder()));
}

void TfrRecordList::UpdateButtons()
{
    Panel1->setFixedHeight(58);
    Panel4->setFixedHeight(85);
    Panel3->hide();
    const bool records = CDS->active() && !CDS->isEmpty();
    DBGrid1->setVisible(records);
    btSub2->setVisible(records && HasChildLevel());
    btPrint->setVisible(records);
    ButtonsUpdated(records);
}

void TfrRecordList::CDSAfterOpen()
{
    UpdateButtons();
    m_watchedValues.clear();
    for (const QString &name : m_watched) {
        if (TField *f = CDS->findField(name))
            f->onChange = [this](TField &) { CalcArchiveNo(); };
    }
}

void TfrRecordList::CalcArchiveNo()
{
    if (CDS->controlsDisabled() || m_watched.isEmpty() || !CDS->findField(QStringLiteral("ArchiveNo")))
        return;
    QStringList captions;
    QStringList values;
    for (const QString &name : m_watched) {
        QString caption;
        for (const auto &[c, f] : m_captions)
            if (f == name) {
                caption = c;
                break;
            }
        captions << caption;
        TField *field = CDS->findField(name);
        values << (field ? field->asString() : QString());
    }
    const FormulaResult r = RunFormula(*cDM->ScriptEngine(), captions, values, m_settings.jscript);
    if (!r.ok) {
        ShowTips(r.toast, 2500);
        return;
    }
    if (CDS->state() == folioman::data::DataSetState::Browse)
        CDS->edit();
    CDS->fieldByName(QStringLiteral("ArchiveNo"))->setAsString(r.number);
}

void TfrRecordList::PNGButton1Click()
{
    if (!m_current)
        return;
    if (!CDS->active())
        loadPacket(QStringLiteral(" SELECT *  FROM ") + SqlIdentifier(m_current->tablename).mid(1).chopped(1)
                   + QStringLiteral("  Limit 0   "));
    CDS->checkBrowseMode();
    // Carry-over: the fields of the record the user stood on start the new record.
    QStringList carry;
    if (!m_settings.copyfield.isEmpty())
        carry = NavigationFields(m_settings.copyfield);
    m_carry.clear();
    if (!carry.isEmpty() && !CDS->isEmpty())
        for (const QString &name : carry)
            if (TField *f = CDS->findField(name))
                m_carry << f->asVariant();
    CDS->append();
    if (!m_carry.isEmpty()) {
        int i = 0;
        for (const QString &name : carry)
            if (TField *f = CDS->findField(name)) {
                // an empty field is not carried: as NULL it would refuse a column with a default
                const QVariant value = m_carry.value(i++);
                if (!value.isNull())
                    f->setAsVariant(value);
            }
    }
    if (TField *f = CDS->findField(QStringLiteral("oper")))
        f->setAsString(Globals().CurrentUser.user_oper);
    SetNewRecordValues();
    UpdateButtons();
    DBGrid1->show();
}

void TfrRecordList::PNGButton6Click()
{
    DBGrid1->hide();
    Panel2->hide();
    PLeft->hide();
    btSub2->hide();
    Panel3->show();
    Panel1->setFixedHeight(100);
    Label0->show();
    TreeView1->clear();
}

void TfrRecordList::PNGButton7Click()
{
    if (!RequireRight(RightNumbering, 2500))
        return;
    if (!m_current || m_editCode)
        return;
    m_editCode = TfrEditCode::CreateIn(this, m_library, m_current->tablename, Panel5);
    placeOverlays();
    TransPnl1->show();
    TransPnl1->raise();
    Panel5->show();
    Panel5->raise();
}

void TfrRecordList::btPrintClick()
{
    if (!CDS->active() || CDS->isEmpty()) {
        ShowTips(NoPrintText, 500);
        return;
    }
    emit printRequested(m_current->tablename);
}

void TfrRecordList::PrintWithTemplate(const QString &table)
{
    // The print page works on its own copy of the chosen rows, so a search run while the preview
    // is open cannot pull the rows from under it; the copy lives as long as the overlay's pages.
    auto *rows = cDM->CopyGridRows(DBGrid1);
    rows->setParent(Panel0);
    QStringList extra;
    for (int i = 0; i < CDS->fieldCount(); ++i) {
        const QString name = CDS->field(i)->fieldName();
        QString caption;
        for (const auto &c : m_captions)
            if (c.second.compare(name, Qt::CaseInsensitive) == 0) {
                caption = c.first;
                break;
            }
        extra << name + QLatin1Char('=') + FieldToReportLiteral(folioman::data::FieldType::String, caption, caption);
    }
    TfrPrintItem::PrintRecords(this, rows, Panel0, table, QString(), extra);
}

void TfrRecordList::btSubClick()
{
    if (!CDS->active() || CDS->isEmpty() || !HasChildLevel())
        return;
    if (TField *id = CDS->findField(QStringLiteral("row_id")))
        emit subListRequested(id->asInteger());
}

void TfrRecordList::PNGButton3Click()
{
    if (m_current)
        TfrAttachUpload::ShowIn(this, Panel0, m_current->tablename, TreeScope());
}

void TfrRecordList::OpenRecordForm()
{
    if (!m_current || !CDS->active() || CDS->isEmpty())
        return;
    // One form per list: a second request brings the open one to the front.
    if (auto *open = Panel0->findChild<TfrDataItem *>(QString(), Qt::FindDirectChildrenOnly)) {
        Panel0->show();
        Panel0->raise();
        open->raise();
        return;
    }
    Panel0->setGeometry(rect());
    Panel0->show();
    Panel0->raise();
    if (m_library == 1)
        TfrDataItem::CreateIn(this, Panel0, m_current, CDS);
    else
        TfrPrepareItem::CreateIn(this, Panel0, m_current, CDS);
}

void TfrRecordList::OpenSubdocList(int rowId)
{
    if (!m_current || !CDS->active() || CDS->isEmpty())
        return;
    TfrDataSubdoc *list = SubdocList();
    if (!list) {
        Panel0->setGeometry(rect());
        list = m_library == 1 ? TfrDataSubdoc::CreateIn(this, Panel0, m_current, CDS)
                              : TfrPrepareSubdoc::CreateIn(this, Panel0, m_current, CDS);
        if (!list)
            return;
        if (list->CopyField() == m_settings.copyfield)
            list->CarryValue = m_carry;
        list->LoadDocuments(rowId);
    }
    list->show();
    Panel0->show();
    Panel0->raise();
    list->raise();
}

TfrDataSubdoc *TfrRecordList::SubdocList() const
{
    return Panel0->findChild<TfrDataSubdoc *>(QString(), Qt::FindDirectChildrenOnly);
}

TfrDataItem *TfrRecordList::RecordForm() const
{
    return Panel0->findChild<TfrDataItem *>(QString(), Qt::FindDirectChildrenOnly);
}

bool TfrRecordList::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == Panel4 && e->type() == QEvent::Resize) {
        Box4->setGeometry(Panel4->rect());
        btCloselayer1->move(Box4->width() - btCloselayer1->width() - 9, 3);
        if (ArchiveLayer)
            ArchiveLayer->setGeometry(Panel4->rect());
    }
    if (watched == DBGrid1->viewport() && ArchiveLayerShown() && m_archiveTicks.GridMouseEvent(DBGrid1, e))
        return true;
    if (watched == DBGrid1->viewport() && CombineLayerShown() && m_combineTicks.GridMouseEvent(DBGrid1, e))
        return true;
    if (watched == DBGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        const int at = DBGrid1->columnAt(static_cast<QMouseEvent *>(e)->position().toPoint().x());
        const TColumnEh *hit = nullptr;
        for (const TColumnEh *c : DBGrid1->Columns())
            if (DBGrid1->columnIndex(c) == at)
                hit = c;
        if (CellOpensForm(hit))
            OpenRecordForm();
    }
    if (watched == TreeView1->viewport() && e->type() == QEvent::MouseButtonPress)
        m_treePress = static_cast<QMouseEvent *>(e)->position().toPoint();
    if (watched == EditBox) {
        if (e->type() == QEvent::MouseButtonDblClick)
            EditBox->clear();
        if (e->type() == QEvent::MouseButtonPress)
            Panel2->hide();
    }
    return QFrame::eventFilter(watched, e);
}

void TfrRecordList::placeOverlays()
{
    const int w = std::min(m_combineForm ? 700 : 450, width());
    Panel5->setGeometry(width() - w, 0, w, height());
    Panel0->setGeometry(rect());
    for (QObject *o : Panel0->children())
        if (auto *page = qobject_cast<QWidget *>(o))
            page->setGeometry(Panel0->rect());
    TransPnl1->setGeometry(0, 0, width() - w, height());
    if (m_editCode)
        m_editCode->setGeometry(Panel5->rect());
    if (m_combineForm)
        m_combineForm->setGeometry(Panel5->rect());
}

void TfrRecordList::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    placeOverlays();
}

void TfrRecordList::killFrame(QObject *child)
{
    Q_UNUSED(child);
    Panel5->hide();
    Panel0->hide();
    TransPnl1->hide();
    qDeleteAll(Panel0->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
    if (m_editCode)
        delete m_editCode.data();
    if (m_combineForm)
        delete m_combineForm.data();
    if (m_current)
        EditBox->setHint(m_current->keyworddescr);
    if (CDS->active())
        UpdateButtons();
}

bool TfrRecordList::event(QEvent *e)
{
    if (int(e->type()) == folioman::win::WM_KILLFRAME) {
        killFrame(reinterpret_cast<QObject *>(static_cast<folioman::win::TMessageEvent *>(e)->wParam()));
        return true;
    }
    return QFrame::event(e);
}

// The ticks.

void TickColumn::Begin()
{
    m_ticked.clear();
    m_dragging = false;
    m_lastRow = -1;
}

bool TickColumn::setCurrent(int value)
{
    TField *f = m_data->findField(m_field);
    TField *id = m_data->findField(QStringLiteral("row_id"));
    if (!f || !id || m_data->isEmpty() || f->asInteger() < 0)
        return false;
    if (f->asInteger() != value) {
        m_data->edit();
        f->setAsInteger(value);
        m_data->post();
    }
    if (value == 1)
        m_ticked.insert(id->asInteger());
    else
        m_ticked.remove(id->asInteger());
    return true;
}

bool TickColumn::ToggleCurrent()
{
    const TField *f = m_data->findField(m_field);
    if (!f || m_data->isEmpty())
        return false;
    const int next = f->asInteger() + 1;
    return setCurrent(next > 1 ? 0 : next);
}

void TickColumn::SetAll(bool on)
{
    if (!m_data->active() || m_data->isEmpty())
        return;
    // A row that cannot be ticked must not leave the grid frozen under a wait cursor.
    const folioman::kit::WaitCursor wait;
    m_data->disableControls();
    const auto enable = qScopeGuard([this] { m_data->enableControls(); });
    const int at = m_data->recNo();
    for (m_data->first(); !m_data->eof(); m_data->next())
        setCurrent(on ? 1 : 0);
    m_data->setRecNo(at);
}

QList<int> TickColumn::TickedRowIds() const
{
    QList<int> ids;
    if (!m_data->active())
        return ids;
    const TField *f = m_data->findField(m_field);
    const TField *id = m_data->findField(QStringLiteral("row_id"));
    if (!f || !id)
        return ids;
    for (int row = 0; row < m_data->recordCount(); ++row) {
        const int rowId = m_data->valueAt(row, id->index()).toInt();
        if (m_data->valueAt(row, f->index()).toInt() == 1 && m_ticked.contains(rowId))
            ids << rowId;
    }
    return ids;
}

bool TickColumn::GridMouseEvent(TDBGridEh *grid, QEvent *e)
{
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick && e->type() != QEvent::MouseMove
        && e->type() != QEvent::MouseButtonRelease)
        return false;
    auto *me = static_cast<QMouseEvent *>(e);
    if (e->type() == QEvent::MouseButtonRelease) {
        const bool was = m_dragging;
        m_dragging = false;
        return was;
    }
    const QModelIndex at = grid->cellAt(me->position().toPoint());
    if (e->type() == QEvent::MouseMove) {
        if (!m_dragging || !(me->buttons() & Qt::LeftButton) || !at.isValid() || at.row() == m_lastRow)
            return m_dragging;
        m_lastRow = at.row();
        m_data->setRecNo(at.row() + 1);
        ToggleCurrent();
        grid->viewport()->update();
        return true;
    }
    if (me->button() != Qt::LeftButton || !at.isValid() || at.column() >= int(grid->Columns().size())
        || grid->Columns().at(at.column())->FieldName().compare(m_field, Qt::CaseInsensitive) != 0)
        return false;
    // The second press of a double click has toggled the tick already; the double click itself
    // must not open the record form.
    if (e->type() == QEvent::MouseButtonDblClick)
        return true;
    m_data->setRecNo(at.row() + 1);
    ToggleCurrent();
    m_dragging = true;
    m_lastRow = at.row();
    grid->viewport()->update();
    return true;
}

QPixmap TickColumn::Picture(int value)
{
    static const QPixmap pictures[3] = {[] {
                                            QPixmap p(16, 16);
                                            p.fill(Qt::transparent);
                                            QPainter g(&p);
                                            g.setPen(QColor(0x80, 0x80, 0x80));
                                            g.setBrush(Qt::white);
                                            g.drawRect(1, 1, 13, 13);
                                            return p;
                                        }(),
                                        [] {
                                            QPixmap p(16, 16);
                                            p.fill(Qt::transparent);
                                            QPainter g(&p);
                                            g.setRenderHint(QPainter::Antialiasing);
                                            g.setPen(QColor(0x20, 0x60, 0xC0));
                                            g.setBrush(Qt::white);
                                            g.drawRect(1, 1, 13, 13);
                                            g.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2));
                                            g.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
                                            return p;
                                        }(),
                                        [] {
                                            QPixmap p(16, 16);
                                            p.fill(Qt::transparent);
                                            QPainter g(&p);
                                            g.setPen(QColor(0xA0, 0xA0, 0xA0));
                                            g.setBrush(QColor(0xD8, 0xD8, 0xD8));
                                            g.drawRect(1, 1, 13, 13);
                                            g.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
                                            g.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
                                            return p;
                                        }()};
    return pictures[value == 0 ? 0 : value == 1 ? 1 : 2];
}

// Combining.

bool TfrRecordList::CombineLayerShown() const
{
    return Box4->isVisible();
}

void TfrRecordList::btCombineClick()
{
    if (!m_current)
        return;
    if (CombineLayerShown()) {
        reloadCombineLayer();
        return;
    }
    DBGrid1->BeginUpdate();
    if (!m_current->orderField.isEmpty()) {
        DBGrid1->setReadOnly(false);
        for (TColumnEh *c : DBGrid1->Columns())
            c->setReadOnly(c->FieldName().compare(m_current->orderField, Qt::CaseInsensitive) != 0);
    }
    TColumnEh *tick = DBGrid1->AddColumn(m_combineTicks.Field(), QStringLiteral("选择"));
    tick->setWidth(42);
    tick->setReadOnly(true);
    DBGrid1->MoveColumn(int(DBGrid1->Columns().size()) - 1, 0);
    DBGrid1->EndUpdate();
    Box4->setGeometry(Panel4->rect());
    btCloselayer1->move(Box4->width() - btCloselayer1->width() - 9, 3);
    Box4->raise();
    Box4->show();
    Panel3->hide();
    btSub->hide();
    CheckBox1->setChecked(false);
    QString caption;
    for (const auto &[c, f] : m_captions)
        if (f.compare(m_current->orderField, Qt::CaseInsensitive) == 0)
            caption = c;
    Label1->setText(QStringLiteral("在这里你可直接修改“") + caption + QStringLiteral("”"));
    reloadCombineLayer();
}

void TfrRecordList::reloadCombineLayer()
{
    m_combineTicks.Begin();
    CheckBox1->setChecked(false);
    loadPacket(CombineLayerSql(m_current->tablename, m_library, Globals().CurrentUser.user_able3));
}

void TfrRecordList::CheckBox1Click()
{
    m_combineTicks.SetAll(CheckBox1->isChecked());
    DBGrid1->viewport()->update();
}

void TfrRecordList::PNGButton8Click()
{
    if (!CDS->active() || CDS->isEmpty()) {
        ShowTips(QStringLiteral("你还没有查询档案"), 500);
        return;
    }
    if (!m_parent || m_editCode || m_combineForm)
        return;
    m_combineForm = m_library == 1 ? TfrDataCombine::CreateIn(this, Panel5, m_parent)
                                   : TfrPrepareCombine::CreateIn(this, Panel5, m_parent);
    placeOverlays();
    TransPnl1->show();
    TransPnl1->raise();
    Panel5->show();
    Panel5->raise();
}

void TfrRecordList::btCloselayer1Click()
{
    Box4->hide();
    // Ticks not sent belong to this layer only.
    if (CDS->active())
        CDS->cancelUpdates();
    m_combineTicks.Begin();
    if (m_library == 1) {
        setupColumns();
    } else {
        const auto it = std::find_if(m_chain.begin(), m_chain.end(), [this](const auto &d) { return d.get() == m_current; });
        SelectLevel(int(it - m_chain.begin()));
    }
}

void TfrRecordList::dropVolume(int volumeId)
{
    if (!m_parent)
        return;
    int code = 0;
    cDM->ExecCommand(QStringLiteral("DELETE FROM ") + SqlIdentifier(m_parent->tablename) + QStringLiteral(" WHERE row_id=")
                         + QString::number(volumeId),
                     code);
}

bool TfrRecordList::CombineTicked(int volumeId)
{
    if (!CDS->active() || !m_current)
        return false;
    try {
        // The ticks and any edited order values go first, all or nothing.
        if (!ApplyPendingChanges()) {
            dropVolume(volumeId);
            ShowTips(QStringLiteral("组卷失败!"), 2500);
            return false;
        }
        const QList<int> ids = m_combineTicks.TickedRowIds();
        int code = 0;
        const int n = ids.isEmpty() ? 0
                                    : cDM->ExecCommand(LinkTickedSql(m_current->tablename, m_library,
                                                                     Globals().CurrentUser.user_able3, volumeId, ids),
                                                       code);
        if (n <= 0) {
            dropVolume(volumeId);
            ShowTips(QStringLiteral("组卷失败!"), 2500);
            return false;
        }
        ShowTips(QStringLiteral("已组卷，共!") + QString::number(n) + QStringLiteral("行"), 2500);
    } catch (...) {
        dropVolume(volumeId);
        throw;
    }
    reloadCombineLayer();
    return true;
}

// Archiving.

bool TfrRecordList::ArchiveLayerShown() const
{
    return ArchiveLayer && ArchiveLayer->isVisible();
}

int TfrRecordList::CurrentIndex() const
{
    for (int i = 0; i < int(m_chain.size()); ++i)
        if (m_chain.at(i).get() == m_current)
            return i;
    return -1;
}

void TfrRecordList::CreateArchiveLayer(const QString &text)
{
    ArchiveLayer = new TArchiveLayer(text, Panel4);
    ArchiveLayer->setObjectName(QStringLiteral("ArchiveLayer"));
    ArchiveLayer->setGeometry(Panel4->rect());
    connect(ArchiveLayer, &TArchiveLayer::tickAllClicked, this, [this](bool on) {
        m_archiveTicks.SetAll(on);
        DBGrid1->viewport()->update();
    });
}

void TfrRecordList::ShowArchiveLayer()
{
    if (!m_current || !ArchiveLayer)
        return;
    setupColumns();
    DBGrid1->BeginUpdate();
    TColumnEh *tick = DBGrid1->AddColumn(m_archiveTicks.Field(), QStringLiteral("选择"));
    tick->setWidth(45);
    tick->setReadOnly(true);
    DBGrid1->MoveColumn(int(DBGrid1->Columns().size()) - 1, 0);
    DBGrid1->EndUpdate();
    // The floating 卷内 stays away while records are ticked; closing the layer sets it up again.
    DBGrid1->setFloatingButton(nullptr, nullptr);
    btSub->hide();
    m_archiveTicks.Begin();
    ArchiveLayer->untick();
    ArchiveLayer->setGeometry(Panel4->rect());
    ArchiveLayer->raise();
    ArchiveLayer->show();
}

void TfrRecordList::HideArchiveLayer()
{
    if (!ArchiveLayer)
        return;
    ArchiveLayer->hide();
    ArchiveLayer->untick();
    if (CDS->active())
        CDS->cancelUpdates();
    m_archiveTicks.Begin();
}

bool TfrRecordList::ApplyPendingChanges()
{
    CDS->checkBrowseMode();
    if (CDS->changeCount() == 0)
        return true;
    if (cDM->ApplyDelta(m_current->tablename, CDS->delta(), QStringLiteral("row_id")) != 0)
        return false;
    CDS->mergeChangeLog();
    return true;
}

bool TfrRecordList::SendTicks()
{
    if (!CDS->active() || !m_current)
        return false;
    try {
        if (!ApplyPendingChanges()) {
            ShowTips(QStringLiteral("保存选择失败，未归档!"), 2500);
            return false;
        }
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
        return false;
    }
    return true;
}

ArchiveRequest TfrRecordList::TickedRequest() const
{
    ArchiveRequest r;
    r.table = m_current ? m_current->tablename : QString();
    r.contentDesc = m_current ? m_current->content_desc : QString();
    r.typicalField = m_current ? m_current->typicalfield : QString();
    r.oper = Globals().CurrentUser.user_oper;
    if (ArchiveLayer) {
        r.fondsNo = ArchiveLayer->fondsNo();
        r.filingYear = ArchiveLayer->filingYear();
    }
    r.rowIds = m_archiveTicks.TickedRowIds();
    return r;
}

int TfrRecordList::ArchiveTickedWith(const std::function<QString(const ArchiveRequest &)> &compose)
{
    if (!SendTicks())
        return 0;
    const ArchiveRequest r = TickedRequest();
    const QString sql = compose(r);
    int code = 0;
    if (!sql.isEmpty() && cDM->ExecCommand(sql, code) > 0)
        return int(r.rowIds.size());
    if (code != 0)
        ShowTips(cDM->LastError(), 2500);
    return 0;
}

// Importing.

void TfrRecordList::PNGButton2Click()
{
    CloseTips();
    const QString path = ChooseImportFile(this);
    if (!path.isEmpty())
        ImportFile(path);
}

void TfrRecordList::PrepareImport(SheetImportPlan &plan) const
{
    plan.skipBadCells = true;
    plan.fixedValues = {{QStringLiteral("EntityStatus"), Globals().DefaultInStore ? 0 : -1},
                        {QStringLiteral("archiving"), m_library == 1 ? -1 : 0}};
    // A pre-archive record is seen by its author's roles only, however it was entered.
    if (m_library == 0)
        plan.fixedValues.append({QStringLiteral("permits"), Globals().CurrentUser.user_able3});
}

void TfrRecordList::ImportStored(int rows) const
{
    ShowTips(QString::number(rows) + QStringLiteral("行导入成功!"), 700);
}

void TfrRecordList::ImportFile(const QString &path)
{
    if (!m_current)
        return;
    SheetImportPlan plan;
    plan.table = m_current->tablename;
    plan.captions = m_captions;
    PrepareImport(plan);
    plan.readBackScope = TreeScope();
    m_importCancelled = false;
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    btCancelImport->show();
    const auto hide = qScopeGuard([this] {
        ProgressBar1->hide();
        btCancelImport->hide();
    });
    const SheetImportResult r = ImportWorksheetFile(path, *CDS, plan, ProgressOnBar(ProgressBar1, m_importCancelled));
    CDSAfterOpen();
    if (r.outcome != SheetImportResult::Stored) {
        ShowImportOutcome(this, r);
        return;
    }
    ImportStored(r.rows);
    if (TreeView1->topLevelItemCount() > 0) {
        TreeView1->clear();
        folioman::data::DataPacket nodes;
        cDM->QueryData(NavigationTreeSql(m_current->tablename, TreeScope(), m_settings.groupfield), nodes);
        BuildNavigationTree(TreeView1, nodes, m_settings.groupfield);
    }
    Panel3->hide();
    UpdateButtons();
}

// The formal library.

TfrDataEdit::TfrDataEdit(const QString &table, QWidget *parent) : TfrRecordList(1, table, parent) {}

TfrDataEdit *TfrDataEdit::CreateIn(QWidget *owner, const TTableDesc &desc, QWidget *parent)
{
    Q_UNUSED(owner);
    auto *f = new TfrDataEdit(desc.tablename, parent);
    f->show();
    return f;
}

QString TfrDataEdit::SearchBase() const
{
    return FormalSearchBase(CurrentLevel()->tablename);
}

void TfrDataEdit::SetNewRecordValues()
{
    if (TField *f = CDS->findField(QStringLiteral("EntityStatus")))
        f->setAsInteger(Globals().DefaultInStore ? 0 : -1);
    if (TField *f = CDS->findField(QStringLiteral("archiving")))
        f->setAsInteger(-1);
}

// The pre-archive library.

TfrPrepareEdit::TfrPrepareEdit(const QString &table, QWidget *parent) : TfrRecordList(0, table, parent)
{
    connect(btArchive, &TPNGButton::clicked, this, &TfrPrepareEdit::btArchiveClick);
    CreateArchiveLayer(QStringLiteral("按条件筛选出要归档条目，选择打钩并按下“立即归档”按钮,\r选中条目将会归至正式档案库。"));
    connect(ArchiveLayer, &TArchiveLayer::archiveNowClicked, this, &TfrPrepareEdit::PNGButton4Click);
    connect(ArchiveLayer, &TArchiveLayer::closeClicked, this, &TfrPrepareEdit::btCloselayer2Click);
    // Back on the level chooser an open archiving layer closes as well.
    connect(PNGButton6, &TPNGButton::clicked, this, [this] {
        if (ArchiveLayerShown())
            btCloselayer2Click();
    });
}

TfrPrepareEdit *TfrPrepareEdit::CreateIn(QWidget *owner, const TTableDesc &desc, QWidget *parent)
{
    Q_UNUSED(owner);
    auto *f = new TfrPrepareEdit(desc.tablename, parent);
    f->show();
    return f;
}

QString TfrPrepareEdit::SearchBase() const
{
    return PrepareSearchBase(CurrentLevel()->tablename, Globals().CurrentUser.user_able3);
}

void TfrPrepareEdit::SetNewRecordValues()
{
    if (TField *f = CDS->findField(QStringLiteral("EntityStatus")))
        f->setAsInteger(Globals().DefaultInStore ? 0 : -1);
    if (TField *f = CDS->findField(QStringLiteral("archiving")))
        f->setAsInteger(0);
    if (TField *f = CDS->findField(QStringLiteral("permits")))
        f->setAsInteger(Globals().CurrentUser.user_able3);
}

void TfrPrepareEdit::btArchiveClick()
{
    if (!RequireRight(RightArchiving, 800))
        return;
    ShowArchiveLayer();
    emit archiveRequested();
}

void TfrPrepareEdit::PNGButton4Click()
{
    if (fmMain) {
        const QPointer<TfrPrepareEdit> self(this);
        fmMain->ShowConfirm(QStringLiteral("要立即将选定的条目归档吗?"), [self](TPNGButton *pressed) {
            if (self)
                self->ArchiveTicked(pressed ? pressed->Tag : 0);
        });
    }
}

int TfrPrepareEdit::ArchiveTicked(int tag)
{
    if (tag != 1 || !CurrentLevel())
        return 0;
    const int archived = ArchiveTickedWith([](const ArchiveRequest &r) {
        QStringList levels;
        for (const auto &d : WalkChain(r.table))
            levels << d->tablename;
        return PrepareArchiveSql(r, levels, Globals().CurrentUser.user_able3);
    });
    // The level is selected again (which empties the list), then listed anew so that the
    // archived rows are gone from it.
    HideArchiveLayer();
    SelectLevel(CurrentIndex());
    if (archived > 0) {
        EditBoxButtonClick();
        ShowTips(QStringLiteral("已完成归档，共!") + QString::number(archived) + QStringLiteral("条"), 2500);
    }
    return archived;
}

void TfrPrepareEdit::btCloselayer2Click()
{
    HideArchiveLayer();
    SelectLevel(CurrentIndex());
}

} // namespace folioman::client
