#pragma once
// The skin colour picker of the main window's overlay: hue, saturation and lightness bars and
// twelve swatches change the skin colour live; closing stores it in the settings file.
#include <QFrame>
#include <QPointer>

#include "Colors.h"

#include <memory>

namespace Ui { class TfrSkinColor; }

namespace folioman::kit { class TPlayProgress; class TPNGButton; }

namespace folioman::client {

class TfmMain;

class TfrSkinColor : public QFrame
{
    Q_OBJECT
public:
    explicit TfrSkinColor(QWidget *parent = nullptr);
    ~TfrSkinColor() override;

    // The main window the picker colours; set by the window that shows it.
    QPointer<TfmMain> MainForm;

    folioman::kit::TPlayProgress *PlayProgress1; // hue
    folioman::kit::TPlayProgress *PlayProgress2; // saturation
    folioman::kit::TPlayProgress *PlayProgress3; // lightness
    folioman::kit::TPNGButton *Swatches[12];     // PNGButton1 .. PNGButton12
    folioman::kit::TPNGButton *btClose;

    folioman::kit::TColor color() const { return m_color; }
    static folioman::kit::TColor swatchColor(int number); // 1 .. 12

    // A bar moved: the colour of the three bars becomes the skin colour.
    void barsChanged();
    // A swatch was clicked.
    void swatchClicked(int number);
    // Stores the colour and asks the main window to close the picker.
    void closePicker();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setFrameColor(folioman::kit::TColor color);
    void setBars(folioman::kit::TColor color);
    void colourMainWindow(folioman::kit::TColor color, bool derive);

    std::unique_ptr<Ui::TfrSkinColor> m_ui;
    folioman::kit::TColor m_color = 0;
    bool m_settingBars = false;
    bool m_initialised = false;
};

} // namespace folioman::client
