#include "TevMac/Theme/AppTheme.h"
#include "TevMac/Theme/ThemeNSColors.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {

const ThemeRGBA defaultInkLight = ThemeRGBA::srgb(31.0 / 255, 35.0 / 255, 72.0 / 255);
const ThemeRGBA defaultInkDark = ThemeRGBA::srgb(1.0, 240.0 / 255, 240.0 / 255);

ThemeEnvironmentValues environment(AppTheme theme, ColorScheme scheme = ColorScheme::light, bool onInk = false,
    bool increasedContrast = false)
{
    return ThemeEnvironmentValues { std::move(theme), onInk, scheme, increasedContrast };
}

TEST(ThemeShapeStyles, DefaultInkFollowsTheWindowScheme)
{
    EXPECT_EQ(ThemeInkStyle {}.resolve(environment(AppTheme::adaptive(), ColorScheme::light)), defaultInkLight);
    EXPECT_EQ(ThemeInkStyle {}.resolve(environment(AppTheme::adaptive(), ColorScheme::dark)), defaultInkDark);
    EXPECT_EQ(ThemeInkStyle {}.resolve(ThemeEnvironmentValues {}), defaultInkLight);
    // A pinned Default forces its scheme whatever the window's.
    EXPECT_EQ(ThemeInkStyle {}.resolve(environment(AppTheme::dark(), ColorScheme::light)), defaultInkDark);
}

TEST(ThemeShapeStyles, InkContentFlipsInkAndBrand)
{
    const AppTheme ivory = AppTheme::paper("ivory");
    const ThemeRGBA ink = ThemeRGBA::p3(0.27, 0.14, 0.06);
    const ThemeRGBA onInk = ThemeRGBA::p3(0.99, 0.96, 0.9);
    const ThemeEnvironmentValues paper = environment(ivory);
    const ThemeEnvironmentValues inked = environment(ivory, ColorScheme::light, true);

    EXPECT_EQ(ThemeInkStyle {}.resolve(paper), ink);
    EXPECT_EQ(ThemeInkStyle {}.resolve(inked), onInk);
    EXPECT_EQ(ThemeBrandStyle {}.resolve(paper), ink);
    EXPECT_EQ(ThemeBrandStyle {}.resolve(inked), onInk);
    EXPECT_EQ(ThemeOnBrandStyle {}.resolve(paper), onInk);
    EXPECT_EQ(ThemeOnBrandStyle {}.resolve(inked), ink);
    EXPECT_EQ(ThemeOnTileStyle {}.resolve(inked), ink);
    EXPECT_EQ(ThemeOnInkStyle {}.resolve(paper), onInk);
    EXPECT_EQ(ThemeOnInkStyle {}.resolve(inked), onInk);
    EXPECT_EQ(ThemeInkSurfaceStyle {}.resolve(inked), ink);
}

TEST(ThemeShapeStyles, ReadAndMetaSoftenUnlessContrastIsIncreased)
{
    const AppTheme ivory = AppTheme::paper("ivory");
    const ThemeRGBA ink = ThemeRGBA::p3(0.27, 0.14, 0.06);
    EXPECT_EQ(ThemeInkReadStyle {}.resolve(environment(ivory)), ink.withOpacity(0.8));
    EXPECT_EQ(ThemeInkReadStyle {}.resolve(environment(ivory, ColorScheme::light, false, true)), ink);
    EXPECT_EQ(ThemeInkMetaStyle {}.resolve(environment(ivory)), ink.withOpacity(0.66));
    EXPECT_EQ(ThemeInkMetaStyle {}.resolve(environment(ivory, ColorScheme::light, false, true)), ink.withOpacity(0.8));
}

TEST(ThemeShapeStyles, TileOpacity)
{
    struct Case {
        double boost;
        bool dimmed;
        bool increasedContrast;
        double opacity;
    };
    const Case cases[] = {
        { 0, false, false, 1.0 },
        { -0.5, false, false, 1.0 },
        { 0, true, false, 0.6 },
        { 0, true, true, 0.8 },
        { 0.5, true, false, 1.0 },
        { 0.3, true, false, 0.9 },
        { 0.2, true, true, 1.0 },
    };
    const AppTheme ivory = AppTheme::paper("ivory");
    for (const Case& c : cases) {
        const ThemeEnvironmentValues env = environment(ivory, ColorScheme::light, false, c.increasedContrast);
        const ThemeTileStyle style { c.boost, c.dimmed };
        EXPECT_NEAR(style.opacity(env), c.opacity, 1e-12) << c.boost << " " << c.dimmed << " " << c.increasedContrast;
        EXPECT_NEAR(style.resolve(env).a, c.opacity, 1e-12);
    }
}

TEST(ThemeShapeStyles, DarkPaperKeepsItsInkInAnyWindow)
{
    const AppTheme scarlet = AppTheme::paper("scarlet");
    for (ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        EXPECT_EQ(ThemeInkStyle {}.resolve(environment(scarlet, scheme)), ThemeRGBA::p3(0.99, 0.92, 0.91));
        const ThemeRGBA accent = ThemeAccentStyle {}.resolve(environment(scarlet, scheme));
        EXPECT_NEAR(accent.r, 0.32, 1e-4);
        EXPECT_NEAR(accent.g, 0.0414, 1e-4);
        EXPECT_NEAR(accent.b, 0.0341, 1e-4);
        EXPECT_EQ(accent.space, ThemeColorSpace::sRGB);
        EXPECT_EQ(ThemeOnAccentStyle {}.resolve(environment(scarlet, scheme)), ThemeRGBA::p3(0.99, 0.92, 0.91));
    }
}

TEST(ThemeFill, ChoosesSolidOrGradient)
{
    EXPECT_EQ(AppTheme::gradient("nothing").fill(ColorScheme::dark),
        AppTheme::Fill::solid(ThemeRGBA::p3(0.98, 0.96, 0.91), SurfaceMode::light));
    EXPECT_EQ(AppTheme::paper("scarlet").fill(ColorScheme::light),
        AppTheme::Fill::solid(ThemeRGBA::p3(0.48, 0.12, 0.09), SurfaceMode::dark));
    EXPECT_EQ(AppTheme::gradient("aurora").fill(ColorScheme::light), AppTheme::Fill::gradient(*GradientSpec::byId("aurora")));
    EXPECT_EQ(AppTheme::adaptive().fill(ColorScheme::dark), AppTheme::Fill::solid(AppTheme::darkDefaultColor(), SurfaceMode::dark));
    EXPECT_EQ(AppTheme::adaptive().fill(ColorScheme::light), AppTheme::Fill::solid(AppTheme::lightDefaultColor(), SurfaceMode::light));
    EXPECT_EQ(AppTheme::light().fill(ColorScheme::dark), AppTheme::Fill::solid(AppTheme::lightDefaultColor(), SurfaceMode::light));
    EXPECT_NE(AppTheme::Fill::solid(AppTheme::lightDefaultColor(), SurfaceMode::light),
        AppTheme::Fill::solid(AppTheme::lightDefaultColor(), SurfaceMode::dark));
}

TEST(ThemeFill, SurfaceColourStandsForTheWholeSurface)
{
    EXPECT_EQ(AppTheme::adaptive().surfaceColor(ColorScheme::dark), AppTheme::darkDefaultColor());
    EXPECT_EQ(AppTheme::dark().surfaceColor(ColorScheme::light), AppTheme::darkDefaultColor());
    EXPECT_EQ(AppTheme::paper("sky").surfaceColor(ColorScheme::dark), ThemeRGBA::p3(0.9, 0.95, 0.99));
    EXPECT_EQ(AppTheme::gradient("nebula").surfaceColor(ColorScheme::light), ThemeRGBA::p3(0.43, 0.09, 0.3));
    EXPECT_EQ(AppTheme::gradient("dawn").surfaceColor(ColorScheme::light), GradientSpec::byId("dawn")->middleColor());
    EXPECT_EQ(AppTheme::gradient("dawn").surfaceColor(ColorScheme::light).space, ThemeColorSpace::sRGB);
}

class ThemeNSColorsTest : public ::testing::Test {
protected:
    void TearDown() override { ThemeNSColors::setCurrent(AppTheme::adaptive(), std::nullopt, std::nullopt); }
};

TEST_F(ThemeNSColorsTest, StartsAsTheDefault)
{
    EXPECT_EQ(ThemeNSColors::currentTheme(), AppTheme::adaptive());
    EXPECT_EQ(ThemeNSColors::ink(ColorScheme::light), defaultInkLight);
    EXPECT_EQ(ThemeNSColors::ink(ColorScheme::dark), defaultInkDark);
    EXPECT_EQ(ThemeNSColors::onBrand(ColorScheme::dark), defaultInkLight);
}

TEST_F(ThemeNSColorsTest, FollowTheCachedTheme)
{
    const AppTheme scarlet = AppTheme::paper("scarlet");
    ThemeNSColors::setCurrent(scarlet, scarlet.surfaceInk(), scarlet.surfaceOnInk());
    EXPECT_EQ(ThemeNSColors::ink(ColorScheme::light), ThemeRGBA::p3(0.99, 0.92, 0.91));
    EXPECT_EQ(ThemeNSColors::accent(ColorScheme::dark), scarlet.derivedPalette(ColorScheme::dark).accent);
    EXPECT_EQ(ThemeNSColors::brand(ColorScheme::dark, false), ThemeRGBA::p3(0.99, 0.92, 0.91, 1.0));
    EXPECT_EQ(ThemeNSColors::brand(ColorScheme::dark, true), ThemeRGBA::p3(0.99, 0.92, 0.91, 0.6));
    EXPECT_EQ(ThemeNSColors::onBrand(ColorScheme::dark), ThemeRGBA::p3(0.4, 0.01, 0.0));
}

} // namespace
