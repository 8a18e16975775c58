#include "frDataSubdoc.h"
#include "ui_frDataSubdoc.h"

#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "CommonRoutines.h"
#include "DBGridEh.h"
#include "DataPacket.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "GridColumn.h"
#include "Messages.h"
#include "PNGButton.h"
#include "SheetImport.h"
#include "SqlText.h"
#include "TableDesc.h"
#include "TrPanel.h"
#include "Variants.h"
#include "VolumeUse.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"
#include "frAttachUpload.h"
#include "frDataItem.h"
#include "frPrintItem.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScopeGuard>

namespace folioman::client {

using namespace folioman::kit;
using folioman::data::DataPacket;
using folioman::data::TClientDataSet;
using folioman::data::TField;

namespace {

constexpr int VisibleRows = 13; // rows the grid shows without a scroll bar

QString columnText(const DataPacket &p, const char *column)
{
    const int i = p.fieldIndex(QString::fromLatin1(column));
    if (i < 0 || p.rows.isEmpty())
        return {};
    const QVariant v = p.rows.first().value(i);
    return v.isNull() ? QString() : v.toString().trimmed();
}

int rowIdOf(const TClientDataSet *data)
{
    if (!data || !data->active() || data->isEmpty())
        return 0;
    const TField *f = data->findField(QStringLiteral("row_id"));
    return f ? f->asInteger() : 0;
}

} // namespace

TfrDataSubdoc *TfrDataSubdoc::CreateIn(QWidget *host, QWidget *parent, TTableDesc *volumeLevel,
                                       TClientDataSet *volumeData)
{
    auto *list = new TfrDataSubdoc(host, parent, volumeLevel, volumeData, 1);
    if (!list->readChildLevel()) {
        delete list;
        return nullptr;
    }
    return list;
}

TfrPrepareSubdoc *TfrPrepareSubdoc::CreateIn(QWidget *host, QWidget *parent, TTableDesc *volumeLevel,
                                             TClientDataSet *volumeData)
{
    auto *list = new TfrPrepareSubdoc(host, parent, volumeLevel, volumeData, 0);
    if (!list->readChildLevel()) {
        delete list;
        return nullptr;
    }
    return list;
}

TfrDataSubdoc::TfrDataSubdoc(QWidget *host, QWidget *parent, TTableDesc *volumeLevel, TClientDataSet *volumeData,
                             int library)
    : TfrBase(parent), m_library(library), m_volumeLevel(volumeLevel), m_volumeData(volumeData),
      m_ui(std::make_unique<Ui::TfrDataSubdoc>())
{
    HostFrame = host;
    CDS = new TClientDataSet(this);
    TDS = new TDataSource(this);
    TDS->setDataSet(CDS);
    buildScreen();
    btUnknit->setVisible(volumeLevel && volumeLevel->canunknit);
    if (parent)
        setGeometry(parent->rect());
}

TfrDataSubdoc::~TfrDataSubdoc()
{
    // The sub-frames work on CDS and the child descriptor: they go first.
    qDeleteAll(Panel0->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
}

bool TfrDataSubdoc::HasChildLevel() const
{
    return m_child && !m_child->childtable.isEmpty();
}

bool TfrDataSubdoc::readChildLevel()
{
    const QString table = m_volumeLevel ? m_volumeLevel->childtable : QString();
    DataPacket p;
    cDM->QueryData(QStringLiteral(" SELECT a.tablename,a.content_desc,a.entity_unit,a.canusing,a.canunknit ,a.orderField,"
                                  "a.copyfield,a.typicalfield,a.keywordfield,a.keyworddescr,a.jscript,b.childtable  FROM "
                                  "dbtableinfo a LEFT JOIN dbchildlist b  ON a.tablename=b.tablename  WHERE a.tablename=")
                       + QuotedSql(table),
                   p);
    if (p.rows.isEmpty()) {
        folioman::win::ShowMessageBox(nullptr, QMessageBox::Information, QStringLiteral("提示"),
                                      table + TableNotRegisteredText);
        return false;
    }
    m_child = std::make_unique<TTableDesc>();
    m_child->tablename = table;
    m_child->content_desc = columnText(p, "content_desc");
    m_child->childtable = columnText(p, "childtable");
    m_child->entity_unit = columnText(p, "entity_unit");
    m_child->canunknit = columnText(p, "canunknit").toInt() == 1;
    m_child->canusing = columnText(p, "canusing").toInt() == 1;
    m_child->typicalfield = columnText(p, "typicalfield");
    m_child->orderField = columnText(p, "orderField");
    m_copyfield = columnText(p, "copyfield");
    if (HasChildLevel()) {
        btSub->setCaption(m_child->entity_unit);
        btSub->setToolTip(QStringLiteral("查看") + m_child->entity_unit + QStringLiteral("目录"));
        btSub2->setCaption(m_child->entity_unit);
    }
    Label0->setText(m_child->content_desc);
    m_copyfield.replace(QLatin1Char(','), QLatin1Char(';'));
    return true;
}

void TfrDataSubdoc::buildScreen()
{
    m_ui->setupUi(this);
    Panel1 = m_ui->Panel1;
    Label0 = m_ui->Label0;
    btNav = m_ui->btNav;
    btClose = m_ui->btClose;
    pinToTopRight(btClose);
    btSub = m_ui->btSub;
    DBGrid1 = m_ui->DBGrid1;
    Panel4 = m_ui->Panel4;
    Panel2 = m_ui->Panel2;
    btSub2 = m_ui->btSub2;
    PNGButton1 = m_ui->PNGButton1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton3 = m_ui->PNGButton3;
    btUnknit = m_ui->btUnknit;
    PNGButton4 = m_ui->PNGButton4;
    btBack = m_ui->btBack;
    ProgressBar1 = m_ui->ProgressBar1;
    TransPnl1 = m_ui->TransPnl1;
    Panel0 = m_ui->Panel0;

    // The buttons' frames follow the skin colour.
    for (TPNGButton *b : {btNav, btClose, btSub, btSub2, PNGButton1, PNGButton2, PNGButton3, btUnknit, PNGButton4, btBack})
        b->setBorderColor(BlendColor(Globals().SkinColor, 0x000000, 220));
    // The close button and the overlays lie over the widgets laid out beneath them.
    for (QWidget *w : std::initializer_list<QWidget *>{btClose, TransPnl1, Panel0})
        w->raise();
    bindDrag(Panel1);
    bindDrag(Label0);
    DBGrid1->setDataSet(CDS);
    DBGrid1->setReadOnly(true);
    DBGrid1->setMultiSelect(true);
    DBGrid1->setRowHeight(28);
    DBGrid1->setTitleHeight(22);
    DBGrid1->viewport()->installEventFilter(this);

    connect(btClose, &TPNGButton::clicked, this, &TfrDataSubdoc::btCloseClick);
    connect(btBack, &TPNGButton::clicked, this, &TfrDataSubdoc::btCloseClick);
    connect(btNav, &TPNGButton::clicked, this, &TfrDataSubdoc::btCloseClick);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrDataSubdoc::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrDataSubdoc::PNGButton2Click);
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrDataSubdoc::PNGButton3Click);
    connect(PNGButton4, &TPNGButton::clicked, this, &TfrDataSubdoc::PNGButton4Click);
    connect(btUnknit, &TPNGButton::clicked, this, &TfrDataSubdoc::btUnknitClick);
    connect(btSub, &TPNGButton::clicked, this, &TfrDataSubdoc::btSubClick);
    connect(btSub2, &TPNGButton::clicked, this, &TfrDataSubdoc::btSubClick);
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, [this] {
        if (CDS->active() && m_child)
            cDM->SaveGridLayout(DBGrid1, m_child->tablename);
    });
}

void TfrDataSubdoc::setupColumns()
{
    cDM->LoadGridLayout(DBGrid1, m_child->tablename);
    DBGrid1->setReadOnly(true);
    m_captions.clear();
    for (TColumnEh *c : DBGrid1->Columns())
        m_captions.append({c->Title(), c->FieldName()});
    DBGrid1->setFloatingButton(nullptr, nullptr);
    btSub->hide();
    if (HasChildLevel()) {
        DBGrid1->setFrozenCols(1);
        DBGrid1->BeginUpdate();
        TColumnEh *btn = DBGrid1->AddColumn(QStringLiteral("btn"), QStringLiteral("层次"));
        btn->setWidth(42);
        btn->setReadOnly(true);
        DBGrid1->MoveColumn(int(DBGrid1->Columns().size()) - 1, 0);
        DBGrid1->EndUpdate();
        DBGrid1->setFloatingButton(btSub, btn, 42);
    }
    if (TColumnEh *c = DBGrid1->ColumnByField(QStringLiteral("EntityStatus"))) {
        c->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        c->setPickList({QStringLiteral("未入库"), QStringLiteral("未借"), QStringLiteral("借出")});
        c->setVisible(m_library == 1);
    }
}

void TfrDataSubdoc::LoadDocuments(int volumeId)
{
    if (!m_child)
        return;
    m_volumeId = volumeId;

    // The volume's own description on the way back: its typical fields' values.
    QVariantList values;
    if (m_volumeLevel && m_volumeData && m_volumeData->active() && !m_volumeData->isEmpty()) {
        const QString typical = QString(m_volumeLevel->typicalfield).replace(QLatin1Char(','), QLatin1Char(';'));
        for (const QString &name : typical.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (TField *f = m_volumeData->findField(name.trimmed()))
                values << f->asVariant();
    }
    const QVariant shown = values.size() == 1 ? values.first() : QVariant(values);
    btNav->setCaption(VariantToText(shown, QChar(0), QLatin1Char('\r')));
    btNav->AdjustWidth(true);
    btNav->setFixedWidth(btNav->width()); // the head's layout keeps the width the caption needs

    setupColumns();
    QString sql = QStringLiteral(" SELECT *  FROM     ") + SqlIdentifier(m_child->tablename) + QStringLiteral(" WHERE pID=")
        + QString::number(volumeId);
    if (m_library == 1)
        sql += QStringLiteral(" AND archiving=-1 ");
    if (!m_child->orderField.isEmpty())
        sql += QStringLiteral(" ORDER BY  ") + SqlIdentifier(m_child->orderField);
    CDS->disableControls();
    try {
        cDM->QueryData(sql, *CDS);
    } catch (...) {
        CDS->enableControls();
        throw;
    }
    CDS->enableControls();
    CDSAfterOpen();
}

void TfrDataSubdoc::CDSAfterOpen()
{
    btSub2->setVisible(CDS->active() && !CDS->isEmpty() && HasChildLevel());
}

void TfrDataSubdoc::RefreshView()
{
    const bool records = CDS->active() && !CDS->isEmpty();
    DBGrid1->setVisible(records);
    DBGrid1->setVerticalScrollBarPolicy(CDS->recordCount() > VisibleRows ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
    Panel1->setFixedHeight(65);
    Panel4->setFixedHeight(100);
    CDSAfterOpen();
}

QList<QPair<QString, QVariant>> TfrDataSubdoc::newDocumentValues() const
{
    // A document entered inside its volume is already combined into it; a later 组卷 must not
    // take it elsewhere.
    QList<QPair<QString, QVariant>> values{{QStringLiteral("pid"), m_volumeId},
                                           {QStringLiteral("EntityStatus"), Globals().DefaultInStore ? 0 : -1},
                                           {QStringLiteral("combine"), -1}};
    if (m_library == 1) {
        values.append({QStringLiteral("archiving"), -1});
    } else {
        values.append({QStringLiteral("oper"), Globals().CurrentUser.user_oper});
        values.append({QStringLiteral("permits"), Globals().CurrentUser.user_able3});
        values.append({QStringLiteral("archiving"), 0});
    }
    return values;
}

void TfrDataSubdoc::setNewDocumentValues()
{
    for (const auto &[name, value] : newDocumentValues())
        if (TField *f = CDS->findField(name))
            f->setAsVariant(value);
}

void TfrDataSubdoc::PNGButton2Click()
{
    if (m_importing) { // the button reads 取消 while an import runs
        m_importCancelled = true;
        return;
    }
    CloseTips();
    const QString path = ChooseImportFile(this);
    if (!path.isEmpty())
        ImportFile(path);
}

void TfrDataSubdoc::ImportFile(const QString &path)
{
    if (!m_child || m_volumeId <= 0)
        return;
    SheetImportPlan plan;
    plan.table = m_child->tablename;
    plan.captions = m_captions;
    plan.skipBadCells = false;
    // The volume and the library's archiving; combined into the volume like a document entered
    // in it, and seen by the author's roles in the pre-archive library.
    plan.fixedValues = {{QStringLiteral("pid"), m_volumeId},
                        {QStringLiteral("archiving"), m_library == 1 ? -1 : 0},
                        {QStringLiteral("combine"), -1}};
    if (m_library != 1)
        plan.fixedValues.append({QStringLiteral("permits"), Globals().CurrentUser.user_able3});
    m_importing = true;
    m_importCancelled = false;
    const QString caption = PNGButton2->caption();
    PNGButton2->setCaption(QStringLiteral("取消"));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    const auto hide = qScopeGuard([this, caption] {
        ProgressBar1->hide();
        PNGButton2->setCaption(caption);
        m_importing = false;
    });
    const SheetImportResult r = ImportWorksheetFile(path, *CDS, plan, ProgressOnBar(ProgressBar1, m_importCancelled));
    if (r.outcome == SheetImportResult::Stored)
        ShowTips(QStringLiteral("已保存"), 500);
    else
        ShowImportOutcome(this, r);
    LoadDocuments(m_volumeId);
}

void TfrDataSubdoc::AppendDocument()
{
    if (!m_child)
        return;
    if (!CDS->active()) {
        CDS->disableControls();
        cDM->QueryData(QStringLiteral(" SELECT *  FROM ") + SqlIdentifier(m_child->tablename)
                           + QStringLiteral("  Limit 0   "),
                       *CDS);
        CDS->enableControls();
    }
    const QStringList carry = m_copyfield.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    CDS->checkBrowseMode();
    if (CDS->isEmpty() || rowIdOf(CDS) > 0) {
        // Before the insert the record the user stood on gives the carried-over values.
        if (!carry.isEmpty() && !CDS->isEmpty()) {
            CarryValue.clear();
            for (const QString &name : carry)
                if (TField *f = CDS->findField(name.trimmed()))
                    CarryValue << f->asVariant();
        }
        CDS->append();
        if (!carry.isEmpty() && !CarryValue.isEmpty()) {
            // A field the user stood on left empty is not carried: sent as NULL it would
            // refuse the insert of a column that has a default instead.
            int i = 0;
            for (const QString &name : carry)
                if (TField *f = CDS->findField(name.trimmed())) {
                    const QVariant value = CarryValue.value(i++);
                    if (!value.isNull())
                        f->setAsVariant(value);
                }
        }
    }
    CDS->edit();
    setNewDocumentValues();
}

void TfrDataSubdoc::PNGButton1Click()
{
    AppendDocument();
    OpenRecordForm();
}

void TfrDataSubdoc::OpenRecordForm()
{
    if (!m_child || !CDS->active())
        return;
    setFocus();
    TfrDataItem2 *form = RecordForm();
    if (!form) {
        Panel0->setGeometry(rect());
        if (m_library == 1) {
            form = TfrDataItem2::Create(this);
            form->OpenRecord(m_volumeId);
        } else {
            form = TfrPrepareItem2::CreateIn(this);
        }
    }
    Panel0->show();
    Panel0->raise();
    form->raise();
}

TfrDataItem2 *TfrDataSubdoc::RecordForm() const
{
    return Panel0->findChild<TfrDataItem2 *>(QString(), Qt::FindDirectChildrenOnly);
}

TfrDataSubdoc *TfrDataSubdoc::SubdocList() const
{
    return Panel0->findChild<TfrDataSubdoc *>(QString(), Qt::FindDirectChildrenOnly);
}

void TfrDataSubdoc::btSubClick()
{
    if (!CDS->active() || CDS->isEmpty() || !HasChildLevel())
        return;
    OpenSubdocList(rowIdOf(CDS));
}

void TfrDataSubdoc::OpenSubdocList(int rowId)
{
    TfrDataSubdoc *nested = SubdocList();
    if (!nested) {
        Panel0->setGeometry(rect());
        nested = m_library == 1 ? TfrDataSubdoc::CreateIn(this, Panel0, m_child.get(), CDS)
                                : TfrPrepareSubdoc::CreateIn(this, Panel0, m_child.get(), CDS);
        if (!nested)
            return;
        if (nested->CopyField() == m_copyfield)
            nested->CarryValue = CarryValue;
        nested->LoadDocuments(rowId);
    }
    nested->show();
    Panel0->show();
    Panel0->raise();
    nested->raise();
}

void TfrDataSubdoc::PNGButton3Click()
{
    if (!m_child)
        return;
    setFocus();
    // The mounting page sees the documents of this volume that the list shows.
    QString scope = QStringLiteral("pid=") + QString::number(m_volumeId);
    if (m_library == 1)
        scope += QStringLiteral(" AND archiving=-1");
    Panel0->setGeometry(rect());
    TfrAttachUpload::ShowIn(this, Panel0, m_child->tablename, scope);
}

void TfrDataSubdoc::PNGButton4Click()
{
    if (!CDS->active() || CDS->isEmpty()) {
        ShowTips(QStringLiteral("没有可打印档案"), 500);
        return;
    }
    if (!fmMain)
        return;
    QPointer<TfrDataSubdoc> self(this);
    fmMain->SelectPrintTemplate(m_child->tablename, [self](const QString &name, int id) {
        if (self)
            self->PrintWithTemplate(name, id);
    });
    setFocus();
}

void TfrDataSubdoc::PrintWithTemplate(const QString &name, int templateId)
{
    Q_UNUSED(templateId);
    if (Panel0->findChild<TfrPrintItem *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto *rows = cDM->CopyGridRows(DBGrid1);
    rows->setParent(Panel0);
    QStringList extra;
    for (const auto &[caption, field] : m_captions)
        extra << field + QLatin1Char('=')
                + FieldToReportLiteral(folioman::data::FieldType::String, caption, caption);
    Panel0->setGeometry(rect());
    TfrPrintItem::PrintRecords(this, rows, Panel0, m_child->tablename, name, extra);
    Panel0->show();
    Panel0->raise();
}

void TfrDataSubdoc::btUnknitClick()
{
    if (!fmMain || !m_child)
        return;
    QPointer<TfrDataSubdoc> self(this);
    fmMain->ShowConfirm(QStringLiteral("拆卷后直接删除案卷条目，卷内目录设置为未组卷\r现在就要拆卷吗?"),
                        [self](TPNGButton *sender) {
                            if (self)
                                self->UnknitConfirmed(sender ? sender->Tag : 0);
                        });
}

void TfrDataSubdoc::UnknitConfirmed(int tag)
{
    if (tag != 1 || !m_child || !m_volumeLevel || m_volumeId <= 0)
        return;
    // A volume that is lent or held by a basket or a registration stays whole.
    if (VolumeInUse(*cDM, m_volumeLevel->tablename, m_volumeId)) {
        ShowTips(VolumeInUseText(QStringLiteral("拆卷")), 2500);
        return;
    }
    int code = 0;
    const int n = cDM->ExecCommand(UnknitSql(m_volumeLevel->tablename, m_child->tablename, m_volumeId), code);
    if (n <= 0)
        return;
    ShowTips(QStringLiteral("共") + QString::number(n) + QStringLiteral("行已拆卷!"), 2500);
    dropVolumeFromHost();
    postKillFrame();
}

void TfrDataSubdoc::dropVolumeFromHost()
{
    // The host's list still holds the volume row the server no longer has: take it out there
    // too, without sending anything, so the list cannot open a volume that is gone.
    if (!m_volumeData || !m_volumeData->active() || m_volumeData->changeCount() > 0)
        return;
    if (!m_volumeData->locate(QStringLiteral("row_id"), QVariantList{m_volumeId}))
        return;
    m_volumeData->deleteRecord();
    m_volumeData->mergeChangeLog();
}

void TfrDataSubdoc::btCloseClick()
{
    postKillFrame();
}

void TfrDataSubdoc::killFrame(QObject *child)
{
    Q_UNUSED(child);
    CloseTips();
    Panel0->lower();
    Panel0->hide();
    TransPnl1->hide();
    qDeleteAll(Panel0->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
}

bool TfrDataSubdoc::event(QEvent *e)
{
    if (int(e->type()) == folioman::win::WM_KILLFRAME) {
        killFrame(reinterpret_cast<QObject *>(static_cast<folioman::win::TMessageEvent *>(e)->wParam()));
        return true;
    }
    return TfrBase::event(e);
}

bool TfrDataSubdoc::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == DBGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(e)->position().toPoint();
        if (DBGrid1->indexAt(at).isValid())
            OpenRecordForm();
    }
    return TfrBase::eventFilter(watched, e);
}

void TfrDataSubdoc::resizeEvent(QResizeEvent *e)
{
    TfrBase::resizeEvent(e);
    Panel0->setGeometry(rect());
    TransPnl1->setGeometry(rect());
    for (QObject *o : Panel0->children())
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setGeometry(Panel0->rect());
}

} // namespace folioman::client
