#pragma once
// Owner-drawn list for catalogue and menu lists: separate looks for the normal, hot and
// selected item, items drawn as full-width buttons or as text-only labels, choice on release.
#include "Colors.h"

#include <QFont>
#include <QListWidget>
#include <functional>

namespace folioman::kit {

enum TItemStyle { isButton, isText };

class TLiBox : public QListWidget
{
    Q_OBJECT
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
