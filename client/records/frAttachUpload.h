#pragma once
// Batch mounting: files are matched to the records of one entity table by a link field (a file
// named 2015-001.jpg goes to the record whose link field holds 2015-001), either by scanning a
// folder or from files dropped into the red box. Only records the list itself may show are
// matched, the copies run with a progress bar and can be stopped between two files.
#include "AttachFrame.h"

#include <QHash>

#include <memory>

namespace Ui { class TfrAttachUpload; }

namespace folioman::kit { class TButtonEdit; class TTrPanel; }

namespace folioman::client {

class TfrAttachUpload : public TAttachFrame
{
    Q_OBJECT
public:
    // The batch page of a record list: host receives WM_KILLFRAME when the page closes, panel
    // is the host's overlay panel (shown and raised here), table the list's entity table and
    // scope the condition that limits the list's records to those this user may see ("" for
    // none). A page already in the panel is shown again instead of a second one.
    static TfrAttachUpload *ShowIn(QWidget *host, QWidget *panel, const QString &table, const QString &scope);

    TfrAttachUpload(QWidget *host, const QString &table, const QString &scope, QWidget *parent);
    ~TfrAttachUpload() override;

    QString TableName() const { return m_table; }
    QString Scope() const { return m_scope; }
    QString LinkField() const { return m_linkField; }

    // The visible grid fields of the table into the chooser; the link field shown is the
    // run-time one (else "seqno") when it is among them.
    void LoadLinkFields();
    // Link value -> row_id of the records the list may show (the last one read wins).
    QHash<QString, QString> RecordMap() const;

    void btAppClick();        // method 1: a whole folder
    void btUploadClick();     // method 2: the dropped files
    void btDeleteClick();
    void btCloseClick();
    void edtFieldnameButtonClick();
    void ListBox2Change(int index);
    void ListBox1Change(int index);
    void killChooser();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void copiesStarted() override;
    void copyStarted(int index, int count) override;
    void copiesEnded(const QList<int> &copied, const QString &failure, const QStringList &missing,
                     bool cancelled) override;

private:
    // The page's own widgets; tests find them by objectName.
    QLabel *Label3 = nullptr;
    kit::TButtonEdit *edtFieldname = nullptr;
    kit::TPNGButton *btClose = nullptr;
    kit::TPNGButton *btBack = nullptr;
    QLabel *Label5 = nullptr;
    kit::TPNGButton *btApp = nullptr;    // 附件文件夹
    QWidget *Box1 = nullptr;             // the red drop box around ListBox1
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    kit::TPNGButton *btUpload = nullptr; // 挂接到档案
    kit::TPNGButton *btCancel = nullptr; // 停止: ends a running mount after the current file
    kit::TPNGButton *btDelete = nullptr; // 移去
    QWidget *Panel0 = nullptr;           // the link field chooser
    QLabel *Label4 = nullptr;
    kit::TLiBox *ListBox2 = nullptr;
    kit::TTrPanel *TransPnl1 = nullptr;

    void chooseField(const QString &field);
    QList<CopyTask> matchedTasks(const QStringList &paths, const QHash<QString, QString> &map,
                                 QList<int> *matched) const;

    QString m_table;
    QString m_scope;
    QString m_linkField;
    QHash<QString, QString> m_captionToField;
    bool m_scanning = false; // the running job is a folder scan
    std::unique_ptr<Ui::TfrAttachUpload> m_ui;
};

} // namespace folioman::client
