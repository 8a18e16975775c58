#include "frService.h"
#include "ui_frService.h"

#include "Colors.h"
#include "ConsoleHost.h"
#include "ConsoleLog.h"
#include "KitFont.h"
#include "PNGButton.h"
#include "fmShowTop.h"

#include <QLabel>
#include <QListWidget>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

TfrService::TfrService(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrService>())
{
    ui->setupUi(this);
    ListBox1 = ui->ListBox1;
    btDelete = ui->btDelete;
    btRemove = ui->btRemove;
    Label1 = ui->Label1;
    Label1->setText(QStringLiteral("此功能主要用于系统初始化，\n清空或删除各种类目档案将包括正式档案库与预归档案库的案卷档案和卷内目录。\n"
                                   "灰色数据库项目为系统必须项目，可以清空但不能删除。"));
    ListBox1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 15));
    ListBox1->setFlow(QListView::TopToBottom);
    ListBox1->setWrapping(true);
    ListBox1->setResizeMode(QListView::Adjust);
    for (TPNGButton *b : {btDelete, btRemove}) {
        b->setFont(kit::pixelFont(QStringLiteral("宋体"), 16));
        b->setFontColor(0x0080FF);
        b->setHotColor(0x97CBFF);
        b->setHotFontColor(0x0000FF);
    }
    btDelete->setCaption(QStringLiteral("清空已选档案"));
    btRemove->setCaption(QStringLiteral("移去已选档案"));
    bindDrag(Label1);
    connect(btDelete, &TPNGButton::clicked, this, &TfrService::btDeleteClick);
    connect(btRemove, &TPNGButton::clicked, this, &TfrService::btRemoveClick);
    console::guarded(this, [&] {
        m_entries = admin::loadServiceList(console::connection());
        fillList();
    });
}

TfrService::~TfrService() = default;

void TfrService::fillList()
{
    ListBox1->clear();
    for (const admin::CategoryEntry &e : m_entries) {
        auto *item = new QListWidgetItem(e.class_desc, ListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(240, 26));
        if (!e.isCategory)
            item->setForeground(kit::toQColor(0x008080));
    }
}

void TfrService::setChecked(int index, bool checked)
{
    ListBox1->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QList<admin::CategoryEntry> TfrService::checkedEntries() const
{
    QList<admin::CategoryEntry> out;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->checkState() == Qt::Checked)
            out.append(m_entries.at(i));
    return out;
}

void TfrService::btDeleteClick()
{
    if (checkedEntries().isEmpty())
        return;
    if (TConsoleHost *host = console::consoleHost())
        host->ShowConfirm(QStringLiteral("要空所已选档案吗?"),
                          [this](int tag) {
                              if (tag != 1)
                                  return;
                              console::guarded(this, [&] {
                                  if (admin::clearCategories(console::connection(), admin::AdminAccount(), checkedEntries()) > 0)
                                      ShowTips(QStringLiteral("已清空所选档案种类!"), 2000);
                              });
                          },
                          this);
}

void TfrService::btRemoveClick()
{
    if (checkedEntries().isEmpty())
        return;
    if (TConsoleHost *host = console::consoleHost())
        host->ShowConfirm(QStringLiteral("移去档案就是销毁数据,可能会犯罪!\r要移去已选档案吗?"),
                          [this](int tag) {
                              if (tag != 1)
                                  return;
                              QList<admin::CategoryEntry> removed;
                              console::guarded(this, [&] {
                                  try {
                                      removed = admin::removeCategories(console::connection(), admin::AdminAccount(),
                                                                        checkedEntries());
                                  } catch (...) {
                                      // Part of the categories may be gone: show the list as it is now.
                                      m_entries = admin::loadServiceList(console::connection());
                                      fillList();
                                      throw;
                                  }
                                  if (removed.isEmpty())
                                      return;
                                  ShowTips(QStringLiteral("已移去所选档案种类!"), 2000);
                                  for (int i = int(m_entries.size()) - 1; i >= 0; --i)
                                      for (const admin::CategoryEntry &r : removed)
                                          if (m_entries.at(i).isCategory && m_entries.at(i).row_id == r.row_id) {
                                              m_entries.removeAt(i);
                                              delete ListBox1->takeItem(i);
                                              break;
                                          }
                              });
                          },
                          this);
}

void TfrService::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    const QRect list(50, 20, width() - 100, height() - 40 - 120);
    ListBox1->setGeometry(list);
    btDelete->move(list.left(), list.bottom() + 20);
    btRemove->move(list.left() + btDelete->width() + 20, list.bottom() + 20);
    Label1->move(list.left(), list.bottom() + 60);
    Label1->resize(list.width(), std::max(40, height() - list.bottom() - 60));
}

} // namespace folioman::console
