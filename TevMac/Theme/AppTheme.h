#pragma once

#include "TevMac/Theme/ColorScheme.h"
#include "TevMac/Theme/GradientSpec.h"
#include "TevMac/Theme/SurfaceMode.h"
#include "TevMac/Theme/ThemePalette.h"
#include "TevMac/Theme/ThemeRGBA.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace tev {

// The person's choice of surface: a library paper or gradient, or the Default, which
// follows the system appearance or is pinned to its light or dark half. A small value,
// immutable and safe to use from any thread.
class AppTheme {
public:
    enum class Kind { paper, gradient, adaptive, light, dark };

    // What a theme paints for a colour scheme.
    struct Fill {
        enum class Kind { solid, gradient };

        Kind kind = Kind::solid;
        ThemeRGBA color;                   // solid
        SurfaceMode mode = SurfaceMode::light; // solid
        GradientSpec gradientSpec;         // gradient

        static Fill solid(ThemeRGBA color, SurfaceMode mode) { return Fill { Kind::solid, color, mode, {} }; }
        static Fill gradient(GradientSpec gradientSpec) { return Fill { Kind::gradient, {}, SurfaceMode::light, std::move(gradientSpec) }; }

        bool operator==(const Fill& other) const
        {
            if (kind != other.kind)
                return false;
            return kind == Kind::solid ? color == other.color && mode == other.mode : gradientSpec == other.gradientSpec;
        }
    };

    AppTheme() = default; // adaptive

    static AppTheme paper(QString id) { return AppTheme(Kind::paper, std::move(id)); }
    static AppTheme gradient(QString id) { return AppTheme(Kind::gradient, std::move(id)); }
    static AppTheme adaptive() { return AppTheme(Kind::adaptive, {}); }
    static AppTheme light() { return AppTheme(Kind::light, {}); }
    static AppTheme dark() { return AppTheme(Kind::dark, {}); }

    // Parses stored identifier text; anything malformed or unknown is the adaptive Default.
    static AppTheme fromIdentifier(const QString& identifier);

    Kind kind() const { return m_kind; }
    // The paper or gradient id; empty for the Default.
    const QString& id() const { return m_id; }
    bool isDefault() const { return m_kind != Kind::paper && m_kind != Kind::gradient; }

    QString identifier() const;
    // The appearance the theme forces; none for adaptive, which follows the system.
    std::optional<ColorScheme> colorScheme() const;
    // The forced scheme when there is one, else the given one.
    ColorScheme effectiveScheme(ColorScheme environmentScheme) const
    {
        return colorScheme().value_or(environmentScheme);
    }
    QString displayName() const;

    // Palette.
    ThemeBaseColor baseRGBA(ColorScheme scheme) const;
    std::optional<ThemeRGBA> surfaceInk() const;
    std::optional<ThemeRGBA> surfaceOnInk() const;
    ThemePalette derivedPalette(ColorScheme scheme) const;
    ThemePalette inkPalette(ColorScheme scheme) const;

    // Fill.
    Fill fill(ColorScheme scheme) const;
    ThemeRGBA surfaceColor(ColorScheme scheme) const;
    static const ThemeRGBA& lightDefaultColor();
    static const ThemeRGBA& darkDefaultColor();

    bool operator==(const AppTheme&) const = default;

private:
    AppTheme(Kind kind, QString id) : m_kind(kind), m_id(std::move(id)) {}

    Kind m_kind = Kind::adaptive;
    QString m_id;
};

size_t qHash(const AppTheme& theme, size_t seed = 0);

} // namespace tev

Q_DECLARE_METATYPE(tev::AppTheme)
