#pragma once
// The system values page (系统信息): the rows of dbSysvalue of the groups 系统设置 and 企业信息
// edited in a grid, each posted change saved at once; the client then reloads its values.
#include <QFrame>

#include <memory>

namespace Ui { class TfrSysInfo; }

class QLabel;
class QTimer;
class TDBGridEh;
class TColumnEh;
struct TCellParams;

namespace folioman::data { class TClientDataSet; }

namespace folioman::client {

class TfrSysInfo : public QFrame
{
    Q_OBJECT
public:
    explicit TfrSysInfo(QWidget *parent = nullptr);
    ~TfrSysInfo() override;

    // Loads the values; the settings module runs it once, right after creating the page.
    void LoadValues();

    folioman::data::TClientDataSet *cds;
    QTimer *Timer1;

private:
    // The form's own widgets; tests find them by objectName.
    TDBGridEh *DBGrid1;
    QLabel *StatusPanel1; // the current row's help text
    QLabel *StatusPanel2; // "已保存" after a save

    void cdsAfterPost();
    void cdsAfterScroll();
    void markCells(int row, const TColumnEh &column, TCellParams &params) const;

    std::unique_ptr<Ui::TfrSysInfo> m_ui;
};

} // namespace folioman::client
