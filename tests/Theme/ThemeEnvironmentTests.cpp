#include "Platform/Foundation/NotificationCenter.h"
#include "TevMac/Theme/ThemeEnvironment.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeNSColors.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QGuiApplication>
#include <QObject>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tev;

namespace {

TEST(ThemeEnvironmentKeys, ReachDescendantsUntilOverridden)
{
    QObject window;
    auto* page = new QObject(&window);
    auto* inkButton = new QObject(page);
    auto* label = new QObject(inkButton);

    EXPECT_EQ(AppThemeKey::read(label), AppTheme::adaptive());
    EXPECT_FALSE(TevOnInkKey::read(label));
    EXPECT_EQ(ColorSchemeKey::read(label), std::nullopt);

    AppThemeKey::set(&window, AppTheme::paper("sky"));
    TevOnInkKey::set(inkButton, true);
    ColorSchemeKey::set(&window, ColorScheme::dark);
    EXPECT_EQ(AppThemeKey::read(label), AppTheme::paper("sky"));
    EXPECT_TRUE(TevOnInkKey::read(label));
    EXPECT_FALSE(TevOnInkKey::read(page));
    EXPECT_EQ(ColorSchemeKey::read(label), ColorScheme::dark);

    AppThemeKey::set(page, AppTheme::gradient("reef"));
    EXPECT_EQ(AppThemeKey::read(label), AppTheme::gradient("reef"));
    EXPECT_EQ(AppThemeKey::read(&window), AppTheme::paper("sky"));
    AppThemeKey::clear(page);
    EXPECT_EQ(AppThemeKey::read(label), AppTheme::paper("sky"));

    const ThemeEnvironmentValues values = ThemeEnvironmentValues::of(label);
    EXPECT_EQ(values.appTheme, AppTheme::paper("sky"));
    EXPECT_TRUE(values.tevOnInk);
    EXPECT_EQ(values.colorScheme, ColorScheme::dark);
    // Sky forces light whatever the window says.
    EXPECT_EQ(values.effectiveScheme(), ColorScheme::light);
    EXPECT_EQ(ThemeInkStyle {}.resolve(values), ThemeRGBA::p3(0.97, 0.98, 1.0));
}

TEST(ThemeEnvironmentKeys, WithoutKeysTheSystemSchemeApplies)
{
    ThemeEnvironment& shared = ThemeEnvironment::shared();
    const ColorScheme before = shared.systemColorScheme();
    QObject view;
    shared.setSystemColorScheme(ColorScheme::dark);
    EXPECT_EQ(ThemeEnvironmentValues::of(&view).colorScheme, ColorScheme::dark);
    EXPECT_EQ(ThemeInkStyle {}.resolve(ThemeEnvironmentValues::of(&view)), ThemeRGBA::srgb(1.0, 240.0 / 255, 240.0 / 255));
    shared.setSystemColorScheme(ColorScheme::light);
    EXPECT_EQ(ThemeEnvironmentValues::of(&view).colorScheme, ColorScheme::light);
    shared.setSystemColorScheme(before);
}

TEST(ThemeEnvironment, SignalsOnlyRealChangesAndRefreshesTextColours)
{
    ThemeEnvironment environment;
    QSignalSpy changed(&environment, &ThemeEnvironment::currentThemeChanged);
    QSignalSpy any(&environment, &ThemeEnvironment::environmentChanged);

    environment.setCurrentTheme(AppTheme::adaptive());
    EXPECT_EQ(changed.count(), 0);

    environment.setCurrentTheme(AppTheme::paper("scarlet"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<AppTheme>(), AppTheme::paper("scarlet"));
    EXPECT_EQ(environment.effectiveScheme(), ColorScheme::dark);
    EXPECT_EQ(ThemeNSColors::currentTheme(), AppTheme::paper("scarlet"));
    EXPECT_EQ(ThemeNSColors::currentInk(), ThemeRGBA::p3(0.99, 0.92, 0.91));
    EXPECT_EQ(ThemeNSColors::currentOnInk(), ThemeRGBA::p3(0.4, 0.01, 0.0));

    environment.setCurrentTheme(AppTheme::paper("scarlet"));
    EXPECT_EQ(changed.count(), 1);

    environment.setIncreasedContrast(true);
    environment.setIncreasedContrast(true);
    EXPECT_EQ(any.count(), 2);

    environment.setCurrentTheme(AppTheme::adaptive());
    EXPECT_EQ(ThemeNSColors::currentInk(), std::nullopt);
}

TEST(ThemeEnvironment, RelaysAndPostsThemeChanged)
{
    NotificationCenter center;
    ThemeEnvironment environment(&center);
    QSignalSpy posted(&environment, &ThemeEnvironment::themeChangedPosted);
    int observed = 0;
    center.addObserver("ThemeChanged", &environment, [&](const Notification& n) {
        EXPECT_EQ(n.object, nullptr);
        ++observed;
    });
    ThemeEnvironment::postThemeChanged(center);
    EXPECT_EQ(observed, 1);
    EXPECT_EQ(posted.count(), 1);
    center.post("SyncEntitiesChanged");
    EXPECT_EQ(posted.count(), 1);
}

TEST(ThemeEnvironment, FollowsTheApplicationPalette)
{
    const QPalette original = QGuiApplication::palette();
    ThemeEnvironment environment;
    QPalette dark(original);
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    EXPECT_EQ(ThemeEnvironment::schemeOfPalette(dark), ColorScheme::dark);
    EXPECT_EQ(ThemeEnvironment::schemeOfPalette(QPalette(Qt::white)), ColorScheme::light);

    environment.setSystemColorScheme(ColorScheme::light);
    QSignalSpy changed(&environment, &ThemeEnvironment::systemColorSchemeChanged);
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(environment.systemColorScheme(), ColorScheme::dark);
    EXPECT_EQ(changed.count(), 1);
    QGuiApplication::setPalette(original);
    EXPECT_EQ(environment.systemColorScheme(), ThemeEnvironment::schemeOfPalette(original));
}

} // namespace
