#pragma once

#include "TevMac/Theme/ThemeRGBA.h"

namespace tev {

// The four colours views take from a surface.
struct ThemePalette {
    ThemeRGBA accent;
    ThemeRGBA onAccent;
    ThemeRGBA ink;
    ThemeRGBA onInk;

    bool operator==(const ThemePalette&) const = default;
};

// A theme's representative colour and whether it is a dark ground.
struct ThemeBaseColor {
    ThemeRGBA color;
    bool isDark = false;

    bool operator==(const ThemeBaseColor&) const = default;
};

} // namespace tev
