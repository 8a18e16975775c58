#pragma once
// The in-volume list (卷内目录): the documents of one volume, the child level's rows whose pid is
// the volume's row_id, opened over a volume list by "卷内". It nests the same way to the next
// lower level, adds and edits documents through the in-volume entry form, mounts attachments
// in bulk, prints the list and takes the volume apart (拆卷). TfrDataSubdoc is the formal
// library's, TfrPrepareSubdoc the pre-archive library's.
#include "ArchiveNo.h"
#include "frBase.h"

#include <QVariantList>

#include <memory>

class QLabel;
class QProgressBar;
class TDBGridEh;

namespace Ui { class TfrDataSubdoc; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TDataSource; class TPNGButton; class TTrPanel; }

namespace folioman::client {

struct TTableDesc;
class TfrDataItem2;

class TfrDataSubdoc : public kit::TfrBase
{
    Q_OBJECT
public:
    // The list of the documents below the volume that is volumeData's current record, on
    // parent, for host (which frees it on WM_KILLFRAME). volumeLevel and volumeData stay the
    // host's. A child level without its dbtableinfo row shows the message box and gives no list
    // (nullptr).
    static TfrDataSubdoc *CreateIn(QWidget *host, QWidget *parent, TTableDesc *volumeLevel,
                                   data::TClientDataSet *volumeData);
    ~TfrDataSubdoc() override;

    // 1 formal, 0 pre-archive.
    int Library() const { return m_library; }

    data::TClientDataSet *CDS = nullptr;
    kit::TDataSource *TDS = nullptr;

    // The panel over the whole list that hosts the entry form, the nested list, the mounting
    // page and the print page.
    QWidget *PageHost() const { return Panel0; }

    // The child level, owned by this list.
    TTableDesc *TableDesc() const { return m_child.get(); }
    TTableDesc *VolumeDesc() const { return m_volumeLevel; }
    data::TClientDataSet *VolumeData() const { return m_volumeData; }
    // The child level's carry-over fields, "," replaced by ";".
    const QString &CopyField() const { return m_copyfield; }
    int VolumeId() const { return m_volumeId; }
    bool HasChildLevel() const;
    const CaptionList &CaptionMap() const { return m_captions; }
    // The carried-over values a new document starts with; a host whose copy fields are the
    // same hands its own over before LoadDocuments.
    QVariantList CarryValue;

    // Fills the grid with the documents of volume volumeId.
    void LoadDocuments(int volumeId);
    // After a new document was stored: the grid and the bars follow the records.
    void RefreshView();
    // Appends a document to CDS (an empty list or an unsaved document is reused) with the
    // volume, the library's fixed values and the carried-over fields, in edit.
    void AppendDocument();

    // The entry form on the current document, once per list.
    void OpenRecordForm();
    // The nested list of the next level for the document with this row_id.
    void OpenSubdocList(int rowId);
    TfrDataItem2 *RecordForm() const;
    TfrDataSubdoc *SubdocList() const;

    void btCloseClick();
    void PNGButton1Click(); // 新增
    void PNGButton3Click(); // 附件: batch mounting for the volume's documents
    void PNGButton4Click(); // 打印
    void btSubClick();      // 卷内
    void btUnknitClick();   // 拆卷: asks first
    void UnknitConfirmed(int tag);
    void killFrame(QObject *child);
    void PNGButton2Click(); // 导入: asks for the workbook
    // The Excel import into the child table: every row becomes a document of this volume,
    // combined into it; all or nothing, with the progress bar and 取消 between records.
    void ImportFile(const QString &path);

protected:
    TfrDataSubdoc(QWidget *host, QWidget *parent, TTableDesc *volumeLevel, data::TClientDataSet *volumeData,
                  int library);
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

    // Reads the child level below volumeLevel; false when it is not registered.
    bool readChildLevel();

private:
    // The form's widgets; tests find them by objectName.
    QWidget *Panel1 = nullptr;
    QLabel *Label0 = nullptr;
    kit::TPNGButton *btNav = nullptr;
    kit::TPNGButton *btClose = nullptr;
    kit::TPNGButton *btSub = nullptr; // floating "卷内" on the current row
    TDBGridEh *DBGrid1 = nullptr;
    QWidget *Panel4 = nullptr;
    QWidget *Panel2 = nullptr;
    kit::TPNGButton *btSub2 = nullptr;
    kit::TPNGButton *PNGButton1 = nullptr; // 新增
    kit::TPNGButton *PNGButton2 = nullptr; // 导入
    kit::TPNGButton *PNGButton3 = nullptr; // 附件
    kit::TPNGButton *btUnknit = nullptr;
    kit::TPNGButton *PNGButton4 = nullptr; // 打印
    kit::TPNGButton *btBack = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QWidget *Panel0 = nullptr; // host of the entry form, the nested list and the print page
    kit::TTrPanel *TransPnl1 = nullptr;

    void buildScreen();
    void setupColumns();
    void CDSAfterOpen();
    void setNewDocumentValues();
    QList<QPair<QString, QVariant>> newDocumentValues() const;
    void dropVolumeFromHost();
    void PrintWithTemplate(const QString &name, int templateId);

    int m_library;
    TTableDesc *m_volumeLevel;
    data::TClientDataSet *m_volumeData;
    std::unique_ptr<TTableDesc> m_child;
    QString m_copyfield;
    int m_volumeId = 0;
    CaptionList m_captions;
    bool m_importing = false;
    bool m_importCancelled = false;
    std::unique_ptr<Ui::TfrDataSubdoc> m_ui;
};

class TfrPrepareSubdoc : public TfrDataSubdoc
{
    Q_OBJECT
public:
    static TfrPrepareSubdoc *CreateIn(QWidget *host, QWidget *parent, TTableDesc *volumeLevel,
                                      data::TClientDataSet *volumeData);

private:
    using TfrDataSubdoc::TfrDataSubdoc;
};

} // namespace folioman::client
