#include "Colors.h"

#include <algorithm>
#include <cmath>

namespace folioman::kit {

TColor ColorToRGB(TColor color)
{
    if ((color & 0xFF000000u) == 0xFF000000u) {
        switch (color & 0xFF) {
        case 0x05: return rgbColor(255, 255, 255); // window
        case 0x08: return rgbColor(0, 0, 0);       // window text
        case 0x0D: return rgbColor(0, 120, 215);   // highlight
        case 0x0F: return rgbColor(240, 240, 240); // button face
        case 0x11: return rgbColor(109, 109, 109); // grey text
        default: return rgbColor(0, 0, 0);
        }
    }
    return color & 0x00FFFFFFu;
}

TColor BlendColor(TColor color1, TColor color2, std::uint8_t weight)
{
    const TColor c1 = ColorToRGB(color1);
    const TColor c2 = ColorToRGB(color2);
    const float f = float(weight) / 255.0f;
    // nearbyint follows the current rounding mode, round half to even by default.
    auto mix = [f](int a, int b) {
        return std::clamp(int(std::nearbyint(float(a) * f + float(b) * (1.0f - f))), 0, 255);
    };
    return rgbColor(mix(redOf(c1), redOf(c2)), mix(greenOf(c1), greenOf(c2)),
                    mix(blueOf(c1), blueOf(c2)));
}

TColor Hsl240ToColor(std::uint8_t h, std::uint8_t s, std::uint8_t l)
{
    // Saturation and lightness above 240 would push the mixing terms out of 0..1 and give
    // negative channels; the picker's bars can deliver them, so they are capped here.
    const double lf = std::min(double(l), 240.0) / 240.0;
    const double sf = std::min(double(s), 240.0) / 240.0;
    const double v = lf >= 0.5 ? lf + sf - lf * sf : lf * (sf + 1.0);
    if (v <= 0)
        return clBlack;
    const double t = double(h) / 239.0 * 6.0;
    const int k = int(t);
    const double m = 2.0 * lf - v;
    const double d = v * ((v - m) / v) * (t - k);
    const double a = m + d;
    const double b = v - d;
    double r, g, bl;
    switch (k % 6) {
    case 0: r = v; g = a; bl = m; break;
    case 1: r = b; g = v; bl = m; break;
    case 2: r = m; g = v; bl = a; break;
    case 3: r = m; g = b; bl = v; break;
    case 4: r = a; g = m; bl = v; break;
    default: r = v; g = m; bl = b; break;
    }
    auto channel = [](double c) { return int(std::nearbyint(std::clamp(c, 0.0, 1.0) * 255.0)); };
    return rgbColor(channel(r), channel(g), channel(bl));
}

void ColorToHsl240(TColor color, std::uint8_t &h, std::uint8_t &s, std::uint8_t &l)
{
    const TColor c = ColorToRGB(color);
    const double r = redOf(c) / 255.0, g = greenOf(c) / 255.0, b = blueOf(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double lf = (mx + mn) / 2.0;
    double hf = 0, sf = 0;
    if (mx != mn) {
        const double d = mx - mn;
        sf = lf >= 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
        if (r == mx)
            hf = (g - b) / d;
        else if (g != mx)
            hf = (r - g) / d + 4.0;
        else
            hf = (b - r) / d + 2.0;
        hf /= 6.0;
        if (hf < 0)
            hf += 1.0;
    }
    auto scale = [](double x) {
        return std::uint8_t(std::clamp(int(std::nearbyint(x * 240.0)), 0, 240));
    };
    h = scale(hf);
    s = scale(sf);
    l = scale(lf);
}

QColor toQColor(TColor color, int alpha)
{
    const TColor c = ColorToRGB(color);
    return QColor(redOf(c), greenOf(c), blueOf(c), alpha);
}

TColor fromQColor(const QColor &color)
{
    return rgbColor(color.red(), color.green(), color.blue());
}

std::optional<TColor> parseColorText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    qulonglong value = 0;
    if (t.startsWith(QLatin1Char('$'))) {
        if (t.size() < 2 || t.size() > 9)
            return std::nullopt;
        value = t.mid(1).toULongLong(&ok, 16);
    } else {
        const qlonglong signedValue = t.toLongLong(&ok, 10);
        if (ok && (signedValue < INT32_MIN || signedValue > UINT32_MAX))
            ok = false;
        value = qulonglong(signedValue) & 0xFFFFFFFFull;
    }
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return TColor(value);
}

QString colorText(TColor color)
{
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

bool isLightColour(const QColor &background)
{
    // Rec. 601 luma: green weighs most, so a light green skin counts as light.
    const int luma = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luma >= 160;
}

TextOnColour textColoursOn(const QColor &background)
{
    if (isLightColour(background))
        return {QColor(0x1E, 0x1E, 0x1E), QColor(255, 255, 255, 110)};
    return {Qt::white, QColor(0, 0, 0, 90)};
}

} // namespace folioman::kit
