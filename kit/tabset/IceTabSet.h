#pragma once
// The owner-drawn tab strip of the suite's windows: the server's administration window, the
// client's module containers and the viewer open their pages as tabs in it. The strip keeps
// its own model (TIceTab items in a TIceTabList) and its own event order, which the pages
// behind it rely on, so it does not build on QTabBar.
#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;

namespace folioman::kit {

class TIceTabList;
class TIceTabSet;

// A font together with its colour, the way the strip's three text styles are given.
struct TIceFont
{
    QFont Font;
    QColor Color;
    bool operator==(const TIceFont &other) const = default;
};

class TIceTab
{
public:
    explicit TIceTab(TIceTabList *list);

    bool ShowCloseBtn() const { return m_showCloseBtn; }
    void SetShowCloseBtn(bool value) { m_showCloseBtn = value; }
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    bool Selected() const { return m_selected; }
    void SetSelected(bool value);
    bool Modified() const { return m_modified; }
    void SetModified(bool value);
    int Tag() const { return m_tag; }
    void SetTag(int value) { m_tag = value; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);

    // The page shown for this tab; the strip neither shows nor frees it.
    QWidget *Control() const { return m_control; }
    void SetControl(QWidget *control) { m_control = control; }

    // Position in the strip after the last layout; both 0 while the tab is not laid out.
    int Left() const { return m_left; }
    int Width() const { return m_width; }
    bool LaidOut() const { return m_width > 0; }

    int Index() const;
    QString DisplayName() const;

private:
    friend class TIceTabSet;
    void SetBounds(int left, int width)
    {
        m_left = left;
        m_width = width;
    }

    TIceTabList *m_list;
    bool m_showCloseBtn = true;
    QString m_caption;
    bool m_selected = false;
    bool m_modified = false;
    int m_tag = 0;
    int m_imageIndex = -1;
    QPointer<QWidget> m_control;
    int m_left = 0;
    int m_width = 0;
};

class TIceTabList
{
public:
    explicit TIceTabList(TIceTabSet *owner) : m_owner(owner) {}

    int Count() const { return int(m_items.size()); }
    TIceTab *GetItem(int index) const;
    TIceTab *operator[](int index) const { return GetItem(index); }
    int IndexOf(const TIceTab *tab) const;

    TIceTab *Add();
    void Delete(int index);
    void Move(int from, int to);

    // Notifications to the owning strip.
    void TabSelected(TIceTab *tab, bool selected);
    void TabChanged();

private:
    TIceTabSet *m_owner;
    std::vector<std::unique_ptr<TIceTab>> m_items;
};

class TIceTabSet : public QWidget
{
    Q_OBJECT

public:
    explicit TIceTabSet(QWidget *parent = nullptr);
    ~TIceTabSet() override;

    QSize sizeHint() const override { return {185, 32}; }

    // Tabs and selection.
    TIceTabList &Tabs() { return m_tabs; }
    const TIceTabList &Tabs() const { return m_tabs; }
    TIceTab *AddTab(const QString &caption, int imageIndex = -1, QWidget *control = nullptr);
    int RemoveTab(TIceTab *tab);
    void SelectTab(TIceTab *tab);
    TIceTab *GetActiveTab() const;
    void SetActiveTab(TIceTab *tab);
    int TabIndex() const { return m_tabIndex; }
    void SetTabIndex(int value); // throws folioman::Error for an index out of range
    void DeselectAll();
    void MakeTabVisible(TIceTab *tab);
    void ScrollTabs(int direction);
    TIceTab *TabAt(int x, int y) const;
    bool InCloseButton(const TIceTab *tab, int x, int y) const;

    int FirstVisible() const { return m_firstVisible; }
    int VisibleCount() const { return m_visibleCount; }
    QRect NewTabButtonRect() const { return m_newTabRect; }

    // Appearance and behaviour.
    const TIceFont &Font() const { return m_font; }
    void SetFont(const TIceFont &value);
    const TIceFont &SelectedFont() const { return m_selectedFont; }
    void SetSelectedFont(const TIceFont &value);
    const TIceFont &ModifiedFont() const { return m_modifiedFont; }
    void SetModifiedFont(const TIceFont &value);
    QColor TabBorderColor() const { return m_tabBorderColor; }
    void SetTabBorderColor(const QColor &value);
    QMenu *ListMenu() const { return m_listMenu; }
    void SetListMenu(QMenu *value) { m_listMenu = value; }
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *value) { m_popupMenu = value; }
    const QList<QPixmap> &Images() const { return m_images; }
    void SetImages(const QList<QPixmap> &value);
    bool MaintainMenu() const { return m_maintainMenu; }
    void SetMaintainMenu(bool value) { m_maintainMenu = value; }
    int MinTabWidth() const { return m_minTabWidth; }
    void SetMinTabWidth(int value);
    int MaxTabWidth() const { return m_maxTabWidth; }
    void SetMaxTabWidth(int value);
    int TabWidth() const { return m_tabWidth; }
    void SetTabWidth(int value);
    int TabHeight() const { return m_tabHeight; }
    void SetTabHeight(int value);
    int EdgeWidth() const { return m_edgeWidth; }
    void SetEdgeWidth(int value);
    int Taboverlap() const { return m_taboverlap; }
    void SetTaboverlap(int value);
    bool DragMovesForm() const { return m_dragMovesForm; }
    void SetDragMovesForm(bool value) { m_dragMovesForm = value; }
    bool ShowCloseBtn() const { return m_showCloseBtn; }
    void SetShowCloseBtn(bool value);
    bool ShowNewTab() const { return m_showNewTab; }
    void SetShowNewTab(bool value);
    QColor TabCloseColor() const { return m_tabCloseColor; }
    void SetTabCloseColor(const QColor &value);
    QColor ArrowColor() const { return m_arrowColor; }
    void SetArrowColor(const QColor &value);
    QColor ArrowHighlightColor() const { return m_arrowHighlightColor; }
    void SetArrowHighlightColor(const QColor &value);
    bool AutoTabWidth() const { return m_autoTabWidth; }
    void SetAutoTabWidth(bool value);
    QColor TabStartColor() const { return m_tabStartColor; }
    void SetTabStartColor(const QColor &value);
    QColor TabStopColor() const { return m_tabStopColor; }
    void SetTabStopColor(const QColor &value);
    int TabStartAlpha() const { return m_tabStartAlpha; }
    void SetTabStartAlpha(int value);
    int TabStopAlpha() const { return m_tabStopAlpha; }
    void SetTabStopAlpha(int value);
    int IndentLeft() const { return m_indentLeft; }
    void SetIndentLeft(int value);
    int IndentRight() const { return m_indentRight; }
    void SetIndentRight(int value);
    QColor SelectedTabStartColor() const { return m_selectedTabStartColor; }
    void SetSelectedTabStartColor(const QColor &value);
    QColor SelectedTabStopColor() const { return m_selectedTabStopColor; }
    void SetSelectedTabStopColor(const QColor &value);
    QColor ModifiedTabStartColor() const { return m_modifiedTabStartColor; }
    void SetModifiedTabStartColor(const QColor &value);
    QColor ModifiedTabStopColor() const { return m_modifiedTabStopColor; }
    void SetModifiedTabStopColor(const QColor &value);
    int BackgroundAlphaByte() const { return m_backgroundAlphaByte; }
    void SetBackgroundAlphaByte(int value);
    int BackgroundStartAlpha() const { return m_backgroundStartAlpha; }
    void SetBackgroundStartAlpha(int value);
    int BackgroundStopAlpha() const { return m_backgroundStopAlpha; }
    void SetBackgroundStopAlpha(int value);
    QColor BackgroundStartColor() const { return m_backgroundStartColor; }
    void SetBackgroundStartColor(const QColor &value);
    QColor BackgroundStopColor() const { return m_backgroundStopColor; }
    void SetBackgroundStopColor(const QColor &value);
    bool CanDragTabs() const { return m_canDragTabs; }
    void SetCanDragTabs(bool value) { m_canDragTabs = value; }

    // Lays the tabs out between left and right, scrolling so that tab (when given) is among
    // them; answers how many tabs were laid out from FirstVisible on.
    int LayoutTabs(int left, int right, TIceTab *tab = nullptr);

signals:
    void OnScrollButtonClick(TIceTabSet *Sender, int Direction);
    void OnTabSelected(TIceTabSet *Sender, TIceTab *Tab, bool Selected);
    void OnTabActive(TIceTabSet *Sender, TIceTab *Tab);
    void OnBeforeShowPopupMenu(TIceTabSet *Sender, TIceTab *Tab, const QPoint &MousePos);
    void OnTabClose(TIceTabSet *Sender, TIceTab *Tab);
    void OnDblClick(TIceTabSet *Sender, TIceTab *Tab);
    void OnNewButtonClick(TIceTabSet *Sender);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class TIceTabList;
    void TabSelected(TIceTab *tab, bool selected);
    void ScrollButtonClick(int direction);
    void Forget(const TIceTab *tab);

    int BandTop() const { return height() - m_tabHeight; }
    int TabsRight() const;
    QRect ArrowArea() const;
    QRect LeftArrowBox() const;
    QRect RightArrowBox() const;
    bool HiddenOnRight() const;
    bool HasCloseCross(const TIceTab *tab) const;
    bool HasImage(const TIceTab *tab) const;
    // The font a tab's caption is drawn in: selected, modified or plain.
    const TIceFont &TabFont(const TIceTab *tab) const;
    int MeasureText(const TIceTab *tab) const;
    int AutoWidth(const TIceTab *tab, int cap) const;
    void SetDropIndex(int index);

    void DrawBackground(QPainter &p) const;
    void DrawTab(QPainter &p, const QRect &r, const TIceTab *tab) const;
    void DrawNewTabButton(QPainter &p);
    void DrawScrollArrows(QPainter &p) const;
    void DrawDropMarker(QPainter &p, int index) const;

    template<typename T>
    void Assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        update();
    }

    TIceTabList m_tabs;
    TIceFont m_font;
    TIceFont m_selectedFont;
    TIceFont m_modifiedFont;
    int m_tabIndex = -1;
    QColor m_tabBorderColor;
    QPointer<QMenu> m_listMenu;
    QPointer<QMenu> m_popupMenu;
    QList<QPixmap> m_images;
    bool m_maintainMenu = false;
    int m_minTabWidth = 60;
    int m_maxTabWidth = 220;
    int m_tabWidth = 85;
    int m_tabHeight = 26;
    int m_edgeWidth = 16;
    int m_taboverlap = 8;
    bool m_dragMovesForm = true;
    bool m_showCloseBtn = true;
    bool m_showNewTab = true;
    QColor m_tabCloseColor;
    QColor m_arrowColor;
    QColor m_arrowHighlightColor;
    bool m_autoTabWidth = true;
    QColor m_tabStartColor;
    QColor m_tabStopColor;
    int m_tabStartAlpha = 180;
    int m_tabStopAlpha = 225;
    int m_indentLeft = 5;
    int m_indentRight = 0;
    QColor m_selectedTabStartColor;
    QColor m_selectedTabStopColor;
    QColor m_modifiedTabStartColor;
    QColor m_modifiedTabStopColor;
    int m_backgroundAlphaByte = 0;
    int m_backgroundStartAlpha = 50;
    int m_backgroundStopAlpha = 125;
    QColor m_backgroundStartColor;
    QColor m_backgroundStopColor;
    bool m_canDragTabs = true;

    // Scrolling, hover and mouse state.
    int m_firstVisible = 0;
    int m_visibleCount = 0;
    const TIceTab *m_hotCloseTab = nullptr;
    bool m_newTabHot = false;
    QRect m_newTabRect;
    int m_pressedArrow = 0; // 1 left, 2 right
    int m_dragIndex = -1;
    int m_dropIndex = -1;
    bool m_dropMarkerShown = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    const TIceTab *m_closePressedTab = nullptr; // the tab whose cross the left button pressed
    bool m_tabMovedByDrag = false;
    bool m_formDragStarted = false;
};

} // namespace folioman::kit
