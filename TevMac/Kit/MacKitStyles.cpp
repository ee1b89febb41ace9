#include "TevMac/Kit/MacKitStyles.h"

#include "TevMac/Kit/MacRowFocusInk.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <algorithm>

namespace tev {

namespace {

const ThemeRGBA kitDefaultInkLight = ThemeRGBA::srgb(31 / 255.0, 35 / 255.0, 72 / 255.0);
const ThemeRGBA kitDefaultInkDark = ThemeRGBA::srgb(1.0, 240 / 255.0, 240 / 255.0);

ThemeRGBA kitAccent(const ThemeEnvironmentValues& env)
{
    return env.appTheme.derivedPalette(env.effectiveScheme()).accent;
}

ThemeRGBA kitOnInk(const ThemeEnvironmentValues& env)
{
    return env.appTheme.inkPalette(env.effectiveScheme()).onInk;
}

ThemeRGBA kitScaledInk(const ThemeEnvironmentValues& env, double normal, double increased)
{
    return macInkColor(env.appTheme, env.colorScheme, env.tevOnInk)
        .withOpacity(env.increasedContrast ? increased : normal);
}

} // namespace

ThemeRGBA macInkColor(const AppTheme& theme, ColorScheme colorScheme, bool onInk)
{
    const bool dark = theme.effectiveScheme(colorScheme) == ColorScheme::dark;
    if (onInk)
        return theme.surfaceOnInk().value_or(dark ? kitDefaultInkLight : kitDefaultInkDark);
    return theme.surfaceInk().value_or(dark ? kitDefaultInkDark : kitDefaultInkLight);
}

ThemeRGBA macFaintInkColor(ColorScheme appearance, bool highContrast, const AppTheme& theme)
{
    ThemeRGBA ink = macInkColor(theme, appearance, false);
    ink.a = highContrast ? 0.66 : 0.52;
    return ink;
}

double macWashBoost(double opacity, bool increasedContrast)
{
    if (!increasedContrast)
        return opacity;
    return std::max(opacity, std::min(1.6 * opacity, 0.6));
}

ThemeRGBA MacWashStyle::resolve(const ThemeEnvironmentValues& env) const
{
    const double o = macWashBoost(opacity, env.increasedContrast);
    if (env.tevOnInk)
        return kitOnInk(env).withOpacity(o * 0.45);
    return kitAccent(env).withOpacity(o);
}

ThemeRGBA MacInkWashStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return macInkColor(env.appTheme, env.colorScheme, env.tevOnInk)
        .withOpacity(macWashBoost(opacity, env.increasedContrast));
}

ThemeRGBA MacControlWashStyle::resolve(const ThemeEnvironmentValues& env) const
{
    if (env.effectiveScheme() == ColorScheme::light || env.tevOnInk)
        return MacWashStyle { opacity }.resolve(env);
    return macInkColor(env.appTheme, env.colorScheme, false)
        .withOpacity(macWashBoost(isFirm ? 0.13 : 0.09, env.increasedContrast));
}

ThemeRGBA MacMarkStyle::resolve(const ThemeEnvironmentValues& env) const
{
    const ThemePalette p = env.appTheme.inkPalette(env.effectiveScheme());
    return env.tevOnInk ? p.onInk : p.ink;
}

ThemeRGBA MacOnMarkStyle::resolve(const ThemeEnvironmentValues& env) const
{
    const ThemePalette p = env.appTheme.inkPalette(env.effectiveScheme());
    return env.tevOnInk ? p.ink : p.onInk;
}

ThemeRGBA MacPaperStyle::resolve(const ThemeEnvironmentValues& env) const
{
    const AppTheme::Fill fill = env.appTheme.fill(env.colorScheme);
    if (fill.kind == AppTheme::Fill::Kind::gradient)
        return ThemeRGBA::srgb(1, 1, 1, fill.gradientSpec.mode == SurfaceMode::dark ? 0.14 : 0.5);
    if (fill.mode == SurfaceMode::light)
        return fill.color;
    return macPaperTone(env.appTheme.baseRGBA(env.colorScheme).color, kitAccent(env),
        env.increasedContrast ? 0.6 : 0.42);
}

ThemeRGBA MacStruckInkStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return kitScaledInk(env, 0.6, 0.8);
}

ThemeRGBA MacFaintInkStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return kitScaledInk(env, 0.52, 0.66);
}

ThemeRGBA MacPromptInkStyle::resolve(const ThemeEnvironmentValues& env) const
{
    return kitScaledInk(env, 0.3071796769724491, 0.41690481051547);
}

ThemeRGBA macInkShadowColor(const ThemeEnvironmentValues& env, double opacity)
{
    if (env.effectiveScheme() == ColorScheme::dark)
        return ThemeRGBA::srgb(0, 0, 0, opacity * 0.45 / 0.16);
    return env.appTheme.surfaceInk().value_or(kitDefaultInkLight).withOpacity(opacity);
}

ThemeRGBA macInkFloorShadowColor(const ThemeEnvironmentValues& env)
{
    if (env.effectiveScheme() == ColorScheme::dark)
        return ThemeRGBA::srgb(0, 0, 0, 0.55);
    return env.appTheme.inkPalette(ColorScheme::light).ink.withOpacity(0.26);
}

} // namespace tev
