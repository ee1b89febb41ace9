// Window columns on a temporary defaults suite: true or absent, never false.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Kit/MacWindowColumns.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace NavColumnsTests {
using namespace tev;
using Column = MacWindowColumns::Column;

struct NavColumnsTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    const QString sidebarKey = QStringLiteral("MacWindowColumns.main.sidebarHidden");
    const QString iconsKey = QStringLiteral("MacWindowColumns.main.sidebarIconsOnly");

    bool has(const QString& key) const { return defaults->object(key).isValid(); }
};

TEST_F(NavColumnsTest, FreshInstallShowsEverything)
{
    MacWindowColumns columns(QStringLiteral("main"), *defaults);
    EXPECT_TRUE(columns.hidden().isEmpty());
    EXPECT_EQ(columns.sidebarStyle(), MacSidebarStyle::full);
}

TEST_F(NavColumnsTest, ShowingRemovesTheKeyAndStateSurvivesARelaunch)
{
    MacWindowColumns columns(QStringLiteral("main"), *defaults);
    columns.setHidden(Column::noteList, true);
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("MacWindowColumns.main.noteListHidden")));
    columns.setHidden(Column::sidebar, true);
    columns.setHidden(Column::sidebar, false);
    EXPECT_FALSE(has(sidebarKey));
    MacWindowColumns again(QStringLiteral("main"), *defaults);
    EXPECT_EQ(again.hidden(), QSet<Column> { Column::noteList });
}

TEST_F(NavColumnsTest, StylesKeepIconsOnlyUnderHiddenAndFullClearsBoth)
{
    MacWindowColumns columns(QStringLiteral("main"), *defaults);
    columns.setSidebarStyle(MacSidebarStyle::icons);
    columns.setSidebarStyle(MacSidebarStyle::hidden);
    EXPECT_TRUE(has(iconsKey));
    EXPECT_TRUE(has(sidebarKey));
    EXPECT_EQ(columns.sidebarStyle(), MacSidebarStyle::hidden);
    columns.setSidebarStyle(MacSidebarStyle::full);
    EXPECT_FALSE(has(iconsKey));
    EXPECT_FALSE(has(sidebarKey));
}

TEST_F(NavColumnsTest, UnchangedWritesNotifyNobodyAndTouchNothing)
{
    MacWindowColumns columns(QStringLiteral("main"), *defaults);
    QSignalSpy hidden(&columns, &MacWindowColumns::hiddenChanged);
    QSignalSpy icons(&columns, &MacWindowColumns::sidebarIsIconsOnlyChanged);
    QSignalSpy stored(defaults.get(), &UserDefaults::valueChanged);
    columns.setSidebarStyle(MacSidebarStyle::full);
    columns.setHidden(Column::sidebar, false);
    columns.setSidebarIconsOnly(false);
    EXPECT_EQ(hidden.size() + icons.size() + stored.size(), 0);
}

TEST_F(NavColumnsTest, ToggleWhilePeekingAutomaticallyOnlySlides)
{
    MacWindowColumns columns(QStringLiteral("main"), *defaults);
    columns.toggleSidebar(true);
    EXPECT_TRUE(columns.isPeekingSidebar());
    EXPECT_FALSE(has(sidebarKey));
    columns.toggleSidebar(true);
    EXPECT_FALSE(columns.isPeekingSidebar());
}

TEST_F(NavColumnsTest, ToggleDuringAPeekOfTheHiddenStyleLandsIt)
{
    MacWindowColumns columns(QStringLiteral("main"), *defaults);
    columns.setSidebarStyle(MacSidebarStyle::hidden);
    columns.setPeekingSidebar(true);
    columns.toggleSidebar(false);
    EXPECT_TRUE(columns.isLandingSidebarPeek());
    EXPECT_FALSE(columns.isPeekingSidebar());
    EXPECT_FALSE(columns.isHidden(Column::sidebar));
    EXPECT_FALSE(has(sidebarKey));
}

TEST(NavSidebarStyle, RawValues)
{
    EXPECT_EQ(MacSidebarStyles::fromRawValue(QStringLiteral("icons")), MacSidebarStyle::icons);
    EXPECT_FALSE(MacSidebarStyles::fromRawValue(QStringLiteral("Icons")));
    EXPECT_EQ(MacSidebarStyles::title(MacSidebarStyle::icons), QStringLiteral("Icons only"));
}

} // namespace NavColumnsTests
