#pragma once
// Return (tab "借阅归还"): the account's return basket, filled from the return finder, which
// lists the confirmed loans still out; "立即归还" closes the return registration and puts the
// records back in store.
#include "UseBasketPage.h"

#include <QPointer>

#include <memory>

class QLabel;
class TDBGridEh;

namespace Ui { class TfrRevat; class TfrRevatFind; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TButtonEdit; class TDataSource; class TDBEdit; class TPNGButton; }

namespace folioman::client {

class TUseContainer;
class TfrRevatFind;

class TfrRevat : public TUseBasketPage
{
    Q_OBJECT
public:
    static TfrRevat *CreateIn(TUseContainer *container, QWidget *parent);
    ~TfrRevat() override;

    folioman::data::TClientDataSet *cdLend; // the return registration
    folioman::kit::TDataSource *dsLend;

    // The return finder, null while it is closed.
    TfrRevatFind *finder() const;

    void LoadBasket();
    void LoadRegistration();
    void REFRESHDB() override { LoadBasket(); }
    void btAppClick();
    void PNGButton2Click();
    void btSaveClick();
    void btDeleteClick() override;
    void killFrame() override;
    // A row of the finder into the return basket (the finder's double click).
    void pick(folioman::data::TClientDataSet &found);

protected:
    void adjustColumn(TColumnEh *column) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets besides the basket's; tests find them by objectName.
    QWidget *Panel3; // the empty basket's text
    QWidget *Panel2;
    folioman::kit::TDBEdit *DBEdit1; // LendUser
    folioman::kit::TDBEdit *DBEdit2; // WorkUnits
    folioman::kit::TPNGButton *btSave;
    folioman::kit::TPNGButton *btApp;
    folioman::kit::TPNGButton *PNGButton2; // 立即归还
    QLabel *Label0;

    explicit TfrRevat(QWidget *parent);
    void CDSAfterOpen();
    void fitPanel();
    void closeReturn();

    std::unique_ptr<Ui::TfrRevat> m_ui;
};

class TfrRevatFind : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    static TfrRevatFind *CreateIn(TfrRevat *returnPage, QWidget *parent);
    ~TfrRevatFind() override;

    folioman::data::TClientDataSet *CDS;
    // Puts the caret into the search box.
    void focusSearch();

    // The finder's statement for the search text: confirmed loans whose rows are still out.
    static QString SearchStatement(const QString &text);

    void EditBoxButtonClick();
    void DBGrid1DblClick(int row, int column);
    void btCloseClick();

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TButtonEdit *EditBox;
    TDBGridEh *DBGrid1;
    folioman::kit::TPNGButton *btClose;

    TfrRevatFind(TfrRevat *returnPage, QWidget *parent);
    std::unique_ptr<Ui::TfrRevatFind> m_ui;
    QPointer<TfrRevat> m_page;
};

} // namespace folioman::client
