#include "frEditCode.h"
#include "ui_frEditCode.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "Error.h"
#include "GridColumn.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "cDM.h"
#include "fmShowTop.h"

#include <QLabel>
#include <QListWidget>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::TClientDataSet;

TfrEditCode *TfrEditCode::CreateIn(QWidget *listFrame, int library, const QString &table, QWidget *parent)
{
    auto *page = new TfrEditCode(listFrame, library, table, parent);
    page->setGeometry(parent ? parent->rect() : QRect(0, 0, 450, 600));
    page->show();
    return page;
}

TfrEditCode::TfrEditCode(QWidget *listFrame, int library, const QString &table, QWidget *parent)
    : TfrBase(parent), m_list(listFrame), m_library(library), m_table(table), m_ui(std::make_unique<Ui::TfrEditCode>())
{
    HostFrame = listFrame;
    m_ui->setupUi(this);
    DBGrid1 = m_ui->DBGrid1;
    Heading = m_ui->Heading;
    Note = m_ui->Note;
    Box1 = m_ui->Box1;
    ListBox1 = m_ui->ListBox1;
    Label0 = m_ui->Label0;
    Label3 = m_ui->Label3;
    PNGButton1 = m_ui->PNGButton1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton3 = m_ui->PNGButton3;
    PNGButton4 = m_ui->PNGButton4;
    btClose = m_ui->btClose;
    btCloselayer1 = m_ui->btCloselayer1;
    CDS = new TClientDataSet(this);
    DBGrid1->setDataSet(CDS);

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

TfrEditCode::~TfrEditCode() = default;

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
