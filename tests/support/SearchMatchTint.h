#pragma once

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QColor>
#include <gtest/gtest.h>

namespace tev::testsupport {

// The tint under the words a search matched, wherever it is drawn: the theme's own ink when it
// has one, else a dark ink on light paper or a light one on dark, at a fifth of full strength
// (about a third with increased contrast).
inline void expectSearchMatchTintRule()
{
    const AppTheme gradient = AppTheme::gradient(QStringLiteral("dusk"));
    ASSERT_TRUE(gradient.surfaceInk()) << "the cases need a theme with an ink of its own";
    const QColor light(31, 35, 72);
    const QColor dark(255, 240, 240);
    struct Case {
        const char* name;
        AppTheme theme;
        ColorScheme scheme;
        bool increased;
        QColor base;
        double alpha;
    };
    const Case cases[] = {
        {"light fallback", AppTheme::adaptive(), ColorScheme::light, false, light, 0.2},
        {"increased contrast", AppTheme::adaptive(), ColorScheme::light, true, light, 0.32},
        {"dark fallback", AppTheme::adaptive(), ColorScheme::dark, false, dark, 0.2},
        {"forced dark theme", AppTheme::dark(), ColorScheme::light, false, dark, 0.2},
        {"theme ink", gradient, ColorScheme::dark, false, gradient.surfaceInk()->toQColor(), 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThemeEnvironmentValues env;
        env.appTheme = c.theme;
        env.colorScheme = c.scheme;
        env.increasedContrast = c.increased;
        const QColor tint = macSearchMatchTint(env);
        EXPECT_NEAR(tint.redF(), c.base.redF(), 0.01);
        EXPECT_NEAR(tint.greenF(), c.base.greenF(), 0.01);
        EXPECT_NEAR(tint.blueF(), c.base.blueF(), 0.01);
        EXPECT_NEAR(tint.alphaF(), c.base.alphaF() * c.alpha, 0.01);
    }
}

} // namespace tev::testsupport
