#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Day/MacEventWrites.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace EventWritesTests {
using namespace tev;

class EventWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.addCalendar({ "work", "Work", "", "#3366ff", true });
        store.addCalendar({ "feed", "Holidays", "", "", false });
        store.setDefaultCalendarId(QStringLiteral("work"));
        store.setAccess(CalendarAccess::fullAccess);
        defaults->set(EventKitManager::accessKey, QStringLiteral("granted"));
        EventKitManager::Dependencies deps;
        deps.store = &store;
        deps.defaults = defaults.get();
        deps.clock = &sleepClock;
        deps.currentAccount = [] { return std::optional<Uuid>(); };
        deps.configureStore = [this](const QString&, CalendarAccess access) { store.setAccess(access); };
        manager = std::make_unique<EventKitManager>(deps);
        manager->refreshAuthorizationStatus();
    }

    Date at(int hour) { return Calendar::current().date(2027, 3, 1, hour, 0).value(); }

    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath("defaults.json"));
    TestClock clock { Date::fromSecondsSince1970(1803300000) };
    ScopedCurrentOverride pinned { clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US") };
    TestSleepClock sleepClock;
    InMemoryCalendarStore store;
    std::unique_ptr<EventKitManager> manager;
};

TEST_F(EventWrites, NewEventsTakeTheirDraftAndSavesOnlyTheChangedFields)
{
    ASSERT_EQ(manager->authorizationStatus(), CalendarAccess::fullAccess);
    MacEventDraft draft;
    draft.title = QStringLiteral(" Planning\r\nday ");
    draft.start = at(9);
    draft.end = at(10);
    draft.calendarId = QStringLiteral("feed"); // takes no events: the default calendar does
    draft.repeats = MacEventRepeat::weekly;
    draft.alert = MacEventAlert::at(-900);
    draft.link = QStringLiteral("example.com/agenda");
    const auto made = MacEventWrites::createEvent(*manager, draft);
    ASSERT_TRUE(made.ok()) << made.error().message.toStdString();
    EXPECT_EQ(made->title, QStringLiteral("Planning day"));
    EXPECT_EQ(made->calendarId, QStringLiteral("work"));
    EXPECT_EQ(made->alarmOffsets, std::vector<int> { -900 });
    EXPECT_EQ(made->url, QStringLiteral("https://example.com/agenda"));

    CalendarStoreEvent occurrence = *made;
    occurrence.alarmOffsets = { -900, -60 };
    occurrence.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE");
    occurrence.isRecurring = true;
    store.remove(occurrence.identifier);
    store.add(occurrence);
    const MacEventDraft original = MacEventDraft::of(occurrence);
    MacEventDraft edited = original;
    edited.notes = QStringLiteral("Bring the plan");
    edited.repeats = MacEventRepeat::daily;
    const auto saved = MacEventWrites::saveEvent(*manager, occurrence, edited, original, CalendarSpan::thisEvent);
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_EQ(saved->notes, QStringLiteral("Bring the plan"));
    EXPECT_EQ(saved->alarmOffsets, (std::vector<int> { -900, -60 })) << "alarms the menu cannot show stay";
    EXPECT_EQ(saved->recurrenceRule, occurrence.recurrenceRule) << "one occurrence keeps the series' rule";
}

} // namespace EventWritesTests
