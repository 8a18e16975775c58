#pragma once
// Owner-drawn list for catalogue and menu lists: separate looks for the normal, hot and
// selected item, items drawn as full-width buttons or as text-only labels, choice on release.
#include "Colors.h"
#include "ControlEnums.h"

#include <QFont>
#include <QListWidget>
#include <functional>

namespace folioman::kit {

class TLiBox : public QListWidget
{
    Q_OBJECT
    // What a .ui file sets; colours are the kit's 0xBBGGRR values.
    Q_PROPERTY(folioman::kit::TItemStyle itemStyle READ itemStyle WRITE setItemStyle)
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)
    Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(uint hotFontColor READ hotFontColor WRITE setHotFontColor)
    Q_PROPERTY(uint selFontColor READ selFontColor WRITE setSelFontColor)
    Q_PROPERTY(uint color READ color WRITE setColor)
    Q_PROPERTY(uint hotColor READ hotColor WRITE setHotColor)
    Q_PROPERTY(uint hotBorderColor READ hotBorderColor WRITE setHotBorderColor)
    Q_PROPERTY(uint itemColor READ itemColor WRITE setItemColor)
    Q_PROPERTY(uint itemBorderColor READ itemBorderColor WRITE setItemBorderColor)
    Q_PROPERTY(uint selColor READ selColor WRITE setSelColor)
    Q_PROPERTY(uint selBorderColor READ selBorderColor WRITE setSelBorderColor)
    Q_PROPERTY(int paddingX READ paddingX WRITE setPaddingX)
    Q_PROPERTY(int paddingY READ paddingY WRITE setPaddingY)
public:
    explicit TLiBox(QWidget *parent = nullptr);

    Qt::Alignment AlignText = Qt::AlignLeft;
    TItemStyle itemStyle() const { return m_itemStyle; }
    void setItemStyle(TItemStyle value);
    void setAlignText(Qt::Alignment value);

    // Looks of the three item states; clNone means no fill or no frame.
    QFont HotFont, SelFont;
    TColor FontColor = clWindowText, HotFontColor = clWindowText, SelFontColor = clWindowText;
    TColor Color = clCream;
    TColor HotColor = clCream;
    TColor HotBorderColor = 0xF0CAA6;
    TColor ItemColor = clNone;
    TColor ItemBorderColor = clNone;
    TColor SelColor = 0xF0CAA6;
    TColor SelBorderColor = clNone;
    int PaddingX = 2, PaddingY = 2;
    int ItemHeight = 34;
    int itemHeight() const { return ItemHeight; }
    void setItemHeight(int value) { ItemHeight = value; scheduleDelayedItemsLayout(); }
    TColor fontColor() const { return FontColor; }
    void setFontColor(TColor value) { FontColor = value; viewport()->update(); }
    TColor hotFontColor() const { return HotFontColor; }
    void setHotFontColor(TColor value) { HotFontColor = value; viewport()->update(); }
    TColor selFontColor() const { return SelFontColor; }
    void setSelFontColor(TColor value) { SelFontColor = value; viewport()->update(); }
    TColor color() const { return Color; }
    void setColor(TColor value) { Color = value; viewport()->update(); }
    TColor hotColor() const { return HotColor; }
    void setHotColor(TColor value) { HotColor = value; viewport()->update(); }
    TColor hotBorderColor() const { return HotBorderColor; }
    void setHotBorderColor(TColor value) { HotBorderColor = value; viewport()->update(); }
    TColor itemColor() const { return ItemColor; }
    void setItemColor(TColor value) { ItemColor = value; viewport()->update(); }
    TColor itemBorderColor() const { return ItemBorderColor; }
    void setItemBorderColor(TColor value) { ItemBorderColor = value; viewport()->update(); }
    TColor selColor() const { return SelColor; }
    void setSelColor(TColor value) { SelColor = value; viewport()->update(); }
    TColor selBorderColor() const { return SelBorderColor; }
    void setSelBorderColor(TColor value) { SelBorderColor = value; viewport()->update(); }
    // The inset of each item's drawn row on either side (x) and above and below it (y).
    int paddingX() const { return PaddingX; }
    void setPaddingX(int value) { PaddingX = value; viewport()->update(); }
    int paddingY() const { return PaddingY; }
    void setPaddingY(int value) { PaddingY = value; viewport()->update(); }
    std::function<void(QRect &)> onAdjustItemRect;

    void AdjustItemRect(QRect &r) const;
    QRect ItemRect(int index, bool wholeItem) const;
    int ItemAtPos(const QPoint &pos, bool wholeItem) const;
    int hotItem() const { return m_hotItem; }
    bool wholeItem() const { return m_itemStyle == isButton; }

    // Paints item index into r (viewport coordinates); rows that do not exist are only filled.
    void DrawItem(QPainter &painter, int index, QRect r, bool selected) const;

signals:
    void changed(int index);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int itemUnder(const QPoint &pos) const;
    int textWidth(int index) const; // with the icon an entry may carry
    int iconSide() const;
    int topIndex() const;
    void redrawItem(int index);

    TItemStyle m_itemStyle = isText;
    int m_hotItem = -1;
    friend class LiBoxDelegate;
};

} // namespace folioman::kit
