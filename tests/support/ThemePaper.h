#pragma once

#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <vector>

namespace tev::testsupport {

// A widget that paints a theme's paper, as the window does under its pages: views set on it are
// grabbed over the colours they are really drawn on. Subclasses add the layout they hold.
class ThemePaper : public QWidget {
public:
    ThemePaper() = default;
    ThemePaper(const AppTheme& theme, ColorScheme scheme) { setPaper(theme, scheme); }

    void setPaper(const AppTheme& theme, ColorScheme scheme)
    {
        AppThemeKey::set(this, theme);
        ColorSchemeKey::set(this, scheme);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
        ThemeBackgroundView{env.appTheme, env.colorScheme}.paint(p, QRectF(rect()));
    }
};

// One paper a view is grabbed on.
struct PaperCase {
    const char* name;
    AppTheme theme;
    ColorScheme scheme;
};

// The light, dark and gradient papers, the three every view is grabbed on.
inline std::vector<PaperCase> threePapers()
{
    return {
        {"light", AppTheme::light(), ColorScheme::light},
        {"dark", AppTheme::dark(), ColorScheme::dark},
        {"gradient", AppTheme::gradient("dusk"), ColorScheme::dark},
    };
}

// How far apart two colours are: the sum of their channels' differences.
inline int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace tev::testsupport
