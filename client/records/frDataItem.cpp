#include "frDataItem.h"
#include "ui_frDataItem.h"

#include "AttachStore.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "DataSource.h"
#include "FormBuilder.h"
#include "PNGButton.h"
#include "TableDesc.h"
#include "Error.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"
#include "frAttachment.h"
#include "frDataEdit.h"
#include "frDataSubdoc.h"
#include "VolumeUse.h"

#include <QLabel>
#include <QLayout>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::TField;

namespace {

int rowIdOf(const data::TClientDataSet *data)
{
    if (!data->active() || data->isEmpty())
        return 0;
    const TField *f = data->findField(QStringLiteral("row_id"));
    return f ? f->asInteger() : 0;
}

} // namespace

TfrDataItem *TfrDataItem::CreateIn(TfrRecordList *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data)
{
    auto *form = new TfrDataItem(host, parent, level, data, false);
    form->open();
    return form;
}

TfrPrepareItem *TfrPrepareItem::CreateIn(TfrRecordList *host, QWidget *parent, TTableDesc *level,
                                         data::TClientDataSet *data)
{
    auto *form = new TfrPrepareItem(host, parent, level, data, true);
    form->open();
    return form;
}

TfrDataItem::TfrDataItem(QWidget *host, QWidget *parent, TTableDesc *level, data::TClientDataSet *data,
                         bool prepare)
    : TfrBase(parent), m_host(host), m_level(level), m_data(data), m_prepare(prepare),
      m_ui(std::make_unique<Ui::TfrDataItem>())
{
    HostFrame = host;
    // Before the widgets are made: the buttons keep the font they are made with for their hot
    // look.
    setFont(RecordFormFont());
    m_ui->setupUi(this);
    FieldBox = m_ui->FieldBox;
    Label0 = m_ui->Label0;
    btClose = m_ui->btClose;
    Panel1 = m_ui->Panel1;
    btNew = m_ui->btNew;
    btSubmit = m_ui->btSubmit;
    btscan = m_ui->btscan;
    btDelete = m_ui->btDelete;
    btPermit = m_ui->btPermit;
    btBack = m_ui->btBack;
    Box1 = m_ui->Box1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton1 = m_ui->PNGButton1;
    Box2 = m_ui->Box2;
    pinToTopRight(btClose);
    TDS = new TDataSource(this);
    btPermit->setVisible(prepare);
    Panel1->resize(Panel1->sizeHint());

    connect(btNew, &TPNGButton::clicked, this, &TfrDataItem::btNewClick);
    connect(btSubmit, &TPNGButton::clicked, this, &TfrDataItem::btSubmitClick);
    connect(btDelete, &TPNGButton::clicked, this, &TfrDataItem::btDeleteClick);
    connect(btClose, &TPNGButton::clicked, this, &TfrDataItem::btCloseClick);
    connect(btBack, &TPNGButton::clicked, this, &TfrDataItem::btCloseClick);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrDataItem::PNGButton2Click);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrDataItem::PNGButton1Click);
    bindDrag(this);
}

TfrDataItem::~TfrDataItem() = default;

void TfrDataItem::open()
{
    Label0->setText(m_level ? m_level->content_desc : QString());
    TDS->setDataSet(m_data);
    m_rowId = rowIdOf(m_data);
    if (m_rowId == 0) {
        Box1->hide();
        btNew->setEnabled(false);
        m_data->edit();
        startRecord();
    }
    BuildOptions options;
    options.rule = m_rule;
    const int bottom = BuildForm(FieldBox, TDS, m_data, m_level ? m_level->tablename : QString(), options);
    Panel1->move(Panel1->x(), bottom + 20);
    Box1->move(Panel1->geometry().right() + 30, bottom + 18);
    if (m_data->recordCount() == 1)
        Box1->hide();
    setGeometry(parentWidget() ? parentWidget()->rect() : QRect(0, 0, 1000, 700));
    showAttch();
    show();
}

void TfrDataItem::followRecord()
{
    m_rowId = rowIdOf(m_data);
    showAttch();
}

void TfrDataItem::showAttch()
{
    if (!m_attach) {
        m_attach = new TfrAttachment(Box2);
        Box2->layout()->addWidget(m_attach);
    }
    m_attach->HostFrame = this;
    m_attach->RowId = m_rowId;
    m_attach->TableName = m_level ? m_level->tablename : QString();
    m_attach->LoadAttachList();
    m_attach->show();
}

bool TfrDataItem::waitForCopies()
{
    QPointer<TfrDataItem> self(this);
    if (m_attach)
        m_attach->waitIdle();
    return !self.isNull();
}

void TfrDataItem::startRecord()
{
    if (TField *f = m_data->findField(QStringLiteral("oper")))
        f->setAsString(Globals().CurrentUser.user_oper);
}

void TfrDataItem::appendRecord()
{
    // The list appends the record, so its carry-over and new-record values fill it in.
    if (auto *list = qobject_cast<TfrRecordList *>(m_host))
        list->PNGButton1Click();
    m_data->post();
}

void TfrDataItem::btNewClick()
{
    // Copies still running finish into the folder they started with before the record changes.
    if (!waitForCopies())
        return;
    appendRecord();
    m_rowId = 0;
    Box1->hide();
    btSubmit->setEnabled(true);
    btNew->setEnabled(false);
    showAttch();
}

void TfrDataItem::btSubmitClick()
{
    m_data->checkBrowseMode();
    const data::Delta change = m_data->recordDelta();
    if (change.changes.isEmpty())
        return; // nothing to send: no toast either
    const int n = cDM->ApplyRow(m_level->tablename, change, QStringLiteral("row_id"));
    if (n == 0) {
        ShowTips(QStringLiteral("已修改"), m_changedTime);
        m_data->mergeRecordChange();
        btNew->setEnabled(true);
    } else if (n < 0) {
        ShowTips(QStringLiteral("修改失败！"), m_failedTime);
    } else {
        m_data->edit();
        m_data->fieldByName(QStringLiteral("row_id"))->setAsInteger(n);
        m_data->post();
        m_data->mergeRecordChange();
        m_rowId = n;
        recordInserted();
        ShowTips(QStringLiteral("新条目已保存！"), 500);
        btNew->setEnabled(true);
        Box1->setVisible(m_data->recordCount() > 1);
        // A folder already under the new row_id belongs to no record of ours: it is not shown
        // as the new record's files.
        try {
            MoveAttachmentsAside(m_level->tablename, n);
        } catch (const Error &e) {
            ShowTips(e.text(), 2500);
        }
        showAttch();
    }
}

void TfrDataItem::btDeleteClick()
{
    if (!fmMain)
        return;
    QPointer<TfrDataItem> self(this);
    fmMain->ShowConfirm(QStringLiteral("要删除这一条目吗?"), [self](TPNGButton *sender) {
        if (self)
            self->DeleteConfirmed(sender ? sender->Tag : 0);
    });
}

void TfrDataItem::DeleteConfirmed(int tag)
{
    if (tag != 1 || m_data->isEmpty())
        return;
    if (!waitForCopies())
        return;
    m_data->checkBrowseMode();
    // A volume that is lent or in use stays: its baskets and registrations point at it.
    if (m_level && !m_level->childtable.isEmpty() && m_rowId > 0 && VolumeInUse(*cDM, m_level->tablename, m_rowId)) {
        ShowTips(VolumeInUseText(QStringLiteral("删除")), 2500);
        return;
    }
    const int doomed = rowIdOf(m_data);
    m_data->deleteRecord();
    if (m_data->changeCount() > 0) {
        if (cDM->ApplyDelta(m_level->tablename, m_data->delta(), QStringLiteral("row_id")) == 0) {
            ShowTips(QStringLiteral("操作完成!"), 500);
            m_data->mergeChangeLog();
            // The files of a deleted record are kept, out of the way of any later record.
            if (doomed > 0) {
                try {
                    MoveAttachmentsAside(m_level->tablename, doomed);
                } catch (const Error &e) {
                    ShowTips(e.text(), 2500);
                }
            }
        } else {
            // The server kept the record: so does the list, and the user is told.
            m_data->undoLastChange(true);
            ShowTips(QStringLiteral("删除失败！"), 2500);
        }
    }
    followRecord();
}

void TfrDataItem::btCloseClick()
{
    if (!waitForCopies())
        return;
    if (m_data->active())
        m_data->cancelUpdates();
    postKillFrame();
}

void TfrDataItem::PNGButton2Click()
{
    if (!waitForCopies())
        return;
    m_data->prior();
    followRecord();
}

void TfrDataItem::PNGButton1Click()
{
    if (!waitForCopies())
        return;
    m_data->next();
    followRecord();
}

// The in-volume forms.

TfrDataItem2 *TfrDataItem2::Create(TfrDataSubdoc *owner)
{
    return new TfrDataItem2(owner, false);
}

TfrDataItem2::TfrDataItem2(TfrDataSubdoc *owner, bool prepare)
    : TfrDataItem(owner, owner->PageHost(), owner->TableDesc(), owner->CDS, prepare), m_list(owner)
{
    m_rule = LeftEdgeRule::B;
    m_changedTime = 500;
    m_failedTime = 2500;
}

void TfrDataItem2::OpenRecord(int volumeId)
{
    m_volumeId = volumeId;
    open();
}

TfrPrepareItem2 *TfrPrepareItem2::CreateIn(TfrDataSubdoc *host)
{
    auto *form = new TfrPrepareItem2(host, true);
    form->OpenRecord(host->VolumeId());
    return form;
}

void TfrDataItem2::startRecord()
{
    TfrDataItem::startRecord();
    if (TField *f = m_data->findField(QStringLiteral("pid")))
        f->setAsInteger(m_volumeId);
}

void TfrDataItem2::appendRecord()
{
    // The document stays in insert until it is saved or left; the list fills in the volume,
    // the fixed values and the carried-over fields.
    m_list->AppendDocument();
    TfrDataItem::startRecord();
}

void TfrDataItem2::recordInserted()
{
    m_list->RefreshView();
}

} // namespace folioman::client
