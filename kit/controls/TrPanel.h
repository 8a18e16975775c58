#pragma once
// A translucent panel: a snapshot of what lies beneath, blended with its colour by a
// percentage and softened in contrast. The background of tool bars and detail areas.
#include "Colors.h"

#include <QImage>
#include <QWidget>

namespace folioman::kit {

// Keeps alphaByte percent of each channel and fills the rest with color.
void TrBlend(QImage &image, TColor color, int alphaByte);
// Darkens bright pixels and lightens dark ones (strength -128).
void TrContrast(QImage &image);

class TTrPanel : public QWidget
{
    Q_OBJECT
    // What a .ui file sets; the colour is the kit's 0xBBGGRR value.
    Q_PROPERTY(uint color READ color WRITE setColor)
    Q_PROPERTY(int alphaByte READ alphaByte WRITE setAlphaByte)
public:
    explicit TTrPanel(QWidget *parent = nullptr);

    TColor color() const { return m_color; }
    void setColor(TColor value);
    int alphaByte() const { return m_alphaByte; }
    void setAlphaByte(int value);
    void setMargins(int x, int y);
    void setPaddings(int x, int y);
    bool hasSnapshot() const { return !m_snapshot.isNull(); }
    const QImage &snapshot() const { return m_snapshot; }

    virtual void BuildSnapshot();

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateChildArea();

    TColor m_color = clBtnFace;
    int m_alphaByte = 50;
    int m_marginX = 0, m_marginY = 0, m_paddingX = 0, m_paddingY = 0;
    QImage m_snapshot;
};

} // namespace folioman::kit
