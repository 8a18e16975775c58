#pragma once
// A separator line painted as a two-colour gradient.
#include "Colors.h"

#include <QImage>
#include <QWidget>

namespace folioman::kit {

enum TGradientDirection { gdHorizontalEnd, gdHorizontalCenter, gdVerticalEnd, gdVerticalCenter };
enum TRzHighlightLocation { hlCenter, hlUpperLeft, hlLowerRight };

// Paints one gradient into a width x height picture by the 16.16 stepping rule: every row or
// column gets the colour its step gives.
QImage GradientBandFill(int width, int height, TGradientDirection direction, TColor nearColor,
                        TColor farColor);

class TGSeparator : public QWidget
{
    Q_OBJECT
    // What a .ui file sets; colours are the kit's 0xBBGGRR values, edges TBevelEdge flags.
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(uint borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(int bevelEdges READ bevelEdges WRITE setBevelEdges)
public:
    explicit TGSeparator(QWidget *parent = nullptr);

    TColor color() const { return m_color; }
    void setColor(TColor value);
    void setHighlightColor(TColor value);
    void setHighlightLocation(TRzHighlightLocation value);
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation value);
    void setShowGradient(bool value);
    TColor borderColor() const { return m_borderColor; }
    void setBorderColor(TColor value);
    void setBorderSize(int value);
    int bevelEdges() const { return m_bevelEdges; }
    void setBevelEdges(int edges);

    TGradientDirection direction() const { return m_direction; }
    TColor nearColor() const { return m_nearColor; }
    TColor farColor() const { return m_farColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void recompute();

    TColor m_color = clBtnFace;
    TColor m_highlightColor = clHighlight;
    TColor m_borderColor = clNone;
    int m_borderSize = 1;
    int m_bevelEdges = 0;
    TRzHighlightLocation m_location = hlCenter;
    Qt::Orientation m_orientation = Qt::Horizontal;
    bool m_showGradient = true;
    TGradientDirection m_direction = gdHorizontalCenter;
    TColor m_nearColor = clBtnFace, m_farColor = clHighlight;
};

} // namespace folioman::kit
