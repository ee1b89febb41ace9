#include "TevMac/Models/MacPlace.h"

#include <gtest/gtest.h>

namespace NavNewItemKindTests {
using namespace tev;

TEST(NavNewItemKind, EachPlaceMakesItsOwnKindAndTheFrontColumnDecidesOnGoals)
{
    const struct {
        MacPlace place;
        bool countdownsInFront;
        std::optional<MacNewItemKind> kind;
    } cases[] = {
        {MacPlace::calendarToday, false, MacNewItemKind::todo},
        {MacPlace::calendarMonth, false, MacNewItemKind::todo},
        {MacPlace::habitsArchived, false, MacNewItemKind::habit},
        {MacPlace::goals, false, MacNewItemKind::goal},
        {MacPlace::goals, true, MacNewItemKind::countdown},
        {MacPlace::countdowns, false, MacNewItemKind::goal},
        {MacPlace::countdownsPast, true, MacNewItemKind::countdown},
        {MacPlace::goalsCompleted, true, MacNewItemKind::countdown},
        {MacPlace::notesDeleted, false, MacNewItemKind::note},
        {MacPlace::journalMonth, false, MacNewItemKind::journalEntry},
        {MacPlace::settings, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacPlaces::newItemKind(c.place, c.countdownsInFront), c.kind) << int(c.place);
}

} // namespace NavNewItemKindTests
