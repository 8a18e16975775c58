#pragma once
// One column of a TDBGridEh: which field it shows and how (title, width, alignment, font,
// read-only, title button and sort marker, lookup and pick lists, cell button).
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QMenu;
class TDBGridEh;

enum class TSortMarker { None, Up, Down }; // Up: ascending, Down: descending

enum class TColumnButtonStyle { None, Ellipsis };

class TColumnEh
{
public:
    explicit TColumnEh(TDBGridEh *grid) : m_grid(grid) {}

    TDBGridEh *Grid() const { return m_grid; }
    int Index() const;

    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    QString Title() const { return m_title; }
    void setTitle(const QString &caption);
    Qt::Alignment TitleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(Qt::Alignment a);
    int Width() const { return m_width; }
    void setWidth(int pixels);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    bool Visible() const { return m_visible; }
    void setVisible(bool on);
    QFont Font() const { return m_font; }
    bool HasFont() const { return m_hasFont; }
    void setFont(const QFont &font);
    QColor Color() const { return m_color; } // invalid: the grid's own background
    void setColor(const QColor &c);
    bool TitleButton() const { return m_titleButton; }
    void setTitleButton(bool on) { m_titleButton = on; }
    bool ToolTips() const { return m_toolTips; }
    void setToolTips(bool on) { m_toolTips = on; }
    TSortMarker SortMarker() const { return m_sortMarker; }
    void setSortMarker(TSortMarker m);
    // Stored values (KeyList) shown as texts (PickList) at the same position; a PickList
    // without KeyList is a plain list of choices offered by the cell editor.
    QStringList KeyList() const { return m_keyList; }
    void setKeyList(const QStringList &keys);
    QStringList PickList() const { return m_pickList; }
    void setPickList(const QStringList &texts);
    TColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(TColumnButtonStyle s);
    QMenu *PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }

    // The text shown for a stored value, and the value stored for a shown text.
    QString displayText(const QString &stored) const;
    QString storedValue(const QString &shown) const;

private:
    void changed(bool layout);

    TDBGridEh *m_grid;
    QString m_fieldName;
    QString m_title;
    Qt::Alignment m_titleAlignment = Qt::AlignCenter;
    int m_width = 64;
    Qt::Alignment m_alignment; // none set: the field's own alignment
    bool m_readOnly = false;
    bool m_visible = true;
    QFont m_font;
    bool m_hasFont = false;
    QColor m_color;
    bool m_titleButton = false;
    bool m_toolTips = false;
    TSortMarker m_sortMarker = TSortMarker::None;
    QStringList m_keyList;
    QStringList m_pickList;
    TColumnButtonStyle m_buttonStyle = TColumnButtonStyle::None;
    QMenu *m_popupMenu = nullptr;
};
