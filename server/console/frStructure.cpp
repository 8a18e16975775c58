#include "frStructure.h"
#include "ui_frStructure.h"

#include "ConsoleHost.h"
#include "Dialogs.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "StructureEditor.h"
#include "frAlterDatabase.h"
#include "frAlterTable.h"
#include "frAlterTitle.h"

#include <QLabel>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

TfrStructure::TfrStructure(const admin::CategoryEntry &category, QWidget *parent)
    : TfrBase(parent), ui(std::make_unique<Ui::TfrStructure>()), m_category(category)
{
    ui->setupUi(this);
    ui->Label1->setText(m_category.class_desc);
    ui->Label1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 19, true));
    ui->Label1->setStyleSheet(QStringLiteral("color: red"));
    ui->LiBox1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 19));
    ui->LiBox1->FontColor = 0xC08000;
    bindDrag(ui->Label0);
    setSubFramePanel(ui->Panel0);
    connect(ui->PNGButton2, &TPNGButton::clicked, this, &TfrStructure::PNGButton2Click);
    connect(ui->LiBox1, &TLiBox::changed, this, &TfrStructure::LiBox1Change);
    connect(ui->btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(ui->btBack, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    console::guarded(this, [&] { loadLevels(); });
}

TfrStructure::~TfrStructure() = default;

void TfrStructure::loadLevels()
{
    m_levels = admin::loadLevels(console::connection(), m_category.tablename);
    ui->LiBox1->clear();
    for (const admin::CategoryEntry &e : m_levels) {
        if (!e.registered)
            console::showError(this, e.tablename + QStringLiteral("未在dbtableinfo中注册信息"));
        ui->LiBox1->addItem(e.registered ? e.content_desc : e.tablename);
    }
}

void TfrStructure::PNGButton2Click()
{
    if (subFrame())
        return;
    auto *frame = new TfrAlterTitle(m_category, ui->Panel0);
    frame->onRenamed = [this](const QString &name) {
        m_category.class_desc = name;
        ui->Label1->setText(name);
        if (auto *list = qobject_cast<TfrAlterDatabase *>(HostFrame.data()))
            list->renamed(m_category.row_id, name);
    };
    showSubFrame(frame);
}

void TfrStructure::LiBox1Change(int index)
{
    if (subFrame() || index < 0 || index >= m_levels.size())
        return;
    console::guarded(this, [&] {
        showSubFrame(new TfrAlterTable(m_levels.at(index).tablename, ui->Panel0));
    });
}

} // namespace folioman::console
