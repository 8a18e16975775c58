#pragma once
// The library modules of the main window share one shape: a container frame with a tab strip
// over a page panel, whose home page is a category catalogue; every category the user opens
// gets a tab of its own holding the category's record list. TfrModule is that container and
// TfrCatelog that catalogue; a library (formal, pre-archive, search) derives both and only
// says which categories it lists, what their descriptors carry and which list a category opens.
#include "TableDesc.h"
#include "frBase.h"

#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;

namespace Ui { class TfrCatelog; class TfrModule; }

namespace folioman::data { class TClientDataSet; }
namespace folioman::kit { class TBox; class TGSeparator; class TIceTab; class TIceTabSet; class TLiBox; }

namespace folioman::client {

class TfrCatelog;

// The container. Its catalogue is made by the factory given to the constructor, with the
// container, its page panel and its tab strip.
class TfrModule : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    using CatelogFactory = std::function<TfrCatelog *(TfrModule *host, QWidget *panel, folioman::kit::TIceTabSet *tabs)>;
    TfrModule(QWidget *parent, const CatelogFactory &catelog);
    ~TfrModule() override;

    TfrCatelog *Catelog() const { return m_catelog; }

    void IceTabSet1NewButtonClick();
    void IceTabSet1TabClose(folioman::kit::TIceTab *tab);
    void IceTabSet1TabActive(folioman::kit::TIceTab *tab);

private:
    friend class TfrCatelog;
    bool anyTabWithoutControl(const folioman::kit::TIceTab *except = nullptr) const;
    void setUpTabSet();

    // The form's own widgets; tests find them by objectName.
    folioman::kit::TIceTabSet *IceTabSet1 = nullptr;
    QWidget *Panel1 = nullptr; // parent of the catalogue and of every record list
    TfrCatelog *m_catelog = nullptr;
    std::unique_ptr<Ui::TfrModule> m_ui;
};

// The catalogue: one item per category, caption class_desc, greyed when the user's category
// rights do not open it. The items' descriptors belong to the catalogue; the lists borrow them.
class TfrCatelog : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    ~TfrCatelog() override;

    int count() const { return int(m_descs.size()); }
    const TTableDesc &Desc(int index) const { return *m_descs.at(index); }
    // The list opened at construction when the catalogue holds one category only.
    QWidget *SingleList() const { return m_single; }
    bool Opening() const { return m_opening; }
    // The columns the list shows at a catalogue width (0: the list's own single column).
    static int ColumnsForWidth(int width);
    int Columns() const { return m_columns; }

    // The handlers. ListBox1Change is the list's choice (a release on an item, an arrow key);
    // OpenCategory does what a valid choice does: the category's tab is selected, or made with
    // the category's record list in it.
    void ListBox1Change(int index);
    void OpenCategory(int index);
    // The list open for category index (its tab's, or the one opened at construction), else null.
    QWidget *OpenedList(int index) const;
    void ListBox1AdjustItemRect(QRect &r) const;

protected:
    // The form's widgets, for the libraries' catalogues; tests find them by objectName.
    QLabel *Label0 = nullptr;
    folioman::kit::TBox *Box1 = nullptr;
    folioman::kit::TLiBox *ListBox1 = nullptr;
    folioman::kit::TGSeparator *GSeparator1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *pngNote = nullptr;

    // heading: Label0; help: Label1 (lines broken by \r); note: the picture beside it.
    TfrCatelog(TfrModule *host, const QString &heading, const QString &help, const QString &note);

    // The statement that lists the categories, in class_index order.
    virtual QString CatelogSql() const = 0;
    // A descriptor from the current row of the catalogue query.
    virtual void FillDesc(const folioman::data::TClientDataSet &row, TTableDesc &d) const;
    // The record list of a category, created into parent.
    virtual QWidget *CreateList(QWidget *owner, const TTableDesc &d, QWidget *parent) = 0;
    // The heading of a list opened at once for a single category.
    virtual QString SingleHeading() const = 0;
    // Whether a choice must land on an item clear of its right end (the formal catalogue's).
    virtual bool NarrowChoice() const { return false; }

    // Runs the query, then either opens the only category at once or shows the catalogue. The
    // derived class's CreateIn calls it once the object is whole.
    void Load(QWidget *panel, folioman::kit::TIceTabSet *tabs);

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutList();

    TfrModule *m_host;
    QPointer<folioman::kit::TIceTabSet> m_tabs;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_single;
    TableChain m_descs;
    bool m_opening = false;
    int m_columns = 0;
    QPoint m_mouse{-1, -1}; // where the pointer last was over the list
    std::unique_ptr<Ui::TfrCatelog> m_ui;
};

} // namespace folioman::client
