#pragma once
// The search frame of one archive class (TfrSearchMenu) and the in-volume view
// (TfrSearchSubdoc), both on one base that owns the result grid and what is done from it:
// details, the next level's documents, collecting into the basket and printing. Nothing here
// edits a record.
#include "ArchiveNo.h"
#include "TableDesc.h"
#include "frBase.h"

#include <QColor>
#include <QPoint>
#include <QPointer>

#include <memory>

class QLabel;
class QListWidget;
class TDBGridEh;

namespace Ui { class TfrSearchMenu; class TfrSearchSubdoc; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TButtonEdit; class TPNGButton; class TTrPanel; }

namespace folioman::client {

class TfrPrintItem;
class TfrSearchSubdoc;

class TSearchGridFrame : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    ~TSearchGridFrame() override;

    folioman::data::TClientDataSet *CDS;

    // The level the grid shows.
    virtual TTableDesc *Level() const = 0;
    bool HasChildLevel() const { return Level() && !Level()->childtable.isEmpty(); }
    const CaptionList &CaptionMap() const { return m_captions; }
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

    // The overlay sub-frames, null while not open.
    QWidget *DetailView() const { return m_detail.data(); }
    TfrSearchSubdoc *SubdocView() const { return m_subdoc.data(); }
    TfrPrintItem *PrintFrame() const;

    void DBGrid1DblClick();
    void btViewClick();
    void btSubClick();
    void PNGButton3Click();
    void PNGButton4Click();
    // Collects record rowId of the level into the user's basket, with the frame's texts.
    void Collect(qint64 rowId);
    virtual void killFrame();

protected:
    // The texts a frame shows for the outcomes of its commands.
    struct Texts
    {
        QString collected, alreadyCollected, notAvailable, nothingToPrint;
    };
    TSearchGridFrame(QWidget *parent, Texts texts);
    // Takes the grid, the foot buttons and the overlay panel of the derived frame's form and
    // wires them.
    void bindForm(TDBGridEh *grid, folioman::kit::TPNGButton *sub2, folioman::kit::TPNGButton *collect,
                  folioman::kit::TPNGButton *print, QWidget *overlay);

    // The form's own widgets, shared with the frames built on it; tests find them by objectName.
    TDBGridEh *DBGrid1 = nullptr;
    folioman::kit::TPNGButton *btView = nullptr; // floating "详细"
    folioman::kit::TPNGButton *btSub = nullptr;  // floating next-level button in the "btn" column
    folioman::kit::TPNGButton *btSub2 = nullptr;
    folioman::kit::TPNGButton *PNGButton3 = nullptr; // 收藏
    folioman::kit::TPNGButton *PNGButton4 = nullptr; // 打印
    QWidget *Panel0 = nullptr;                       // overlay of print, detail and in-volume views

    // Lays the grid out for level: its stored columns, the caption map, the "btn" column with
    // a next level, the status key and pick lists.
    void layoutGrid(const TTableDesc &level);
    // Runs sql into CDS with the grid's controls off meanwhile.
    void loadRows(const QString &sql);
    // The colour of an EntityStatus value; invalid keeps the grid's own.
    virtual QColor statusColor(int status) const = 0;
    // Called when CDS was (re)loaded.
    virtual void CDSAfterOpen() = 0;
    void CDSAfterScroll();
    qint64 currentRowId() const;

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    virtual void placeOverlays();
    void showOverlay(QWidget *frame);

    CaptionList m_captions;
    QPointer<QWidget> m_detail;
    QPointer<TfrSearchSubdoc> m_subdoc;

private:
    Texts m_texts;
    int m_tag = -1;
};

class TfrSearchMenu : public TSearchGridFrame
{
    Q_OBJECT
public:
    // The frame of the class whose first table is top.tablename; top stays the caller's.
    TfrSearchMenu(QObject *owner, const TTableDesc &top, QWidget *parent);
    ~TfrSearchMenu() override;

    // Gives the search box the focus when it can take it.
    void focusSearchBox();

    const TableChain &Levels() const { return m_levels; }
    TTableDesc *Level() const override { return m_current; }
    QWidget *OptionFrame() const { return m_option.data(); }
    const TTableDesc &Top() const { return m_top; }

    // The statement a search for text composes on the current level.
    QString SearchSql(const QString &text) const;

    void ApplyLevel(int index);
    void ListBox1Click(int index);
    void EditBoxButtonClick();
    void PNGButton6Click();
    void btOptionClick();
    void PNGButton1Click();
    void killFrame() override;
    // New search fields of table, saved by a search-field page of any frame.
    void searchFieldsChanged(const QString &table, const QString &fields, const QString &captions);

protected:
    QColor statusColor(int status) const override;
    void CDSAfterOpen() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void placeOverlays() override;

private:
    void openOption(QWidget *frame);

    std::unique_ptr<Ui::TfrSearchMenu> m_ui;
    // The form's own widgets; tests find them by objectName.
    QWidget *Panel1;
    QLabel *Label0;
    QWidget *Box1;
    folioman::kit::TPNGButton *PNGButton6; // 选择目录层次
    folioman::kit::TPNGButton *btOption;   // 栅格设置
    folioman::kit::TButtonEdit *EditBox;
    QLabel *Panel2;    // 没有符合条件数据
    QWidget *Panel3;   // the level chooser
    QLabel *Label2;
    QListWidget *ListBox1;
    QWidget *Panel4;   // the foot
    folioman::kit::TPNGButton *PNGButton1; // 设置
    QWidget *Panel5;   // right-hand option panel
    folioman::kit::TTrPanel *TransPnl1;

    const TTableDesc &m_top;
    TableChain m_levels;
    TTableDesc *m_current = nullptr;
    QPointer<QWidget> m_option;
    QPoint m_levelPress; // where the last press in the level list landed
};

class TfrSearchSubdoc : public TSearchGridFrame
{
    Q_OBJECT
public:
    // The documents below the current record of parentData, which shows parentLevel.
    TfrSearchSubdoc(QWidget *owner, folioman::data::TClientDataSet *parentData, const TTableDesc &parentLevel,
                    QWidget *parent);
    ~TfrSearchSubdoc() override;

    TTableDesc *Level() const override { return const_cast<TTableDesc *>(&m_desc); }
    qint64 ParentRowId() const { return m_parentRowId; }

    void LoadDocuments(qint64 parentRowId);
    void btCloseClick();
    void killFrame() override;

protected:
    QColor statusColor(int status) const override;
    void CDSAfterOpen() override;

private:
    std::unique_ptr<Ui::TfrSearchSubdoc> m_ui;
    // The form's own widgets; tests find them by objectName.
    QLabel *Label0;
    folioman::kit::TPNGButton *btNav;   // where the user came from; closes the view
    folioman::kit::TPNGButton *btClose; // 关闭此页
    folioman::kit::TPNGButton *btBack;  // 返回
    QWidget *Panel4;

    folioman::data::TClientDataSet *m_parentData;
    const TTableDesc &m_parentLevel;
    TTableDesc m_desc;
    qint64 m_parentRowId = 0;
};

} // namespace folioman::client
