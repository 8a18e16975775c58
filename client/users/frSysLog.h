#pragma once
// The login log of the current account set, newest first, 25 rows fetched at a time.
#include <QFrame>

#include <memory>

namespace Ui { class TfrSysLog; }
namespace folioman::data { class TClientDataSet; }
class QTimer;

class TDBGridEh;

namespace folioman::client {

class IClientData;

class TfrSysLog : public QFrame
{
    Q_OBJECT
public:
    TfrSysLog(IClientData &data, const QString &sob, QWidget *parent = nullptr);
    ~TfrSysLog() override;

    folioman::data::TClientDataSet *CDS;
    QTimer *Timer1;

    void ShowLog();
    void OpenLog();

private:
    // The form's own widgets; tests find them by objectName.
    TDBGridEh *DBGrid1;

    std::unique_ptr<Ui::TfrSysLog> m_ui;
    IClientData &m_data;
    QString m_sob;
};

} // namespace folioman::client
