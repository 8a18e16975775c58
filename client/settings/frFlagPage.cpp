#include "frFlagPage.h"
#include "ui_frFlagPage.h"

#include "Box.h"
#include "ClientDataSet.h"
#include "CommonRoutines.h"
#include "DBGridEh.h"
#include "Error.h"
#include "GridColumn.h"
#include "LiBox.h"
#include "PNGButton.h"
#include "SettingsSave.h"
#include "SqlText.h"
#include "cDM.h"
#include "fmShowTop.h"

#include <QResizeEvent>

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::TClientDataSet;

namespace {

const QString LayoutTable = QStringLiteral("dbugridinterface");

QString allRowsSql(const QString &table)
{
    return QStringLiteral(" SELECT * FROM dbugridinterface WHERE gfield>'' AND  tablename=") + QuotedSql(table)
        + QStringLiteral(" ORDER BY dorder ");
}

void sayIfSaved(int rows)
{
    if (rows > 0)
        ShowTips(QStringLiteral("已保存"), 600);
}

} // namespace

TfrFlagPage::TfrFlagPage(QWidget *host, const QString &table, const QString &flag,
                         const QString &flagTitle, const QString &title, const QString &sql,
                         const QString &fixedText, QWidget *parent)
    : TfrBase(parent), CDS(new TClientDataSet(this)), m_ui(std::make_unique<Ui::TfrFlagPage>()),
      m_table(table), m_flag(flag), m_fixed(fixedText)
{
    m_ui->setupUi(this);
    HostFrame = host;
    DBGrid1 = m_ui->DBGrid1;
    Label1 = m_ui->Label1;
    PNGButton3 = m_ui->PNGButton3;
    btClose = m_ui->btClose;
    Label1->setText(title);
    PNGButton3->setCaption(QStringLiteral("确认"));
    btClose->setCaption(QStringLiteral("×"));
    bindDrag(Label1);
    CDS->setObjectName(QStringLiteral("CDS"));

    DBGrid1->setDataSet(CDS);
    DBGrid1->setAllowDelete(true);
    DBGrid1->BeginUpdate();
    DBGrid1->AddColumn(QStringLiteral("dorder"), QStringLiteral("序号"))->setWidth(50);
    auto *gfield = DBGrid1->AddColumn(QStringLiteral("gfield"), QStringLiteral("字段名"));
    gfield->setColor(QColor(0xE8, 0xE8, 0xE8));
    gfield->setWidth(120);
    DBGrid1->AddColumn(QStringLiteral("gdescription"), QStringLiteral("中文字段名"))->setWidth(130);
    auto *flagColumn = DBGrid1->AddColumn(flag, flagTitle);
    flagColumn->setKeyList({QStringLiteral("0"), QStringLiteral("1")});
    flagColumn->setPickList({QStringLiteral("☐"), QStringLiteral("☑")});
    flagColumn->setAlignment(Qt::AlignCenter);
    flagColumn->setWidth(80);
    // The flag changes by a click only, so that fixed fields keep theirs.
    flagColumn->setReadOnly(true);
    DBGrid1->EndUpdate();
    DBGrid1->setCellParamsHandler([this](int row, const TColumnEh &, TCellParams &p) {
        if (row == CDS->currentRow()) {
            p.background = QColor(0xA6, 0xCA, 0xF0);
            p.text = Qt::black;
        }
    });

    connect(DBGrid1, &QAbstractItemView::clicked, this, &TfrFlagPage::cellClicked);
    connect(PNGButton3, &TPNGButton::clicked, this, [this] { PNGButton3Click(); });
    connect(btClose, &TPNGButton::clicked, this, [this] { postKillFrame(); });
    CDS->afterDelete = [this](TClientDataSet &) { deleted(); };

    cDM->QueryData(sql, *CDS);
}

TfrFlagPage::~TfrFlagPage() = default;

void TfrFlagPage::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    const int w = width(), h = height();
    btClose->move(w - 1 - btClose->width(), -1);
    DBGrid1->setGeometry(10, m_gridTop, qMax(50, w - 10), qMax(50, h - m_gridTop - m_gridBottomGap));
    PNGButton3->move((w - PNGButton3->width()) / 2, DBGrid1->geometry().bottom() + 1 + m_buttonGap);
}

bool TfrFlagPage::ToggleFlag(int row)
{
    if (!CDS->active() || row < 0 || row >= CDS->recordCount())
        return false;
    CDS->setRecNo(row + 1);
    if (IsFixedField(CDS->fieldByName(QStringLiteral("gfield"))->asString(), m_fixed))
        return false;
    auto *flag = CDS->fieldByName(m_flag);
    CDS->edit();
    flag->setAsInteger(flag->asInteger() ^ 1);
    CDS->post();
    return true;
}

void TfrFlagPage::cellClicked(const QModelIndex &index)
{
    if (index.isValid() && index.column() == DBGrid1->columnIndex(DBGrid1->ColumnByField(m_flag)))
        ToggleFlag(index.row());
}

void TfrFlagPage::deleted()
{
    // The grid asked "删除记录吗" before: the removal of the layout row is sent at once, so
    // that closing the page cannot drop it silently.
    if (CDS->changeCount() == 0)
        return;
    if (SendChangeLog(*CDS, LayoutTable))
        m_deletionSent = true;
}

TfrFlagPage::Sent TfrFlagPage::sendChanges()
{
    CDS->checkBrowseMode();
    if (CDS->changeCount() == 0)
        return m_deletionSent ? Sent::Saved : Sent::Nothing;
    return SendChangeLog(*CDS, LayoutTable) ? Sent::Saved : Sent::Failed;
}

// --- search fields ---------------------------------------------------------------------------

TfrConfigGrid::TfrConfigGrid(QWidget *host, const QString &table, QWidget *parent)
    : TfrFlagPage(host, table, QStringLiteral("allowquery"), QStringLiteral("允许搜索"),
                  QStringLiteral("配置检索字段"),
                  QStringLiteral(" SELECT * FROM dbugridinterface  WHERE tablename=") + QuotedSql(table)
                      + QStringLiteral(" AND(dvisible=1)") + QStringLiteral(" AND gField<>''")
                      + QStringLiteral(" ORDER BY dorder "),
                  ConfigGridFixed, parent)
{
    setObjectName(QStringLiteral("frConfigGrid"));
    m_gridTop = 60;
    m_gridBottomGap = 85;
    m_buttonGap = 10;
    // The caption may be edited here as well.
    DBGrid1->ColumnByField(QStringLiteral("dorder"))->setReadOnly(true);
    DBGrid1->ColumnByField(QStringLiteral("gfield"))->setReadOnly(true);
}

TfrConfigGrid *TfrConfigGrid::CreateIn(QWidget *host, const QString &table, QWidget *panel)
{
    return new TfrConfigGrid(host, table, panel);
}

void TfrConfigGrid::PNGButton3Click()
{
    const Sent sent = sendChanges();
    if (sent == Sent::Failed)
        return; // said already; the page stays open with its changes
    if (sent == Sent::Saved) {
        FlaggedFields f = CollectFlaggedFields(*cDM, tableName(), flagField());
        int code = 0;
        cDM->ExecCommand(QStringLiteral(" UPDATE dbtableinfo  SET  keyWordfield=") + QuotedSql(f.fields)
                             + QStringLiteral(" ,keyWordDescr= ") + QuotedSql(f.captions)
                             + QStringLiteral(" WHERE tablename=") + QuotedSql(tableName()),
                         code);
        // The frames' descriptors keep whole texts, as a fresh read of dbtableinfo gives them.
        if (code == 0)
            emit cDM->searchFieldsChanged(tableName(), f.fields, f.captions);
        f.fields.truncate(100);
        f.captions.truncate(100);
        if (Rebuilt)
            Rebuilt(f);
    }
    postKillFrame();
}

// --- carried-over fields ---------------------------------------------------------------------

TfrEditAutoCopy::TfrEditAutoCopy(QWidget *host, const QString &table, QWidget *parent)
    : TfrFlagPage(host, table, QStringLiteral("allowcopy"), QStringLiteral("自动复制"),
                  QStringLiteral("选择要自动复制字段"), allRowsSql(table), QString(), parent)
{
    setObjectName(QStringLiteral("frEditAutoCopy"));
    for (const char *name : {"dorder", "gfield", "gdescription"})
        DBGrid1->ColumnByField(QString::fromLatin1(name))->setReadOnly(true);
}

TfrEditAutoCopy *TfrEditAutoCopy::CreateIn(QWidget *host, const QString &table, QWidget *panel)
{
    return new TfrEditAutoCopy(host, table, panel);
}

void TfrEditAutoCopy::PNGButton3Click()
{
    const Sent sent = sendChanges();
    if (sent == Sent::Failed)
        return;
    if (sent == Sent::Saved) {
        const FlaggedFields f = CollectFlaggedFields(*cDM, tableName(), flagField());
        int code = 0;
        sayIfSaved(cDM->ExecCommand(TableInfoUpdateSql(QStringLiteral("copyfield"), f.fields, tableName()), code));
        if (HostRowChanged)
            HostRowChanged(f.fields);
    }
    postKillFrame();
}

// --- navigation fields -----------------------------------------------------------------------

TfrNavigateField::TfrNavigateField(QWidget *host, const QString &table, QWidget *parent)
    : TfrFlagPage(host, table, QStringLiteral("allowgroup"), QStringLiteral("允许分组"),
                  QStringLiteral("选择要分组字段"), allRowsSql(table), NavigateFieldFixed, parent)
{
    setObjectName(QStringLiteral("frNavigateField"));
    for (const char *name : {"dorder", "gfield", "gdescription"})
        DBGrid1->ColumnByField(QString::fromLatin1(name))->setReadOnly(true);
    Box1 = m_ui->Box1;
    ListBox1 = m_ui->ListBox1;
    PNGButton1 = m_ui->PNGButton1;
    PNGButton2 = m_ui->PNGButton2;
    PNGButton4 = m_ui->PNGButton4;
    PNGButton1->setCaption(QStringLiteral("上移"));
    PNGButton2->setCaption(QStringLiteral("下移"));
    PNGButton4->setCaption(QStringLiteral("确认"));
    PNGButton1->setEnabled(false);
    PNGButton2->setEnabled(false);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrNavigateField::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrNavigateField::PNGButton2Click);
    connect(PNGButton4, &TPNGButton::clicked, this, &TfrNavigateField::PNGButton4Click);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        PNGButton1->setEnabled(row >= 0);
        PNGButton2->setEnabled(row >= 0);
    });

    const int field = CDS->fieldByName(QStringLiteral("gfield"))->index();
    const int caption = CDS->fieldByName(QStringLiteral("gdescription"))->index();
    for (int r = 0; r < CDS->recordCount(); ++r)
        m_captions.insert(CDS->valueAt(r, field).toString(), CDS->valueAt(r, caption).toString());
}

TfrNavigateField *TfrNavigateField::CreateIn(QWidget *host, const QString &table, QWidget *panel)
{
    return new TfrNavigateField(host, table, panel);
}

void TfrNavigateField::PNGButton3Click()
{
    QString list;
    const Sent sent = sendChanges();
    if (sent == Sent::Failed)
        return;
    if (sent == Sent::Nothing) {
        list = currentGroupField;
    } else {
        list = CollectFlaggedFields(*cDM, tableName(), flagField()).fields;
        m_changed = true;
    }
    QStringList fields;
    SplitQuoted(list, QStringLiteral(","), QString(), fields);
    if (fields.size() > 1) {
        ListBox1->clear();
        for (const QString &f : fields) {
            auto *item = new QListWidgetItem(m_captions.value(f, f), ListBox1);
            item->setData(Qt::UserRole, f);
        }
        DBGrid1->hide();
        Label1->hide();
        PNGButton3->hide();
        Box1->show();
        Box1->raise();
        return;
    }
    if (m_changed)
        writeList(fields.value(0));
    postKillFrame();
}

void TfrNavigateField::move(int by)
{
    const int row = ListBox1->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= ListBox1->count())
        return;
    QListWidgetItem *item = ListBox1->takeItem(row);
    ListBox1->insertItem(to, item);
    ListBox1->setCurrentRow(to);
    ListBox1->setFocus();
}

void TfrNavigateField::PNGButton1Click() { move(-1); }
void TfrNavigateField::PNGButton2Click() { move(1); }

void TfrNavigateField::PNGButton4Click()
{
    QStringList fields;
    for (int i = 0; i < ListBox1->count(); ++i)
        fields << ListBox1->item(i)->data(Qt::UserRole).toString();
    writeList(fields.join(QChar(',')));
    postKillFrame();
}

void TfrNavigateField::writeList(const QString &list)
{
    int code = 0;
    sayIfSaved(cDM->ExecCommand(TableInfoUpdateSql(QStringLiteral("groupfield"), list, tableName()), code));
    if (HostRowChanged)
        HostRowChanged(list);
}

} // namespace folioman::client
