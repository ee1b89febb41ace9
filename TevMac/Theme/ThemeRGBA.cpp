#include "TevMac/Theme/ThemeRGBA.h"

#include <algorithm>
#include <cmath>

namespace tev {

namespace {

double linearized(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Keeps the sign so extended-range values survive the round trip.
double encoded(double x)
{
    const double a = std::fabs(x);
    const double y = a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1.0 / 2.4) - 0.055;
    return x < 0 ? -y : y;
}

double clampedUnit(double c)
{
    if (!(c > 0))
        return 0;
    return c > 1 ? 1 : c;
}

} // namespace

ThemeRGBA ThemeRGBA::convertedToSRGB() const
{
    if (space == ThemeColorSpace::sRGB)
        return *this;
    const double lr = linearized(clampedUnit(r));
    const double lg = linearized(clampedUnit(g));
    const double lb = linearized(clampedUnit(b));
    const double R = 1.2250028933 * lr - 0.2249755676 * lg - 0.0000272949 * lb;
    const double G = -0.0420922031 * lr + 1.0420706773 * lg + 0.0000214604 * lb;
    const double B = -0.0196249459 * lr - 0.0786099305 * lg + 1.0982349127 * lb;
    return ThemeRGBA::srgb(encoded(R), encoded(G), encoded(B), a);
}

ThemeHSB ThemeRGBA::hsb() const
{
    const ThemeRGBA c = convertedToSRGB();
    const double mx = std::max({ c.r, c.g, c.b });
    const double mn = std::min({ c.r, c.g, c.b });
    const double d = mx - mn;
    double hue = 0;
    if (d != 0) {
        if (mx == c.r)
            hue = (c.g - c.b) / d;
        else if (mx == c.g)
            hue = (c.b - c.r) / d + 2;
        else
            hue = (c.r - c.g) / d + 4;
        hue /= 6;
        if (hue < 0)
            hue += 1;
    }
    const double saturation = mx == 0 ? 0 : d / mx;
    return ThemeHSB { hue, saturation, mx };
}

ThemeRGBA ThemeRGBA::fromHSB(double h, double s, double v)
{
    const double h6 = (h - std::floor(h)) * 6;
    const int i = static_cast<int>(h6);
    const double f = h6 - i;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - (1 - f) * s);
    switch (i) {
    case 0: return srgb(v, t, p);
    case 1: return srgb(q, v, p);
    case 2: return srgb(p, v, t);
    case 3: return srgb(p, q, v);
    case 4: return srgb(t, p, v);
    default: return srgb(v, p, q);
    }
}

ThemeRGBA ThemeRGBA::withOpacity(double opacity) const
{
    ThemeRGBA c = *this;
    c.a *= opacity;
    return c;
}

QColor ThemeRGBA::toQColor() const
{
    const ThemeRGBA c = convertedToSRGB();
    return QColor::fromRgbF(float(clampedUnit(c.r)), float(clampedUnit(c.g)), float(clampedUnit(c.b)),
        float(clampedUnit(c.a)));
}

ThemeRGBA ThemeRGBA::fromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return srgb(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

} // namespace tev
