#include "RecordModules.h"

#include "ClientGlobals.h"
#include "DataPacket.h"
#include "PNGButton.h"
#include "cDM.h"
#include "fmMain.h"
#include "frDataEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace folioman::client {

using namespace folioman::kit;

TfrRecordCatalog::TfrRecordCatalog(int library, QWidget *parent) : QFrame(parent), m_library(library)
{
    setObjectName(library == 1 ? QStringLiteral("frData") : QStringLiteral("frPrepare"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Tabs = new QTabWidget(this);
    lay->addWidget(Tabs);
    auto *home = new QWidget(Tabs);
    auto *grid = new QGridLayout(home);
    grid->addWidget(new QLabel(library == 1 ? QStringLiteral("档案类目") : QStringLiteral("预归档类目"), home), 0, 0);
    Tabs->addTab(home, library == 1 ? QStringLiteral("档案管理") : QStringLiteral("预归档库"));

    folioman::data::DataPacket p;
    cDM->QueryData(QStringLiteral(" SELECT a.tablename,a.class_desc,a.ImageIndex,a.bitIndex,b.doctype,b.content_desc "
                                  "FROM dbclasslist a LEFT JOIN dbtableinfo b ON a.tablename=b.tablename "
                                  "ORDER BY a.class_index,a.row_id"),
                   p);
    for (const auto &row : p.rows) {
        auto d = std::make_unique<TTableDesc>();
        d->tablename = row.value(0).toString();
        d->class_desc = row.value(1).toString();
        d->ImageIndex = row.value(2).toInt();
        d->visible = CurrentUser.hasCategoryRight(row.value(3).toLongLong());
        d->doctype = row.value(4).toInt();
        d->content_desc = row.value(5).toString();
        // Plain document lists have a list of their own.
        if (!d->visible || d->doctype == 1)
            continue;
        m_categories.push_back(std::move(d));
    }
    for (int i = 0; i < int(m_categories.size()); ++i) {
        auto *b = new TPNGButton(home);
        b->setCaption(m_categories.at(i)->class_desc);
        b->setMinimumSize(140, 40);
        connect(b, &TPNGButton::clicked, this, [this, i] { OpenCategory(i); });
        grid->addWidget(b, 1 + i / 4, i % 4);
    }
    grid->setRowStretch(2 + int(m_categories.size()) / 4, 1);
    grid->setColumnStretch(4, 1);
}

QWidget *TfrRecordCatalog::OpenCategory(int i)
{
    if (i < 0 || i >= int(m_categories.size()))
        return nullptr;
    const TTableDesc &d = *m_categories.at(i);
    for (int t = 1; t < Tabs->count(); ++t)
        if (Tabs->widget(t)->property("tablename").toString() == d.tablename) {
            Tabs->setCurrentIndex(t);
            return Tabs->widget(t);
        }
    TfrRecordList *list = m_library == 1 ? static_cast<TfrRecordList *>(TfrDataEdit::CreateIn(this, d, Tabs))
                                         : TfrPrepareEdit::CreateIn(this, d, Tabs);
    list->setProperty("tablename", d.tablename);
    Tabs->setCurrentIndex(Tabs->addTab(list, d.class_desc));
    return list;
}

void RegisterRecordModules()
{
    TfmMain::RegisterModule(2, [](TfmMain *, QWidget *host) -> QWidget * { return new TfrRecordCatalog(0, host); });
    TfmMain::RegisterModule(3, [](TfmMain *, QWidget *host) -> QWidget * { return new TfrRecordCatalog(1, host); });
}

} // namespace folioman::client
