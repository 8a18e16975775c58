#pragma once
// Return (tab "借阅归还"): the account's return basket, filled from the return finder, which
// lists the confirmed loans still out; "立即归还" closes the return registration and puts the
// records back in store.
#include "frBase.h"

#include <QPointer>

#include <memory>

class QLabel;
class TDBGridEh;

namespace Ui { class TfrRevat; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TButtonEdit; class TDataSource; class TDBEdit; class TPNGButton; class TTransPnl; }

namespace folioman::client {

class TUseContainer;
class TfrRevatFind;

class TfrRevat : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    static TfrRevat *CreateIn(TUseContainer *container, QWidget *parent);
    ~TfrRevat() override;

    folioman::data::TClientDataSet *CDS;    // the return basket
    folioman::data::TClientDataSet *cdLend; // the return registration
    folioman::kit::TDataSource *dsLend;

    int RegRowId = 0;
    bool HasRows = false;
    QPointer<TfrRevatFind> SubFrame;

    void LoadBasket();
    void LoadRegistration();
    void REFRESHDB() { LoadBasket(); }
    void btAppClick();
    void PNGButton2Click();
    void btSaveClick();
    void btDeleteClick();
    void killFrame();
    void Label1Click();
    // A row of the finder into the return basket (the finder's double click).
    void pick(folioman::data::TClientDataSet &found);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    TDBGridEh *DBGrid1;
    QWidget *Panel3;
    QLabel *Label1;
    folioman::kit::TPNGButton *btDelete;
    QWidget *Panel2;
    folioman::kit::TDBEdit *DBEdit1; // LendUser
    folioman::kit::TDBEdit *DBEdit2; // WorkUnits
    folioman::kit::TPNGButton *btSave;
    folioman::kit::TPNGButton *btApp;
    folioman::kit::TPNGButton *PNGButton2; // 立即归还
    QLabel *Label0;
    QWidget *Panel0;
    folioman::kit::TTransPnl *TransPnl1;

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

    folioman::data::TClientDataSet *CDS;
    // Puts the caret into the search box.
    void focusSearch();

    // The finder's statement for the search text: confirmed loans whose rows are still out.
    static QString SearchStatement(const QString &text);

    void EditBoxButtonClick();
    void DBGrid1DblClick(int row, int column);
    void btCloseClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TButtonEdit *EditBox;
    TDBGridEh *DBGrid1;
    folioman::kit::TPNGButton *btClose;

    TfrRevatFind(TfrRevat *returnPage, QWidget *parent);
    QPointer<TfrRevat> m_page;
};

} // namespace folioman::client
