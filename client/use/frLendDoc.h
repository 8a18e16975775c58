#pragma once
// Lending and copying (tab "档案利用"): the account's collection basket over the registration of
// a loan or a copy. "立即借出" and "复印档案" save the registration and preview the retrieval
// form in the confirmation frame, whose "1、确认" moves the basket rows into the registration
// and, for a loan, marks the records lent; "2、打印" prints the form.
#include "UseBasketPage.h"
#include "frPrintItem.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class QLabel;

namespace Ui { class TfrLendDoc; class TfrPrnConfirm; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TDataSource; class TDBEdit; class TDBcomboBoxEx; class TPNGButton; }

namespace folioman::client {

class TUseContainer;
class TfrPrnConfirm;

class TfrLendDoc : public TUseBasketPage
{
    Q_OBJECT
public:
    static TfrLendDoc *CreateIn(TUseContainer *container, QWidget *parent);
    ~TfrLendDoc() override;

    folioman::data::TClientDataSet *cdReg; // the registration
    folioman::kit::TDataSource *dsReg;

    void LoadBasket();
    void LoadRegistration();
    void PNGButton2Click() { startUse(1); }
    void PNGButton1Click() { startUse(2); }
    void btSaveClick();
    void btDeleteClick() override;
    void btFindClick();
    void killFrame() override;
    void REFRESHDB() override;
    void TransPnl1Click() { killFrame(); }

    TfrPrnConfirm *confirmFrame() const;
    // The lines "ReportName=" and "p_<field>=" handed to the retrieval form.
    QStringList reportVariables() const;
    // Tells the user which basket records can no longer be lent; answers whether all can.
    bool basketStillLendable();

protected:
    void adjustColumn(TColumnEh *column) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets besides the basket's; tests find them by objectName.
    QLabel *Label0; // help text
    QWidget *Panel2; // the registration
    folioman::kit::TDBEdit *DBEdit1; // LendUser
    folioman::kit::TDBEdit *DBEdit2; // WorkUnits
    folioman::kit::TDBEdit *DBEdit3; // UsingDescr
    folioman::kit::TDBEdit *DBEdit4; // UsingSpan
    folioman::kit::TDBcomboBoxEx *DBComboBox1; // UsingPurpose
    folioman::kit::TPNGButton *btFind;
    folioman::kit::TPNGButton *btSave;
    folioman::kit::TPNGButton *PNGButton1; // 复印档案
    folioman::kit::TPNGButton *PNGButton2; // 立即借出
    QLabel *Label4;
    QWidget *Panel3; // the confirmation frame

    explicit TfrLendDoc(QWidget *parent);
    void startUse(int usingType);
    void CDSAfterOpen();
    void dsRegStateChange();
    void showConfirmation(const QString &name, int rowId);

    std::unique_ptr<Ui::TfrLendDoc> m_ui;
    QTimer m_reload;
};

// The confirmation frame over the lending page: the retrieval form's preview with the basket as
// its data, and "1、确认", "2、打印" (enabled once confirmed) and "3、返回".
class TfrPrnConfirm : public TfrPrintItem
{
    Q_OBJECT
public:
    static TfrPrnConfirm *CreateIn(TfrLendDoc *lendFrame, data::TClientDataSet *basket,
                                   data::TClientDataSet *registration, QWidget *parent);
    ~TfrPrnConfirm() override;

    int UsingType = 1;
    int RegRowId = 0;
    // The operation's title: "档案借出" or "档案复印".
    QString title() const;

    void PNGButton3Click();
    void btCloseClick();

protected:
    QRect previewRect() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Besides the report frame's print (btPrint), page-settings (btOption), design (btDesign) and
    // zoom (btScaled) buttons; tests find them by objectName.
    kit::TPNGButton *btConfirm; // "1、确认"
    kit::TPNGButton *btReturn;  // "3、返回"
    kit::TPNGButton *btClose;   // "关闭"
    QLabel *Label0;             // the operation's title

    TfrPrnConfirm(TfrLendDoc *lendFrame, data::TClientDataSet *basket, data::TClientDataSet *registration,
                  QWidget *parent);
    void confirmed();

    std::unique_ptr<Ui::TfrPrnConfirm> m_ui;
    QPointer<TfrLendDoc> m_lend;
    data::TClientDataSet *m_basket;
    data::TClientDataSet *m_registration;
};

} // namespace folioman::client
