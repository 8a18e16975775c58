#include "frAlterDatabase.h"
#include "ui_frAlterDatabase.h"

#include "Box.h"
#include "ConsoleHost.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "frDatabaseAdd.h"
#include "frStructure.h"

#include <QLabel>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

TfrAlterDatabase::TfrAlterDatabase(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrAlterDatabase>())
{
    ui->setupUi(this);
    ui->ListBox1->setWrapping(true);
    ui->ListBox1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 15));
    ui->PNGButton1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 19));
    bindDrag(ui->Label1);
    setSubFramePanel(ui->Panel0);
    connect(ui->ListBox1, &TLiBox::changed, this, &TfrAlterDatabase::ListBox1Change);
    connect(ui->PNGButton1, &TPNGButton::clicked, this, &TfrAlterDatabase::PNGButton1Click);
    console::guarded(this, [&] { loadList(); });
}

TfrAlterDatabase::~TfrAlterDatabase() = default;

void TfrAlterDatabase::loadList()
{
    m_entries = admin::loadCategories(console::connection());
    ui->ListBox1->clear();
    for (const admin::CategoryEntry &e : m_entries)
        ui->ListBox1->addItem(e.class_desc);
}

void TfrAlterDatabase::ListBox1Change(int index)
{
    if (index < 0 || index >= m_entries.size() || subFrame())
        return;
    console::guarded(this, [&] { showSubFrame(new TfrStructure(m_entries.at(index), ui->Panel0)); });
}

void TfrAlterDatabase::PNGButton1Click()
{
    if (!subFrame())
        showSubFrame(new TfrDatabaseAdd(ui->Panel0));
}

void TfrAlterDatabase::renamed(qint32 rowId, const QString &name)
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].row_id == rowId) {
            m_entries[i].class_desc = name;
            ui->ListBox1->item(i)->setText(name);
        }
}

void TfrAlterDatabase::subFrameClosed()
{
    console::guarded(this, [&] { loadList(); });
}

} // namespace folioman::console
