#include "frSearchMenu.h"

#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "CommonRoutines.h"
#include "DBGridEh.h"
#include "Error.h"
#include "GridColumn.h"
#include "Messages.h"
#include "PNGButton.h"
#include "SearchSql.h"
#include "TrPanel.h"
#include "UseBasket.h"
#include "Variants.h"
#include "cDM.h"
#include "fmShowTop.h"
#include "frConfigMouse.h"
#include "frFlagPage.h"
#include "frPrintItem.h"
#include "frShowDetail.h"
#include "ui_frSearchMenu.h"
#include "ui_frSearchSubdoc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::TClientDataSet;
using folioman::data::TField;

namespace {

constexpr TColor SelectedCellColor = 0xF0CAA6;

TPNGButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint = {})
{
    auto *b = new TPNGButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCaption(caption);
    b->setToolTip(hint);
    b->setMinimumSize(64, 30);
    return b;
}

void borderBlend(std::initializer_list<TPNGButton *> buttons, int weight)
{
    const TColor c = BlendColor(Globals().SkinColor, 0, std::uint8_t(weight));
    for (TPNGButton *b : buttons)
        b->setBorderColor(c);
}

} // namespace

// ---- the shared grid frame ---------------------------------------------------------------

TSearchGridFrame::TSearchGridFrame(QWidget *parent, Texts texts) : TfrBase(parent), m_texts(std::move(texts))
{
    setAutoFillBackground(true);
    CDS = new TClientDataSet(this);
}

void TSearchGridFrame::bindForm(TDBGridEh *grid, TPNGButton *sub2, TPNGButton *collect, TPNGButton *print,
                                QWidget *overlay)
{
    DBGrid1 = grid;
    btSub2 = sub2;
    PNGButton3 = collect;
    PNGButton4 = print;
    Panel0 = overlay;
    DBGrid1->setDataSet(CDS);
    DBGrid1->setReadOnly(true);
    DBGrid1->setMultiSelect(true);
    DBGrid1->setRowHeight(28);
    DBGrid1->setTitleHeight(22);
    DBGrid1->hide();
    btSub2->hide();
    // The floating buttons ride on the grid's cells.
    btView = button(DBGrid1, "btView", QStringLiteral("详细"));
    btView->setMinimumSize(42, 20);
    btView->hide();
    btSub = button(DBGrid1, "btSub", QStringLiteral("卷内"));
    btSub->setMinimumSize(42, 20);
    btSub->hide();

    DBGrid1->viewport()->installEventFilter(this);
    connect(btView, &TPNGButton::clicked, this, &TSearchGridFrame::btViewClick);
    connect(btSub, &TPNGButton::clicked, this, &TSearchGridFrame::btSubClick);
    connect(btSub2, &TPNGButton::clicked, this, &TSearchGridFrame::btSubClick);
    connect(PNGButton3, &TPNGButton::clicked, this, &TSearchGridFrame::PNGButton3Click);
    connect(PNGButton4, &TPNGButton::clicked, this, &TSearchGridFrame::PNGButton4Click);
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, [this] {
        if (CDS->active() && Level())
            cDM->SaveGridLayout(DBGrid1, Level()->tablename);
    });
    DBGrid1->setTitleBtnClickHandler([](TColumnEh *c) { cDM->SortByColumn(c); });
    DBGrid1->setCellParamsHandler([this](int row, const TColumnEh &col, TCellParams &p) {
        if (DBGrid1->selectionModel() && DBGrid1->selectionModel()->isRowSelected(row, QModelIndex())) {
            p.background = toQColor(SelectedCellColor);
            p.text = Qt::black;
            return;
        }
        if (col.FieldName().compare(QLatin1String("EntityStatus"), Qt::CaseInsensitive) != 0 || !CDS->active())
            return;
        if (const TField *f = CDS->findField(QStringLiteral("EntityStatus"))) {
            const QColor c = statusColor(CDS->valueAt(row, f->index()).toInt());
            if (c.isValid())
                p.text = c;
        }
    });
}

TSearchGridFrame::~TSearchGridFrame() = default;

TfrPrintItem *TSearchGridFrame::PrintFrame() const
{
    return Panel0->findChild<TfrPrintItem *>(QString(), Qt::FindDirectChildrenOnly);
}

void TSearchGridFrame::layoutGrid(const TTableDesc &level)
{
    cDM->LoadGridLayout(DBGrid1, level.tablename);
    DBGrid1->setReadOnly(true);
    m_captions.clear();
    for (TColumnEh *c : DBGrid1->Columns())
        m_captions.append({c->Title(), c->FieldName()});
    btSub->hide();
    DBGrid1->setFloatingButton(nullptr, nullptr);
    DBGrid1->setFrozenCols(0);
    if (HasChildLevel()) {
        DBGrid1->setFrozenCols(1);
        btSub->setCaption(level.entity_unit);
        btSub2->setCaption(level.entity_unit);
        btSub->setToolTip(QStringLiteral("查看") + level.entity_unit + QStringLiteral("目录"));
        DBGrid1->BeginUpdate();
        TColumnEh *btn = DBGrid1->AddColumn(QStringLiteral("btn"), QStringLiteral("层次"));
        btn->setWidth(42);
        btn->setReadOnly(true);
        DBGrid1->MoveColumn(int(DBGrid1->Columns().size()) - 1, 0);
        DBGrid1->EndUpdate();
        DBGrid1->setFloatingButton(btSub, btn, 42);
    }
    if (TColumnEh *c = DBGrid1->ColumnByField(QStringLiteral("EntityStatus"))) {
        c->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")});
        c->setPickList({QStringLiteral("未入库"), QStringLiteral("在库"), QStringLiteral("借出")});
    }
}

void TSearchGridFrame::loadRows(const QString &sql)
{
    CDS->disableControls();
    try {
        cDM->QueryData(sql, *CDS);
    } catch (...) {
        CDS->enableControls();
        throw;
    }
    CDS->enableControls();
    DBGrid1->ClearSortMarkers();
    CDSAfterOpen();
}

void TSearchGridFrame::CDSAfterScroll()
{
    btSub->setVisible(CDS->active() && !CDS->isEmpty() && HasChildLevel());
}

qint64 TSearchGridFrame::currentRowId() const
{
    const TField *id = CDS->findField(QStringLiteral("row_id"));
    return id ? id->asVariant().toLongLong() : 0;
}

void TSearchGridFrame::showOverlay(QWidget *frame)
{
    placeOverlays();
    Panel0->show();
    Panel0->raise();
    if (frame)
        frame->raise();
}

void TSearchGridFrame::DBGrid1DblClick()
{
    if (!CDS->active() || CDS->isEmpty() || !Level())
        return;
    const int option = Globals().DblClickOption;
    if (option == 0 && Level()->canusing)
        Collect(currentRowId());
    else if (option == 1 && HasChildLevel())
        btSubClick();
    else
        btViewClick();
}

void TSearchGridFrame::btViewClick()
{
    if (!CDS->active() || CDS->isEmpty() || !Level())
        return;
    if (!m_detail) {
        m_detail = TfrShowDetail::CreateIn(this, Panel0, Level(), CDS);
        m_detail->setGeometry(Panel0->rect());
    }
    showOverlay(m_detail);
}

void TSearchGridFrame::btSubClick()
{
    if (!CDS->active() || CDS->isEmpty() || !HasChildLevel())
        return;
    if (!m_subdoc) {
        m_subdoc = new TfrSearchSubdoc(this, CDS, *Level(), Panel0);
        m_subdoc->HostFrame = this;
        m_subdoc->setGeometry(Panel0->rect());
        m_subdoc->LoadDocuments(currentRowId());
        m_subdoc->show();
    }
    showOverlay(m_subdoc);
}

void TSearchGridFrame::Collect(qint64 rowId)
{
    if (!RequireRight(RightCollect, 2500))
        return;
    try {
        switch (CollectRecord(*cDM, Level()->tablename, Level()->typicalfield, int(rowId),
                              Globals().CurrentUser.account)) {
        case CollectResult::Collected: ShowTips(m_texts.collected, 2500); break;
        case CollectResult::AlreadyInBasket: ShowTips(m_texts.alreadyCollected, 500); break;
        case CollectResult::NotAvailable: ShowTips(m_texts.notAvailable, 2500); break;
        case CollectResult::Failed: ShowTips(cDM->LastError(), 2500); break;
        }
    } catch (const folioman::Error &e) {
        // A describing-field setting that is not a list of column names.
        ShowTips(e.text(), 2500);
    }
}

void TSearchGridFrame::PNGButton3Click()
{
    if (!RequireRight(RightCollect, 2500))
        return;
    if (Level() && Level()->canusing && CDS->active() && !CDS->isEmpty())
        Collect(currentRowId());
}

void TSearchGridFrame::PNGButton4Click()
{
    if (!CDS->active() || CDS->isEmpty() || !Level()) {
        ShowTips(m_texts.nothingToPrint, 500);
        return;
    }
    if (TfrPrintItem *open = PrintFrame()) {
        showOverlay(open);
        return;
    }
    // A template may name a column's caption by its field name.
    QStringList extra;
    for (const auto &[caption, field] : m_captions)
        extra << field + QLatin1Char('=') + FieldToReportLiteral(folioman::data::FieldType::String, caption, caption);
    // The print frame works on its own copy of the rows, so a new search cannot pull them away.
    auto *rows = cDM->CopyGridRows(DBGrid1);
    rows->setParent(Panel0);
    placeOverlays();
    TfrPrintItem::PrintRecords(this, rows, Panel0, Level()->tablename, QString(), extra);
}

void TSearchGridFrame::killFrame()
{
    Panel0->lower();
    Panel0->hide();
    delete m_detail.data();
    delete m_subdoc.data();
    qDeleteAll(Panel0->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
}

bool TSearchGridFrame::event(QEvent *event)
{
    if (int(event->type()) == folioman::win::WM_KILLFRAME) {
        killFrame();
        return true;
    }
    return TfrBase::event(event);
}

bool TSearchGridFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport holds the data cells only: the title row and the indicator lie outside it.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (DBGrid1->indexAt(pos).isValid())
            DBGrid1DblClick();
    }
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonRelease)
        CDSAfterScroll();
    return TfrBase::eventFilter(watched, event);
}

void TSearchGridFrame::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    placeOverlays();
}

void TSearchGridFrame::placeOverlays()
{
    Panel0->setGeometry(rect());
    for (QWidget *w : Panel0->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setGeometry(Panel0->rect());
}

// ---- the search frame --------------------------------------------------------------------

TfrSearchMenu::TfrSearchMenu(QObject *owner, const TTableDesc &top, QWidget *parent)
    : TSearchGridFrame(parent, {QStringLiteral("条目已收入收藏"), QStringLiteral("该条目已收藏了！"),
                                QStringLiteral("该档案实体借出或未入库\r\r条目不可利用状态,收藏失败!"),
                                QStringLiteral("还没有查询档案可打印")}),
      m_ui(std::make_unique<Ui::TfrSearchMenu>()), m_top(top)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frSearchMenu"));
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { deleteLater(); });
    Panel1 = m_ui->Panel1;
    Label0 = m_ui->Label0;
    Box1 = m_ui->Box1;
    PNGButton6 = m_ui->PNGButton6;
    btOption = m_ui->btOption;
    EditBox = m_ui->EditBox;
    Panel2 = m_ui->Panel2;
    Panel3 = m_ui->Panel3;
    Label2 = m_ui->Label2;
    ListBox1 = m_ui->ListBox1;
    Panel4 = m_ui->Panel4;
    PNGButton1 = m_ui->PNGButton1;
    TransPnl1 = m_ui->TransPnl1;
    Panel5 = m_ui->Panel5;
    bindForm(m_ui->DBGrid1, m_ui->btSub2, m_ui->PNGButton3, m_ui->PNGButton4, m_ui->Panel0);
    borderBlend({btSub2, PNGButton1, PNGButton3, PNGButton4}, 215);
    Panel0->raise();
    bindDrag(this);
    bindDrag(Panel1);

    connect(EditBox, &TButtonEdit::buttonClicked, this, &TfrSearchMenu::EditBoxButtonClick);
    connect(EditBox, &QLineEdit::returnPressed, this, &TfrSearchMenu::EditBoxButtonClick);
    connect(EditBox, &QLineEdit::textEdited, Panel2, &QWidget::hide);
    EditBox->installEventFilter(this);
    Panel2->installEventFilter(this);
    TransPnl1->installEventFilter(this);
    connect(PNGButton6, &TPNGButton::clicked, this, &TfrSearchMenu::PNGButton6Click);
    connect(btOption, &TPNGButton::clicked, this, &TfrSearchMenu::btOptionClick);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrSearchMenu::PNGButton1Click);
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) {
        // Only a click on the entry's text (and 8 pixels after it) chooses the level.
        const QRect row = ListBox1->visualItemRect(i);
        const int text = ListBox1->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8
                         + ListBox1->fontMetrics().horizontalAdvance(i->text()) + 8;
        if (m_levelPress.x() - row.left() <= text)
            ListBox1Click(ListBox1->row(i));
    });

    m_levels = WalkChain(top.tablename, true);
    for (const auto &d : m_levels) {
        auto *item = new QListWidgetItem(d->content_desc, ListBox1);
        // Checked by the frame only: the check follows the chosen level.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    ListBox1->setVisible(m_levels.size() > 1);
    if (!m_levels.empty())
        ApplyLevel(0);
    connect(cDM, &TcDM::searchFieldsChanged, this, &TfrSearchMenu::searchFieldsChanged);
    show();
}

TfrSearchMenu::~TfrSearchMenu()
{
    // The overlay frames borrow the level descriptors: they go before the levels do.
    delete m_option.data();
    killFrame();
}

void TfrSearchMenu::focusSearchBox()
{
    if (EditBox->isVisible())
        EditBox->setFocus();
}

QString TfrSearchMenu::SearchSql(const QString &text) const
{
    return m_current ? SearchLevelSql(*m_current, text) : QString();
}

void TfrSearchMenu::ApplyLevel(int index)
{
    if (index < 0 || index >= int(m_levels.size()))
        return;
    for (int i = 0; i < ListBox1->count(); ++i) {
        QListWidgetItem *item = ListBox1->item(i);
        item->setCheckState(i == index ? Qt::Checked : Qt::Unchecked);
        item->setForeground(i == index ? toQColor(0x0080FF) : toQColor(0x808080));
        m_levels.at(i)->selected = i == index;
    }
    m_current = m_levels.at(index).get();
    Label0->setText(m_current->content_desc);
    EditBox->setHint(m_current->keyworddescr);
    EditBox->setToolTip(m_current->keyworddescr);
    PNGButton3->setVisible(m_current->canusing);
    layoutGrid(*m_current);
}

void TfrSearchMenu::ListBox1Click(int index)
{
    if (index < 0 || index >= int(m_levels.size()))
        return;
    ApplyLevel(index);
    // A result of another level means nothing here.
    CDS->close();
    DBGrid1->hide();
    Panel4->hide();
    Panel2->hide();
    btSub->hide();
}

void TfrSearchMenu::EditBoxButtonClick()
{
    if (!m_current)
        return;
    Panel3->hide();
    try {
        loadRows(SearchSql(EditBox->text()));
        focusSearchBox();
        Panel2->setVisible(CDS->isEmpty());
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
        CDSAfterOpen();
    }
}

void TfrSearchMenu::CDSAfterOpen()
{
    Panel1->setFixedHeight(58);
    Panel4->setFixedHeight(65);
    const bool records = CDS->active() && !CDS->isEmpty();
    btSub2->setVisible(records && HasChildLevel());
    DBGrid1->setVisible(records);
    Panel4->setVisible(records);
    CDSAfterScroll();
}

void TfrSearchMenu::PNGButton6Click()
{
    Panel3->show();
    DBGrid1->hide();
    Panel4->hide();
    Panel2->hide();
    Panel1->setFixedHeight(100);
}

QColor TfrSearchMenu::statusColor(int status) const
{
    switch (status) {
    case 0: return toQColor(0x808080);
    case 1: return toQColor(0xFF0000);
    default: return toQColor(0x0000FF);
    }
}

void TfrSearchMenu::openOption(QWidget *frame)
{
    m_option = frame;
    placeOverlays();
    frame->setGeometry(Panel5->rect());
    frame->show();
    TransPnl1->show();
    TransPnl1->raise();
    Panel5->show();
    Panel5->raise();
}

void TfrSearchMenu::btOptionClick()
{
    if (m_option || !m_current)
        return;
    // A save reaches this frame, like every other frame showing the table, through the data
    // module's notice (searchFieldsChanged).
    openOption(TfrConfigGrid::CreateIn(this, m_current->tablename, Panel5));
}

void TfrSearchMenu::searchFieldsChanged(const QString &table, const QString &fields, const QString &captions)
{
    for (const auto &d : m_levels)
        if (d->tablename.compare(table, Qt::CaseInsensitive) == 0) {
            d->keywordfield = fields;
            d->keyworddescr = captions;
        }
    if (m_current && m_current->tablename.compare(table, Qt::CaseInsensitive) == 0) {
        EditBox->setHint(captions);
        EditBox->setToolTip(captions);
    }
}

void TfrSearchMenu::PNGButton1Click()
{
    if (m_option || !m_current)
        return;
    openOption(TfrConfigMouse::CreateIn(this, m_current->tablename, Panel5));
}

void TfrSearchMenu::killFrame()
{
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    Panel5->hide();
    TransPnl1->hide();
    delete m_option.data();
    TSearchGridFrame::killFrame();
    if (m_current) {
        EditBox->setHint(m_current->keyworddescr);
        EditBox->update();
    }
}

bool TfrSearchMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress)
        m_levelPress = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (watched == EditBox) {
        if (event->type() == QEvent::MouseButtonDblClick)
            EditBox->clear();
        if (event->type() == QEvent::MouseButtonPress)
            Panel2->hide();
    }
    if (watched == Panel2 && event->type() == QEvent::MouseButtonPress)
        PNGButton6Click();
    if (watched == TransPnl1 && event->type() == QEvent::MouseButtonPress)
        QCoreApplication::postEvent(this, new folioman::win::TMessageEvent(folioman::win::WM_KILLFRAME));
    return TSearchGridFrame::eventFilter(watched, event);
}

void TfrSearchMenu::placeOverlays()
{
    TSearchGridFrame::placeOverlays();
    const int w = std::min(450, width());
    Panel5->setGeometry(width() - w, 0, w, height());
    TransPnl1->setGeometry(0, 0, width() - w, height());
    if (m_option)
        m_option->setGeometry(Panel5->rect());
}

// ---- the in-volume view ------------------------------------------------------------------

TfrSearchSubdoc::TfrSearchSubdoc(QWidget *owner, TClientDataSet *parentData, const TTableDesc &parentLevel,
                                 QWidget *parent)
    : TSearchGridFrame(parent, {QStringLiteral("已收入利用清"), QStringLiteral("该档案已收入利用清了！"),
                                QStringLiteral("该档案不可借状态,选择失败!"), QStringLiteral("没有可打印档案")}),
      m_ui(std::make_unique<Ui::TfrSearchSubdoc>()), m_parentData(parentData), m_parentLevel(parentLevel)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frSearchSubdoc"));
    HostFrame = owner;
    Label0 = m_ui->Label0;
    btNav = m_ui->btNav;
    btClose = m_ui->btClose;
    btBack = m_ui->btBack;
    Panel4 = m_ui->Panel4;
    bindForm(m_ui->DBGrid1, m_ui->btSub2, m_ui->PNGButton3, m_ui->PNGButton4, m_ui->Panel0);
    borderBlend({btSub2, btBack, PNGButton4}, 220);
    Panel0->raise();
    bindDrag(this);
    bindDrag(m_ui->Panel1);
    for (TPNGButton *b : {btClose, btBack, btNav})
        connect(b, &TPNGButton::clicked, this, &TfrSearchSubdoc::btCloseClick);

    if (ReadSearchTableDesc(parentLevel.childtable, m_desc) || !m_desc.content_desc.isEmpty()) {
        Label0->setText(m_desc.content_desc);
        if (HasChildLevel()) {
            btSub->setCaption(m_desc.entity_unit);
            btSub2->setCaption(m_desc.entity_unit);
            btSub->setToolTip(QStringLiteral("查看") + m_desc.entity_unit + QStringLiteral("目录"));
        }
    }
    PNGButton3->setVisible(m_desc.canusing);
}

TfrSearchSubdoc::~TfrSearchSubdoc() = default;

void TfrSearchSubdoc::LoadDocuments(qint64 parentRowId)
{
    m_parentRowId = parentRowId;
    // Where the user came from: the parent record's describing fields.
    QVariantList values;
    for (const QString &name : TypicalFields(m_parentLevel.typicalfield))
        if (const TField *f = m_parentData->findField(name))
            values << f->asVariant();
    btNav->setCaption(VariantToText(QVariant(values), QLatin1Char(' '), QLatin1Char(' ')).trimmed());
    btNav->setMinimumWidth(std::min(600, btNav->fontMetrics().horizontalAdvance(btNav->caption()) + 24));
    layoutGrid(m_desc);
    loadRows(VolumeContentsSql(m_desc, parentRowId));
}

void TfrSearchSubdoc::btCloseClick()
{
    postKillFrame();
}

void TfrSearchSubdoc::CDSAfterOpen()
{
    btSub2->setVisible(CDS->active() && !CDS->isEmpty() && HasChildLevel());
    DBGrid1->show();
    CDSAfterScroll();
}

QColor TfrSearchSubdoc::statusColor(int status) const
{
    switch (status) {
    case 0: return toQColor(0x008000);
    case 1: return toQColor(0x0000FF);
    default: return {};
    }
}

void TfrSearchSubdoc::killFrame()
{
    CloseTips();
    TSearchGridFrame::killFrame();
}

} // namespace folioman::client
