#include "frShowDetail.h"
#include "ui_frShowDetail.h"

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

#include <QLabel>
#include <QLayout>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::TField;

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
    : TfrBase(parent), m_level(level), m_data(data), m_ui(std::make_unique<Ui::TfrShowDetail>())
{
    HostFrame = host;
    // Before the widgets are made: the buttons keep the font they are made with for their hot
    // look.
    setFont(RecordFormFont());
    m_ui->setupUi(this);
    FieldBox = m_ui->FieldBox;
    Label0 = m_ui->Label0;
    btClose = m_ui->btClose;
    btSubmit = m_ui->btSubmit;
    btBack = m_ui->btBack;
    Box1 = m_ui->Box1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton1 = m_ui->PNGButton1;
    Box2 = m_ui->Box2;
    QFont heading = Label0->font();
    heading.setPixelSize(20);
    heading.setBold(true);
    Label0->setFont(heading);
    TDS = new TDataSource(this);
    TDS->setDataSet(data);
    pinToTopRight(btClose);

    Label0->setText(level ? level->content_desc : QString());
    bindDrag(Label0);
    // The borders follow the skin colour chosen at run time.
    const TColor border = BlendColor(Globals().SkinColor, clBlack, 215);
    for (TPNGButton *b : {btClose, btSubmit, btBack, PNGButton2, PNGButton1})
        b->setBorderColor(border);
    btSubmit->setVisible(level && level->canusing);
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

TfrShowDetail::~TfrShowDetail() = default;

void TfrShowDetail::buildForm()
{
    BuildOptions options;
    options.plainEditsOnly = true;
    const int bottom = BuildForm(FieldBox, TDS, m_data, m_level ? m_level->tablename : QString(), options);
    // Found records are shown, never edited here.
    for (TDBEdit *edit : FieldBox->findChildren<TDBEdit *>()) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    btSubmit->move(120, bottom + 20);
    btBack->move(btSubmit->isVisibleTo(this) ? 120 + btSubmit->width() + 8 : 120, bottom + 20);
    Box1->setGeometry(btBack->geometry().right() + 30, bottom + 18, 80, 34);
    Box1->show();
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
        Box2->layout()->addWidget(m_attach);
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
    if (!RequireRight(RightCollect, 2500))
        return;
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

} // namespace folioman::client
