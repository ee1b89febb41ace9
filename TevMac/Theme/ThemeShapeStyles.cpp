#include "TevMac/Theme/ThemeShapeStyles.h"

namespace tev {

namespace {

ThemePalette inkPaletteOf(const ThemeEnvironmentValues& env)
{
    return env.appTheme.inkPalette(env.effectiveScheme());
}

ThemePalette derivedPaletteOf(const ThemeEnvironmentValues& env)
{
    return env.appTheme.derivedPalette(env.effectiveScheme());
}

} // namespace

ThemeRGBA ThemeInkStyle::resolve(const ThemeEnvironmentValues& env) const
{
    const ThemePalette p = inkPaletteOf(env);
    return env.tevOnInk ? p.onInk : p.ink;
}

ThemeRGBA ThemeInkReadStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return ThemeInkStyle {}.resolve(env).withOpacity(env.increasedContrast ? 1.0 : 0.8);
}

ThemeRGBA ThemeInkMetaStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return ThemeInkStyle {}.resolve(env).withOpacity(env.increasedContrast ? 0.8 : 0.66);
}

ThemeRGBA ThemeOnInkStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return inkPaletteOf(env).onInk;
}

ThemeRGBA ThemeBrandStyle::resolve(const ThemeEnvironmentValues& env) const
{
    const ThemePalette p = inkPaletteOf(env);
    return env.tevOnInk ? p.onAccent : p.accent;
}

ThemeRGBA ThemeOnBrandStyle::resolve(const ThemeEnvironmentValues& env) const
{
    const ThemePalette p = inkPaletteOf(env);
    return env.tevOnInk ? p.accent : p.onAccent;
}

double ThemeTileStyle::opacity(const ThemeEnvironmentValues& env) const
{
    const double x = boost + (env.increasedContrast ? 0.8 : 0.6);
    return dimmed && x < 1 ? x : 1.0;
}

ThemeRGBA ThemeTileStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return ThemeBrandStyle {}.resolve(env).withOpacity(opacity(env));
}

ThemeRGBA ThemeOnTileStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return ThemeOnBrandStyle {}.resolve(env);
}

ThemeRGBA ThemeInkSurfaceStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return inkPaletteOf(env).accent;
}

ThemeRGBA ThemeAccentStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return derivedPaletteOf(env).accent;
}

ThemeRGBA ThemeOnAccentStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return derivedPaletteOf(env).onAccent;
}

} // namespace tev
