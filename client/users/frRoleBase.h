#pragma once
// The list of pre-archive roles, opened from the user page. A save stores the list's changes,
// numbers the roles 1..n and keeps the users' and records' role masks naming the same roles.
#include "frBase.h"

#include <functional>
#include <memory>

namespace Ui { class TfrRoleBase; }
namespace folioman::data { class TClientDataSet; }
class QLabel;

namespace folioman::kit { class TPNGButton; }

class TDBGridEh;

namespace folioman::client {

class IClientData;

class TfrRoleBase : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TfrRoleBase(IClientData &data, QWidget *parent = nullptr);
    ~TfrRoleBase() override;

    // Creates the frame in panel with page as its host and loads the roles.
    static TfrRoleBase *CreateIn(IClientData &data, QWidget *page, QWidget *panel);

    folioman::data::TClientDataSet *CDS;
    QString CommandText;

    // Called after a successful save, so that the host reloads its role tree.
    std::function<void()> RolesSaved;

    void LoadRoles();
    void Save();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TPNGButton *PNGButton1, *PNGButton2, *PNGButton3, *btClose;
    QLabel *Label1;
    TDBGridEh *DBGrid1;

    std::unique_ptr<Ui::TfrRoleBase> m_ui;
    IClientData &m_data;
};

} // namespace folioman::client
