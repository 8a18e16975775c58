#include "frDatabaseAdd.h"
#include "ui_frDatabaseAdd.h"

#include "ButtonEdit.h"
#include "CategoryService.h"
#include "ConsoleHost.h"
#include "Dialogs.h"
#include "Gbk.h"
#include "PNGButton.h"
#include "fmShowTop.h"

#include <QFile>
#include <QLabel>
#include <QStringDecoder>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

TfrDatabaseAdd::TfrDatabaseAdd(QWidget *parent) : TfrBase(parent), ui(std::make_unique<Ui::TfrDatabaseAdd>())
{
    ui->setupUi(this);
    ui->Label1->setText(QStringLiteral(
        "从模板创建档案,只包含基本字段,文号，题名，主题词，存放位置、编号、归档年度、\n全宗号、目录号、分类号、保管期限、档号、"
        "件号、页数及表示状态的字段，\n这些字段一般不要做为它用，必须再用修改档案数据库来添加更多字段。\n你可根据档案组卷情况不选择下面"
        "那一类型档案模板：\n\n单层档案目录以简化文书档案为模板\n二层档案目录以传统文书档案为模板\n三层档案目录以科技档案为模板"));
    bindDrag(ui->Label1);
    connect(ui->PNGButton2, &TPNGButton::clicked, this, &TfrDatabaseAdd::PNGButton2Click);
    connect(ui->btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(ui->btBack, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
}

TfrDatabaseAdd::~TfrDatabaseAdd() = default;

QString TfrDatabaseAdd::readTemplate(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取文件 ") + file + QStringLiteral(": ") + f.errorString());
    const QByteArray bytes = f.readAll();
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*bom);
        return decode(bytes);
    }
    return win::isValidUtf8(bytes) ? QString::fromUtf8(bytes) : win::fromGbk(bytes);
}

void TfrDatabaseAdd::PNGButton2Click()
{
    console::guarded(this, [&] {
        const QString name = ui->edtDoc->text().trimmed();
        const QString file = win::GetOpenFileName(this, QStringLiteral("从档案类目模板增加"), QString(),
                                                  QStringLiteral("SQL文件 (*.sql);;TEXT文件 (*.txt);;其它文件 (*.*)"));
        if (file.isEmpty())
            return;
        {
            console::WaitCursor wait;
            const QString script = readTemplate(file);
            try {
                admin::createCategory(console::connection(), script, name);
                ShowTips(QStringLiteral("已执行!"), 2000);
            } catch (const admin::TemplateFailed &e) {
                ShowTips(e.text(), 2000);
            }
        }
        ui->edtDoc->setModified(false);
        postKillFrame();
    });
}

} // namespace folioman::console
