// Places: raw values, tabs, landings and the launch restore.

#include "TevMac/Models/MacPlace.h"

#include <gtest/gtest.h>

namespace NavPlaceTests {
using namespace tev;

TEST(NavPlace, RawValuesRoundTripAndNothingElseParses)
{
    for (MacPlace place : MacPlaces::all())
        EXPECT_EQ(MacPlaces::fromRawValue(MacPlaces::rawValue(place)), place);
    EXPECT_EQ(MacPlaces::all().size(), 17);
    EXPECT_EQ(MacPlaces::fromRawValue(QStringLiteral("settings")), MacPlace::settings);
    EXPECT_EQ(MacPlaces::fromRawValue(QStringLiteral("countdowns.active")), MacPlace::countdowns);
    for (const char* raw : { "Settings", "settings ", "", "Calendar.today", "notes" })
        EXPECT_FALSE(MacPlaces::fromRawValue(QString::fromLatin1(raw))) << raw;
}

TEST(NavPlace, LandingFollowsTheRememberedPlaceOfTheSameItem)
{
    struct Case {
        MacRailItem item;
        std::optional<MacPlace> remembered;
        MacPlace landing;
    };
    const Case cases[] = {
        { MacRailItem::calendar, std::nullopt, MacPlace::calendarToday },
        { MacRailItem::habits, std::nullopt, MacPlace::habitsToday },
        { MacRailItem::goals, std::nullopt, MacPlace::goals },
        { MacRailItem::notes, std::nullopt, MacPlace::notes },
        { MacRailItem::journal, std::nullopt, MacPlace::journalToday },
        { MacRailItem::goals, MacPlace::countdownsPast, MacPlace::goalsCompleted },
        { MacRailItem::goals, MacPlace::countdowns, MacPlace::goals },
        { MacRailItem::journal, MacPlace::journalMonth, MacPlace::journalToday },
        { MacRailItem::notes, MacPlace::notesDeleted, MacPlace::notesDeleted },
        { MacRailItem::calendar, MacPlace::notes, MacPlace::calendarToday },
        { MacRailItem::calendar, MacPlace::settings, MacPlace::calendarToday },
        { MacRailItem::calendar, MacPlace::calendarMonth, MacPlace::calendarMonth },
    };
    for (const Case& c : cases) {
        MacRememberedPlaces remembered;
        if (c.remembered)
            remembered.insert(c.item, *c.remembered);
        EXPECT_EQ(MacRailItems::landingPlace(c.item, remembered), c.landing)
            << int(c.item) << " " << (c.remembered ? int(*c.remembered) : -1);
    }
}

TEST(NavPlace, RestoreKeepsASavedPlaceOnlyWhenItFoldsToTheChoice)
{
    struct Case {
        std::optional<QString> saved;
        MacPlace current;
        MacPlace restored;
    };
    const Case cases[] = {
        { QStringLiteral("countdowns.active"), MacPlace::goals, MacPlace::countdowns },
        { QStringLiteral("countdowns.active"), MacPlace::calendarToday, MacPlace::calendarToday },
        { QStringLiteral("journal.timeline"), MacPlace::journalToday, MacPlace::journalTimeline },
        { std::nullopt, MacPlace::habitsArchived, MacPlace::habitsArchived },
        { QStringLiteral("nonsense"), MacPlace::notes, MacPlace::notes },
        { QStringLiteral("notes.archived"), MacPlace::notes, MacPlace::notes },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacPlaces::restored(c.saved, c.current), c.restored) << c.saved.value_or(QString()).toStdString();
}

TEST(NavPlace, HomesTitlesAndGroups)
{
    for (MacPlace home : { MacPlace::calendarToday, MacPlace::habitsToday, MacPlace::goals, MacPlace::notes,
                           MacPlace::journalToday })
        EXPECT_TRUE(MacPlaces::isRailItemHome(home));
    for (MacPlace other : { MacPlace::countdowns, MacPlace::journalTimeline, MacPlace::settings, MacPlace::notesArchived })
        EXPECT_FALSE(MacPlaces::isRailItemHome(other));
    EXPECT_EQ(MacPlaces::railTitle(MacPlace::countdownsPast), QStringLiteral("Goals"));
    EXPECT_EQ(MacPlaces::railTitle(MacPlace::journalMonth), QStringLiteral("Journal"));
    EXPECT_EQ(MacPlaces::railTitle(MacPlace::settings), QStringLiteral("Settings"));
    EXPECT_EQ(MacPlaces::title(MacPlace::habitsArchived), QStringLiteral("Archived"));
    EXPECT_EQ(MacPlaces::title(MacPlace::calendarMonth), MacPlaces::title(MacPlace::journalMonth));
    EXPECT_FALSE(MacPlaces::railItem(MacPlace::settings));
    EXPECT_TRUE(MacPlaces::isCalendarPlace(MacPlace::calendarTimeline));
    EXPECT_FALSE(MacPlaces::isCalendarPlace(MacPlace::journalMonth));
}

} // namespace NavPlaceTests
