#pragma once
// The push button of the window programs: a picture beside, above, below or behind a caption,
// with hover and pushed looks, a derived disabled look and a choice of frames.
#include "Colors.h"
#include "ControlEnums.h"

#include <QFont>
#include <QImage>
#include <QWidget>

namespace folioman::kit {

// Dest is Source with an alpha channel; every alpha value is divided by 3, except for palette
// pictures, which keep their look.
QImage MakeDisabledImage(const QImage &source);

class TPNGButton : public QWidget
{
    Q_OBJECT
    // What a .ui file sets; colours are the kit's 0xBBGGRR values.
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(uint color READ color WRITE setColor)
    Q_PROPERTY(uint hotColor READ hotColor WRITE setHotColor)
    Q_PROPERTY(uint borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(uint fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(uint hotFontColor READ hotFontColor WRITE setHotFontColor)
    Q_PROPERTY(QImage imageNormal READ imageNormal WRITE setImageNormal)
    Q_PROPERTY(folioman::kit::TPNGButtonLayout buttonLayout READ buttonLayout WRITE setButtonLayout)
    Q_PROPERTY(folioman::kit::TPNGButtonStyle buttonStyle READ buttonStyle WRITE setButtonStyle)
    Q_PROPERTY(int bevelEdges READ bevelEdges WRITE setBevelEdges)
    Q_PROPERTY(uint bevelColor READ bevelColor WRITE setBevelColor)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
public:
    enum ButtonState { bsUp, bsDown, bsDisabled };

    explicit TPNGButton(QWidget *parent = nullptr);

    int Tag = 0;

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment value);
    TColor color() const { return m_color; }
    void setColor(TColor value);
    TColor borderColor() const { return m_borderColor; }
    void setBorderColor(TColor value);
    TColor bevelColor() const { return m_bevelColor; }
    void setBevelColor(TColor value);
    int bevelEdges() const { return m_bevelEdges; }
    void setBorderSize(int value);
    void setBevelEdges(int edges);
    TColor hotColor() const { return m_hotColor; }
    void setHotColor(TColor value) { m_hotColor = value; }
    QFont hotFont() const { return m_hotFont; }
    void setHotFont(const QFont &font) { m_hotFont = font; }
    // Font colours of the normal and the hot caption.
    TColor fontColor() const { return m_fontColor; }
    void setFontColor(TColor value) { m_fontColor = value; update(); }
    TColor hotFontColor() const { return m_hotFontColor; }
    void setHotFontColor(TColor value) { m_hotFontColor = value; update(); }
    void setSpacing(int value);
    void setMargins(int x, int y);
    int paddingX() const { return m_paddingX; }
    void setPadding(int x, int y);
    TPNGButtonLayout buttonLayout() const { return m_layout; }
    void setButtonLayout(TPNGButtonLayout value);
    QString caption() const { return m_caption; }
    void setCaption(const QString &value);
    QImage imageNormal() const { return m_imageNormal; }
    void setImageNormal(const QImage &image);
    void setImageDown(const QImage &image);
    void setImageOver(const QImage &image);
    TPNGButtonStyle buttonStyle() const { return m_style; }
    void setButtonStyle(TPNGButtonStyle value);
    void setShowPushed(bool value) { m_showPushed = value; }

    // Widens the button to its caption, picture and paddings plus 30 pixels.
    void AdjustWidth(bool value = true);

    ButtonState state() const { return m_state; }
    bool mouseInside() const { return m_mouseInside; }
    TColor darkShade() const { return m_darkShade; }
    TColor lightShade() const { return m_lightShade; }
    const QImage &disabledImage() const { return m_disabledImage; }

signals:
    void clicked();
    void mouseEntered();
    void mouseExited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // A button hidden under the pointer (its page was left by a click on it) gets no leave:
    // it drops its hover look here, so that it is plain when its page shows again.
    void hideEvent(QHideEvent *event) override;

private:
    void setInside(bool inside, bool now);

    Qt::Alignment m_alignment = Qt::AlignHCenter;
    TColor m_color = clNone;
    TColor m_borderColor = clHighlight;
    TColor m_bevelColor = 0xE2E1D6;
    int m_borderSize = 1;
    int m_bevelEdges = 0;
    TColor m_hotColor = clNone;
    QFont m_hotFont;
    TColor m_fontColor = clWindowText;
    TColor m_hotFontColor = clWindowText;
    int m_spacing = 0;
    int m_marginX = 0, m_marginY = 0;
    int m_paddingX = 5, m_paddingY = 5;
    TPNGButtonLayout m_layout = pbsImageLeft;
    QString m_caption;
    QImage m_imageNormal, m_imageDown, m_imageOver, m_disabledImage;
    TPNGButtonStyle m_style = pbsDefault;
    bool m_showPushed = true;
    bool m_mouseInside = false;
    ButtonState m_state = bsUp;
    TColor m_darkShade = 0, m_lightShade = 0;
};

} // namespace folioman::kit
