#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacRowFocusInk.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {

ThemeEnvironmentValues kitEnv(AppTheme theme, ColorScheme scheme, bool onInk = false, bool contrast = false)
{
    ThemeEnvironmentValues env;
    env.appTheme = theme;
    env.colorScheme = scheme;
    env.tevOnInk = onInk;
    env.increasedContrast = contrast;
    return env;
}

void expectColor(const ThemeRGBA& actual, double r, double g, double b, double a)
{
    EXPECT_NEAR(actual.r, r, 1e-9);
    EXPECT_NEAR(actual.g, g, 1e-9);
    EXPECT_NEAR(actual.b, b, 1e-9);
    EXPECT_NEAR(actual.a, a, 1e-9);
}

const double navyR = 31 / 255.0, navyG = 35 / 255.0, navyB = 72 / 255.0;
const double warmG = 240 / 255.0;

} // namespace

TEST(MacKitStyles, WashBoostRaisesOnlyUnderIncreasedContrast)
{
    struct Case {
        double in;
        double boosted;
    };
    for (const Case& c : { Case { 0, 0 }, Case { 0.1, 0.16 }, Case { 0.2, 0.32 }, Case { 0.4, 0.6 }, Case { 0.5, 0.6 },
             Case { 0.7, 0.7 }, Case { 0.8, 0.8 } }) {
        EXPECT_NEAR(macWashBoost(c.in, true), c.boosted, 1e-12) << c.in;
        EXPECT_EQ(macWashBoost(c.in, false), c.in);
    }
}

TEST(MacKitStyles, InkColoursByThemeSchemeAndInk)
{
    // Default inks swap with the scheme and on ink; a forced scheme wins over the environment.
    expectColor(macInkColor(AppTheme::adaptive(), ColorScheme::light, false), navyR, navyG, navyB, 1);
    expectColor(macInkColor(AppTheme::adaptive(), ColorScheme::dark, false), 1, warmG, warmG, 1);
    expectColor(macInkColor(AppTheme::adaptive(), ColorScheme::light, true), 1, warmG, warmG, 1);
    expectColor(macInkColor(AppTheme::dark(), ColorScheme::light, false), 1, warmG, warmG, 1);
    // A surface's own ink stays in its own colour space.
    const ThemeRGBA ivory = macInkColor(AppTheme::paper("ivory"), ColorScheme::dark, false);
    EXPECT_EQ(ivory.space, ThemeColorSpace::displayP3);
    expectColor(ivory, 0.27, 0.14, 0.06, 1);
    const ThemeRGBA faint = macFaintInkColor(ColorScheme::light, true, AppTheme::paper("ivory"));
    EXPECT_EQ(faint.space, ThemeColorSpace::displayP3);
    EXPECT_DOUBLE_EQ(faint.a, 0.66);
    EXPECT_DOUBLE_EQ(macFaintInkColor(ColorScheme::dark, false, AppTheme::adaptive()).a, 0.52);
}

TEST(MacKitStyles, StyleColoursFollowSchemeContrastAndInk)
{
    const AppTheme light = AppTheme::light();
    const ThemeRGBA accent = light.derivedPalette(ColorScheme::light).accent;
    // Washes: the accent off ink; on ink the on-ink colour at 45 % of the boosted opacity.
    EXPECT_EQ((MacWashStyle { 0.2 }.resolve(kitEnv(light, ColorScheme::light))), accent.withOpacity(0.2));
    expectColor(MacWashStyle { 0.2 }.resolve(kitEnv(light, ColorScheme::light, true, true)), 1, warmG, warmG,
        0.32 * 0.45);
    EXPECT_NEAR(MacWashStyle { 0.2 }.resolve(kitEnv(light, ColorScheme::light, true, true)).a, 0.144, 1e-12);
    // The control wash is the wash on light paper and on ink, a fixed light veil on dark paper.
    EXPECT_EQ((MacControlWashStyle { 0.28, true }.resolve(kitEnv(light, ColorScheme::light))), accent.withOpacity(0.28));
    expectColor(MacControlWashStyle { 0.28, true }.resolve(kitEnv(AppTheme::dark(), ColorScheme::dark)), 1, warmG, warmG, 0.13);
    expectColor(MacControlWashStyle { 0.9, false }.resolve(kitEnv(AppTheme::dark(), ColorScheme::dark, false, true)), 1,
        warmG, warmG, 0.144);
    EXPECT_EQ((MacControlWashStyle { 0.28, false }.resolve(kitEnv(AppTheme::dark(), ColorScheme::dark, true))),
        (MacWashStyle { 0.28 }.resolve(kitEnv(AppTheme::dark(), ColorScheme::dark, true))));
    // Marks swap on ink.
    expectColor(MacMarkStyle {}.resolve(kitEnv(light, ColorScheme::light)), navyR, navyG, navyB, 1);
    expectColor(MacOnMarkStyle {}.resolve(kitEnv(light, ColorScheme::light)), 1, warmG, warmG, 1);
    expectColor(MacMarkStyle {}.resolve(kitEnv(light, ColorScheme::light, true)), 1, warmG, warmG, 1);
    // Reduced-strength inks.
    struct Case {
        ThemeRGBA (*resolve)(const ThemeEnvironmentValues&);
        double normal;
        double increased;
    };
    const Case cases[] = {
        { [](const ThemeEnvironmentValues& e) { return MacStruckInkStyle {}.resolve(e); }, 0.6, 0.8 },
        { [](const ThemeEnvironmentValues& e) { return MacFaintInkStyle {}.resolve(e); }, 0.52, 0.66 },
        { [](const ThemeEnvironmentValues& e) { return MacPromptInkStyle {}.resolve(e); }, 0.3071796769724491, 0.41690481051547 },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.resolve(kitEnv(light, ColorScheme::light)).a, c.normal);
        EXPECT_DOUBLE_EQ(c.resolve(kitEnv(light, ColorScheme::light, false, true)).a, c.increased);
    }
}

TEST(MacKitStyles, PaperPlateAndShadowsByTheme)
{
    // Gradients get a white veil, light papers their own colour, dark papers a lifted tone.
    expectColor(MacPaperStyle {}.resolve(kitEnv(AppTheme::gradient("dawn"), ColorScheme::light)), 1, 1, 1, 0.5);
    expectColor(MacPaperStyle {}.resolve(kitEnv(AppTheme::gradient("dusk"), ColorScheme::light)), 1, 1, 1, 0.14);
    const AppTheme ivory = AppTheme::paper("ivory");
    EXPECT_EQ(MacPaperStyle {}.resolve(kitEnv(ivory, ColorScheme::light)), ivory.fill(ColorScheme::light).color);
    const AppTheme scarlet = AppTheme::paper("scarlet");
    const ThemeRGBA base = scarlet.baseRGBA(ColorScheme::dark).color;
    const ThemeRGBA accent = scarlet.derivedPalette(ColorScheme::dark).accent;
    for (bool contrast : { false, true }) {
        const double t = contrast ? 0.6 : 0.42;
        const ThemeRGBA b = base.convertedToSRGB();
        const ThemeRGBA a = accent.convertedToSRGB();
        auto lifted = [&](double x, double y) {
            const double mix = x * (1 - t) + y * t;
            return mix + (1 - mix) * 0.14;
        };
        expectColor(MacPaperStyle {}.resolve(kitEnv(scarlet, ColorScheme::dark, false, contrast)), lifted(b.r, a.r),
            lifted(b.g, a.g), lifted(b.b, a.b), base.a);
    }
    // The ink shadow: black at 0.45 under a theme that forces dark, the light ink otherwise.
    expectColor(macInkShadowColor(kitEnv(AppTheme::dark(), ColorScheme::light), 0.16), 0, 0, 0, 0.45);
    expectColor(macInkShadowColor(kitEnv(AppTheme::light(), ColorScheme::dark), 0.16), navyR, navyG, navyB, 0.16);
    EXPECT_EQ(macInkShadowColor(kitEnv(ivory, ColorScheme::light), 0.16).space, ThemeColorSpace::displayP3);
}

TEST(MacRowFocusInk, VeilOpacitySearch)
{
    const ThemeRGBA white = ThemeRGBA::srgb(1, 1, 1);
    const ThemeRGBA navy = ThemeRGBA::srgb(navyR, navyG, navyB);
    const ThemeRGBA darkPaper = ThemeRGBA::srgb(0.13, 0.10, 0.08);
    const ThemeRGBA warm = ThemeRGBA::srgb(1, warmG, warmG);
    const ThemeRGBA darkAccent = ThemeRGBA::srgb(0.05, 0.04, 0.03);
    // Ink and accent on the same side of the backdrop: no search.
    EXPECT_DOUBLE_EQ(macSelectionVeilOpacity(white, navy, ThemeRGBA::srgb(0.8, 0.8, 0.7), false), 0.10);
    // A dark paper with a darker accent and a light ink is searched, within the bounds.
    for (bool contrast : { false, true }) {
        const double v = macSelectionVeilOpacity(darkPaper, warm, darkAccent, contrast);
        EXPECT_GE(v, 0.10);
        EXPECT_LE(v, contrast ? 0.32 : 0.20);
        const double steps = v * 100;
        EXPECT_NEAR(steps, std::round(steps), 1e-9);
    }
    // Equal luminance counts as "not lighter": with a darker accent both sit on one side.
    EXPECT_DOUBLE_EQ(macSelectionVeilOpacity(navy, navy, ThemeRGBA::srgb(0, 0, 0), false), 0.10);
    EXPECT_GT(macSelectionVeilOpacity(navy, navy, white, false), 0.10);
    // Luminance clamps components outside 0...1.
    EXPECT_DOUBLE_EQ(macRelativeLuminance(ThemeRGBA::srgb(1.3, 1.2, 1.5)), 1.0);
    EXPECT_DOUBLE_EQ(macRelativeLuminance(ThemeRGBA::srgb(-0.2, -1, 0)), 0.0);
}

TEST(MacRowFocusInk, BackdropsAndPanelTint)
{
    const QList<ThemeRGBA> gradient = macRowBackdrops(AppTheme::gradient("dawn"), ColorScheme::light, false, false);
    ASSERT_EQ(gradient.size(), 2);
    EXPECT_EQ(gradient[0].space, ThemeColorSpace::displayP3); // off a panel: unchanged
    const QList<ThemeRGBA> onPanel = macRowBackdrops(AppTheme::dark(), ColorScheme::dark, true, true);
    ASSERT_EQ(onPanel.size(), 1);
    EXPECT_EQ(onPanel[0].space, ThemeColorSpace::sRGB);
    EXPECT_DOUBLE_EQ(onPanel[0].a, 1);
    const ThemeRGBA base = AppTheme::dark().baseRGBA(ColorScheme::dark).color.convertedToSRGB();
    EXPECT_NEAR(onPanel[0].r, base.r * (1 - 0.096) + 0.096, 1e-12);
}

TEST(MacRowSurface, WashAndVeilByState)
{
    struct Case {
        MacRowState state;
        double wash;
        bool veil;
    };
    MacRowState selected;
    selected.isSelected = true;
    selected.isKeyFocused = true;
    MacRowState notKey = selected;
    notKey.windowIsKey = false;
    MacRowState typing = selected;
    typing.isTyping = true;
    MacRowState typingRaised = typing;
    typingRaised.isRaised = true;
    MacRowState hovered;
    hovered.hovering = true;
    const Case cases[] = {
        { selected, 0.4, true },
        { notKey, 0.28, false },
        { typing, 0, false },
        { typingRaised, 0.28, false },
        { hovered, 0.2, false },
        { MacRowState {}, 0, false },
    };
    const ThemeEnvironmentValues env = kitEnv(AppTheme::dark(), ColorScheme::dark);
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(macRowWashOpacity(c.state), c.wash);
        EXPECT_EQ(macRowKeySelectionOpacity(c.state, env, false) > 0, c.veil);
    }
    EXPECT_FALSE(macRowEdgeShows(typing));
    EXPECT_TRUE(macRowEdgeShows(typingRaised));
    EXPECT_DOUBLE_EQ(macRowKeySelectionOpacity(selected, kitEnv(AppTheme::light(), ColorScheme::light, true), false), 0.1);
    const MacRowShape top = MacRowShape::forEdges(MacInkRowEdges { MacInkRowEdges::top }, 14);
    EXPECT_EQ(top.topRadius, 14);
    EXPECT_EQ(top.bottomRadius, 9);
    EXPECT_EQ(top.topPadding, 6.5);
    EXPECT_EQ(top.topHairline, 0);
    EXPECT_EQ(top.bottomHairline, 0.5);
}
