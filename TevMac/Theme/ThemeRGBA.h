#pragma once

#include "TevMac/Theme/ThemeColorSpace.h"

#include <QColor>

namespace tev {

struct ThemeHSB {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
};

// A colour of the theme model. Components are nominally 0...1 but sRGB values converted
// from Display P3 may lie outside that range (extended range); they are clamped only when drawn.
struct ThemeRGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
    ThemeColorSpace space = ThemeColorSpace::displayP3;

    bool operator==(const ThemeRGBA&) const = default;

    static constexpr ThemeRGBA p3(double r, double g, double b, double a = 1.0)
    {
        return ThemeRGBA { r, g, b, a, ThemeColorSpace::displayP3 };
    }
    static constexpr ThemeRGBA srgb(double r, double g, double b, double a = 1.0)
    {
        return ThemeRGBA { r, g, b, a, ThemeColorSpace::sRGB };
    }

    ThemeRGBA convertedToSRGB() const;
    // Hue in [0, 1), saturation and brightness of the sRGB form.
    ThemeHSB hsb() const;
    // An sRGB colour, alpha 1, from hue, saturation and brightness.
    static ThemeRGBA fromHSB(double hue, double saturation, double brightness);

    // The same colour with its alpha multiplied by `opacity`.
    ThemeRGBA withOpacity(double opacity) const;

    // An sRGB QColor for drawing: converted, then clamped into the displayable range.
    QColor toQColor() const;
    // An sRGB ThemeRGBA read from a QColor.
    static ThemeRGBA fromQColor(const QColor& color);
};

} // namespace tev
