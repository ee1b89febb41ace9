#pragma once

#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeRGBA.h"

namespace tev {

// The theme's ink for an environment scheme: the surface's fixed ink (or, on ink, the colour
// that stands on ink), else the defaults 31/35/72 on light and 255/240/240 on dark.
ThemeRGBA macInkColor(const AppTheme& theme, ColorScheme colorScheme, bool onInk);

// The faint ink for text views painted outside the kit's styles (a title placeholder).
ThemeRGBA macFaintInkColor(ColorScheme appearance, bool highContrast, const AppTheme& theme);

// With increased contrast a wash opacity x becomes min(1.6x, 0.6) when that is larger.
double macWashBoost(double opacity, bool increasedContrast);

// Translucent wash of hovered, selected and pressed things: the theme's accent, or the
// on-ink colour at 45 % on ink.
struct MacWashStyle {
    double opacity = 0;
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

struct MacInkWashStyle {
    double opacity = 0;
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

// The fill of small controls: a wash on light schemes and on ink, a fixed light ink veil on
// dark ones.
struct MacControlWashStyle {
    double opacity = 0;
    bool isFirm = false;
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

struct MacMarkStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

struct MacOnMarkStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

// The colour of a paper plate above the page.
struct MacPaperStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

// Reduced-strength ink for text: done items, faint text, prompts of empty fields.
struct MacStruckInkStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

struct MacFaintInkStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

struct MacPromptInkStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

// The colour of an ink shadow: black at opacity × 0.45 / 0.16 on dark, else the light
// scheme's ink at opacity.
ThemeRGBA macInkShadowColor(const ThemeEnvironmentValues& env, double opacity);

// The floor shadow colour under an ink surface.
ThemeRGBA macInkFloorShadowColor(const ThemeEnvironmentValues& env);

} // namespace tev
