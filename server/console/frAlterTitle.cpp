#include "frAlterTitle.h"
#include "ui_frAlterTitle.h"

#include "ButtonEdit.h"
#include "ConsoleHost.h"
#include "PNGButton.h"
#include "StructureEditor.h"
#include "fmShowTop.h"

#include <QLabel>

using namespace folioman;

namespace folioman::console {
using namespace folioman::kit;
using namespace folioman::admin;

TfrAlterTitle::TfrAlterTitle(const admin::CategoryEntry &category, QWidget *parent)
    : TfrBase(parent), ui(std::make_unique<Ui::TfrAlterTitle>()), m_category(category)
{
    ui->setupUi(this);
    ui->edtDocTitle->setText(m_category.class_desc);
    ui->edtDocTitle->setModified(false);
    connect(ui->edtDocTitle, &TButtonEdit::buttonClicked, this, &TfrAlterTitle::edtDocTitleButtonClick);
    connect(ui->btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(ui->btBack, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
}

TfrAlterTitle::~TfrAlterTitle() = default;

void TfrAlterTitle::edtDocTitleButtonClick()
{
    if (!ui->edtDocTitle->isModified())
        return;
    console::guarded(this, [&] {
        const QString name = ui->edtDocTitle->text().trimmed();
        if (admin::renameCategory(console::connection(), m_category.row_id, name) == 0)
            return;
        m_category.class_desc = name;
        if (onRenamed)
            onRenamed(name);
        ShowTips(QStringLiteral("已更改了!"), 2000);
        postKillFrame();
    });
}

} // namespace folioman::console
