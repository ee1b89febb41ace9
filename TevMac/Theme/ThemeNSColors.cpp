#include "TevMac/Theme/ThemeNSColors.h"

#include "TevMac/Theme/ThemeConstants.h"

#include <QMutex>
#include <QMutexLocker>

namespace tev {

namespace {

struct Cache {
    AppTheme theme;
    std::optional<ThemeRGBA> ink;
    std::optional<ThemeRGBA> onInk;
};

// Written on the main thread; a text layout on another thread may read it, so it is locked.
QMutex& cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

Cache& cache()
{
    static Cache value;
    return value;
}

Cache snapshot()
{
    QMutexLocker lock(&cacheMutex());
    return cache();
}

} // namespace

AppTheme ThemeNSColors::currentTheme()
{
    return snapshot().theme;
}

std::optional<ThemeRGBA> ThemeNSColors::currentInk()
{
    return snapshot().ink;
}

std::optional<ThemeRGBA> ThemeNSColors::currentOnInk()
{
    return snapshot().onInk;
}

void ThemeNSColors::setCurrent(const AppTheme& theme, std::optional<ThemeRGBA> ink, std::optional<ThemeRGBA> onInk)
{
    QMutexLocker lock(&cacheMutex());
    cache() = Cache { theme, ink, onInk };
}

ThemeRGBA ThemeNSColors::ink(ColorScheme appearance)
{
    if (const std::optional<ThemeRGBA> ink = currentInk())
        return *ink;
    return appearance == ColorScheme::dark ? ThemeConstants::defaultSRGBInkDark : ThemeConstants::defaultSRGBInkLight;
}

ThemeRGBA ThemeNSColors::accent(ColorScheme appearance)
{
    return currentTheme().derivedPalette(appearance).accent;
}

ThemeRGBA ThemeNSColors::brand(ColorScheme appearance, bool faded)
{
    ThemeRGBA color = currentTheme().inkPalette(appearance).accent;
    color.a = faded ? 0.6 : 1.0;
    return color;
}

ThemeRGBA ThemeNSColors::onBrand(ColorScheme appearance)
{
    return currentTheme().inkPalette(appearance).onAccent;
}

} // namespace tev
