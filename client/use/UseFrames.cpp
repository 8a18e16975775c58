#include "UseFrames.h"
#include "ui_UseContainer.h"

#include "ClientGlobals.h"
#include "Colors.h"
#include "IceTabSet.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "UseWidgets.h"
#include "fmMain.h"
#include "fmShowTop.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace folioman::client {
using namespace folioman::kit;

namespace {
constexpr int StripHeight = 27;

std::map<QString, std::map<int, UsePageFactory>> &pageFactories()
{
    static std::map<QString, std::map<int, UsePageFactory>> factories;
    return factories;
}
} // namespace

// ---- container ---------------------------------------------------------------------------

TUseContainer::TUseContainer(QWidget *parent, bool handlesKillFrame)
    : TfrBase(parent), m_ui(std::make_unique<Ui::TUseContainer>()), m_handlesKillFrame(handlesKillFrame)
{
    m_ui->setupUi(this);
    IceTabSet1 = m_ui->IceTabSet1;
    Panel1 = m_ui->Panel1;
    FillBackground(Panel1, toQColor(clCream));
    IceTabSet1->SetTabHeight(StripHeight - 2);
    IceTabSet1->SetMinTabWidth(60);
    IceTabSet1->SetMaxTabWidth(130);
    IceTabSet1->SetCanDragTabs(true);
    IceTabSet1->SetShowNewTab(false);
    IceTabSet1->SetBackgroundStartColor(toQColor(Globals().SkinColor));
    IceTabSet1->SetBackgroundStopColor(toQColor(Globals().SkinColor));
    connect(IceTabSet1, &TIceTabSet::OnNewButtonClick, this, [this] { IceTabSet1NewButtonClick(); });
    connect(IceTabSet1, &TIceTabSet::OnTabActive, this,
            [this](TIceTabSet *, TIceTab *tab) { IceTabSet1TabActive(tab); });
    connect(IceTabSet1, &TIceTabSet::OnTabClose, this,
            [this](TIceTabSet *, TIceTab *tab) { IceTabSet1TabClose(tab); });
}

TUseContainer::~TUseContainer()
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        delete tabs[i]->Control();
    delete MenuFrame;
}

void TUseContainer::installMenu(TUseMenu *menu)
{
    MenuFrame = menu;
    MenuFrame->setObjectName(QString::fromLatin1(menu->metaObject()->className()).section(':', -1).mid(1));
    MenuFrame->setGeometry(Panel1->rect());
    MenuFrame->show();
    MenuFrame->raise();
}

void TUseContainer::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    placeChildren();
}

void TUseContainer::placeChildren()
{
    // At once: a page made next reads the page area's size.
    layout()->activate();
    for (QWidget *w : Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setGeometry(Panel1->rect());
}

bool TUseContainer::pagelessTabExists(const TIceTab *except) const
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (tabs[i] != except && !tabs[i]->Control())
            return true;
    return false;
}

void TUseContainer::IceTabSet1NewButtonClick()
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (!tabs[i]->Control()) {
            IceTabSet1->SelectTab(tabs[i]);
            return;
        }
    TIceTab *tab = IceTabSet1->AddTab(QStringLiteral("新任务"), -1);
    IceTabSet1->SelectTab(tab);
    tab->SetTag(-1);
    tab->SetShowCloseBtn(false);
    IceTabSet1->SetShowNewTab(false);
    if (MenuFrame)
        MenuFrame->raise();
}

void TUseContainer::IceTabSet1TabActive(TIceTab *tab)
{
    if (tab && tab->Control()) {
        if (MenuFrame)
            MenuFrame->lower();
        tab->Control()->show();
        tab->Control()->raise();
    } else if (MenuFrame) {
        MenuFrame->raise();
    }
}

void TUseContainer::IceTabSet1TabClose(TIceTab *tab)
{
    // The strip removes the tab after this call: the count below still includes it.
    if (QWidget *page = tab->Control()) {
        if (m_handlesKillFrame && MenuFrame)
            MenuFrame->lower();
        tab->SetControl(nullptr);
        delete page;
    }
    if (pagelessTabExists(tab))
        return;
    const int count = IceTabSet1->Tabs().Count();
    IceTabSet1->SetShowNewTab(count >= 2 && count <= 4);
    if (count == 1) {
        IceTabSet1->hide();
        if (MenuFrame)
            MenuFrame->raise();
        placeChildren();
    }
    TrimWorkingSet();
}

void TUseContainer::killFrame(QWidget *page)
{
    const TIceTabList &tabs = IceTabSet1->Tabs();
    TIceTab *found = nullptr;
    for (int i = 0; i < tabs.Count() && !found; ++i)
        if (page && tabs[i]->Control() == page)
            found = tabs[i];
    if (!found)
        return;
    found->SetControl(nullptr);
    IceTabSet1->RemoveTab(found);
    IceTabSet1->update();
    delete page;
    const int left = IceTabSet1->Tabs().Count();
    IceTabSet1->SetShowNewTab(left >= 1 && left <= 4);
    if (left == 0) {
        IceTabSet1->hide();
        if (MenuFrame)
            MenuFrame->raise();
        placeChildren();
    }
}

bool TUseContainer::event(QEvent *event)
{
    if (m_handlesKillFrame && int(event->type()) == WM_KILLFRAME) {
        killFrame(reinterpret_cast<QWidget *>(static_cast<KitMessage *>(event)->wParam()));
        return true;
    }
    return TfrBase::event(event);
}

// ---- menu --------------------------------------------------------------------------------

void TUseMenu::RegisterPage(const QString &menuClass, int kind, UsePageFactory factory)
{
    pageFactories()[menuClass][kind] = std::move(factory);
}

TUseMenu::TUseMenu(TUseContainer *container, QWidget *parent, QList<UseMenuEntry> entries)
    : TfrBase(parent), Container(container), TabStrip(container->IceTabSet1),
      m_entries(std::move(entries))
{
    HostFrame = container;
    FillBackground(this, toQColor(clCream));
    int y = 40;
    for (const UseMenuEntry &e : m_entries) {
        auto *b = new TPNGButton(this);
        b->setObjectName(QString::fromLatin1(e.button));
        b->setCaption(QString::fromUtf8(e.caption));
        b->setFont(pixelFont(QStringLiteral("宋体"), 16, true));
        b->setGeometry(60, y, 220, 40);
        b->Tag = e.kind;
        y += 60;
        const int kind = e.kind;
        if (kind == InertKind)
            continue;
        connect(b, &TPNGButton::clicked, this, [this, kind] { openKind(kind); });
        m_buttons[kind] = b;
    }
}

TPNGButton *TUseMenu::button(int kind) const
{
    const auto it = m_buttons.find(kind);
    return it == m_buttons.end() ? nullptr : it->second;
}

void TUseMenu::pageReselected(int, QWidget *) {}

void TUseMenu::openKind(int kind)
{
    const UseMenuEntry *entry = nullptr;
    for (const UseMenuEntry &e : m_entries)
        if (e.kind == kind && kind != InertKind)
            entry = &e;
    if (!entry || !Container)
        return;
    if (!RequireRight(entry->right, 2500))
        return;
    TIceTabSet *strip = TabStrip;
    const TIceTabList &tabs = strip->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (tabs[i]->Tag() == kind && tabs[i]->Control()) {
            strip->SelectTab(tabs[i]);
            lower();
            tabs[i]->Control()->raise();
            pageReselected(kind, tabs[i]->Control());
            return;
        }

    strip->show();
    Container->placeChildren();
    const QString caption = QString::fromUtf8(entry->tabCaption);
    TIceTab *tab = strip->GetActiveTab();
    if (!tab) {
        tab = strip->AddTab(caption);
        strip->SelectTab(tab);
    } else {
        tab->SetCaption(caption);
        tab->SetShowCloseBtn(true);
    }
    tab->SetTag(kind);

    QWidget *parent = Container->Panel1;
    QWidget *page = nullptr;
    const auto &byMenu = pageFactories()[QString::fromLatin1(metaObject()->className())];
    if (const auto it = byMenu.find(kind); it != byMenu.end())
        page = it->second(Container, parent);
    if (!page) {
        auto *blank = new TfrBase(parent);
        FillBackground(blank, toQColor(clCream));
        page = blank;
    }
    if (auto *base = qobject_cast<TfrBase *>(page))
        base->HostFrame = entry->hostIsMenu ? static_cast<QWidget *>(this) : Container.data();
    page->setProperty("Tag", kind);
    page->setGeometry(parent->rect());
    page->show();
    lower();
    page->raise();
    tab->SetControl(page);
    if (tabs.Count() < entry->newTabBelow)
        strip->SetShowNewTab(true);
}

} // namespace folioman::client
