#pragma once

#include "TevMac/Theme/AppTheme.h"
#include "TevMac/Theme/ColorScheme.h"

class QObject;
class QVariant;

namespace tev {

// The value `name` was set to on the nearest of `object` and its ancestors that set one
// (dynamic properties only: the environment's keys are never declared properties).
QVariant nearestEnvironmentValue(const QObject* object, const char* name);

// The theme a view's content is drawn with. Set on an object, a value reaches every
// descendant (through QObject parents) until a descendant sets its own.
struct AppThemeKey {
    using Value = AppTheme;
    static constexpr const char* propertyName = "tevAppTheme";
    static Value defaultValue() { return AppTheme::adaptive(); }

    static void set(QObject* object, const AppTheme& theme);
    static void clear(QObject* object);
    static Value read(const QObject* object);
};

// True for content drawn on an ink-coloured ground; flips the ink-dependent styles.
struct TevOnInkKey {
    using Value = bool;
    static constexpr const char* propertyName = "tevOnInk";
    static Value defaultValue() { return false; }

    static void set(QObject* object, bool onInk);
    static void clear(QObject* object);
    static Value read(const QObject* object);
};

// The appearance a window forces on its content (set by the app from the theme's forced
// scheme); without one the system's scheme applies.
struct ColorSchemeKey {
    using Value = ColorScheme;
    static constexpr const char* propertyName = "tevColorScheme";

    static void set(QObject* object, ColorScheme scheme);
    static void clear(QObject* object);
    static std::optional<Value> read(const QObject* object);
};

// Everything the theme styles resolve against.
struct ThemeEnvironmentValues {
    AppTheme appTheme;
    bool tevOnInk = false;
    ColorScheme colorScheme = ColorScheme::light;
    bool increasedContrast = false;

    ColorScheme effectiveScheme() const { return appTheme.effectiveScheme(colorScheme); }

    // The values seen by `object`: its own or its nearest ancestor's keys, the shared
    // environment's system scheme and contrast otherwise.
    static ThemeEnvironmentValues of(const QObject* object);
};

} // namespace tev
