#pragma once

#include "TevMac/Theme/AppTheme.h"

#include <optional>

namespace tev {

// The theme colours rich text takes where no view environment reaches (text documents,
// attributed text). A process-wide cache of the current theme, refreshed whenever the
// app's current theme changes; each colour is resolved for an appearance when asked.
class ThemeNSColors {
public:
    static AppTheme currentTheme();
    static std::optional<ThemeRGBA> currentInk();
    static std::optional<ThemeRGBA> currentOnInk();
    static void setCurrent(const AppTheme& theme, std::optional<ThemeRGBA> ink, std::optional<ThemeRGBA> onInk);

    static ThemeRGBA ink(ColorScheme appearance);
    static ThemeRGBA accent(ColorScheme appearance);
    static ThemeRGBA brand(ColorScheme appearance, bool faded);
    static ThemeRGBA onBrand(ColorScheme appearance);
};

} // namespace tev
