#pragma once

#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeRGBA.h"

namespace tev {

// Styles that resolve to one colour in a view's theme environment. Each colour keeps the
// space of the palette colour it comes from; opacity is folded into alpha.

struct ThemeInkStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

// Body text: ink, slightly softened unless contrast is increased.
struct ThemeInkReadStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

// Secondary text.
struct ThemeInkMetaStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

// Drawn on ink whether or not the content sits on ink.
struct ThemeOnInkStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

struct ThemeBrandStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

struct ThemeOnBrandStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

// A brand-coloured tile; `boost` raises its opacity, `dimmed` lets it be translucent.
struct ThemeTileStyle {
    double boost = 0;
    bool dimmed = false;

    double opacity(const ThemeEnvironmentValues& environment) const;
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

struct ThemeOnTileStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

struct ThemeInkSurfaceStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

struct ThemeAccentStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

struct ThemeOnAccentStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& environment) const;
};

} // namespace tev
