#pragma once
// Colour values of the window programs: 0x00BBGGRR with red in the low byte, clNone for "no
// colour" and a few system colour constants that are resolved to plain RGB before use.
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

namespace folioman::kit {

using TColor = std::uint32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clCream = 0xF0FBFF;
// System colours: the high byte marks them, the low byte is the system colour index.
constexpr TColor clHighlight = 0xFF00000D;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clGrayText = 0xFF000011;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clWindowText = 0xFF000008;

// Resolves system colours; plain colours are returned with the high byte cleared.
TColor ColorToRGB(TColor color);

constexpr int redOf(TColor c) { return int(c & 0xFF); }
constexpr int greenOf(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(TColor c) { return int((c >> 16) & 0xFF); }
constexpr TColor rgbColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

// Mixes two colours channel by channel: Weight 255 gives Color1, 0 gives Color2.
TColor BlendColor(TColor color1, TColor color2, std::uint8_t weight);

// Hue, saturation and lightness on the 0..240 scale of the colour picker.
TColor Hsl240ToColor(std::uint8_t h, std::uint8_t s, std::uint8_t l);
void ColorToHsl240(TColor color, std::uint8_t &h, std::uint8_t &s, std::uint8_t &l);

QColor toQColor(TColor color, int alpha = 255);
TColor fromQColor(const QColor &color);
// The same colour with another alpha (0 transparent .. 255 opaque).
inline QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Colour texts as the settings files keep them: "$004BDAA7" (hex, $00BBGGRR) or a decimal
// number. Anything else is not a colour.
// Text drawn on background stays readable: white with a dark shadow on dark and mid colours,
// near-black with a light shadow on light ones (judged by perceived lightness).
struct TextOnColour
{
    QColor text;
    QColor shadow;
};
bool isLightColour(const QColor &background);
TextOnColour textColoursOn(const QColor &background);

std::optional<TColor> parseColorText(const QString &text);
QString colorText(TColor color);

} // namespace folioman::kit
