#pragma once
// "备份与恢复": the whole database into an SQL script file and back.
#include "frBase.h"

#include <memory>

namespace Ui { class TfrBackup; }
class QLabel;
class QProgressBar;
class TGSeparator;
class TPNGButton;

class TfrBackup : public TfrBase
{
    Q_OBJECT
public:
    explicit TfrBackup(QWidget *parent = nullptr);
    ~TfrBackup() override;

    QLabel *Label1;
    TGSeparator *GSeparator1;
    TPNGButton *PNGButton1; // 备份数据库到文件
    TPNGButton *PNGButton2; // 从文件恢复数据库
    QProgressBar *ProgressBar1;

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
