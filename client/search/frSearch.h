#pragma once
// The archive search module (module 4 of the main window): the container TfrSearch with its
// tab strip over a page panel, and the class catalogue TfrSearchCatelog on its home page.
// Choosing a class opens its search frame (TfrSearchMenu) in a tab of its own.
#include "TableDesc.h"
#include "frBase.h"
#include "frSearchMenu.h"

#include <QPointer>

class QLabel;

namespace folioman::kit { class TBox; class TGSeparator; class TIceTab; class TIceTabSet; class TLiBox; }

namespace folioman::client {

class TfrSearchCatelog;
class TfrSearchMenu;
class TfmMain;

class TfrSearch : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    explicit TfrSearch(QWidget *parent);
    ~TfrSearch() override;
    // The main window's first use of module 4.
    static TfrSearch *CreateIn(TfmMain *main, QWidget *parent);

    TfrSearchCatelog *Catelog() const { return m_catelog; }

    void IceTabSet1NewButtonClick();
    void IceTabSet1TabActive(folioman::kit::TIceTab *tab);
    void IceTabSet1TabClose(folioman::kit::TIceTab *tab);
    // Lays the strip (when shown), the page panel and its frames out.
    void placeChildren();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    folioman::kit::TIceTabSet *IceTabSet1;
    QWidget *Panel1;
    TfrSearchCatelog *m_catelog = nullptr;
};

class TfrSearchCatelog : public folioman::kit::TfrBase
{
    Q_OBJECT
public:
    TfrSearchCatelog(TfrSearch *container, QWidget *parent, folioman::kit::TIceTabSet *tabs);
    ~TfrSearchCatelog() override;

    // One descriptor per listed class, in catalogue order (the list's entries).
    const TableChain &Classes() const { return m_classes; }
    // The search frame opened at construction when the catalogue holds one permitted class.
    TfrSearchMenu *SingleClassFrame() const { return m_single; }

    // The columns of classes at a catalogue width (0: the list's own single column).
    static int ColumnsForWidth(int width);

    // Opens (or brings forward) the search frame of entry index; answers it, or nullptr when
    // the entry is not there or the user may not open its class.
    TfrSearchMenu *ListBox1Change(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutList();

    // The form's own widgets; tests find them by objectName.
    QLabel *Label0;
    folioman::kit::TBox *Box1;
    folioman::kit::TLiBox *ListBox1;
    folioman::kit::TGSeparator *GSeparator1;
    QLabel *Label1;
    folioman::kit::TIceTabSet *TabStrip; // the container's

    TfrSearch *m_container;
    TableChain m_classes;
    QPointer<TfrSearchMenu> m_single;
    bool m_opening = false;
};

// Installs module 4 in the main window.
void RegisterSearchModule();

} // namespace folioman::client
