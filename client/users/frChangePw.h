#pragma once
// The change of the logged-on user's own password (a page of the settings module).
#include <QFrame>

#include <memory>

namespace Ui { class TfrChangePw; }
class QLineEdit;

namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

class IClientData;

class TfrChangePw : public QFrame
{
    Q_OBJECT
public:
    // rowId: the logged-on account.
    TfrChangePw(IClientData &data, int rowId, QWidget *parent = nullptr);
    ~TfrChangePw() override;

    void InitPage() {}

private:
    // The form's own widgets; tests find them by objectName.
    QLineEdit *Edit1, *Edit2, *Edit3;
    folioman::kit::TPNGButton *PNGButton3; // 确认

    void confirm();

    std::unique_ptr<Ui::TfrChangePw> m_ui;
    IClientData &m_data;
    int m_rowId;
};

} // namespace folioman::client
