#include "frEditCode.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "Error.h"
#include "GridColumn.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "cDM.h"
#include "fmShowTop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::TClientDataSet;

namespace {

TPNGButton *button(QWidget *parent, const QString &caption, const QString &hint = {})
{
    auto *b = new TPNGButton(parent);
    b->setCaption(caption);
    b->setToolTip(hint);
    b->setMinimumSize(64, 28);
    return b;
}

} // namespace

TfrEditCode *TfrEditCode::CreateIn(QWidget *listFrame, int library, const QString &table, QWidget *parent)
{
    auto *page = new TfrEditCode(listFrame, library, table, parent);
    page->setGeometry(parent ? parent->rect() : QRect(0, 0, 450, 600));
    page->show();
    return page;
}

TfrEditCode::TfrEditCode(QWidget *listFrame, int library, const QString &table, QWidget *parent)
    : TfrBase(parent), m_list(listFrame), m_library(library), m_table(table)
{
    HostFrame = listFrame;
    CDS = new TClientDataSet(this);
    auto *lay = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    Heading = new QLabel(QStringLiteral("选择要组成档号字段"), this);
    btClose = button(this, QStringLiteral("×"), QStringLiteral("关闭此页"));
    head->addWidget(Heading);
    head->addStretch();
    head->addWidget(btClose);
    lay->addLayout(head);

    DBGrid1 = new TDBGridEh(this);
    DBGrid1->setDataSet(CDS);
    lay->addWidget(DBGrid1, 1);
    PNGButton3 = button(this, QStringLiteral("确认"));
    lay->addWidget(PNGButton3, 0, Qt::AlignLeft);
    Note = new QLabel(QStringLiteral("注：字符数为0表示按实际字符数，非0则表示不足时前补0;"), this);
    Note->setWordWrap(true);
    lay->addWidget(Note);

    Box1 = new QWidget(this);
    auto *box = new QVBoxLayout(Box1);
    auto *boxHead = new QHBoxLayout;
    boxHead->addWidget(new QLabel(QStringLiteral("调整位置"), Box1));
    boxHead->addStretch();
    btCloselayer1 = button(Box1, QStringLiteral("×"), QStringLiteral("关闭此层"));
    boxHead->addWidget(btCloselayer1);
    box->addLayout(boxHead);
    auto *row = new QHBoxLayout;
    ListBox1 = new QListWidget(Box1);
    row->addWidget(ListBox1, 1);
    auto *moves = new QVBoxLayout;
    PNGButton1 = button(Box1, QStringLiteral("上移"), QStringLiteral("向上移动"));
    PNGButton2 = button(Box1, QStringLiteral("下移"), QStringLiteral("向下移动"));
    PNGButton1->setEnabled(false);
    PNGButton2->setEnabled(false);
    moves->addWidget(PNGButton1);
    moves->addWidget(PNGButton2);
    moves->addStretch();
    row->addLayout(moves);
    box->addLayout(row);
    Label0 = new QLabel(Box1);
    Label3 = new QLabel(Box1);
    box->addWidget(Label0);
    box->addWidget(Label3);
    PNGButton4 = button(Box1, QStringLiteral("开始编档号"));
    PNGButton4->setEnabled(false);
    box->addWidget(PNGButton4, 0, Qt::AlignLeft);
    Box1->hide();
    lay->addWidget(Box1, 1);

    cDM->QueryData(QStringLiteral(" SELECT * FROM dbugridinterface WHERE gfield>'' AND  tablename=") + QuotedSql(table)
                       + QStringLiteral(" ORDER BY allowcalcu ,dorder "),
                   *CDS);
    DBGrid1->BeginUpdate();
    DBGrid1->ClearColumns();
    struct Col { const char *field; QString title; int width; };
    const QList<Col> columns = {{"dorder", QStringLiteral("序号"), 44},
                                {"gfield", QStringLiteral("字段名"), 100},
                                {"gdescription", QStringLiteral("中文字段名"), 100},
                                {"allowcalcu", QStringLiteral("允许组成"), 70},
                                {"placesize", QStringLiteral("字符数"), 60}};
    for (const auto &[field, title, width] : columns) {
        TColumnEh *c = DBGrid1->AddColumn(QString::fromLatin1(field), title);
        c->setWidth(width);
        c->setReadOnly(QLatin1String(field) != QLatin1String("placesize"));
        if (QLatin1String(field) == QLatin1String("gfield"))
            c->setColor(QColor(0xE8, 0xE8, 0xE8));
    }
    DBGrid1->EndUpdate();
    DBGrid1->setVerticalScrollBarPolicy(CDS->recordCount() > 6 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    CDS->last();
    DBGrid1->setCellParamsHandler([this](int r, const TColumnEh &, TCellParams &p) {
        const int f = CDS->fieldByName(QStringLiteral("allowcalcu"))->index();
        p.text = CDS->valueAt(r, f).toInt() <= 0 ? QColor(0x9D, 0x9D, 0x9D) : QColor(0x00, 0x3E, 0x5B);
    });

    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        const auto &cols = DBGrid1->Columns();
        if (i.column() >= 0 && i.column() < int(cols.size())
            && cols.at(i.column())->FieldName() == QLatin1String("allowcalcu")) {
            CDS->setRecNo(i.row() + 1);
            DBGrid1CellClick(CDS->fieldByName(QStringLiteral("gfield"))->asString());
        }
    });
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrEditCode::PNGButton3Click);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrEditCode::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrEditCode::PNGButton2Click);
    connect(PNGButton4, &TPNGButton::clicked, this, [this] { PNGButton4Click(); });
    connect(btCloselayer1, &TPNGButton::clicked, this, &TfrEditCode::btCloselayer1Click);
    connect(btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int r) {
        PNGButton1->setEnabled(r >= 0);
        PNGButton2->setEnabled(r >= 0);
    });
}

void TfrEditCode::DBGrid1CellClick(const QString &field)
{
    if (IsFixedNumberField(field) || !CDS->locate(QStringLiteral("gfield"), field))
        return;
    auto *allow = CDS->fieldByName(QStringLiteral("allowcalcu"));
    auto *place = CDS->fieldByName(QStringLiteral("placesize"));
    CDS->edit();
    if (allow->asInteger() <= 0) {
        place->setAsInteger(4);
        allow->setAsInteger(1);
    } else {
        place->clear();
        allow->setAsInteger(0);
    }
    CDS->post();
}

void TfrEditCode::PNGButton3Click()
{
    CDS->checkBrowseMode();
    // Ascending by position, the order the user gave last time; equal positions keep dorder.
    m_entries.clear();
    ListBox1->clear();
    QList<QPair<int, NumberingEntry>> chosen;
    for (CDS->first(); !CDS->eof(); CDS->next()) {
        const int pos = CDS->fieldByName(QStringLiteral("allowcalcu"))->asInteger();
        if (pos <= 0)
            continue;
        chosen.append({pos,
                       {CDS->fieldByName(QStringLiteral("gdescription"))->asString(),
                        CDS->fieldByName(QStringLiteral("gfield"))->asString(),
                        CDS->fieldByName(QStringLiteral("placesize"))->asInteger()}});
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &c : chosen) {
        m_entries << c.second;
        ListBox1->addItem(c.second.gdescription);
    }
    DBGrid1->hide();
    PNGButton3->hide();
    Heading->hide();
    Note->hide();
    Box1->show();
    updatePreview();
}

void TfrEditCode::syncListSelection(int row)
{
    ListBox1->clear();
    for (const NumberingEntry &e : m_entries)
        ListBox1->addItem(e.gdescription);
    ListBox1->setCurrentRow(row);
    ListBox1->setFocus();
    updatePreview();
}

void TfrEditCode::PNGButton1Click()
{
    const int r = ListBox1->currentRow();
    if (r <= 0)
        return;
    m_entries.swapItemsAt(r, r - 1);
    syncListSelection(r - 1);
}

void TfrEditCode::PNGButton2Click()
{
    const int r = ListBox1->currentRow();
    if (r < 0 || r >= m_entries.size() - 1)
        return;
    m_entries.swapItemsAt(r, r + 1);
    syncListSelection(r + 1);
}

void TfrEditCode::updatePreview()
{
    Label0->setText(NumberingPreview(m_entries));
    Label3->setText(NumberingFormat(m_entries));
    PNGButton4->setEnabled(!m_entries.isEmpty());
}

int TfrEditCode::PNGButton4Click()
{
    PNGButton4->setEnabled(false);
    if (m_entries.isEmpty())
        return 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (CDS->locate(QStringLiteral("gfield"), m_entries.at(i).gfield)) {
            CDS->edit();
            CDS->fieldByName(QStringLiteral("allowcalcu"))->setAsInteger(i + 1);
            CDS->post();
        }
    }
    CDS->checkBrowseMode();
    QString sql;
    try {
        sql = NumberingSql(m_table, m_entries, m_library);
        if (CDS->changeCount() > 0
            && cDM->ApplyDelta(QStringLiteral("dbugridinterface"), CDS->delta(), QStringLiteral("row_id")) == 0)
            CDS->mergeChangeLog();
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
        PNGButton4->setEnabled(true);
        return 0;
    }
    int code = 0;
    const int rows = cDM->ExecCommand(sql, code);
    if (code != 0) {
        // A failed renumbering says why and lets the user try again.
        ShowTips(cDM->LastError(), 2500);
        PNGButton4->setEnabled(true);
        return 0;
    }
    if (rows > 0) {
        ShowTips(QString::number(rows) + QStringLiteral("行档号已更新!"), 800);
        postKillFrame();
    }
    return rows;
}

void TfrEditCode::btCloselayer1Click()
{
    Box1->hide();
    DBGrid1->show();
    PNGButton3->show();
    Heading->show();
    Note->show();
}

} // namespace folioman::client
