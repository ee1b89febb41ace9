#include "TevMac/Theme/AppTheme.h"

#include "TevMac/Theme/PaperSpec.h"
#include "TevMac/Theme/ThemeConstants.h"

#include <QHash>
#include <algorithm>
#include <initializer_list>

namespace tev {

namespace {

struct SurfaceInks {
    ThemeRGBA ink;
    ThemeRGBA onInk;
};

struct InkRow {
    const char* id;
    double ir, ig, ib;
    double orr, og, ob;
};

QHash<QString, SurfaceInks> makeInkTable(std::initializer_list<InkRow> rows)
{
    QHash<QString, SurfaceInks> table;
    for (const InkRow& row : rows)
        table.insert(QString::fromLatin1(row.id),
            SurfaceInks { ThemeRGBA::p3(row.ir, row.ig, row.ib), ThemeRGBA::p3(row.orr, row.og, row.ob) });
    return table;
}

const QHash<QString, SurfaceInks>& paperInks()
{
    static const QHash<QString, SurfaceInks> table = makeInkTable({
        { "ivory", 0.27, 0.14, 0.06, 0.99, 0.96, 0.9 },
        { "linen", 0.32, 0.1, 0.12, 0.98, 0.95, 0.89 },
        { "cotton", 0.12, 0.14, 0.28, 0.98, 0.98, 1.0 },
        { "fog", 0.12, 0.19, 0.29, 0.96, 0.97, 0.98 },
        { "blush", 0.42, 0.04, 0.22, 0.99, 0.93, 0.93 },
        { "sage", 0.09, 0.24, 0.12, 0.95, 0.98, 0.93 },
        { "sky", 0.03, 0.18, 0.46, 0.97, 0.98, 1.0 },
        { "buttercream", 0.11, 0.21, 0.48, 0.99, 0.97, 0.88 },
        { "rose", 0.4, 0.03, 0.21, 0.99, 0.93, 0.94 },
        { "clay", 0.4, 0.13, 0.05, 0.99, 0.93, 0.88 },
        { "apricot", 0.37, 0.06, 0.14, 0.99, 0.94, 0.88 },
        { "honey", 0.28, 0.12, 0.03, 0.99, 0.96, 0.87 },
        { "eucalyptus", 0.05, 0.25, 0.14, 0.93, 0.99, 0.94 },
        { "seafoam", 0.0, 0.25, 0.25, 0.92, 0.99, 0.97 },
        { "cornflower", 0.13, 0.17, 0.4, 0.95, 0.97, 1.0 },
        { "periwinkle", 0.17, 0.15, 0.4, 0.96, 0.95, 1.0 },
        { "lilac", 0.28, 0.13, 0.38, 0.98, 0.94, 1.0 },
        { "mauve", 0.4, 0.04, 0.36, 0.99, 0.94, 0.98 },
        { "scarlet", 0.99, 0.92, 0.91, 0.4, 0.01, 0.0 },
        { "garnet", 0.99, 0.91, 0.92, 0.34, 0.01, 0.07 },
        { "ruby", 0.99, 0.91, 0.94, 0.36, 0.0, 0.16 },
        { "magenta", 0.99, 0.91, 0.96, 0.34, 0.0, 0.22 },
        { "fuchsia", 0.99, 0.92, 0.98, 0.3, 0.01, 0.27 },
        { "orchid", 0.97, 0.92, 0.99, 0.27, 0.0, 0.31 },
        { "amethyst", 0.95, 0.93, 1.0, 0.2, 0.0, 0.38 },
        { "indigo", 0.93, 0.94, 1.0, 0.11, 0.02, 0.42 },
        { "cobalt", 0.92, 0.96, 1.0, 0.01, 0.12, 0.44 },
        { "sapphire", 0.92, 0.97, 1.0, 0.0, 0.18, 0.39 },
        { "teal", 0.92, 0.99, 1.0, 0.01, 0.21, 0.29 },
        { "emerald", 0.93, 0.99, 0.95, 0.0, 0.24, 0.12 },
        { "espresso", 0.98, 0.92, 0.85, 0.2, 0.14, 0.1 },
        { "midnight", 0.92, 0.94, 0.99, 0.1, 0.12, 0.22 },
        { "ink", 0.95, 0.96, 1.0, 0.12, 0.14, 0.28 },
        { "wine", 0.98, 0.91, 0.9, 0.2, 0.07, 0.1 },
        { "forest", 0.92, 0.98, 0.93, 0.06, 0.18, 0.12 },
        { "plum", 0.97, 0.93, 0.99, 0.16, 0.08, 0.2 },
        { "slate", 0.95, 0.96, 0.98, 0.16, 0.16, 0.2 },
    });
    return table;
}

const QHash<QString, SurfaceInks>& gradientInks()
{
    static const QHash<QString, SurfaceInks> table = makeInkTable({
        { "dawn", 0.34, 0.08, 0.22, 0.99, 0.95, 0.93 },
        { "mist", 0.14, 0.19, 0.32, 0.96, 0.97, 0.99 },
        { "pearl", 0.3, 0.15, 0.27, 0.99, 0.96, 0.95 },
        { "sunrise", 0.35, 0.07, 0.22, 0.99, 0.92, 0.86 },
        { "meadow", 0.0, 0.25, 0.21, 0.93, 0.99, 0.94 },
        { "coral", 0.44, 0.05, 0.2, 0.99, 0.92, 0.9 },
        { "sunset", 0.32, 0.04, 0.12, 0.99, 0.93, 0.86 },
        { "bloom", 0.36, 0.04, 0.4, 0.99, 0.93, 0.97 },
        { "orchard", 0.09, 0.24, 0.11, 0.94, 0.99, 0.92 },
        { "guava", 0.44, 0.04, 0.24, 0.99, 0.92, 0.9 },
        { "dusk", 0.95, 0.93, 1.0, 0.16, 0.1, 0.26 },
        { "aurora", 0.92, 0.96, 0.99, 0.06, 0.12, 0.22 },
        { "nightfall", 0.92, 0.94, 1.0, 0.1, 0.12, 0.24 },
        { "voltage", 0.92, 0.94, 1.0, 0.1, 0.05, 0.34 },
        { "nebula", 0.96, 0.92, 1.0, 0.22, 0.0, 0.3 },
        { "ember", 0.99, 0.91, 0.92, 0.28, 0.02, 0.12 },
        { "reef", 0.92, 0.99, 1.0, 0.0, 0.16, 0.22 },
    });
    return table;
}

const SurfaceInks* surfaceInksOf(const AppTheme& theme)
{
    const QHash<QString, SurfaceInks>* table = nullptr;
    if (theme.kind() == AppTheme::Kind::paper)
        table = &paperInks();
    else if (theme.kind() == AppTheme::Kind::gradient)
        table = &gradientInks();
    if (!table)
        return nullptr;
    const auto it = table->constFind(theme.id());
    return it == table->constEnd() ? nullptr : &it.value();
}

ThemeBaseColor ivoryBase()
{
    const PaperSpec& ivory = PaperSpec::ivory();
    return { ivory.base, ivory.mode == SurfaceMode::dark };
}

} // namespace

ThemeBaseColor AppTheme::baseRGBA(ColorScheme scheme) const
{
    switch (m_kind) {
    case Kind::paper:
        if (const PaperSpec* paper = PaperSpec::byId(m_id))
            return { paper->base, paper->mode == SurfaceMode::dark };
        return ivoryBase();
    case Kind::gradient:
        if (const GradientSpec* gradient = GradientSpec::byId(m_id))
            return { gradient->middleColor(), gradient->mode == SurfaceMode::dark };
        return ivoryBase();
    case Kind::light: return { ThemeConstants::lightDefaultBase, false };
    case Kind::dark: return { ThemeConstants::darkDefaultBase, true };
    case Kind::adaptive:
        return scheme == ColorScheme::dark ? ThemeBaseColor { ThemeConstants::darkDefaultBase, true }
                                           : ThemeBaseColor { ThemeConstants::lightDefaultBase, false };
    }
    return ivoryBase();
}

std::optional<ThemeRGBA> AppTheme::surfaceInk() const
{
    const SurfaceInks* inks = surfaceInksOf(*this);
    return inks ? std::optional(inks->ink) : std::nullopt;
}

std::optional<ThemeRGBA> AppTheme::surfaceOnInk() const
{
    const SurfaceInks* inks = surfaceInksOf(*this);
    return inks ? std::optional(inks->onInk) : std::nullopt;
}

ThemePalette AppTheme::derivedPalette(ColorScheme scheme) const
{
    using namespace ThemeConstants;
    if (isDefault() && scheme == ColorScheme::light) {
        const double hue = lightDefaultBase.hsb().hue;
        return { ThemeRGBA::fromHSB(hue, 0.12, 0.87), navyInk, navyInk, paperWhite };
    }

    const ThemeBaseColor base = baseRGBA(scheme);
    const std::optional<ThemeRGBA> ink = surfaceInk();
    const std::optional<ThemeRGBA> onInk = surfaceOnInk();
    const ThemeRGBA ink0 = ink.value_or(base.isDark ? warmInk : navyInk);
    const ThemeRGBA onInk0 = onInk.value_or(base.isDark ? navyInk : warmInk);
    const ThemeHSB hsb = base.color.hsb();

    if (m_kind == Kind::paper && m_id == QLatin1String("cotton"))
        return { cottonAccent, ink0, navyInk, paperWhite };

    if (base.isDark) {
        double s = hsb.saturation;
        double v;
        if (hsb.brightness >= 0.4) {
            v = std::min(std::max(hsb.brightness - 0.24, 0.32), 0.9);
        } else {
            v = std::min(std::max(hsb.brightness + 0.15, 0.2), 0.48);
            s = std::min(s, 0.55);
        }
        return { ThemeRGBA::fromHSB(hsb.hue, s, v), ink0, ink0, onInk0 };
    }

    const double s = hsb.saturation > 0.3 ? hsb.saturation : std::min(1.9 * hsb.saturation + 0.1, 0.3);
    const double v = std::min(std::max(hsb.brightness - 0.14, 0.62), 0.9);
    return { ThemeRGBA::fromHSB(hsb.hue, s, v), ink0, navyInk, paperWhite };
}

ThemePalette AppTheme::inkPalette(ColorScheme scheme) const
{
    using namespace ThemeConstants;
    const bool dark = scheme == ColorScheme::dark;
    const ThemeRGBA ink = surfaceInk().value_or(dark ? defaultSRGBInkDark : defaultSRGBInkLight);
    const ThemeRGBA onInk = surfaceOnInk().value_or(dark ? defaultSRGBInkLight : defaultSRGBInkDark);
    return { ink, onInk, ink, onInk };
}

} // namespace tev
