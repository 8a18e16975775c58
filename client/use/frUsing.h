#pragma once
// Module 5, 档案利用: lending and copying, use records, use statistics and return. The menu
// also shows the two basket counters of the logged-on account.
#include "UseFrames.h"

class QLabel;

namespace folioman::client {

class TfrUsing : public TUseContainer
{
    Q_OBJECT
public:
    explicit TfrUsing(QWidget *parent = nullptr);
};

class TfrUsingMenu : public TUseMenu
{
    Q_OBJECT
public:
    TfrUsingMenu(TUseContainer *container, QWidget *parent);

    void PNGButton1Click() { openKind(1); }
    void PNGButton2Click() { openKind(2); }
    void PNGButton3Click() { openKind(3); }
    void PNGButton4Click() { openKind(4); }
    // WM_REFRESHDB: reloads both counters.
    void REFRESHDB();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void pageReselected(int kind, QWidget *page) override;

private:
    // The basket counters beside their buttons; tests find them by objectName.
    QLabel *Label11; // collection basket, beside "申请利用(我的收藏)"
    QLabel *Label22; // return basket, beside "借阅归还"
};

// Installs the three use and custody containers as the main window's modules 5, 6 and 7.
void RegisterUseModules();

} // namespace folioman::client
