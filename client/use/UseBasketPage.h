#pragma once
// What the lending page and the return page share: the account's basket in a grid with a
// "移去" button on its current row, the text shown while the basket is empty (a click on it
// leads to 档案管理), and a chooser frame at the right edge over a veil that a click closes.
// WM_KILLFRAME closes the chooser, WM_REFRESHDB loads the basket again.
#include "Colors.h"
#include "frBase.h"

#include <QPointer>

class QLabel;
class TColumnEh;
class TDBGridEh;

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TPNGButton; class TTransPnl; }

namespace folioman::client {

class TUseBasketPage : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    ~TUseBasketPage() override;

    folioman::data::TClientDataSet *CDS; // the basket

    int RegRowId = 0;
    bool HasRows = false;
    // The chooser or the confirmation frame, null while none is open.
    QPointer<QWidget> SubFrame;

    // WM_REFRESHDB: loads the basket again.
    virtual void REFRESHDB() = 0;
    // "移去": takes the current row out of the basket.
    virtual void btDeleteClick() = 0;
    // Closes the open frame and the veil.
    virtual void killFrame();
    void Label1Click();

protected:
    // chooserWidth: the width of the chooser at the right edge.
    TUseBasketPage(QWidget *parent, int chooserWidth);

    // Takes the basket grid, the empty-basket text, the chooser's panel and the veil from the
    // derived page's form and sets the grid up over CDS with its stored columns (layout
    // "doclend"), the "操作" column holding btDelete and the current row in the page's colours.
    void bindBasket(TDBGridEh *grid, QLabel *emptyText, QWidget *chooserPanel, folioman::kit::TTransPnl *veil,
                    folioman::kit::TColor currentRowText);
    // A stored column of the basket grid, for the page's own key lists and hidden columns.
    virtual void adjustColumn(TColumnEh *column) = 0;
    // Shows SubFrame, a child of Panel0, as the chooser over the veil.
    void showChooser();
    // Takes the cursor out of the page's edits before a chooser opens over them.
    void dropFocus();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The page's widgets the base works with; tests find them by objectName.
    TDBGridEh *DBGrid1 = nullptr;
    QLabel *Label1 = nullptr;                       // shown while the basket is empty
    folioman::kit::TPNGButton *btDelete = nullptr;  // "移去" on the current row
    QWidget *Panel0 = nullptr;                      // the chooser's area
    folioman::kit::TTransPnl *TransPnl1 = nullptr;  // the veil beside it

private:
    int m_chooserWidth;
};

} // namespace folioman::client
