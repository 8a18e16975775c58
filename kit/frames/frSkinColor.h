#pragma once
// The skin colour picker shown in a window's overlay: hue, saturation and lightness bars and
// twelve swatches change the window's colour live; closing stores it in the host's settings
// file. The window that shows the picker is its host and decides what a colour change reaches
// (only itself, or derived shades and tab strips as well).
#include <QFrame>
#include <QString>

#include "Colors.h"

#include <memory>

namespace Ui { class TfrSkinColor; }

namespace folioman::kit {

class TPlayProgress;
class TPNGButton;

class SkinColorHost
{
public:
    enum class Change { Bars, Swatch };

    virtual ~SkinColorHost() = default;
    // The window the picker colours; it receives WM_KILLFRAME when the picker closes.
    virtual QWidget *colourWindow() = 0;
    // The colour the window shows now; the picker starts from it and, after a swatch click,
    // takes it for itself.
    virtual TColor currentColour() const = 0;
    // A live change from the bars or a swatch.
    virtual void previewColour(TColor colour, Change change) = 0;
    // The chosen colour when the picker closes, before it is written.
    virtual void keepColour(TColor colour) = 0;
    // Where the chosen colour is written: INI file, section and key.
    virtual QString colourFile() const = 0;
    virtual QString colourSection() const = 0;
    virtual QString colourKey() const = 0;
};

class TfrSkinColor : public QFrame
{
    Q_OBJECT
public:
    // parent: the overlay panel, which a drag on the picker moves.
    TfrSkinColor(QWidget *parent, SkinColorHost *host);
    ~TfrSkinColor() override;

    TPNGButton *Swatches[12];     // PNGButton1 .. PNGButton12

    TColor color() const { return m_color; }
    static TColor swatchColor(int number); // 1 .. 12

    // A bar moved: the colour of the three bars becomes the window's colour.
    void barsChanged();
    // A swatch was clicked.
    void swatchClicked(int number);
    // Stores the colour and asks the host window to close the picker.
    void closePicker();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Escape closes the picker as its close button does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The form's own widgets; tests find them by objectName.
    TPlayProgress *PlayProgress1; // hue
    TPlayProgress *PlayProgress2; // saturation
    TPlayProgress *PlayProgress3; // lightness
    TPNGButton *btClose;

    void setFrameColor(TColor color);
    void setBars(TColor color);

    std::unique_ptr<Ui::TfrSkinColor> m_ui;
    SkinColorHost *m_host;
    TColor m_color = 0;
    bool m_settingBars = false;
};

} // namespace folioman::kit
