#pragma once
// A container that draws a one- or two-pixel frame in any colour and insets its children.
#include "Colors.h"

#include <QWidget>

namespace folioman::kit {

class TBox : public QWidget
{
    Q_OBJECT
    // What a .ui file sets; the colour is the kit's 0xBBGGRR value, clNone for no frame.
    Q_PROPERTY(uint borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(int marginX READ marginX WRITE setMarginX)
    Q_PROPERTY(int marginY READ marginY WRITE setMarginY)
    Q_PROPERTY(int paddingX READ paddingX WRITE setPaddingX)
    Q_PROPERTY(int paddingY READ paddingY WRITE setPaddingY)
public:
    explicit TBox(QWidget *parent = nullptr);

    TColor borderColor() const { return m_borderColor; }
    void setBorderColor(TColor value);
    void setMargins(int x, int y);
    void setPaddings(int x, int y);
    // One side of the margins (outside the frame) and paddings (inside it).
    int marginX() const { return m_marginX; }
    void setMarginX(int value) { setMargins(value, m_marginY); }
    int marginY() const { return m_marginY; }
    void setMarginY(int value) { setMargins(m_marginX, value); }
    int paddingX() const { return m_paddingX; }
    void setPaddingX(int value) { setPaddings(value, m_paddingY); }
    int paddingY() const { return m_paddingY; }
    void setPaddingY(int value) { setPaddings(m_paddingX, value); }
    bool ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateChildArea();

    int m_marginX = 0, m_marginY = 0, m_paddingX = 0, m_paddingY = 0;
    TColor m_borderColor = clRed;
    bool m_ctl3D = false;
};

} // namespace folioman::kit
