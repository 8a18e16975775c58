#pragma once
// A see-through panel that combines its colour with what lies beneath through a raster
// operation; with white and gsSrcAnd the picture beneath shows unchanged and the panel only
// keeps the mouse from the controls under it.
#include "Colors.h"

#include <QRgb>
#include <QWidget>

namespace folioman::kit {

enum TTransPnlStyle {
    gsBlackness, gsDstInvert, gsMergeCopy, gsMergePaint, gsNotSrcCopy, gsNotSrcErase, gsPatCopy,
    gsPatInvert, gsPatPaint, gsSrcAnd, gsSrcCopy, gsSrcErase, gsSrcInvert, gsSrcPaint, gsWhiteness
};

// One pixel of a raster operation: source, destination and pattern (the brush) colours.
QRgb rasterOp(TTransPnlStyle style, QRgb source, QRgb dest, QRgb pattern);

class TTransPnl : public QWidget
{
    Q_OBJECT
public:
    explicit TTransPnl(QWidget *parent = nullptr);

    TColor color() const { return m_color; }
    void setColor(TColor value);
    TTransPnlStyle style() const { return m_style; }
    void setStyle(TTransPnlStyle value);
    bool ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool value);

signals:
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor m_color = clWhite;
    TTransPnlStyle m_style = gsSrcAnd;
    bool m_ctl3D = false;
};

} // namespace folioman::kit
