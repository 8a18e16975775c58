#include "UseQuery.h"
#include "ui_frLendDetail.h"
#include "ui_frUseQuery.h"

#include "Box.h"
#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "CommonRoutines.h"
#include "DBGridEh.h"
#include "Error.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "UseFrames.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"
#include "frPrintItem.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QValueAxis>

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::TClientDataSet;

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QStringList StatusKeys{"-1", "0", "1", "2", "3"};
const QStringList StatusCaptions{"不通过", "已归还", "已借出", "已复印", "已归还"};
const QStringList TypeKeys{"0", "1", "2"};
const QStringList TypeCaptions{"归还", "借阅", "复印 "};
constexpr int LoanType = 1;

// The word groups of a search: for every word one group that holds when any of the fields
// contains it. The first field's text opens the group, the others join it with "or".
QString wordGroups(const QString &words, const QStringList &fieldTexts, const QString &firstJoiner, bool &joined)
{
    QStringList parts;
    SplitQuoted(words.trimmed(), QStringLiteral(" "), QString(), parts);
    QString sql;
    for (const QString &w : parts) {
        const QString q = QuotedSql(QLatin1Char('%') + w + QLatin1Char('%'));
        sql += joined ? QStringLiteral(" AND ") : firstJoiner;
        joined = true;
        sql += QLatin1Char('(');
        for (const QString &f : fieldTexts)
            sql += f + q + QStringLiteral(")\r");
        sql += QLatin1Char(')');
    }
    return sql;
}

QString dateRange(const QString &column, const QDate &from, const QDate &to)
{
    return QStringLiteral("  Date(") + column + QStringLiteral(") >=   date('") + from.toString(DateFormat)
           + QStringLiteral("')") + QStringLiteral(" AND ") + QStringLiteral("  Date(") + column
           + QStringLiteral(")<=  date('") + to.toString(DateFormat) + QStringLiteral("')");
}

// Keys and captions of a coded column of a grid's layout (a layout without it is left alone).
void codeGridColumn(TDBGridEh *grid, const QString &field, const QStringList &keys, const QStringList &captions)
{
    if (TColumnEh *c = grid->ColumnByField(field)) {
        c->setKeyList(keys);
        c->setPickList(captions);
    }
}

// Unticks every other item, toggles this one; answers the chosen item (-1 when none).
int toggleUseType(QListWidget *list, int item)
{
    if (item < 0 || item >= list->count())
        return -1;
    const bool on = list->item(item)->checkState() != Qt::Checked;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(i == item && on ? Qt::Checked : Qt::Unchecked);
    return on ? item : -1;
}

} // namespace

// ---- statements ---------------------------------------------------------------------------

QString LendQuerySql(const UseQueryFilter &f)
{
    QString sql = QStringLiteral(" SELECT T1.regDate,T1.LendUser,T1.WorkUnits,T1.UsingDescr,T1.oper,T1.UsingType,"
                                 "T1.UsingPurpose,T1.UsingSpan, T2.*  FROM  dbusingregist T1 INNER JOIN dbusingdetail T2  "
                                 "ON T1.row_id=T2.regrowid   WHERE T1.status>=0  ");
    bool joined = true;
    sql += wordGroups(f.words,
                      {QStringLiteral("(T1.LendUser Like"), QStringLiteral("or(T1.WorkUnits Like"),
                       QStringLiteral("or(T1.UsingType Like"), QStringLiteral("or(T1.UsingDescr Like"),
                       QStringLiteral("or(T1.oper Like"), QStringLiteral("or(T2.typicalfield Like"),
                       QStringLiteral("or(T2.ArchiveNo Like")},
                      QStringLiteral(" AND "), joined);
    sql += QStringLiteral(" AND ") + dateRange(QStringLiteral(" T1.regDate"), f.from, f.to);
    if (f.overdue)
        sql += QStringLiteral(" AND ") + QStringLiteral("   datediff(CURDATE(),T1.regDate)>T1.UsingSpan  ")
               + QStringLiteral(" AND T1.UsingType=1 AND T2.status=1 ");
    if (f.useType >= 0 && f.useType <= 2)
        sql += QStringLiteral(" AND ") + QStringLiteral(" T1.UsingType=") + QString::number(f.useType);
    return sql + QStringLiteral(" ORDER By   regDate ");
}

QString LendMasterSql(const UseQueryFilter &f)
{
    QString sql = QStringLiteral(" SELECT  * FROM  dbusingregist  WHERE status>=0 ");
    bool joined = true;
    sql += wordGroups(f.words,
                      {QStringLiteral("(LendUser Like"), QStringLiteral("or(WorkUnits Like"),
                       QStringLiteral("or(UsingDescr Like"), QStringLiteral("or(oper Like")},
                      QStringLiteral(" AND "), joined);
    sql += QStringLiteral(" AND ") + dateRange(QStringLiteral(" regDate"), f.from, f.to);
    if (f.overdue)
        sql += QStringLiteral(" AND ") + QStringLiteral("   datediff(CURDATE(), regDate)> UsingSpan  ")
               + QStringLiteral(" AND UsingType=1 AND EXISTS(SELECT 1 FROM dbusingdetail D"
                                " WHERE D.regrowid=dbusingregist.row_id AND D.status=1) ");
    if (f.useType >= 0 && f.useType <= 2)
        sql += QStringLiteral(" AND ") + QStringLiteral(" UsingType=") + QString::number(f.useType);
    return sql + QStringLiteral(" ORDER By   regDate ");
}

QString LendDetailSql(int registration)
{
    return QStringLiteral(" SELECT  *   FROM dbusingdetail   WHERE regrowid=") + QString::number(registration);
}

QString ArchiveQuerySql(const QString &words, const QDate &from, const QDate &to)
{
    QString sql = QStringLiteral(" SELECT  *  FROM  dbarchivedetail ");
    bool joined = false;
    sql += wordGroups(words, {QStringLiteral("(typicalfield Like"), QStringLiteral("or(oper  Like")},
                      QStringLiteral(" WHERE "), joined);
    sql += (joined ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + dateRange(QStringLiteral("regDate"), from, to);
    return sql + QStringLiteral(" ORDER By   regDate ");
}

UseTotals CountUseTotals(const TClientDataSet &rows, const QDate &today)
{
    UseTotals t;
    if (!rows.active())
        return t;
    const auto index = [&rows](const char *name) {
        const data::TField *f = rows.findField(QLatin1String(name));
        return f ? f->index() : -1;
    };
    const int type = index("UsingType"), status = index("status"), date = index("regDate"), span = index("UsingSpan");
    if (type < 0)
        return t;
    for (int r = 0; r < rows.recordCount(); ++r) {
        switch (rows.valueAt(r, type).toInt()) {
        case 0: ++t.returned; break;
        case LoanType: {
            ++t.lent;
            const QDate on = rows.valueAt(r, date).toDateTime().date();
            if (status >= 0 && rows.valueAt(r, status).toInt() == 1 && on.isValid()
                && on.daysTo(today) > rows.valueAt(r, span).toInt())
                ++t.overdue;
            break;
        }
        case 2: ++t.copied; break;
        default: break;
        }
    }
    return t;
}

// ---- the common page ----------------------------------------------------------------------

TUseQueryPage::TUseQueryPage(QWidget *parent, const QString &layoutKey, const QString &printGroup,
                             const QString &searchHint, const QString &conditionHint, int rowHeight, int titleHeight)
    : TfrBase(parent), m_layoutKey(layoutKey), m_printGroup(printGroup), m_ui(std::make_unique<Ui::TfrUseQuery>())
{
    m_ui->setupUi(this);
    Box1 = m_ui->Box1;
    EditBox = m_ui->EditBox;
    btPrint = m_ui->btPrint;
    PNGButton2 = m_ui->PNGButton2;
    Panel1 = m_ui->Panel1;
    D1 = m_ui->D1;
    D2 = m_ui->D2;
    Label0 = m_ui->Label0;
    ListBox1 = m_ui->ListBox1;
    CheckBox1 = m_ui->CheckBox1;
    DBGrid1 = m_ui->DBGrid1;
    Panel2 = m_ui->Panel2;
    Panel0 = m_ui->Panel0;
    CDS = new TClientDataSet(this);
    CDS->setObjectName(QStringLiteral("CDS"));
    EditBox->setHint(searchHint);
    EditBox->setToolTip(searchHint);
    PNGButton2->setToolTip(conditionHint);
    const QDate today = QDate::currentDate();
    D1->setDate(today.addDays(1 - today.day()));
    D2->setDate(today);

    DBGrid1->setDataSet(CDS);
    DBGrid1->setReadOnly(true);
    DBGrid1->setMultiSelect(true);
    DBGrid1->setRowHeight(rowHeight);
    DBGrid1->setTitleHeight(titleHeight);
    if (cDM)
        cDM->LoadGridLayout(DBGrid1, m_layoutKey);

    connect(EditBox, &TButtonEdit::buttonClicked, this, &TUseQueryPage::EditBoxButtonClick);
    connect(EditBox, &QLineEdit::returnPressed, this, &TUseQueryPage::EditBoxButtonClick);
    EditBox->installEventFilter(this);
    connect(PNGButton2, &TPNGButton::clicked, this, &TUseQueryPage::PNGButton2Click);
    connect(btPrint, &TPNGButton::clicked, this, &TUseQueryPage::btPrintClick);
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, [this] {
        if (CDS->active() && cDM && !m_fitting)
            cDM->SaveGridLayout(DBGrid1, m_layoutKey);
    });
    DBGrid1->setTitleBtnClickHandler([](TColumnEh *c) {
        if (cDM)
            cDM->SortByColumn(c);
    });
}

TUseQueryPage::~TUseQueryPage() = default;

void TUseQueryPage::dropUseTypes()
{
    delete m_ui->UseTypeRow;
    ListBox1 = nullptr;
    CheckBox1 = nullptr;
}

void TUseQueryPage::codeColumn(const QString &field, const QStringList &keys, const QStringList &captions)
{
    codeGridColumn(DBGrid1, field, keys, captions);
}

void TUseQueryPage::paintCodedColumns(const QStringList &fields)
{
    DBGrid1->setCellParamsHandler([this, fields](int row, const TColumnEh &col, TCellParams &p) {
        // Every fifth record is shaded so that long lists stay readable.
        p.background = (row + 1) % 5 == 0 ? toQColor(0xF1EEED) : QColor(Qt::white);
        if (!CDS->active() || !fields.contains(col.FieldName(), Qt::CaseInsensitive))
            return;
        const data::TField *f = CDS->findField(col.FieldName());
        if (!f)
            return;
        bool ok = false;
        const int v = CDS->valueAt(row, f->index()).toInt(&ok);
        static const TColor colours[] = {0x0000FF, 0x000000, 0xFF0000, 0x008000, 0x0080FF};
        if (ok && v >= -1 && v <= 3)
            p.text = toQColor(colours[v + 1]);
    });
}

void TUseQueryPage::EditBoxButtonClick()
{
    if (!cDM)
        return;
    data::DataPacket packet;
    try {
        cDM->QueryData(SearchSql(), packet);
    } catch (const Error &e) {
        ShowTips(e.text(), 2500); // the previous result stays
        return;
    }
    CDS->setData(std::move(packet));
    CDS->setIndexName(QString());
    DBGrid1->ClearSortMarkers();
    CDSAfterOpen();
    EditBox->setFocus();
}

void TUseQueryPage::EditBoxDblClick()
{
    EditBox->clear();
}

void TUseQueryPage::CDSAfterOpen()
{
    if (CDS->isEmpty()) {
        Panel2->show();
        Panel2->raise();
        btPrint->hide();
        DBGrid1->hide();
    } else {
        Panel2->hide();
        GridTop = 70;
        DBGrid1->setVerticalScrollBarPolicy(CDS->recordCount() > 13 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        DBGrid1->show();
        btPrint->show(); // at left 400 in Box1
        Panel1->hide();
    }
    FrameConstrainedResize();
}

void TUseQueryPage::PNGButton2Click()
{
    GridTop = 140;
    Panel1->show();
    btPrint->hide();
    DBGrid1->hide();
    FrameConstrainedResize();
}

TClientDataSet *TUseQueryPage::printData()
{
    TClientDataSet *rows = cDM ? cDM->CopyGridRows(DBGrid1) : nullptr;
    if (rows)
        rows->setParent(Panel0); // lives as long as the print frame's area
    return rows;
}

void TUseQueryPage::btPrintClick()
{
    if (!CDS->active())
        return;
    if (TfrPrintItem *open = printFrame()) {
        showInPanel0(open);
        return;
    }
    TfrPrintItem::PrintRecords(this, printData(), Panel0, m_printGroup, QString());
    if (QWidget *w = focusWidget())
        w->clearFocus();
}

TfrPrintItem *TUseQueryPage::printFrame() const
{
    return Panel0->findChild<TfrPrintItem *>(QString(), Qt::FindDirectChildrenOnly);
}

void TUseQueryPage::showInPanel0(QWidget *frame)
{
    Panel0->setGeometry(rect());
    if (frame)
        frame->setGeometry(Panel0->rect());
    Panel0->show();
    Panel0->raise();
}

void TUseQueryPage::killFrame()
{
    CloseTips();
    Panel0->lower();
    Panel0->hide();
    EditBox->setButtonVisible(true);
    delete printFrame();
    // The copied rows of the print go with it.
    qDeleteAll(Panel0->findChildren<TClientDataSet *>(Qt::FindDirectChildrenOnly));
}

QRect TUseQueryPage::gridRect() const
{
    return QRect(0, GridTop, width(), qMax(0, height() - GridTop));
}

void TUseQueryPage::FrameConstrainedResize()
{
    Panel0->setGeometry(rect());
    for (QWidget *w : Panel0->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setGeometry(Panel0->rect());
    DBGrid1->setGeometry(gridRect());
    const int centre = width() / 2 - 20;
    Box1->move(centre - Box1->width() / 2, GridTop - 50);
    Panel2->move(centre - Panel2->width() / 2, GridTop + 40);
    Panel1->setGeometry(Box1->x(), GridTop, 560, qMax(0, height() - GridTop));
}

void TUseQueryPage::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    FrameConstrainedResize();
}

bool TUseQueryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditBox && event->type() == QEvent::MouseButtonDblClick) {
        EditBoxDblClick();
        return true;
    }
    return TfrBase::eventFilter(watched, event);
}

bool TUseQueryPage::event(QEvent *event)
{
    if (int(event->type()) == WM_KILLFRAME) {
        killFrame();
        return true;
    }
    return TfrBase::event(event);
}

// ---- 利用统计汇总 ---------------------------------------------------------------------------

namespace {
constexpr int ChartWidth = 320;
const QStringList ChartCategories{"借阅", "复印", "归还", "超期"};
} // namespace

TfrLendQuery::TfrLendQuery(QWidget *parent)
    : TUseQueryPage(parent, QStringLiteral("usingdetail"), QStringLiteral("利用查询"),
                    QStringLiteral("标题 档号  文号 利用人"), QStringLiteral("组合条件检索"), 28, 24)
{
    setObjectName(QStringLiteral("frLendQuery"));
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { ListBox1Click(ListBox1->row(i)); });
    if (TColumnEh *btn = DBGrid1->ColumnByField(QStringLiteral("btn"))) {
        btn->setReadOnly(true);
        btn->setWidth(92);
    }
    codeColumn(QStringLiteral("status"), StatusKeys, StatusCaptions);
    codeColumn(QStringLiteral("UsingType"), TypeKeys, TypeCaptions);
    paintCodedColumns({QStringLiteral("status"), QStringLiteral("UsingType")});

    // The totals of the result beside the grid: how much was lent, copied and returned, and
    // how many loans are late.
    m_bars = new QBarSet(QStringLiteral("件数"));
    for (int i = 0; i < ChartCategories.size(); ++i)
        *m_bars << 0;
    m_bars->setColor(QColor(0x3C, 0x8D, 0xBC));
    m_bars->setLabelColor(Qt::black);
    auto *series = new QBarSeries;
    series->append(m_bars);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    auto *chart = new QChart;
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(ChartCategories);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%d"));
    axisY->setRange(0, 1);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    chart->legend()->hide();
    chart->setTitle(QStringLiteral("利用统计"));
    chart->setAnimationOptions(QChart::NoAnimation);
    Chart1 = new QChartView(chart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->hide();
}

UseQueryFilter TfrLendQuery::filter() const
{
    return {EditBox->text(), D1->date(), D2->date(), CheckBox1->isChecked(), m_chosen};
}

QString TfrLendQuery::SearchSql() const
{
    return LendQuerySql(filter());
}

void TfrLendQuery::ListBox1Click(int item)
{
    m_chosen = toggleUseType(ListBox1, item);
}

QList<double> TfrLendQuery::chartValues() const
{
    QList<double> v;
    for (int i = 0; i < m_bars->count(); ++i)
        v << m_bars->at(i);
    return v;
}

void TfrLendQuery::CDSAfterOpen()
{
    m_totals = CountUseTotals(*CDS, QDate::currentDate());
    const int values[] = {m_totals.lent, m_totals.copied, m_totals.returned, m_totals.overdue};
    int top = 1;
    for (int i = 0; i < 4; ++i) {
        m_bars->replace(i, values[i]);
        top = qMax(top, values[i]);
    }
    auto *axisY = qobject_cast<QValueAxis *>(Chart1->chart()->axes(Qt::Vertical).value(0));
    if (axisY) {
        axisY->setRange(0, top + (top + 4) / 5);
        axisY->setTickCount(qMin(top + 2, 6));
    }
    Chart1->chart()->setTitle(QStringLiteral("利用统计 (合计 %1 件)").arg(CDS->recordCount()));
    TUseQueryPage::CDSAfterOpen();
}

QRect TfrLendQuery::gridRect() const
{
    QRect r = TUseQueryPage::gridRect();
    if (Chart1 && !Chart1->isHidden())
        r.setWidth(qMax(0, r.width() - ChartWidth));
    return r;
}

void TfrLendQuery::FrameConstrainedResize()
{
    // The chart goes with the grid: both show a result.
    Chart1->setVisible(!DBGrid1->isHidden());
    TUseQueryPage::FrameConstrainedResize();
    const QRect g = TUseQueryPage::gridRect();
    Chart1->setGeometry(g.right() + 1 - ChartWidth, g.top(), ChartWidth, qMin(g.height(), 360));
}

// ---- 利用记录查询 ---------------------------------------------------------------------------

TfrLendMaster::TfrLendMaster(QWidget *parent)
    : TUseQueryPage(parent, QStringLiteral("UsingRegist"), QStringLiteral("利用记录"),
                    QStringLiteral("利用人、利用单位、事由"), QStringLiteral("组合搜索"), 28, 24)
{
    setObjectName(QStringLiteral("frLendMaster"));
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { ListBox1Click(ListBox1->row(i)); });
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrLendMaster::CheckBox1Click);
    ListBox1DrawItem();

    btView = new TPNGButton(DBGrid1);
    btView->setObjectName(QStringLiteral("btView"));
    btView->setCaption(QStringLiteral("详细"));
    btView->setToolTip(QStringLiteral("查看详情"));
    btView->resize(60, 26);
    btView->hide();
    DBGrid1->BeginUpdate();
    TColumnEh *btn = DBGrid1->AddColumn(QStringLiteral("btn"), QStringLiteral("操作"));
    btn->setWidth(btView->width());
    btn->setReadOnly(true);
    DBGrid1->MoveColumn(int(DBGrid1->Columns().size()) - 1, 0);
    DBGrid1->EndUpdate();
    codeColumn(QStringLiteral("UsingType"), TypeKeys, TypeCaptions);
    paintCodedColumns({QStringLiteral("status"), QStringLiteral("UsingType")});
    DBGrid1->setFloatingButton(btView, btn, btView->width());
    connect(btView, &TPNGButton::clicked, this, &TfrLendMaster::btViewClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { btViewClick(); });
}

UseQueryFilter TfrLendMaster::filter() const
{
    return {EditBox->text(), D1->date(), D2->date(), CheckBox1->isChecked(), m_chosen};
}

QString TfrLendMaster::SearchSql() const
{
    return LendMasterSql(filter());
}

void TfrLendMaster::ListBox1Click(int item)
{
    m_chosen = toggleUseType(ListBox1, item);
    if (m_chosen == 0)
        CheckBox1->setChecked(false);
    ListBox1DrawItem();
}

void TfrLendMaster::CheckBox1Click()
{
    // Only loans can be late: ticking the filter ticks 借阅 without choosing it.
    if (CheckBox1->isChecked())
        ListBox1->item(LoanType)->setCheckState(Qt::Checked);
    ListBox1DrawItem();
}

void TfrLendMaster::ListBox1DrawItem()
{
    for (int i = 0; i < ListBox1->count(); ++i) {
        QListWidgetItem *item = ListBox1->item(i);
        item->setForeground(toQColor(item->checkState() == Qt::Checked ? 0x0080FF : 0x808080));
    }
}

void TfrLendMaster::CDSAfterOpen()
{
    killFrame();
    TUseQueryPage::CDSAfterOpen();
}

TClientDataSet *TfrLendMaster::printData()
{
    return CDS;
}

void TfrLendMaster::btViewClick()
{
    if (!CDS->active() || CDS->isEmpty())
        return;
    if (QWidget *w = focusWidget())
        w->clearFocus();
    if (!DetailFrame)
        DetailFrame = TfrLendDetail::CreateIn(this, Panel0);
    showInPanel0(DetailFrame);
}

void TfrLendMaster::killFrame()
{
    delete DetailFrame.data();
    TUseQueryPage::killFrame();
}

// ---- the registration's records -------------------------------------------------------------

TfrLendDetail *TfrLendDetail::CreateIn(TfrLendMaster *records, QWidget *parent)
{
    return new TfrLendDetail(records, parent);
}

TfrLendDetail::TfrLendDetail(TfrLendMaster *records, QWidget *parent)
    : TfrBase(parent), m_ui(std::make_unique<Ui::TfrLendDetail>()), m_records(records)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frLendDetail"));
    HostFrame = records;
    LendUser = m_ui->LendUser;
    WorkUnits = m_ui->WorkUnits;
    UsingDescr = m_ui->UsingDescr;
    oper = m_ui->oper;
    UsingType = m_ui->UsingType;
    UsingPurpose = m_ui->UsingPurpose;
    regDate = m_ui->regDate;
    DBGrid1 = m_ui->DBGrid1;
    btPrior = m_ui->btPrior;
    btNext = m_ui->btNext;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton1 = m_ui->PNGButton1;
    Panel0 = m_ui->Panel0;
    CDS = new TClientDataSet(this);
    CDS->setObjectName(QStringLiteral("CDS"));

    DBGrid1->setDataSet(CDS);
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowHeight(28);
    DBGrid1->setTitleHeight(20);
    if (cDM)
        cDM->LoadGridLayout(DBGrid1, QStringLiteral("LendDetail"));
    codeGridColumn(DBGrid1, QStringLiteral("status"), StatusKeys, StatusCaptions);
    codeGridColumn(DBGrid1, QStringLiteral("UsingType"), TypeKeys, TypeCaptions);

    connect(btPrior, &TPNGButton::clicked, this, &TfrLendDetail::btPriorClick);
    connect(btNext, &TPNGButton::clicked, this, &TfrLendDetail::btNextClick);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrLendDetail::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrLendDetail::PNGButton2Click);
    setGeometry(parent->rect());
    show();
    Load();
}

TfrLendDetail::~TfrLendDetail() = default;

TfrPrintItem *TfrLendDetail::printFrame() const
{
    return PrintFrame;
}

void TfrLendDetail::showRegistration()
{
    TClientDataSet *r = m_records->registrations();
    const auto text = [r](const char *name) {
        const data::TField *f = r->findField(QLatin1String(name));
        return f ? f->displayText() : QString();
    };
    LendUser->setText(text("LendUser"));
    WorkUnits->setText(text("WorkUnits"));
    UsingDescr->setText(text("UsingDescr"));
    oper->setText(text("oper"));
    UsingPurpose->setText(text("UsingPurpose"));
    const data::TField *date = r->findField(QStringLiteral("regDate"));
    regDate->setText(date ? date->asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString());
    const data::TField *type = r->findField(QStringLiteral("UsingType"));
    static const QStringList names{"未审", "归还", "借阅", "复印"};
    const int t = type ? type->asInteger() : -2;
    UsingType->setText(t >= -1 && t <= 2 ? names.at(t + 1) : QString());
}

void TfrLendDetail::Load()
{
    TClientDataSet *r = m_records->registrations();
    if (!r->active() || r->isEmpty() || !cDM)
        return;
    showRegistration();
    btPrior->setEnabled(r->recNo() > 1);
    btNext->setEnabled(r->recNo() < r->recordCount());
    data::DataPacket rows;
    try {
        cDM->QueryData(LendDetailSql(r->fieldByName(QStringLiteral("row_id"))->asInteger()), rows);
    } catch (const Error &e) {
        ShowTips(e.text(), 2500);
        return;
    }
    CDS->setData(std::move(rows));
    DBGrid1->ClearSortMarkers();
}

void TfrLendDetail::btPriorClick()
{
    m_records->registrations()->prior();
    Load();
}

void TfrLendDetail::btNextClick()
{
    m_records->registrations()->next();
    Load();
}

void TfrLendDetail::PNGButton1Click()
{
    postKillFrame();
}

QStringList TfrLendDetail::printVariables() const
{
    TClientDataSet *r = m_records->registrations();
    QStringList vars;
    for (int i = 0; i + 1 < r->fieldCount(); ++i) {
        const data::TField *f = r->field(i);
        vars << QStringLiteral("p_") + f->fieldName() + QLatin1Char('=')
                    + FieldToReportLiteral(f->dataType(), f->value(), f->displayText());
    }
    const int type = r->fieldByName(QStringLiteral("UsingType"))->asInteger();
    const QString use = type == LoanType ? QStringLiteral("借阅") : QStringLiteral("复印");
    vars << QStringLiteral("ReportName=") + FieldToReportLiteral(data::FieldType::String, use, use);
    return vars;
}

void TfrLendDetail::PNGButton2Click()
{
    TClientDataSet *r = m_records->registrations();
    if (!r->active() || r->isEmpty() || r->fieldByName(QStringLiteral("UsingType"))->asInteger() == 0)
        return;
    if (QWidget *w = focusWidget())
        w->clearFocus();
    if (!PrintFrame) {
        try {
            PrintFrame = TfrPrintItem::CreateIn(this, CDS, Panel0);
            PrintFrame->setGeometry(rect());
            const QStringList vars = printVariables();
            PrintFrame->ShowReport(137, QStringLiteral("调卷单"), &vars);
        } catch (const Error &e) {
            ShowTips(e.text(), 2500);
            return;
        }
    }
    Panel0->setGeometry(rect());
    Panel0->show();
    Panel0->raise();
}

void TfrLendDetail::resizeEvent(QResizeEvent *event)
{
    // The buttons and the grid follow the form's layout; Panel0 and the print frame lie over it.
    TfrBase::resizeEvent(event);
    Panel0->setGeometry(rect());
    if (PrintFrame)
        PrintFrame->setGeometry(rect());
}

bool TfrLendDetail::event(QEvent *event)
{
    if (int(event->type()) == WM_KILLFRAME) {
        Panel0->lower();
        Panel0->hide();
        delete PrintFrame.data();
        return true;
    }
    return TfrBase::event(event);
}

// ---- 归档日志查询 ---------------------------------------------------------------------------

TfrArchiveQuery::TfrArchiveQuery(QWidget *parent)
    : TUseQueryPage(parent, QStringLiteral("ArchiveQuery"), QStringLiteral("利用查询"),
                    QStringLiteral("关键词  操作员"), QStringLiteral("组合条件检索"), 32, 20)
{
    setObjectName(QStringLiteral("frArchiveQuery"));
    // The help takes the room of the use types the log has not.
    dropUseTypes();
    paintCodedColumns({});
}

void TfrArchiveQuery::FrameConstrainedResize()
{
    TUseQueryPage::FrameConstrainedResize();
    // The describing values take the room the other columns leave, never less than the
    // layout's width; fitting is no change of the user's layout, so it is not saved.
    TColumnEh *fit = DBGrid1->ColumnByField(QStringLiteral("typicalfield"));
    if (!fit)
        return;
    if (m_fitWidth < 0)
        m_fitWidth = fit->Width();
    int others = 0;
    for (const TColumnEh *c : DBGrid1->Columns())
        if (c != fit && c->Visible())
            others += c->Width();
    const int room = DBGrid1->viewport()->width() - others - 2;
    m_fitting = true;
    fit->setWidth(qMax(m_fitWidth, room));
    m_fitting = false;
}

QString TfrArchiveQuery::SearchSql() const
{
    return ArchiveQuerySql(EditBox->text(), D1->date(), D2->date());
}

void RegisterUseQueryPages()
{
    const QString use = QStringLiteral("folioman::client::TfrUsingMenu");
    const QString custody = QStringLiteral("folioman::client::TfrCustodianMenu");
    TUseMenu::RegisterPage(use, 2, [](TUseContainer *, QWidget *parent) -> QWidget * { return new TfrLendMaster(parent); });
    TUseMenu::RegisterPage(use, 3, [](TUseContainer *, QWidget *parent) -> QWidget * { return new TfrLendQuery(parent); });
    TUseMenu::RegisterPage(custody, 4, [](TUseContainer *, QWidget *parent) -> QWidget * { return new TfrArchiveQuery(parent); });
}

} // namespace folioman::client
