#pragma once
// The pages of the storeroom module (档案入库, 档案出库) and of the custody module's appraisal
// and purge (鉴定销毁, 销毁清除). Each page is a category list; a click on a category opens its
// work list over the list: the storeroom lists tick volumes in or out and type their places,
// the appraisal list marks volumes for destruction (or takes the mark back), the purge list
// shows the marked volumes and deletes them.
#include "LiBox.h"
#include "TableDesc.h"
#include "frBase.h"

#include <QPointer>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TDBGridEh;

namespace folioman::data { class TClientDataSet; struct Delta; }
namespace folioman::kit { class TButtonEdit; class TPNGButton; }
namespace Ui { class TfrDeleteData; class TfrStoreList; class TfrStoreWork; }

namespace folioman::client {

enum class StorePage { StoreIn, StoreOut, Evaluate, Delete };

// The list of a category list page: each category's picture (the data module's file icons,
// ImageIndex 1 to 5, any other value picture 0) in a 32-pixel column left of its button.
class TCategoryBox : public folioman::kit::TLiBox
{
public:
    explicit TCategoryBox(QWidget *parent = nullptr);
    // The categories whose pictures are drawn, in the order of the items (the list's own).
    void setCategories(const std::vector<std::unique_ptr<TTableDesc>> *categories) { m_categories = categories; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const std::vector<std::unique_ptr<TTableDesc>> *m_categories = nullptr;
};

// The category list of a page.
class TfrStoreList : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    ~TfrStoreList() override;

    StorePage page() const { return m_page; }
    // The categories listed, in the order of the list.
    const std::vector<std::unique_ptr<TTableDesc>> &categories() const { return m_categories; }
    // The open work list (nullptr when none).
    QWidget *WorkFrame() const { return subFrame(); }

    // A click on an item: opens that category's work list.
    void ListBox1Change(int index);

protected:
    TfrStoreList(StorePage page, QWidget *parent);
    void subFrameClosed() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    QLabel *Label0;
    QLabel *Label1;
    QWidget *Box1;
    TCategoryBox *ListBox1;
    QWidget *Panel0;

    std::unique_ptr<Ui::TfrStoreList> m_ui;
    StorePage m_page;
    std::vector<std::unique_ptr<TTableDesc>> m_categories;
};

class TfrStoreIn : public TfrStoreList
{
    Q_OBJECT
public:
    explicit TfrStoreIn(QWidget *parent) : TfrStoreList(StorePage::StoreIn, parent) {}
};
class TfrStoreOut : public TfrStoreList
{
    Q_OBJECT
public:
    explicit TfrStoreOut(QWidget *parent) : TfrStoreList(StorePage::StoreOut, parent) {}
};
class TfrEvaluate : public TfrStoreList
{
    Q_OBJECT
public:
    explicit TfrEvaluate(QWidget *parent) : TfrStoreList(StorePage::Evaluate, parent) {}
};
class TfrDelete : public TfrStoreList
{
    Q_OBJECT
public:
    explicit TfrDelete(QWidget *parent) : TfrStoreList(StorePage::Delete, parent) {}
};

// The work list of the storeroom and appraisal pages.
class TfrStoreWork : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TTableDesc Table;
    QString NavFields;

    StorePage page() const { return m_page; }
    // The column the list acts on: EntityStatus or isdelete.
    QString actionField() const;
    int radioIndex() const;
    void setRadioIndex(int index);
    QString SearchSql() const;
    // The title over the list (the level's name, or the page's own with a single category).
    void setTitle(const QString &title);

    void EditBoxButtonClick();
    void PNGButton6Click();
    void btLayoutClick();
    void TreeView1Change(QTreeWidgetItem *node);
    // A click on the action cell of row (0-based).
    void DBGrid1CellClick(int row, int column);
    void CheckBox1Click();
    void PNGButton8Click();
    void btCloseClick();

    TfrStoreWork(StorePage page, const TTableDesc &table, QWidget *parent);
    ~TfrStoreWork() override;

private:
    // The form's own widgets; tests find them by objectName.
    QWidget *PLeft;
    QTreeWidget *TreeView1;
    QWidget *Panel1;
    QLabel *Label0;
    folioman::kit::TPNGButton *btClose;
    QWidget *Box1;
    folioman::kit::TPNGButton *btLayout;
    folioman::kit::TPNGButton *PNGButton6;
    folioman::kit::TButtonEdit *EditBox;
    QWidget *Panel3;
    QGroupBox *RadioGroup1 = nullptr; // storeroom lists: 入库状态
    QButtonGroup *RadioItems = nullptr;
    QComboBox *ComboBox1 = nullptr;   // appraisal: 保管期限
    QCheckBox *CheckBox2 = nullptr;
    QLabel *Panel2;
    TDBGridEh *DBGrid1;
    folioman::data::TClientDataSet *CDS;
    QWidget *Panel4;
    QLabel *Label3;
    folioman::kit::TPNGButton *btBack;
    folioman::kit::TPNGButton *PNGButton8;
    QCheckBox *CheckBox1;

    void readSettings();
    void setupGrid();
    void load(const QString &sql);
    void CDSAfterOpen();
    void showClearedPlaces(const folioman::data::Delta &saved);

    std::unique_ptr<Ui::TfrStoreWork> m_ui;
    StorePage m_page;
};

class TfrStoreInData : public TfrStoreWork
{
    Q_OBJECT
public:
    TfrStoreInData(const TTableDesc &t, QWidget *parent) : TfrStoreWork(StorePage::StoreIn, t, parent) {}
};
class TfrStoreOutData : public TfrStoreWork
{
    Q_OBJECT
public:
    TfrStoreOutData(const TTableDesc &t, QWidget *parent) : TfrStoreWork(StorePage::StoreOut, t, parent) {}
};
class TfrEvaluateData : public TfrStoreWork
{
    Q_OBJECT
public:
    TfrEvaluateData(const TTableDesc &t, QWidget *parent) : TfrStoreWork(StorePage::Evaluate, t, parent) {}
};

// The purge list: the volumes of one category marked for destruction.
class TfrDeleteData : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TfrDeleteData(const QString &table, QWidget *parent);
    ~TfrDeleteData() override;

    QString tableName() const { return m_table; }
    void load();
    // "开始销毁": asks, then deletes the volumes that may go with everything under them.
    void PNGButton8Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TPNGButton *btClose;
    QLabel *Panel2;
    TDBGridEh *DBGrid1;
    folioman::data::TClientDataSet *CDS;
    QWidget *Panel4;
    QLabel *Label3;
    folioman::kit::TPNGButton *btBack;
    folioman::kit::TPNGButton *PNGButton8;

    std::unique_ptr<Ui::TfrDeleteData> m_ui;
    QString m_table;
};

// Installs the pages on the storeroom and custody menus.
void RegisterStorePages();

} // namespace folioman::client
