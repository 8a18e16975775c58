#include "UseBasketPage.h"

#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "GridColumn.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "TransPnl.h"
#include "UseWidgets.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::TClientDataSet;

TUseBasketPage::TUseBasketPage(QWidget *parent, int chooserWidth)
    : TfrBase(parent), CDS(new TClientDataSet(this)), m_chooserWidth(chooserWidth)
{
    FillBackground(this, toQColor(clCream));
    CDS->setObjectName(QStringLiteral("CDS"));
    CDS->packetRecords = 50;
}

TUseBasketPage::~TUseBasketPage()
{
    delete SubFrame;
}

void TUseBasketPage::bindBasket(TDBGridEh *grid, QLabel *emptyText, QWidget *chooserPanel, TTransPnl *veil,
                                TColor currentRowText)
{
    DBGrid1 = grid;
    Label1 = emptyText;
    Panel0 = chooserPanel;
    TransPnl1 = veil;

    DBGrid1->setReadOnly(true);
    DBGrid1->setRowHeight(32);
    DBGrid1->setDataSet(CDS);
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, [this] {
        if (cDM && CDS->active())
            cDM->SaveGridLayout(DBGrid1, QStringLiteral("doclend"));
    });
    Label1->setFont(pixelFont(QStringLiteral("宋体"), 16, true));
    Label1->installEventFilter(this);
    TransPnl1->installEventFilter(this);

    btDelete = UseButton(DBGrid1->viewport(), "btDelete", QStringLiteral("移去"), QStringLiteral("移去这一项"), 50);
    connect(btDelete, &TPNGButton::clicked, this, &TUseBasketPage::btDeleteClick);

    if (!cDM)
        return;
    cDM->LoadGridLayout(DBGrid1, QStringLiteral("doclend"));
    TColumnEh *btn = DBGrid1->AddColumn(QStringLiteral("btn"), QStringLiteral("操作"));
    btn->setWidth(52);
    for (TColumnEh *c : DBGrid1->Columns()) {
        if (c->FieldName().compare(QLatin1String("btn"), Qt::CaseInsensitive) == 0) {
            c->setReadOnly(true);
            c->setWidth(52);
        } else {
            adjustColumn(c);
        }
    }
    DBGrid1->setFloatingButton(btDelete, btn, 50);
    // The current row in the page's selection colours.
    const QColor text = toQColor(currentRowText);
    DBGrid1->setCellParamsHandler([this, text](int row, const TColumnEh &, TCellParams &p) {
        if (row == CDS->currentRow()) {
            p.background = toQColor(0xF0CAA6);
            p.text = text;
        }
    });
}

void TUseBasketPage::dropFocus()
{
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
}

void TUseBasketPage::showChooser()
{
    TransPnl1->raise();
    TransPnl1->show();
    Panel0->raise();
    Panel0->show();
    if (SubFrame)
        SubFrame->setGeometry(Panel0->rect());
}

void TUseBasketPage::killFrame()
{
    CloseTips();
    Panel0->hide();
    TransPnl1->hide();
    if (SubFrame)
        SubFrame->deleteLater();
    SubFrame = nullptr;
}

void TUseBasketPage::Label1Click()
{
    if (fmMain)
        folioman::win::PostMessage(fmMain, WM_SKINCOMMAND, 3);
}

void TUseBasketPage::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    // The chooser at the right edge, the veil over the rest.
    const QRect r = rect();
    const int chooser = qMin(m_chooserWidth, r.width());
    Panel0->setGeometry(r.width() - chooser, 0, chooser, r.height());
    TransPnl1->setGeometry(0, 0, r.width() - chooser, r.height());
    if (SubFrame)
        SubFrame->setGeometry(SubFrame->parentWidget()->rect());
}

bool TUseBasketPage::event(QEvent *event)
{
    const int type = int(event->type());
    if (type == WM_KILLFRAME) {
        killFrame();
        return true;
    }
    if (type == folioman::win::WM_REFRESHDB) {
        REFRESHDB();
        return true;
    }
    return TfrBase::event(event);
}

bool TUseBasketPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label1) {
            Label1Click();
            return true;
        }
        if (watched == TransPnl1) {
            killFrame();
            return true;
        }
    }
    return TfrBase::eventFilter(watched, event);
}

} // namespace folioman::client
