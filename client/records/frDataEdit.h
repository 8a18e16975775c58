#pragma once
// The volume-level record list of one archive category: TfrDataEdit in the formal library and
// its twin TfrPrepareEdit in the pre-archive library, on one shared base. The list walks the
// category's table chain, searches the chosen level, shows its navigation tree, starts new
// records with their fixed values and carried-over fields, computes archive numbers while a
// record is edited and opens the numbering page.
#include "ArchiveNo.h"
#include "Archiving.h"
#include "RecordSearch.h"
#include "TableDesc.h"
#include "frDataCombine.h"

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QVariantList>

#include <functional>
#include <memory>

class QCheckBox;
class QEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QListWidgetItem;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TColumnEh;
class TDBGridEh;

namespace Ui { class TfrRecordList; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TButtonEdit; class TPNGButton; class TTrPanel; }

namespace folioman::client {

class TfrDataCombine;
class TfrEditCode;
struct SheetImportPlan;

// The ticks of a layer over a list: the column (combine for 组卷, archiving for 归档) whose
// values 0 and 1 alternate on a click while values below 0 are fixed. The layer remembers the
// row_ids this account ticked, so that the statement that follows touches those records and
// no other row that happens to carry the value 1 (ticks another client stored meanwhile).
class TickColumn
{
public:
    TickColumn(data::TClientDataSet *data, const QString &field) : m_data(data), m_field(field) {}

    const QString &Field() const { return m_field; }
    // A layer opens or closes: earlier ticks are forgotten.
    void Begin();
    // The current record's tick: 0 becomes 1, 1 becomes 0, posted into the change log (nothing
    // is sent). Answers false for a fixed value.
    bool ToggleCurrent();
    // "全选": every record whose value is 0 or more gets 1 (on) or 0, the cursor stays.
    void SetAll(bool on);
    // The row_ids this account ticked that still hold 1, in the dataset's order.
    QList<int> TickedRowIds() const;
    bool HasTicks() const { return !TickedRowIds().isEmpty(); }
    // Mouse handling on the grid's viewport while the layer is shown: a press on a tick cell
    // toggles it and starts dragging, every other row the held button moves onto toggles too,
    // the release ends it. Answers true when the event was the ticks' (the grid must not see it).
    bool GridMouseEvent(TDBGridEh *grid, QEvent *e);
    // The pictures of the values: 0 unticked, 1 ticked, anything else fixed.
    static QPixmap Picture(int value);

private:
    bool setCurrent(int value);

    data::TClientDataSet *m_data;
    QString m_field;
    QSet<int> m_ticked;
    bool m_dragging = false;
    int m_lastRow = -1;
};

class TfrRecordList : public QFrame
{
    Q_OBJECT
public:
    ~TfrRecordList() override;

    // 1 formal, 0 pre-archive.
    int Library() const { return m_library; }

    // The listed records of the current level.
    folioman::data::TClientDataSet *CDS = nullptr;

    // State.
    const TableChain &Chain() const { return m_chain; }
    TTableDesc *CurrentLevel() const { return m_current; }
    TTableDesc *ParentLevel() const { return m_parent; }
    bool HasChildLevel() const { return m_current && !m_current->childtable.isEmpty(); }
    const TTableSettings &Settings() const { return m_settings; }
    const CaptionList &CaptionMap() const { return m_captions; }
    const QStringList &WatchedFields() const { return m_watched; }
    const QVariantList &CarryValue() const { return m_carry; }
    TfrEditCode *EditCodePage() const; // the numbering page while it is open

    // The SQL a search with text composes on the current level.
    virtual QString SearchSql(const QString &text) const;
    // The condition of the navigation tree and its node queries, and the order of a node's rows.
    virtual QString TreeScope() const;
    virtual QString NodeOrder() const;

    // Handlers.
    void SelectLevel(int index);  // a level of the chain becomes the current one
    void ListBox1Click(int index); // a click on a chooser entry
    void EditBoxButtonClick();    // runs the search
    void btLayoutClick();         // shows or hides the navigation tree
    void TreeView1Change(QTreeWidgetItem *node);
    void PNGButton1Click();       // 新增
    void PNGButton6Click();       // back to the level chooser
    void PNGButton7Click();       // 编号
    void btPrintClick();          // 打印
    void btSubClick();            // 卷内
    void PNGButton3Click();       // 附件: batch mounting into the current level's records
    // The record form of the current record (新增 and a double-click in the grid), once per list.
    void OpenRecordForm();
    class TfrDataItem *RecordForm() const;
    // The in-volume list of the volume with this row_id (what 卷内 asks for), once per list.
    void OpenSubdocList(int rowId);
    class TfrDataSubdoc *SubdocList() const;
    // The panel over the whole list that hosts the record form, the in-volume list, the
    // attachment mounting page and the print page.
    QWidget *PageHost() const { return Panel0; }
    // The print command behind printRequested: the template chooser for table, then the print
    // page over the grid's selected rows (all when none is selected) in Panel0.
    void PrintWithTemplate(const QString &table);
    void CalcArchiveNo();
    void killFrame(QObject *child);

    // Combining documents into a new volume (组卷).
    TickColumn &CombineTicks() { return m_combineTicks; }
    bool CombineLayerShown() const;
    void btCombineClick();     // opens the layer
    void CheckBox1Click();     // 全选
    void PNGButton8Click();    // 填写案卷: the new-volume form of the level above
    void btCloselayer1Click(); // closes the layer
    TfrDataCombine *CombineForm() const { return m_combineForm.data(); }
    // The new-volume form stored the volume with this row_id: the ticked documents are linked
    // to it. When linking fails the volume is removed again, so no empty volume stays behind.
    bool CombineTicked(int volumeId);

    // Archiving (归档), in the pre-archive list (its layer Box5) and the document register (its
    // layer Box4): null in the formal list.
    TickColumn &ArchiveTicks() { return m_archiveTicks; }
    bool ArchiveLayerShown() const;
    // The index of the current level in the chain.
    int CurrentIndex() const;

    // 导入: a worksheet's rows into the current level's table.
    void PNGButton2Click();
    void ImportFile(const QString &path);

signals:
    // The in-volume list of the volume with this row_id is asked for.
    void subListRequested(int rowId);
    // A print template is to be chosen for the current table's rows.
    void printRequested(const QString &table);

protected:
    // The form's widgets (objectName = member name) that the lists derived from this one use;
    // the others are private below. Tests find them by name.
    QWidget *Panel1 = nullptr; // the head
    folioman::kit::TPNGButton *PNGButton6 = nullptr; // 目录
    QTreeWidget *TreeView1 = nullptr; // the navigation tree
    TDBGridEh *DBGrid1 = nullptr;
    QLabel *Panel2 = nullptr; // "没有符合条件数据"
    // The start view: the level chooser and the help text.
    QWidget *Panel3 = nullptr;
    QLabel *HelpLabel = nullptr;
    // The bottom bar.
    QWidget *Panel4 = nullptr;
    folioman::kit::TPNGButton *btCombine = nullptr;
    folioman::kit::TPNGButton *PNGButton7 = nullptr; // 编号
    folioman::kit::TPNGButton *btArchive = nullptr;  // 归档, pre-archive only
    // The archiving layer over the bottom bar (objectName "ArchiveLayer").
    TArchiveLayer *ArchiveLayer = nullptr;

    // oneLevel: the list works on the category's own table only, without a level chooser.
    TfrRecordList(int library, const QString &table, QWidget *parent, bool oneLevel = false);
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

    virtual QString SearchBase() const = 0;
    virtual void SetNewRecordValues() = 0;
    // The level's columns with a meaning of their own (EntityStatus, combine), after the layout.
    virtual void SetupSpecialColumns();
    // After UpdateButtons: records tells whether the dataset holds any.
    virtual void ButtonsUpdated(bool records) { Q_UNUSED(records); }
    // Whether a double-click on a cell of this column opens the record form.
    virtual bool CellOpensForm(const TColumnEh *column) const { Q_UNUSED(column); return true; }
    // What an import adds to every row and how strict it is about cells (the volume lists'
    // values by default), and the toast after it stored its rows.
    virtual void PrepareImport(SheetImportPlan &plan) const;
    virtual void ImportStored(int rows) const;
    // The toast of 打印 without records.
    QString NoPrintText = QStringLiteral("你还没有查询可打印档案");

    void UpdateButtons();
    void loadPacket(const QString &sql);

    // Loads the current level's grid layout and sets its columns up.
    void setupColumns();
    // Makes the archiving layer with its text over the bottom bar.
    void CreateArchiveLayer(const QString &text);
    // Opens it: the layout reloaded with the archiving tick column first; the listed rows stay.
    void ShowArchiveLayer();
    // Hides it; ticks not sent are dropped.
    void HideArchiveLayer();
    // Sends the ticks (and any other change of the change log); false, with a toast, when the
    // server did not take them all: then nothing may be archived.
    bool SendTicks();
    // Posts an edit in progress and sends the change log (ticks, edited values) as one
    // delta; false when the server did not take it all.
    bool ApplyPendingChanges();
    // The request for the ticked rows of the current level.
    ArchiveRequest TickedRequest() const;
    // Sends the ticks, then runs the statement text compose makes of the request; answers the
    // number of ticked records archived (0 when the ticks or the statement failed, with a toast).
    int ArchiveTickedWith(const std::function<QString(const ArchiveRequest &)> &compose);

private:
    // The rest of the form's widgets.
    QWidget *PLeft = nullptr; // holds the navigation tree
    QLabel *Label0 = nullptr; // the level's caption
    QWidget *Box1 = nullptr;  // the search box and its buttons
    folioman::kit::TPNGButton *btLayout = nullptr;
    folioman::kit::TButtonEdit *EditBox = nullptr;
    folioman::kit::TPNGButton *btOption = nullptr;
    QListWidget *ListBox1 = nullptr; // the level chooser
    folioman::kit::TPNGButton *btSub = nullptr;  // floating "卷内" in the grid
    folioman::kit::TPNGButton *btSub2 = nullptr;
    folioman::kit::TPNGButton *PNGButton1 = nullptr; // 新增
    folioman::kit::TPNGButton *PNGButton2 = nullptr; // 导入
    folioman::kit::TPNGButton *PNGButton3 = nullptr; // 附件
    folioman::kit::TPNGButton *btPrint = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    folioman::kit::TPNGButton *btCancelImport = nullptr; // stops an import between records
    // The combine layer over the bottom bar.
    QWidget *Box4 = nullptr;
    QLabel *Label1 = nullptr;
    folioman::kit::TPNGButton *PNGButton8 = nullptr; // 填写案卷
    folioman::kit::TPNGButton *btCloselayer1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // 全选
    // The overlays: the side panel of the numbering page and the new-volume form, and the page
    // host (PageHost()).
    QWidget *Panel5 = nullptr;
    QWidget *Panel0 = nullptr;
    folioman::kit::TTrPanel *TransPnl1 = nullptr;

    void buildScreen();
    void CDSAfterOpen();
    void placeOverlays();
    void dropVolume(int volumeId);
    void reloadCombineLayer();

    int m_library;
    TableChain m_chain;
    TTableDesc *m_current = nullptr;
    TTableDesc *m_parent = nullptr;
    TTableSettings m_settings;
    CaptionList m_captions;
    QStringList m_watched;
    QStringList m_watchedValues; // the watched fields' texts the formula last saw
    QVariantList m_carry;
    QPointer<TfrEditCode> m_editCode;
    QPointer<TfrDataCombine> m_combineForm;
    TickColumn m_combineTicks;
    TickColumn m_archiveTicks;
    bool m_importCancelled = false;
    QPoint m_treePress; // where the last press in the tree landed
    std::unique_ptr<Ui::TfrRecordList> m_ui;
};

class TfrDataEdit : public TfrRecordList
{
    Q_OBJECT
public:
    // The list of the formal library for the category whose first table is desc.tablename.
    static TfrDataEdit *CreateIn(QWidget *owner, const TTableDesc &desc, QWidget *parent);
    TfrDataEdit(const QString &table, QWidget *parent);

protected:
    QString SearchBase() const override;
    void SetNewRecordValues() override;
};

class TfrPrepareEdit : public TfrRecordList
{
    Q_OBJECT
public:
    static TfrPrepareEdit *CreateIn(QWidget *owner, const TTableDesc &desc, QWidget *parent);
    TfrPrepareEdit(const QString &table, QWidget *parent);

    void btArchiveClick(); // 归档: needs the archiving right
    void PNGButton4Click(); // 立即归档: asks first
    // The confirmation's answer (tag 1 确定): the ticked records and their descendants are
    // archived. Answers the number of ticked records archived (0 when nothing was done).
    int ArchiveTicked(int tag);
    void btCloselayer2Click();
    TArchiveLayer *Box5() const { return ArchiveLayer; }

signals:
    // The account may archive: the archiving layer opens on this.
    void archiveRequested();

protected:
    QString SearchBase() const override;
    void SetNewRecordValues() override;
};

} // namespace folioman::client
