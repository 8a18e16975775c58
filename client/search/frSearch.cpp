#include "frSearch.h"

#include "SearchSql.h"
#include "fmMain.h"
#include "frSearchMenu.h"

namespace folioman::client {

TfrSearchCatelog::TfrSearchCatelog(TfrModule *host)
    : TfrCatelog(host, QStringLiteral("档案检索"), QStringLiteral("提示：用鼠标点击来选择上面档案类目，进入档案检索。"),
                 QStringLiteral(":/Skin/home_archive.png"))
{
    setObjectName(QStringLiteral("frSearchCatelog"));
}

TfrSearchCatelog *TfrSearchCatelog::CreateIn(TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs)
{
    auto *c = new TfrSearchCatelog(host);
    c->Load(panel, tabs);
    return c;
}

QString TfrSearchCatelog::CatelogSql() const
{
    return SearchCatalogueSql();
}

QWidget *TfrSearchCatelog::CreateList(QWidget *owner, const TTableDesc &d, QWidget *parent)
{
    return new TfrSearchMenu(owner, d, parent);
}

TfrSearch::TfrSearch(QWidget *parent)
    : TfrModule(parent, [](TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs) -> TfrCatelog * {
          return TfrSearchCatelog::CreateIn(host, panel, tabs);
      })
{
    setObjectName(QStringLiteral("frSearch"));
}

TfrSearch *TfrSearch::CreateIn(TfmMain *main, QWidget *panel)
{
    auto *f = new TfrSearch(panel);
    f->HostFrame = main;
    f->show();
    return f;
}

void RegisterSearchModule()
{
    TfmMain::RegisterModule(4, [](TfmMain *main, QWidget *host) -> QWidget * { return TfrSearch::CreateIn(main, host); });
}

} // namespace folioman::client
