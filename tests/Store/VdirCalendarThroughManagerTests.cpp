#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/VdirCalendarStore.h"
#include "Platform/Calendar/VdirFixture.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/CalendarReads.h"
#include "TevMac/Store/EventKitManager.h"
#include "support/FolderCalendarManager.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tev::vdir_through_manager_tests {

using testing::VdirFixture;
using tev::testsupport::folderCalendarManager;

class VdirThroughManager : public ::testing::Test {
protected:
    VdirFixture fixture;
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath("defaults.json"));
    TestClock wallClock;
    ScopedCurrentOverride pinned{wallClock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TestSleepClock clock;
    VdirCalendarStore store{{QString(), CalendarAccess::notDetermined, {QStringLiteral("me@example.com")}, true}};
    std::unique_ptr<EventKitManager> manager;
    int notices = 0;
    NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::CalendarEventsChanged), nullptr, [this](const Notification&) { ++notices; });

    VdirThroughManager()
    {
        manager = folderCalendarManager(store, *defaults, clock, fixture.root());
        settle();
        notices = 0;
        for (const auto& calendar : manager->eventCalendars())
            if (calendar.title == "Team")
                manager->hideCalendar(calendar.id);
    }
    ~VdirThroughManager() override { NotificationCenter::defaultCenter().removeObserver(token); }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        clock.advance(300ms);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    std::vector<QString> folded(Date from, Date to)
    {
        const auto events = manager->events(from, to);
        EXPECT_TRUE(events.ok());
        std::vector<QString> titles;
        for (const auto& e : removingDuplicateAllDayEvents(events.valueOr({})))
            titles.push_back(e.title);
        return titles;
    }
};

TEST_F(VdirThroughManager, ReadsDaysWeeksAndMonthsAndFoldsDuplicateHolidays)
{
    EXPECT_EQ(folded(VdirFixture::utc(2026, 12, 14), VdirFixture::utc(2026, 12, 15)),
              std::vector<QString>{"Standup (moved)"});
    EXPECT_EQ(folded(VdirFixture::utc(2026, 12, 21), VdirFixture::utc(2026, 12, 28)),
              std::vector<QString>{"Christmas Day"});
    EXPECT_EQ(folded(VdirFixture::utc(2026, 12, 1), VdirFixture::utc(2027, 1, 1)),
              (std::vector<QString>{"Standup", "Standup (moved)", "Christmas Day", "Standup"}));
    // The declined invitation shows only when asked for; the hidden calendar never.
    defaults->set(QStringLiteral("showDeclinedEvents"), true);
    EXPECT_EQ(folded(VdirFixture::utc(2026, 12, 16), VdirFixture::utc(2026, 12, 17)), std::vector<QString>{"Offsite"});

    // Off the main thread, with the scope taken here.
    const auto snapshots = OffMainCalendarReads::eventSnapshots(store, VdirFixture::utc(2026, 12, 14),
                                                               VdirFixture::utc(2026, 12, 15), manager->readScope(), "");
    ASSERT_TRUE(snapshots.ok());
    ASSERT_EQ(snapshots->size(), 1u);
    EXPECT_TRUE(snapshots->front().isDetached);
    const auto ready = OffMainCalendarReads::eventSnapshotsIfReady(store, VdirFixture::utc(2026, 12, 14),
                                                                  VdirFixture::utc(2026, 12, 15), manager->readScope(), "");
    ASSERT_TRUE(ready.has_value());
    EXPECT_EQ(**ready, *snapshots);
}

TEST_F(VdirThroughManager, AGrantedFolderThatDisappearsReadsAsUnreadable)
{
    QDir(fixture.root()).removeRecursively();
    const auto events = manager->eventsOn(VdirFixture::utc(2026, 12, 14));
    ASSERT_FALSE(events.ok());
    EXPECT_EQ(events.error().code, CalendarStore::unreadableCode);
    EXPECT_EQ(manager->authorizationStatus(), CalendarAccess::fullAccess);
}

TEST_F(VdirThroughManager, MovesAnOccurrenceThroughTheFiles)
{
    const auto day = manager->eventsOn(VdirFixture::utc(2026, 12, 28));
    ASSERT_TRUE(day.ok());
    ASSERT_EQ(day->size(), 1u);
    const auto moved = manager->moveEvent(EventOccurrenceRef::of(day->front()), VdirFixture::utc(2026, 12, 29));
    ASSERT_TRUE(moved.ok()) << moved.error().message.toStdString();
    ASSERT_TRUE(moved->has_value());
    EXPECT_TRUE((*moved)->isDetached);
    EXPECT_EQ((*moved)->start, VdirFixture::utc(2026, 12, 29, 9));
    const auto resolved = manager->resolve(**moved);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(manager->fileForEvent(resolved->identifier), fixture.path("personal/home/weekly.ics"));
    EXPECT_TRUE(manager->eventsOn(VdirFixture::utc(2026, 12, 28))->empty());
}

TEST_F(VdirThroughManager, AnOutsideEditYieldsExactlyOneNotice)
{
    ASSERT_TRUE(manager->eventsOn(VdirFixture::utc(2026, 12, 16)).ok()); // folders now watched
    fixture.write("personal/home/declined.ics",
                  VdirFixture::timed("invite", "Offsite (moved)", "20261217T150000Z", "20261217T160000Z"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.sleeperCount() > 0; }, 5000));
    QTest::qWait(100); // the rest of the burst
    EXPECT_EQ(notices, 0);
    clock.advance(300ms);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(folded(VdirFixture::utc(2026, 12, 17), VdirFixture::utc(2026, 12, 18)),
              std::vector<QString>{"Offsite (moved)"});
}

} // namespace tev::vdir_through_manager_tests
