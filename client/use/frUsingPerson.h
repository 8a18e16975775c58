#pragma once
// The borrower register (dbusingperson) as a chooser at the right edge of the lending page:
// searched by name, a double click hands name and work unit to the registration, and
// borrowers are added and deleted in place through an entry box over a veil.
#include "frBase.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace Ui { class TfrUsingPerson; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TBox; class TButtonEdit; class TPNGButton; class TTransPnl; }
class TDBGridEh;

namespace folioman::client {

class TfrUsingPerson : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    // The lending page receives the chosen borrower (it writes both into its registration) and
    // then WM_KILLFRAME, which closes the chooser.
    using ChooseCallback = std::function<void(const QString &lendUser, const QString &workUnits)>;
    static TfrUsingPerson *CreateIn(QWidget *lendPage, QWidget *parent, ChooseCallback choose);
    ~TfrUsingPerson() override;

    folioman::data::TClientDataSet *CDS;

    // Puts the cursor in the search box when it shows.
    void focusSearch();
    void EditBoxButtonClick();
    void DBGrid1DblClick(int row, int column);
    void btAppClick();
    void btSubmitClick();
    void btNewClick();
    void DBEdit1Change();
    void btDelClick();
    void btBackClick();
    void btCloseClick();
    void killFrame();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TButtonEdit *EditBox;
    TDBGridEh *DBGrid1;
    folioman::kit::TPNGButton *btClose;
    folioman::kit::TPNGButton *btApp;
    folioman::kit::TPNGButton *btDel;
    folioman::kit::TTransPnl *TransPnl1;
    folioman::kit::TBox *Box1;
    QLineEdit *DBEdit1; // LendUser
    QLineEdit *DBEdit2; // Sex
    QLineEdit *DBEdit3; // WorkUnits
    QLineEdit *DBEdit4; // PhoneNo
    QLineEdit *DBEdit5; // Address
    folioman::kit::TPNGButton *btSubmit;
    folioman::kit::TPNGButton *btNew;
    folioman::kit::TPNGButton *btBack;
    QLabel *Label0;

    TfrUsingPerson(QWidget *lendPage, QWidget *parent, ChooseCallback choose);
    void openStructure();
    void appendBorrower();
    bool sendChanges();
    QLineEdit *edits(int i) const;

    std::unique_ptr<Ui::TfrUsingPerson> m_ui;
    ChooseCallback m_choose;
};

} // namespace folioman::client
