#include "frMenu.h"
#include "ui_frMenu.h"

#include "ConsoleHost.h"
#include "IceTabSet.h"
#include "KitFont.h"
#include "PNGButton.h"
#include "frAlterDatabase.h"
#include "frBackup.h"
#include "frDeveloper.h"
#include "frService.h"

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

namespace {
constexpr int MaxTabs = 4;
}

TfrMenu::TfrMenu(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrMenu>())
{
    ui->setupUi(this);
    ui->PNGButton0->setButtonStyle(pbsNoFrame);
    ui->PNGButton0->setFont(folioman::kit::pixelFont(QStringLiteral("黑体"), 24, true));
    int tag = 0;
    for (TPNGButton *button : {ui->m3rUrlLabel1, ui->m3rUrlLabel2, ui->m3rUrlLabel4, ui->m3rUrlLabel5}) {
        button->Tag = ++tag;
        button->setFont(folioman::kit::pixelFont(QStringLiteral("黑体"), 19, true));
        connect(button, &TPNGButton::clicked, this, [this, b = button] { openTool(b); });
    }
}

TfrMenu::~TfrMenu() = default;

QWidget *TfrMenu::createTool(int tag, QWidget *parent)
{
    switch (tag) {
    case 1:
        return new TfrBackup(parent);
    case 2:
        return new TfrAlterDatabase(parent);
    case 3:
        return new TfrService(parent);
    case 4:
        return new TfrDeveloper(parent);
    }
    return nullptr;
}

void TfrMenu::openTool(TPNGButton *button)
{
    folioman::console::guarded(this, [&] {
        TConsoleHost *host = folioman::console::consoleHost();
        TIceTabSet *tabs = host ? host->tabSet() : nullptr;
        QWidget *area = host && host->pageArea() ? host->pageArea() : parentWidget();
        const int tag = button->Tag;
        if (tabs) {
            for (int i = 0; i < tabs->Tabs().Count(); ++i) {
                TIceTab *tab = tabs->Tabs()[i];
                if (tab->Tag() == tag) {
                    tabs->SelectTab(tab);
                    if (tab->Control())
                        tab->Control()->raise();
                    return;
                }
            }
        } else if (QWidget *open = m_tools.value(tag)) {
            open->raise();
            return;
        }
        QWidget *frame = createTool(tag, area);
        if (!frame)
            return;
        if (tabs) {
            TIceTab *tab = tabs->GetActiveTab();
            if (tab) {
                tab->SetControl(frame);
                tab->SetCaption(button->caption());
            } else {
                tab = tabs->AddTab(button->caption(), -1, frame);
                tabs->SelectTab(tab);
                tab->SetShowCloseBtn(true);
            }
            tab->SetTag(tag);
            tabs->SetShowNewTab(tabs->Tabs().Count() < MaxTabs);
        }
        m_tools.insert(tag, frame);
        frame->setProperty("Tag", tag);
        frame->setGeometry(area ? area->rect() : rect());
        frame->show();
        frame->raise();
        lower();
    });
}

} // namespace folioman::console
