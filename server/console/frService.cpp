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
    ui->ListBox1->setWrapping(true);
    ui->ListBox1->setFont(kit::pixelFont(QStringLiteral("Verdana"), 15));
    for (TPNGButton *b : {ui->btDelete, ui->btRemove})
        b->setFont(kit::pixelFont(QStringLiteral("宋体"), 16));
    bindDrag(ui->Label1);
    connect(ui->btDelete, &TPNGButton::clicked, this, &TfrService::btDeleteClick);
    connect(ui->btRemove, &TPNGButton::clicked, this, &TfrService::btRemoveClick);
    console::guarded(this, [&] {
        m_entries = admin::loadServiceList(console::connection());
        fillList();
    });
}

TfrService::~TfrService() = default;

void TfrService::fillList()
{
    ui->ListBox1->clear();
    for (const admin::CategoryEntry &e : m_entries) {
        auto *item = new QListWidgetItem(e.class_desc, ui->ListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(240, 26));
        if (!e.isCategory)
            item->setForeground(kit::toQColor(0x008080));
    }
}

void TfrService::setChecked(int index, bool checked)
{
    ui->ListBox1->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QList<admin::CategoryEntry> TfrService::checkedEntries() const
{
    QList<admin::CategoryEntry> out;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        if (ui->ListBox1->item(i)->checkState() == Qt::Checked)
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
                                              delete ui->ListBox1->takeItem(i);
                                              break;
                                          }
                              });
                          },
                          this);
}

} // namespace folioman::console
