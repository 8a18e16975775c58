#include "frData.h"

#include "frDataEdit.h"
#include "frDataFile.h"

namespace folioman::client {

namespace {

const QString CatelogColumns = QStringLiteral(
    " SELECT a.tablename,a.class_desc,a.ImageIndex,a.bitindex,b.content_desc,b.typicalfield,b.keywordfield,"
    "b.keyworddescr,b.entity_unit,b.canusing,b.cancombine,b.doctype,b.groupfield   FROM dbclasslist a INNER JOIN "
    "dbtableinfo  b  ON a.tablename=b.tablename  WHERE a.tablename<>'' AND  a.class_index >=0 ");

template<typename Frame>
Frame *placed(Frame *frame, QWidget *main)
{
    frame->HostFrame = main;
    frame->show();
    return frame;
}

} // namespace

TfrDataCatelog::TfrDataCatelog(TfrModule *host)
    : TfrCatelog(host, QStringLiteral("档案管理"),
                 QStringLiteral("提示：正式档案库保存已归档的档案资料，只有专职档案员才能操作。\r"
                                "正式档案库中的条目经过开放后，取得授权的帐号可以检索并利用。\r"
                                "注意，系统参数设置默认档案开放状态为“已开放”。"),
                 QStringLiteral(":/Skin/home_archive.png"))
{
    setObjectName(QStringLiteral("frDataCatelog"));
}

QString TfrDataCatelog::Sql()
{
    return CatelogColumns + QStringLiteral("AND b.doctype=0  ORDER BY class_index ");
}

TfrDataCatelog *TfrDataCatelog::CreateIn(TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs)
{
    auto *c = new TfrDataCatelog(host);
    c->Load(panel, tabs);
    return c;
}

QWidget *TfrDataCatelog::CreateList(QWidget *owner, const TTableDesc &d, QWidget *parent)
{
    return TfrDataEdit::CreateIn(owner, d, parent);
}

TfrPrepareCatelog::TfrPrepareCatelog(TfrModule *host)
    : TfrCatelog(host, QStringLiteral("预归档库资料编录"),
                 QStringLiteral("提示：当非档案专职人员要移交档案资料时，可以把数据录入预归档库，经过专职档案员整理"
                                "并归档后进入正式档案库。预归档库保存未归档文件及档案资料。\r"
                                "预归档库权限控制到条目这一级，如果要改变用户帐号的条目角色权限，可在系统设置(用户管理)"
                                "修改帐户角色配置。"),
                 QStringLiteral(":/Skin/home_prepare.png"))
{
    setObjectName(QStringLiteral("frPrepareCatelog"));
}

QString TfrPrepareCatelog::Sql()
{
    return CatelogColumns + QStringLiteral(" ORDER BY class_index ");
}

TfrPrepareCatelog *TfrPrepareCatelog::CreateIn(TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs)
{
    auto *c = new TfrPrepareCatelog(host);
    c->Load(panel, tabs);
    return c;
}

QWidget *TfrPrepareCatelog::CreateList(QWidget *owner, const TTableDesc &d, QWidget *parent)
{
    // A document register has its own list; a single category opened at once (owner given)
    // gets it too, since a register has no volumes for the volume-level list to show.
    if (d.doctype == 1)
        return TfrDataFile::CreateIn(owner, d, parent);
    return TfrPrepareEdit::CreateIn(owner, d, parent);
}

TfrData::TfrData(QWidget *parent)
    : TfrModule(parent, [](TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs) -> TfrCatelog * {
          return TfrDataCatelog::CreateIn(host, panel, tabs);
      })
{
    setObjectName(QStringLiteral("frData"));
}

TfrData *TfrData::CreateIn(QWidget *main, QWidget *panel)
{
    return placed(new TfrData(panel), main);
}

TfrPrepare::TfrPrepare(QWidget *parent)
    : TfrModule(parent, [](TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs) -> TfrCatelog * {
          return TfrPrepareCatelog::CreateIn(host, panel, tabs);
      })
{
    setObjectName(QStringLiteral("frPrepare"));
}

TfrPrepare *TfrPrepare::CreateIn(QWidget *main, QWidget *panel)
{
    return placed(new TfrPrepare(panel), main);
}

} // namespace folioman::client
