#include "TevMac/Theme/AppTheme.h"
#include "TevMac/Theme/PaperSpec.h"

#include <QColorSpace>
#include <QColorTransform>
#include <gtest/gtest.h>

using namespace tev;

namespace {

void expectNear(const ThemeRGBA& actual, double r, double g, double b, ThemeColorSpace space, double tolerance = 1e-4)
{
    EXPECT_NEAR(actual.r, r, tolerance);
    EXPECT_NEAR(actual.g, g, tolerance);
    EXPECT_NEAR(actual.b, b, tolerance);
    EXPECT_EQ(actual.space, space);
}

TEST(ThemeColorConversion, SRGBPassesThroughUnchanged)
{
    const ThemeRGBA color = ThemeRGBA::srgb(1.5, -0.2, 0.3, 0.4);
    EXPECT_EQ(color.convertedToSRGB(), color);
}

TEST(ThemeColorConversion, DisplayP3KeepsExtendedRange)
{
    const ThemeRGBA red = ThemeRGBA::p3(1, 0, 0, 0.5).convertedToSRGB();
    expectNear(red, 1.0931, -0.2268, -0.1501, ThemeColorSpace::sRGB);
    EXPECT_EQ(red.a, 0.5);
    // Out-of-range P3 input is clamped before conversion.
    EXPECT_EQ(ThemeRGBA::p3(1.7, -0.3, 0.0).convertedToSRGB(), red.withOpacity(2.0));
    const ThemeRGBA white = ThemeRGBA::p3(1, 1, 1).convertedToSRGB();
    expectNear(white, 1, 1, 1, ThemeColorSpace::sRGB, 1e-6);
    expectNear(ThemeRGBA::p3(0, 0, 0).convertedToSRGB(), 0, 0, 0, ThemeColorSpace::sRGB, 1e-12);
}

// Qt's colour management agrees with our arithmetic wherever the result is in gamut.
TEST(ThemeColorConversion, AgreesWithQtForInGamutLibraryColours)
{
    const QColorTransform toSRGB = QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb);
    QList<ThemeRGBA> colors;
    for (const PaperSpec& paper : PaperSpec::all())
        colors << paper.base;
    for (const GradientSpec& gradient : GradientSpec::all())
        colors << gradient.stops;
    int compared = 0;
    for (const ThemeRGBA& color : colors) {
        const ThemeRGBA ours = color.convertedToSRGB();
        if (std::min({ ours.r, ours.g, ours.b }) < 0 || std::max({ ours.r, ours.g, ours.b }) > 1)
            continue;
        const QColor qt = toSRGB.map(QColor::fromRgbF(float(color.r), float(color.g), float(color.b)));
        expectNear(ours, qt.redF(), qt.greenF(), qt.blueF(), ThemeColorSpace::sRGB, 2e-3);
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(ThemeColorConversion, DrawingClampsOnlyAtTheEnd)
{
    const QColor drawn = ThemeRGBA::p3(1, 0, 0).toQColor();
    EXPECT_EQ(drawn.red(), 255);
    EXPECT_EQ(drawn.green(), 0);
    EXPECT_EQ(drawn.blue(), 0);
}

TEST(ThemeColorConversion, HueSaturationBrightnessRoundTrip)
{
    const ThemeHSB hsb = ThemeRGBA::srgb(0.2, 0.4, 0.8).hsb();
    EXPECT_NEAR(hsb.hue, 0.6111, 1e-4);
    EXPECT_NEAR(hsb.saturation, 0.75, 1e-12);
    EXPECT_NEAR(hsb.brightness, 0.8, 1e-12);
    expectNear(ThemeRGBA::fromHSB(hsb.hue, hsb.saturation, hsb.brightness), 0.2, 0.4, 0.8, ThemeColorSpace::sRGB, 1e-12);
    const ThemeHSB grey = ThemeRGBA::srgb(0.5, 0.5, 0.5).hsb();
    EXPECT_EQ(grey.hue, 0);
    EXPECT_EQ(grey.saturation, 0);
    EXPECT_EQ(ThemeRGBA::srgb(0, 0, 0).hsb().saturation, 0);
    // Hue wraps; a hue of exactly 1 is the same as 0.
    EXPECT_EQ(ThemeRGBA::fromHSB(1.0, 1, 1), ThemeRGBA::fromHSB(0.0, 1, 1));
    EXPECT_NEAR(ThemeRGBA::srgb(1, 0, 0.5).hsb().hue, 0.9167, 1e-4);
}

TEST(GradientMiddleColor, DependsOnStopCount)
{
    GradientSpec gradientSpec;
    EXPECT_EQ(gradientSpec.middleColor(), ThemeRGBA::p3(1, 1, 1, 1));
    gradientSpec.stops = { ThemeRGBA::p3(0.1, 0.2, 0.3), ThemeRGBA::p3(0.4, 0.5, 0.6), ThemeRGBA::p3(0.7, 0.8, 0.9) };
    EXPECT_EQ(gradientSpec.middleColor(), ThemeRGBA::p3(0.4, 0.5, 0.6));
    gradientSpec.stops = { ThemeRGBA::p3(1, 0, 0), ThemeRGBA::srgb(0.2, 0.4, 0.6, 0.3) };
    const ThemeRGBA red = ThemeRGBA::p3(1, 0, 0).convertedToSRGB();
    const ThemeRGBA middle = gradientSpec.middleColor();
    expectNear(middle, (red.r + 0.2) / 2, (red.g + 0.4) / 2, (red.b + 0.6) / 2, ThemeColorSpace::sRGB, 1e-12);
    EXPECT_EQ(middle.a, 1.0);
}

struct WorkedValue {
    AppTheme theme;
    ColorScheme scheme;
    bool baseKnown;
    double base[3];
    double hsb[3];
    double accent[3];
};

TEST(DerivedPalette, MatchesWorkedValues)
{
    const WorkedValue cases[] = {
        { AppTheme::paper("ivory"), ColorScheme::light, true, { 0.9844, 0.9591, 0.9045 }, { 0.114, 0.0812, 0.9844 }, { 0.8444, 0.7765, 0.6297 } },
        { AppTheme::paper("sky"), ColorScheme::light, true, { 0.8882, 0.952, 0.9947 }, { 0.5668, 0.107, 0.9947 }, { 0.5983, 0.7519, 0.8547 } },
        { AppTheme::paper("rose"), ColorScheme::light, true, { 1.0265, 0.7907, 0.8288 }, { 0.9731, 0.2298, 1.0265 }, { 0.8865, 0.6206, 0.6635 } },
        { AppTheme::paper("espresso"), ColorScheme::dark, true, { 0.1359, 0.0986, 0.077 }, { 0.0611, 0.4335, 0.1359 }, { 0.2859, 0.2074, 0.1619 } },
        { AppTheme::paper("scarlet"), ColorScheme::dark, true, { 0.5241, 0.0678, 0.0558 }, { 0.0043, 0.8935, 0.5241 }, { 0.32, 0.0414, 0.0341 } },
        { AppTheme::paper("cobalt"), ColorScheme::dark, true, { 0.0176, 0.2035, 0.5402 }, { 0.6074, 0.9675, 0.5402 }, { 0.0104, 0.1205, 0.32 } },
        { AppTheme::adaptive(), ColorScheme::light, false, {}, {}, { 0.87, 0.841, 0.7656 } },
        { AppTheme::adaptive(), ColorScheme::dark, true, { 0.1359, 0.0986, 0.077 }, { 0.0611, 0.4335, 0.1359 }, { 0.2859, 0.2074, 0.1619 } },
        // The pinned light Default given the dark scheme skips the Default's own rule.
        { AppTheme::light(), ColorScheme::dark, true, { 0.9844, 0.9591, 0.8934 }, { 0.1204, 0.0925, 0.9844 }, { 0.8444, 0.7798, 0.6116 } },
    };
    for (const WorkedValue& c : cases) {
        SCOPED_TRACE(c.theme.identifier().toStdString() + (c.scheme == ColorScheme::dark ? " dark" : " light"));
        if (c.baseKnown) {
            const ThemeRGBA base = c.theme.baseRGBA(c.scheme).color.convertedToSRGB();
            expectNear(base, c.base[0], c.base[1], c.base[2], ThemeColorSpace::sRGB);
            const ThemeHSB hsb = base.hsb();
            EXPECT_NEAR(hsb.hue, c.hsb[0], 1e-4);
            EXPECT_NEAR(hsb.saturation, c.hsb[1], 1e-4);
            EXPECT_NEAR(hsb.brightness, c.hsb[2], 1e-4);
        }
        expectNear(c.theme.derivedPalette(c.scheme).accent, c.accent[0], c.accent[1], c.accent[2], ThemeColorSpace::sRGB);
    }
}

TEST(DerivedPalette, InkColoursFollowTheGround)
{
    const ThemePalette ivory = AppTheme::paper("ivory").derivedPalette(ColorScheme::light);
    EXPECT_EQ(ivory.onAccent, ThemeRGBA::p3(0.27, 0.14, 0.06));
    EXPECT_EQ(ivory.ink, ThemeRGBA::p3(0.12, 0.14, 0.28));
    EXPECT_EQ(ivory.onInk, ThemeRGBA::p3(0.99, 0.98, 0.97));

    const ThemePalette scarlet = AppTheme::paper("scarlet").derivedPalette(ColorScheme::dark);
    EXPECT_EQ(scarlet.onAccent, ThemeRGBA::p3(0.99, 0.92, 0.91));
    EXPECT_EQ(scarlet.ink, ThemeRGBA::p3(0.99, 0.92, 0.91));
    EXPECT_EQ(scarlet.onInk, ThemeRGBA::p3(0.4, 0.01, 0.0));

    // The dark Default has no surface ink: warm ink on it, navy ink drawn on that.
    const ThemePalette dark = AppTheme::dark().derivedPalette(ColorScheme::dark);
    EXPECT_EQ(dark.ink, ThemeRGBA::p3(1.0, 0.941, 0.941));
    EXPECT_EQ(dark.onInk, ThemeRGBA::p3(0.12, 0.14, 0.28));
}

TEST(DerivedPalette, CottonHasAFixedAccent)
{
    for (ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        const ThemePalette cotton = AppTheme::paper("cotton").derivedPalette(scheme);
        EXPECT_EQ(cotton.accent, ThemeRGBA::srgb(0.89, 0.898, 0.922));
        EXPECT_EQ(cotton.onAccent, ThemeRGBA::p3(0.12, 0.14, 0.28));
    }
}

TEST(DerivedPalette, EveryLibrarySurfaceGivesAFiniteAccent)
{
    QList<AppTheme> themes;
    for (const PaperSpec& paper : PaperSpec::all())
        themes << AppTheme::paper(paper.id);
    for (const GradientSpec& gradient : GradientSpec::all())
        themes << AppTheme::gradient(gradient.id);
    for (const AppTheme& theme : themes) {
        const ThemeRGBA accent = theme.derivedPalette(*theme.colorScheme()).accent;
        EXPECT_TRUE(std::isfinite(accent.r) && std::isfinite(accent.g) && std::isfinite(accent.b))
            << theme.identifier().toStdString();
        EXPECT_TRUE(theme.surfaceInk().has_value()) << theme.identifier().toStdString();
        EXPECT_TRUE(theme.surfaceOnInk().has_value()) << theme.identifier().toStdString();
    }
}

TEST(BaseColor, UnknownIdsFallBackToIvory)
{
    const ThemeBaseColor ivory { ThemeRGBA::p3(0.98, 0.96, 0.91), false };
    EXPECT_EQ(AppTheme::paper("nothing").baseRGBA(ColorScheme::dark), ivory);
    EXPECT_EQ(AppTheme::gradient("nothing").baseRGBA(ColorScheme::dark), ivory);
    EXPECT_EQ(AppTheme::gradient("nebula").baseRGBA(ColorScheme::light),
        (ThemeBaseColor { ThemeRGBA::p3(0.43, 0.09, 0.3), true }));
    EXPECT_FALSE(AppTheme::paper("nothing").surfaceInk().has_value());
    EXPECT_FALSE(AppTheme::adaptive().surfaceInk().has_value());
    EXPECT_FALSE(AppTheme::gradient("ivory").surfaceInk().has_value());
}

TEST(InkPalette, DefaultUsesSRGBInksPerScheme)
{
    const ThemeRGBA light = ThemeRGBA::srgb(0.12156862745098039, 0.13725490196078433, 0.2823529411764706);
    const ThemeRGBA dark = ThemeRGBA::srgb(1.0, 0.9411764705882353, 0.9411764705882353);
    EXPECT_EQ(AppTheme::adaptive().inkPalette(ColorScheme::dark), (ThemePalette { dark, light, dark, light }));
    EXPECT_EQ(AppTheme::adaptive().inkPalette(ColorScheme::light), (ThemePalette { light, dark, light, dark }));
}

TEST(InkPalette, SurfaceInksIgnoreTheScheme)
{
    const ThemeRGBA ink = ThemeRGBA::p3(0.27, 0.14, 0.06);
    const ThemeRGBA onInk = ThemeRGBA::p3(0.99, 0.96, 0.9);
    for (ColorScheme scheme : { ColorScheme::light, ColorScheme::dark })
        EXPECT_EQ(AppTheme::paper("ivory").inkPalette(scheme), (ThemePalette { ink, onInk, ink, onInk }));
}

} // namespace
