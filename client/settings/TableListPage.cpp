#include "TableListPage.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "GridColumn.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "frOptions.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::TClientDataSet;

TTableListPage::TTableListPage(TfrOptions *options, QWidget *parent)
    : TfrBase(parent), CDS(new TClientDataSet(this)), m_options(options)
{
    HostFrame = options;
    CDS->setObjectName(QStringLiteral("CDS"));
}

void TTableListPage::bindGrid(TDBGridEh *grid, QLabel *panel1, QLabel *panel2)
{
    DBGrid1 = grid;
    StatusPanel1 = panel1;
    StatusPanel2 = panel2;
    DBGrid1->setDataSet(CDS);
    DBGrid1->viewport()->installEventFilter(this);
    connect(CDS, &TClientDataSet::currentRowChanged, this, &TTableListPage::placeButtons);
    connect(CDS, &TClientDataSet::dataSetReset, this, &TTableListPage::placeButtons);
    connect(CDS, &TClientDataSet::rowChanged, this, &TTableListPage::placeButtons);
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, &TTableListPage::placeButtons);
    connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TTableListPage::placeButtons);
    connect(DBGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TTableListPage::placeButtons);
    connect(CDS, &TClientDataSet::stateChanged, this, [this] {
        if (CDS->state() == folioman::data::DataSetState::Edit)
            StatusPanel2->clear();
    });
}

void TTableListPage::floatButton(TPNGButton *button, const QString &field)
{
    button->setParent(DBGrid1); // CellRect is in the grid's coordinates
    m_buttons.emplace_back(button, field);
    placeButtons();
}

void TTableListPage::placeButtons()
{
    for (auto &[button, field] : m_buttons) {
        TColumnEh *column = DBGrid1->ColumnByField(field);
        const bool open = CDS->active() && !CDS->isEmpty() && column;
        const QRect cell = open ? DBGrid1->CellRect(DBGrid1->columnIndex(column), CDS->currentRow()) : QRect();
        const bool inView = open && cell.isValid() && DBGrid1->viewport()->geometry().intersects(cell);
        if (!inView) {
            button->hide();
            continue;
        }
        button->setCaption(CDS->fieldByName(field)->isNull() ? QStringLiteral("编辑") : QStringLiteral("修改"));
        button->setGeometry(cell.right() + 1 - 58, cell.top() - 1, 58, cell.height() + 2);
        button->show();
        button->raise();
    }
}

bool TTableListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (DBGrid1 && watched == DBGrid1->viewport() && event->type() == QEvent::Resize)
        placeButtons();
    return TfrBase::eventFilter(watched, event);
}

void TTableListPage::openSubPage(QWidget *page, int width)
{
    if (m_sub) {
        delete page;
        m_sub->show();
        if (m_options)
            m_options->RaiseOptionPanel();
        return;
    }
    m_sub = page;
    if (m_options)
        m_options->ShowOptionPanel(page, width);
}

void TTableListPage::killFrame()
{
    delete m_sub.data();
    if (m_options)
        m_options->HideOptionPanel();
}

bool TTableListPage::event(QEvent *event)
{
    if (int(event->type()) == WM_KILLFRAME) {
        killFrame();
        return true;
    }
    return TfrBase::event(event);
}

QString TTableListPage::current(const QString &field) const
{
    return CDS->active() && !CDS->isEmpty() ? CDS->fieldByName(field)->asString() : QString();
}

void TTableListPage::setCurrent(const QString &field, const QString &value)
{
    if (!CDS->active() || CDS->isEmpty())
        return;
    // The sub-page has written the value already: the row only shows it. Sending it again
    // would be refused, as the row on the server no longer holds the old value.
    m_showingSaved = true;
    CDS->edit();
    CDS->fieldByName(field)->setAsString(value);
    CDS->post();
    m_showingSaved = false;
    CDS->mergeChangeLog();
}

} // namespace folioman::client
