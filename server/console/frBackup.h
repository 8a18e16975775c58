#pragma once
// "备份与恢复": the whole database into an SQL script file and back.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrBackup; }
class QLabel;
class QProgressBar;

namespace folioman::kit { class TGSeparator; class TPNGButton; }

namespace folioman::console {

class TfrBackup : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrBackup(QWidget *parent = nullptr);
    ~TfrBackup() override;

    static const QString FileFilter;

    void PNGButton1Click();
    void PNGButton2Click();
    void backup();
    void restore();

private:
    void showProgress(int percent);

    std::unique_ptr<Ui::TfrBackup> ui;
    int m_lastProgress = -1;
};

} // namespace folioman::console
