#include "frConfigMouse.h"
#include "ui_frConfigMouse.h"

#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "IniFile.h"
#include "PNGButton.h"

namespace folioman::client {
using namespace folioman::kit;

TfrConfigMouse::TfrConfigMouse(QWidget *parent)
    : TfrBase(parent), m_ui(std::make_unique<Ui::TfrConfigMouse>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frConfigMouse"));
    ListBox1 = m_ui->ListBox1;
    btClose = m_ui->btClose;
    btClose->setCaption(QStringLiteral("×"));
    bindDrag(m_ui->Label2);
    ListBox1->setCurrentRow(DblClickOption);
    if (DblClickOption >= 0 && DblClickOption <= 2)
        ListBox1->item(DblClickOption)->setCheckState(Qt::Checked);
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(btClose, &TPNGButton::clicked, this, [this] { postKillFrame(); });
}

TfrConfigMouse *TfrConfigMouse::CreateIn(QWidget *host, const QString &table, QWidget *panel)
{
    auto *page = new TfrConfigMouse(panel);
    page->HostFrame = host;
    page->tableName = table;
    return page;
}

TfrConfigMouse::~TfrConfigMouse() = default;

void TfrConfigMouse::ListBox1Click()
{
    const int chosen = ListBox1->currentRow();
    if (chosen < 0)
        return;
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setCheckState(i == chosen ? Qt::Checked : Qt::Unchecked);
    DblClickOption = chosen;
    folioman::win::TIniFile(SettingsFile).WriteInteger(SecSystem, QStringLiteral("双击选项"), chosen);
    postKillFrame();
}

} // namespace folioman::client
