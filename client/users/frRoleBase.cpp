#include "frRoleBase.h"
#include "ui_frRoleBase.h"

#include "ClientData.h"
#include "ClientDataSet.h"
#include "DBGridEh.h"
#include "Error.h"
#include "PNGButton.h"
#include "RoleStore.h"
#include "fmShowTop.h"

namespace folioman::client {
using namespace folioman::kit;

using folioman::data::DataSetState;

TfrRoleBase::TfrRoleBase(IClientData &data, QWidget *parent)
    : TfrBase(parent), CDS(new folioman::data::TClientDataSet(this)), m_ui(std::make_unique<Ui::TfrRoleBase>()), m_data(data)
{
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    DBGrid1 = m_ui->DBGrid1;
    PNGButton1 = m_ui->PNGButton1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton3 = m_ui->PNGButton3;
    btClose = m_ui->btClose;
    CDS->setObjectName(QStringLiteral("CDS"));
    PNGButton1->setCaption(QStringLiteral("增加"));
    PNGButton2->setCaption(QStringLiteral("删除"));
    PNGButton3->setCaption(QStringLiteral("保存"));
    btClose->setCaption(QStringLiteral("×"));
    bindDrag(this);
    bindDrag(Label1);

    DBGrid1->setDataSet(CDS);
    DBGrid1->BeginUpdate();
    TColumnEh *seq = DBGrid1->AddColumn(QStringLiteral("seqno"), QStringLiteral("序号"));
    seq->setWidth(38);
    seq->setAlignment(Qt::AlignCenter);
    seq->setReadOnly(true);
    seq->setColor(Qt::white);
    DBGrid1->AddColumn(QStringLiteral("description"), QStringLiteral("许可描述"))->setWidth(161);
    DBGrid1->EndUpdate();

    connect(CDS, &folioman::data::TClientDataSet::stateChanged, this, [this] {
        if (CDS->state() == DataSetState::Edit || CDS->state() == DataSetState::Insert)
            PNGButton3->setEnabled(true);
    });
    connect(PNGButton1, &TPNGButton::clicked, this, [this] {
        if (CDS->active())
            CDS->append();
    });
    connect(PNGButton2, &TPNGButton::clicked, this, [this] {
        if (CDS->active() && !CDS->isEmpty()) {
            CDS->deleteRecord();
            PNGButton3->setEnabled(true);
        }
    });
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrRoleBase::Save);
    connect(btClose, &TPNGButton::clicked, this, &TfrBase::postKillFrame);
}

TfrRoleBase::~TfrRoleBase() = default;

TfrRoleBase *TfrRoleBase::CreateIn(IClientData &data, QWidget *page, QWidget *panel)
{
    auto *frame = new TfrRoleBase(data, panel);
    frame->HostFrame = page;
    frame->show();
    frame->LoadRoles();
    return frame;
}

void TfrRoleBase::LoadRoles()
{
    CommandText = TRoleStore::ListSql;
    CDS->setData(m_data.QueryData(CommandText));
    PNGButton3->setEnabled(false);
}

void TfrRoleBase::Save()
{
    try {
        CDS->checkBrowseMode();
        if (CDS->changeCount() > 0) {
            TRoleStore store(m_data);
            if (store.save(CDS->delta())) {
                CDS->mergeChangeLog();
                ShowTips(QStringLiteral("已保存！"), 2500);
                if (RolesSaved)
                    RolesSaved();
                LoadRoles();
            } else if (store.lastErrorCode() == TRoleStore::RoleInUseError) {
                ShowTips(TRoleStore::RoleInUseText, 2500);
            } else {
                ShowTips(QStringLiteral("保存失败! 错误号 %1").arg(store.lastErrorCode()), 2500);
            }
        }
    } catch (const folioman::Error &e) {
        ShowTips(e.text(), 2500);
    }
    postKillFrame();
}

void TfrRoleBase::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    btClose->move(width() - btClose->width() - 8, 6);
    DBGrid1->setGeometry(8, 44, width() - 16, height() - 44 - 64);
    const int y = DBGrid1->geometry().bottom() + 1 + 20;
    for (TPNGButton *b : {PNGButton1, PNGButton2, PNGButton3})
        b->move(b->x(), y);
}

} // namespace folioman::client
