#include "frShowDetail.h"

#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "FormBuilder.h"
#include "PNGButton.h"
#include "TableDesc.h"
#include "UseBasket.h"
#include "cDM.h"
#include "fmShowTop.h"
#include "frShowAttach.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::TField;

namespace {

// The right the search frames test before they collect: 预归档库.
constexpr int RightCollect = 7;

TPNGButton *viewButton(QWidget *parent, const QString &caption, const QString &hint = {})
{
    auto *b = new TPNGButton(parent);
    b->setCaption(caption);
    b->setToolTip(hint);
    b->setFixedSize(72, 30);
    b->setBorderColor(BlendColor(Globals().SkinColor, clBlack, 215));
    return b;
}

} // namespace

TfrShowDetail *TfrShowDetail::CreateIn(QWidget *host, QWidget *parent, TTableDesc *level,
                                       data::TClientDataSet *data, int position)
{
    if (data && data->active() && position >= 0 && position < data->recordCount())
        data->setRecNo(position + 1);
    auto *view = new TfrShowDetail(host, parent, level, data);
    view->showAttch();
    view->buildForm();
    view->show();
    return view;
}

TfrShowDetail::TfrShowDetail(QWidget *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data)
    : TfrBase(parent), m_level(level), m_data(data)
{
    HostFrame = host;
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(15);
    setFont(f);
    TDS = new TDataSource(this);
    TDS->setDataSet(data);

    Label0 = new QLabel(level ? level->content_desc : QString(), this);
    QFont heading = Label0->font();
    heading.setPixelSize(20);
    heading.setBold(true);
    Label0->setFont(heading);
    Label0->setGeometry(20, 10, 400, 30);
    bindDrag(Label0);

    btClose = viewButton(this, QStringLiteral("×"), QStringLiteral("关闭"));
    btClose->setFixedSize(30, 30);
    btSubmit = viewButton(this, QStringLiteral("收藏"), QStringLiteral("选入我的收藏"));
    btSubmit->setColor(rgbColor(0x2E, 0x9E, 0x4A));
    btSubmit->setFontColor(clWhite);
    btSubmit->setVisible(level && level->canusing);
    btBack = viewButton(this, QStringLiteral("返回"));

    Box1 = new QWidget(this);
    auto *nav = new QHBoxLayout(Box1);
    nav->setContentsMargins(0, 0, 0, 0);
    PNGButton2 = viewButton(Box1, QStringLiteral("<"), QStringLiteral("上一条"));
    PNGButton1 = viewButton(Box1, QStringLiteral(">"), QStringLiteral("下一条"));
    PNGButton2->setFixedSize(36, 30);
    PNGButton1->setFixedSize(36, 30);
    nav->addWidget(PNGButton2);
    nav->addWidget(PNGButton1);

    Box2 = new QFrame(this);
    Box2->setFixedWidth(258);
    Box2->setObjectName(QStringLiteral("Box2"));
    const QColor skin = toQColor(Globals().SkinColor);
    Box2->setStyleSheet(QStringLiteral("QFrame#Box2{border:1px solid %1;}").arg(skin.name()));

    connect(btSubmit, &TPNGButton::clicked, this, &TfrShowDetail::btSubmitClick);
    connect(btClose, &TPNGButton::clicked, this, &TfrShowDetail::btCloseClick);
    connect(btBack, &TPNGButton::clicked, this, &TfrShowDetail::btCloseClick);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrShowDetail::PNGButton2Click);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrShowDetail::PNGButton1Click);
    followRecord();
    if (parent)
        setGeometry(parent->rect());
}

void TfrShowDetail::buildForm()
{
    BuildOptions options;
    options.plainEditsOnly = true;
    const int bottom = BuildForm(this, TDS, m_data, m_level ? m_level->tablename : QString(), options);
    // Found records are shown, never edited here.
    for (TDBEdit *edit : findChildren<TDBEdit *>()) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    btSubmit->move(120, bottom + 20);
    btBack->move(btSubmit->isVisibleTo(this) ? 120 + btSubmit->width() + 8 : 120, bottom + 20);
    Box1->setGeometry(btBack->geometry().right() + 30, bottom + 18, 80, 34);
    Box1->show();
    Box2->raise();
}

void TfrShowDetail::followRecord()
{
    m_rowId = 0;
    if (m_data && m_data->active() && !m_data->isEmpty())
        if (const TField *f = m_data->findField(QStringLiteral("row_id")))
            m_rowId = f->asInteger();
}

void TfrShowDetail::PNGButton2Click()
{
    if (!m_data || !m_data->active())
        return;
    m_data->prior();
    followRecord();
    showAttch();
}

void TfrShowDetail::PNGButton1Click()
{
    if (!m_data || !m_data->active())
        return;
    m_data->next();
    followRecord();
    showAttch();
}

void TfrShowDetail::showAttch()
{
    if (!m_attach) {
        m_attach = new TfrShowAttach(Box2);
        m_attach->setGeometry(Box2->rect().adjusted(1, 1, -1, -1));
    }
    m_attach->HostFrame = this;
    m_attach->RowId = m_rowId;
    m_attach->TableName = m_level ? m_level->tablename : QString();
    m_attach->LoadAttachList();
    m_attach->show();
}

void TfrShowDetail::btCloseClick()
{
    postKillFrame();
}

void TfrShowDetail::btSubmitClick()
{
    if (!Globals().CurrentUser.hasRight(RightCollect)) {
        ShowTips(QStringLiteral("你无此权限!"), 2500);
        return;
    }
    if (!m_level || m_rowId <= 0)
        return;
    switch (CollectRecord(*cDM, m_level->tablename, m_level->typicalfield, m_rowId, Globals().CurrentUser.account)) {
    case CollectResult::Collected:
        ShowTips(QStringLiteral("条目已收入收藏"), 2500);
        break;
    case CollectResult::AlreadyInBasket:
        ShowTips(QStringLiteral("该条目已收藏了！"), 500);
        break;
    case CollectResult::NotAvailable:
        ShowTips(QStringLiteral("该档案实体借出或未入库\r\r条目不可利用状态,收藏失败!"), 2500);
        break;
    case CollectResult::Failed:
        // Not a record that is out: the server said why, and the user should read it.
        ShowTips(cDM->LastError(), 2500);
        break;
    }
}

void TfrShowDetail::resizeEvent(QResizeEvent *e)
{
    TfrBase::resizeEvent(e);
    btClose->move(width() - btClose->width() - 1, -2);
    btClose->raise();
    Box2->setGeometry(width() - Box2->width(), 40, Box2->width(), height() - 40);
    if (m_attach)
        m_attach->setGeometry(Box2->rect().adjusted(1, 1, -1, -1));
}

} // namespace folioman::client
