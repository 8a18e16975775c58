#include "frAttachUpload.h"
#include "ui_frAttachUpload.h"

#include "ButtonEdit.h"
#include "ClientGlobals.h"
#include "ClientSettings.h"
#include "CommonRoutines.h"
#include "DataPacket.h"
#include "Dialogs.h"
#include "Error.h"
#include "IniFile.h"
#include "LiBox.h"
#include "Messages.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "TrPanel.h"
#include "cDM.h"
#include "fmShowTop.h"

#include <QDir>
#include <QLabel>
#include <QListWidgetItem>
#include <QProgressBar>
#include <QResizeEvent>

namespace folioman::client {

using folioman::kit::ShowTips;

using kit::TPNGButton;

namespace {

constexpr int FieldRole = Qt::UserRole + 2;
const QString ChooseFieldText = QStringLiteral("请选择要关联字段！");
const QString MountedText = QStringLiteral("已经挂接到档案!");

} // namespace

TfrAttachUpload *TfrAttachUpload::ShowIn(QWidget *host, QWidget *panel, const QString &table, const QString &scope)
{
    auto *page = panel->findChild<TfrAttachUpload *>(QString(), Qt::FindDirectChildrenOnly);
    if (!page) {
        page = new TfrAttachUpload(host, table, scope, panel);
        page->LoadLinkFields();
    }
    panel->setGeometry(panel->parentWidget() ? panel->parentWidget()->rect() : panel->geometry());
    page->setGeometry(panel->rect());
    panel->show();
    panel->raise();
    page->show();
    page->raise();
    return page;
}

TfrAttachUpload::TfrAttachUpload(QWidget *host, const QString &table, const QString &scope, QWidget *parent)
    : TAttachFrame(parent), m_table(table), m_scope(scope), m_ui(std::make_unique<Ui::TfrAttachUpload>())
{
    m_ui->setupUi(this);
    setListWidgets(m_ui->ListBox1, m_ui->Label0, m_ui->ProgressBar1);
    HostFrame = host;
    Label3 = m_ui->Label3;
    edtFieldname = m_ui->edtFieldname;
    btClose = m_ui->btClose;
    btBack = m_ui->btBack;
    Label5 = m_ui->Label5;
    btApp = m_ui->btApp;
    Box1 = m_ui->Box1;
    Label1 = m_ui->Label1;
    Label2 = m_ui->Label2;
    btUpload = m_ui->btUpload;
    btCancel = m_ui->btCancel;
    btDelete = m_ui->btDelete;
    Panel0 = m_ui->Panel0;
    Label4 = m_ui->Label4;
    ListBox2 = m_ui->ListBox2;
    TransPnl1 = m_ui->TransPnl1;
    pinToTopRight(btClose);
    edtFieldname->button()->setCaption(QStringLiteral("选择"));
    edtFieldname->button()->setToolTip(QStringLiteral("保存更改"));
    // 移去 sits on the entry it removes.
    btDelete->setParent(ListBox1->viewport());
    btDelete->hide();

    connect(btApp, &TPNGButton::clicked, this, &TfrAttachUpload::btAppClick);
    connect(btUpload, &TPNGButton::clicked, this, &TfrAttachUpload::btUploadClick);
    connect(btCancel, &TPNGButton::clicked, this, &TAttachFrame::cancelCopies);
    connect(btDelete, &TPNGButton::clicked, this, &TfrAttachUpload::btDeleteClick);
    connect(btClose, &TPNGButton::clicked, this, &TfrAttachUpload::btCloseClick);
    connect(btBack, &TPNGButton::clicked, this, &TfrAttachUpload::btCloseClick);
    connect(edtFieldname, &kit::TButtonEdit::buttonClicked, this, &TfrAttachUpload::edtFieldnameButtonClick);
    connect(ListBox2, &kit::TLiBox::changed, this, &TfrAttachUpload::ListBox2Change);
    connect(ListBox1, &kit::TLiBox::changed, this, &TfrAttachUpload::ListBox1Change);
    TransPnl1->installEventFilter(this);
    bindDrag(this);
}

TfrAttachUpload::~TfrAttachUpload() = default;

void TfrAttachUpload::LoadLinkFields()
{
    ListBox2->clear();
    m_captionToField.clear();
    data::DataPacket rows;
    try {
        cDM->QueryData(QStringLiteral(" SELECT  gfield,gdescription   FROM dbugridinterface WHERE (gvisible=1)AND tablename=")
                           + kit::QuotedSql(m_table) + QStringLiteral(" ORDER BY gorder "),
                       rows);
    } catch (const Error &e) {
        ShowTips(e.text(), 2500);
    }
    for (const auto &row : rows.rows) {
        const QString field = row.value(0).toString();
        const QString caption = row.value(1).toString();
        auto *item = new QListWidgetItem(caption, ListBox2);
        item->setData(FieldRole, field);
        m_captionToField.insert(caption, field);
    }
    const QString wanted = Globals().LinkField.isEmpty() ? QStringLiteral("seqno") : Globals().LinkField;
    m_linkField.clear();
    edtFieldname->clear();
    for (int i = 0; i < ListBox2->count(); ++i) {
        if (ListBox2->item(i)->data(FieldRole).toString() == wanted) {
            // Only a visible grid field of this table is ever put into the statements.
            m_linkField = wanted;
            edtFieldname->setText(ListBox2->item(i)->text());
            break;
        }
    }
}

QHash<QString, QString> TfrAttachUpload::RecordMap() const
{
    const QString field = kit::SqlIdentifier(m_linkField);
    QString sql = QStringLiteral(" SELECT  row_id,  ") + field + QStringLiteral(" FROM  ") + kit::SqlIdentifier(m_table)
                  + QStringLiteral(" WHERE ") + field + QStringLiteral(" >''");
    if (!m_scope.isEmpty())
        sql += QStringLiteral(" AND (") + m_scope + QStringLiteral(")");
    sql += QStringLiteral(" ORDER BY   ") + field;
    data::DataPacket rows;
    cDM->QueryData(sql, rows);
    QHash<QString, QString> map;
    for (const auto &row : rows.rows)
        map.insert(row.value(1).toString(), row.value(0).toString());
    return map;
}

QList<CopyTask> TfrAttachUpload::matchedTasks(const QStringList &paths, const QHash<QString, QString> &map,
                                              QList<int> *matched) const
{
    QList<CopyTask> tasks;
    for (int i = 0; i < paths.size(); ++i) {
        const QString key = kit::PathNamePart(paths.at(i));
        const auto hit = map.constFind(key);
        if (hit == map.constEnd())
            continue;
        tasks.append({paths.at(i), RecordFolder(m_table, hit->toInt()) + ShownFileName(paths.at(i))});
        if (matched)
            matched->append(i);
    }
    return tasks;
}

void TfrAttachUpload::btAppClick()
{
    if (Busy())
        return;
    if (edtFieldname->text().isEmpty() || m_linkField.isEmpty()) {
        ShowTips(ChooseFieldText, 2500);
        return;
    }
    const QString folder = win::GetExistingDirectory(this, QStringLiteral("选择文件夹"));
    if (folder.isEmpty())
        return;
    try {
        const QHash<QString, QString> map = RecordMap();
        QStringList paths;
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &entry : entries)
            if (PassesExtFilter(entry.fileName(), Globals().ExtFilter))
                paths.append(entry.absoluteFilePath());
        m_scanning = true;
        runCopies(matchedTasks(paths, map, nullptr), {});
    } catch (const Error &e) {
        m_scanning = false;
        ShowTips(e.text(), 2500);
    }
}

void TfrAttachUpload::btUploadClick()
{
    if (Busy())
        return;
    if (m_linkField.isEmpty()) {
        ShowTips(ChooseFieldText, 2500);
        return;
    }
    try {
        const QHash<QString, QString> map = RecordMap();
        const QList<QListWidgetItem *> pending = pendingItems();
        QStringList paths;
        for (QListWidgetItem *item : pending)
            paths.append(pendingPath(item));
        QList<int> matched;
        const QList<CopyTask> tasks = matchedTasks(paths, map, &matched);
        QList<QListWidgetItem *> items;
        for (int i : matched)
            items.append(pending.at(i));
        m_scanning = false;
        // Entries without a record stay pending for a later press.
        if (!tasks.isEmpty())
            runCopies(tasks, items);
    } catch (const Error &e) {
        ShowTips(e.text(), 2500);
    }
}

void TfrAttachUpload::copiesStarted()
{
    btApp->setEnabled(false);
    btUpload->setEnabled(false);
    btDelete->hide();
    btCancel->show();
}

void TfrAttachUpload::copyStarted(int index, int count)
{
    Label0->setText(QStringLiteral("正在挂接 %1/%2：%3")
                        .arg(index + 1)
                        .arg(count)
                        .arg(ShownFileName(jobTasks().value(index).source)));
}

void TfrAttachUpload::copiesEnded(const QList<int> &, const QString &failure, const QStringList &missing,
                                  bool cancelled)
{
    btApp->setEnabled(true);
    btUpload->setEnabled(true);
    btCancel->hide();
    Label0->clear();
    reportProblems(failure, missing);
    if (cancelled && failure.isEmpty())
        ShowTips(QStringLiteral("挂接已停止"), 2500);
    else if (m_scanning && failure.isEmpty() && missing.isEmpty())
        ShowTips(MountedText, 2500);
    m_scanning = false;
}

void TfrAttachUpload::btDeleteClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (Busy() || !item)
        return;
    delete item;
    btDelete->hide();
}

void TfrAttachUpload::btCloseClick()
{
    waitIdle();
    postKillFrame();
}

void TfrAttachUpload::edtFieldnameButtonClick()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    TransPnl1->show();
    TransPnl1->raise();
    Panel0->show();
    Panel0->raise();
}

void TfrAttachUpload::ListBox2Change(int index)
{
    if (QListWidgetItem *item = ListBox2->item(index)) {
        chooseField(item->data(FieldRole).toString());
        edtFieldname->setText(item->text());
    }
    win::PostMessage(this, win::WM_KILLFRAME, 0, 0);
}

void TfrAttachUpload::chooseField(const QString &field)
{
    m_linkField = field;
    Globals().LinkField = field;
    if (!Globals().SettingsFile.isEmpty()) {
        win::TIniFile ini(Globals().SettingsFile);
        ini.WriteString(SecAttach, QStringLiteral("关联字段"), field);
    }
}

void TfrAttachUpload::killChooser()
{
    Panel0->lower();
    Panel0->hide();
    TransPnl1->hide();
}

void TfrAttachUpload::ListBox1Change(int index)
{
    placeBesideEntry(btDelete, index, 5, 0);
}

void TfrAttachUpload::resizeEvent(QResizeEvent *e)
{
    TAttachFrame::resizeEvent(e);
    // The chooser and its layer lie over the laid-out page.
    const int chooser = std::min(320, width());
    Panel0->setGeometry(width() - chooser, 0, chooser, height());
    TransPnl1->setGeometry(0, 0, width() - chooser, height());
}

bool TfrAttachUpload::eventFilter(QObject *watched, QEvent *e)
{
    // A click beside the chooser closes it, as choosing does.
    if (watched == TransPnl1 && e->type() == QEvent::MouseButtonRelease)
        win::PostMessage(this, win::WM_KILLFRAME, 0, 0);
    return TAttachFrame::eventFilter(watched, e);
}

bool TfrAttachUpload::event(QEvent *e)
{
    // The chooser closes itself through the frame's own WM_KILLFRAME.
    if (int(e->type()) == win::WM_KILLFRAME) {
        killChooser();
        return true;
    }
    return TAttachFrame::event(e);
}

} // namespace folioman::client
