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
    Label1 = ui->Label1;
    edtDocTitle = ui->edtDocTitle;
    btClose = ui->btClose;
    btBack = ui->btBack;
    Label1->setText(QStringLiteral("类目名称"));
    edtDocTitle->setText(m_category.class_desc);
    edtDocTitle->setModified(false);
    edtDocTitle->setToolTip(QStringLiteral("保存更改"));
    btClose->setToolTip(QStringLiteral("关闭"));
    btClose->setCaption(QStringLiteral("×"));
    btBack->setCaption(QStringLiteral("返回"));
    connect(edtDocTitle, &TButtonEdit::buttonClicked, this, &TfrAlterTitle::edtDocTitleButtonClick);
    connect(btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
    connect(btBack, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
}

TfrAlterTitle::~TfrAlterTitle() = default;

void TfrAlterTitle::edtDocTitleButtonClick()
{
    if (!edtDocTitle->isModified())
        return;
    console::guarded(this, [&] {
        const QString name = edtDocTitle->text().trimmed();
        if (admin::renameCategory(console::connection(), m_category.row_id, name) == 0)
            return;
        m_category.class_desc = name;
        if (onRenamed)
            onRenamed(name);
        ShowTips(QStringLiteral("已更改了!"), 2000);
        postKillFrame();
    });
}

void TfrAlterTitle::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    btClose->move(width() - btClose->width() - 1, 1);
    btBack->move(width() - btBack->width() - 10, height() - btBack->height() - 30);
}

} // namespace folioman::console
