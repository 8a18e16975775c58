#pragma once
// A container that draws a one- or two-pixel frame in any colour and insets its children.
#include "Colors.h"

#include <QWidget>

namespace folioman::kit {

class TBox : public QWidget
{
    Q_OBJECT
    // What a .ui file sets; the colour is the kit's 0xBBGGRR value.
    Q_PROPERTY(uint borderColor READ borderColor WRITE setBorderColor)
public:
    explicit TBox(QWidget *parent = nullptr);

    TColor borderColor() const { return m_borderColor; }
    void setBorderColor(TColor value);
    void setMargins(int x, int y);
    void setPaddings(int x, int y);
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
