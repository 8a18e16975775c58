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
    Box1 = ui->Box1;
    ListBox1 = ui->ListBox1;
    Label1 = ui->Label1;
    PNGButton1 = ui->PNGButton1;
    Panel0 = ui->Panel0;
    ListBox1->ItemHeight = 32;
    ListBox1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 15));
    ListBox1->FontColor = 0x754F00;
    ListBox1->HotFontColor = 0x0000FF;
    ListBox1->SelFontColor = 0x0000FF;
    ListBox1->setFlow(QListView::TopToBottom);
    ListBox1->setWrapping(true);
    Label1->setText(QStringLiteral("点击上表中各类型类目名称,可进行改名、修改结构等操作。"));
    PNGButton1->setCaption(QStringLiteral("增加档案类目"));
    PNGButton1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 19));
    PNGButton1->setFontColor(0x0080FF);
    bindDrag(Label1);
    setSubFramePanel(Panel0);
    connect(ListBox1, &TLiBox::changed, this, &TfrAlterDatabase::ListBox1Change);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrAlterDatabase::PNGButton1Click);
    console::guarded(this, [&] { loadList(); });
}

TfrAlterDatabase::~TfrAlterDatabase() = default;

void TfrAlterDatabase::loadList()
{
    m_entries = admin::loadCategories(console::connection());
    ListBox1->clear();
    for (const admin::CategoryEntry &e : m_entries)
        ListBox1->addItem(e.class_desc);
}

void TfrAlterDatabase::ListBox1Change(int index)
{
    if (index < 0 || index >= m_entries.size() || subFrame())
        return;
    console::guarded(this, [&] { showSubFrame(new TfrStructure(m_entries.at(index), Panel0)); });
}

void TfrAlterDatabase::PNGButton1Click()
{
    if (!subFrame())
        showSubFrame(new TfrDatabaseAdd(Panel0));
}

void TfrAlterDatabase::renamed(qint32 rowId, const QString &name)
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].row_id == rowId) {
            m_entries[i].class_desc = name;
            ListBox1->item(i)->setText(name);
        }
}

void TfrAlterDatabase::subFrameClosed()
{
    console::guarded(this, [&] { loadList(); });
}

void TfrAlterDatabase::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    const QRect box(40, 15, width() - 80, height() - 30 - 140);
    Box1->setGeometry(box);
    ListBox1->setGeometry(Box1->rect().adjusted(2, 2, -2, -2));
    Label1->move(box.left(), box.bottom() + 20);
    PNGButton1->move(box.left(), box.bottom() + 60);
}

} // namespace folioman::console
