#include "TevMac/Theme/AppTheme.h"

#include "TevMac/Theme/PaperSpec.h"
#include "TevMac/Theme/ThemeConstants.h"

#include <QGuiApplication>
#include <QPalette>

namespace tev {

namespace {

AppTheme::Fill ivoryFill()
{
    const PaperSpec& ivory = PaperSpec::ivory();
    return AppTheme::Fill::solid(ivory.base, ivory.mode);
}

// Only reachable for a gradient with no stops, which the library never has.
ThemeRGBA systemWindowBackground()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return ThemeRGBA::fromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
    return ThemeRGBA::fromQColor(QPalette().color(QPalette::Active, QPalette::Window));
}

} // namespace

const ThemeRGBA& AppTheme::lightDefaultColor()
{
    static const ThemeRGBA color = ThemeConstants::lightDefaultBase;
    return color;
}

const ThemeRGBA& AppTheme::darkDefaultColor()
{
    static const ThemeRGBA color = ThemeConstants::darkDefaultBase;
    return color;
}

AppTheme::Fill AppTheme::fill(ColorScheme scheme) const
{
    switch (m_kind) {
    case Kind::paper:
        if (const PaperSpec* paper = PaperSpec::byId(m_id))
            return Fill::solid(paper->base, paper->mode);
        return ivoryFill();
    case Kind::gradient:
        if (const GradientSpec* gradient = GradientSpec::byId(m_id))
            return Fill::gradient(*gradient);
        return ivoryFill();
    case Kind::light: return Fill::solid(lightDefaultColor(), SurfaceMode::light);
    case Kind::dark: return Fill::solid(darkDefaultColor(), SurfaceMode::dark);
    case Kind::adaptive:
        return scheme == ColorScheme::dark ? Fill::solid(darkDefaultColor(), SurfaceMode::dark)
                                           : Fill::solid(lightDefaultColor(), SurfaceMode::light);
    }
    return ivoryFill();
}

ThemeRGBA AppTheme::surfaceColor(ColorScheme scheme) const
{
    const Fill f = fill(effectiveScheme(scheme));
    if (f.kind == Fill::Kind::solid)
        return f.color;
    if (f.gradientSpec.stops.isEmpty())
        return systemWindowBackground();
    return f.gradientSpec.middleColor();
}

} // namespace tev
