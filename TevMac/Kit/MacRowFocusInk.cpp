#include "TevMac/Kit/MacRowFocusInk.h"

#include "TevMac/Kit/MacKitStyles.h"

#include <algorithm>
#include <cmath>

namespace tev {

namespace {

double focusInkLinear(double c)
{
    if (c <= 0)
        return 0;
    if (c > 1)
        return 1;
    if (c <= 0.04045)
        return c / 12.92;
    return std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double macRelativeLuminance(const ThemeRGBA& color)
{
    const ThemeRGBA c = color.convertedToSRGB();
    return 0.2126 * focusInkLinear(c.r) + 0.7152 * focusInkLinear(c.g) + 0.0722 * focusInkLinear(c.b);
}

double macContrastRatio(double l1, double l2)
{
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

ThemeRGBA macMix(const ThemeRGBA& over, const ThemeRGBA& base, double weight)
{
    const ThemeRGBA x = over.convertedToSRGB();
    const ThemeRGBA y = base.convertedToSRGB();
    return ThemeRGBA::srgb(x.r * weight + y.r * (1 - weight), x.g * weight + y.g * (1 - weight),
        x.b * weight + y.b * (1 - weight), 1);
}

QList<ThemeRGBA> macRowBackdrops(const AppTheme& theme, ColorScheme colorScheme, bool onPanel, bool increasedContrast)
{
    const AppTheme::Fill fill = theme.fill(colorScheme);
    QList<ThemeRGBA> colors;
    if (fill.kind == AppTheme::Fill::Kind::gradient)
        colors = fill.gradientSpec.stops;
    else
        colors = { theme.baseRGBA(colorScheme).color };
    if (!onPanel)
        return colors;
    const ColorScheme effective = theme.effectiveScheme(colorScheme);
    const ThemeRGBA panel = effective == ColorScheme::dark ? ThemeRGBA::srgb(1, 1, 1, 1)
                                                           : theme.derivedPalette(effective).accent;
    const double weight = increasedContrast ? 0.096 : 0.06;
    for (ThemeRGBA& c : colors)
        c = macMix(panel, c, weight);
    return colors;
}

double macSelectionVeilOpacity(const ThemeRGBA& backdrop, const ThemeRGBA& ink, const ThemeRGBA& accent,
                               bool increasedContrast)
{
    const double lb = macRelativeLuminance(backdrop);
    const double lk = macRelativeLuminance(ink);
    const double la = macRelativeLuminance(accent);
    const bool inkAbove = lb < lk;
    if (inkAbove == (lb < la))
        return 0.10;
    const double target = macContrastRatio(
        macRelativeLuminance(macMix(accent, backdrop, increasedContrast ? 0.448 : 0.28)), lb);
    const ThemeRGBA base = macMix(accent, backdrop, increasedContrast ? 0.6 : 0.4);
    const int end = increasedContrast ? 32 : 20;
    for (int i = 10; i < end; ++i) {
        const double t = i / 100.0;
        const double lc = macRelativeLuminance(macMix(ink, base, t));
        if ((lb < lc) != inkAbove)
            continue;
        if (macContrastRatio(lc, lb) >= target)
            return t;
    }
    return increasedContrast ? 0.32 : 0.20;
}

ThemeRGBA macPaperTone(const ThemeRGBA& base, const ThemeRGBA& tint, double weight)
{
    const ThemeRGBA mixed = macMix(tint, base, weight);
    auto lift = [](double c) { return c + (1 - c) * 0.14; };
    return ThemeRGBA::srgb(lift(mixed.r), lift(mixed.g), lift(mixed.b), base.a);
}

} // namespace tev
