#pragma once
// The frames shared by the three archive-use modules (档案利用, 档案保管, 库房管理): a container
// with a tab strip over a page area, and a menu of image buttons, one per page kind. Every
// button opens one page of its kind under a tab; a page-less "新任务" tab brings the menu back.
#include "frBase.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace Ui { class TUseContainer; }

namespace folioman::kit { class TIceTab; class TIceTabSet; class TPNGButton; }

class QLabel;

namespace folioman::client {

class TUseMenu;

// The container of a module: IceTabSet1 on top (hidden until the first page opens), Panel1
// under it holding the menu and every page.
class TUseContainer : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    ~TUseContainer() override;

    // The module's menu; the area the menu and every page are made in.
    TUseMenu *menu() const { return MenuFrame; }
    QWidget *pageArea() const { return Panel1; }

    void IceTabSet1NewButtonClick();
    void IceTabSet1TabActive(folioman::kit::TIceTab *tab);
    void IceTabSet1TabClose(folioman::kit::TIceTab *tab);
    // WM_KILLFRAME with a page: closes that page's tab. Containers without the handler ignore
    // the message, so their pages close only through their tab.
    void killFrame(QWidget *page);
    // Lays the strip (when shown), the page area and its frames out.
    void placeChildren();

protected:
    TUseContainer(QWidget *parent, bool handlesKillFrame);
    // Makes the menu; called by the derived container's constructor.
    void installMenu(TUseMenu *menu);
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The container's own widgets; tests find them by objectName.
    folioman::kit::TIceTabSet *IceTabSet1;
    QWidget *Panel1;

private:
    // The menu opens its pages under the container's tabs.
    friend class TUseMenu;
    TUseMenu *MenuFrame = nullptr;

    std::unique_ptr<Ui::TUseContainer> m_ui;

    bool pagelessTabExists(const folioman::kit::TIceTab *except = nullptr) const;
    bool m_handlesKillFrame;
};

// A page a menu button opens: made with the container's page area as parent.
using UsePageFactory = std::function<QWidget *(TUseContainer *container, QWidget *parent)>;

// One button of a menu; a button of kind InertKind is shown but opens nothing.
inline constexpr int InertKind = 0;
struct UseMenuEntry
{
    const char *button; // object name of the image button
    const char *caption;
    int right;          // bit of user_able
    int kind;           // tab Tag
    const char *tabCaption;
    bool hostIsMenu;    // the page's HostFrame is the menu instead of the container
    int newTabBelow;    // the new-tab button shows while the strip has fewer tabs
};

class TUseMenu : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    QPointer<TUseContainer> Container; // the HostFrame of the menu

    // Installs the page of a menu's kind (keyed by the menu's class name); takes effect for
    // pages opened afterwards. A kind without one opens a blank page.
    static void RegisterPage(const QString &menuClass, int kind, UsePageFactory factory);

    // Opens (or brings to the front) the page of the entry with this kind.
    void openKind(int kind);
    folioman::kit::TPNGButton *button(int kind) const;

protected:
    TUseMenu(TUseContainer *container, QWidget *parent, QList<UseMenuEntry> entries);
    // Called when a button finds its page already open.
    virtual void pageReselected(int kind, QWidget *page);

private:
    folioman::kit::TIceTabSet *TabStrip = nullptr; // the container's
    QList<UseMenuEntry> m_entries;
    std::map<int, folioman::kit::TPNGButton *> m_buttons;
};

} // namespace folioman::client
