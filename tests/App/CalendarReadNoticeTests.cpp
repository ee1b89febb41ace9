// A calendar file that cannot be read: the events that could be read show, and the notice at
// the foot of the shell's pages names the calendar until a read leaves nothing out.

#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/VdirCalendarStore.h"
#include "Platform/Calendar/VdirFixture.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacCalendarReadNotice.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "support/FolderCalendarManager.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace CalendarReadNoticeTests {
using namespace tev;
using tev::testing::VdirFixture;
using tev::testsupport::folderCalendarManager;

struct CalendarReadNoticeFixture : ::testing::Test {
    VdirFixture fixture;
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath("defaults.json"));
    TestClock wallClock;
    ScopedCurrentOverride pinned {wallClock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TestSleepClock clock;
    // Unwatched: every read looks at the files again.
    VdirCalendarStore store {{QString(), CalendarAccess::notDetermined, {QStringLiteral("me@example.com")}, false}};
    std::unique_ptr<EventKitManager> manager;
    const Date christmas = VdirFixture::utc(2026, 12, 25);

    CalendarReadNoticeFixture()
    {
        manager = folderCalendarManager(store, *defaults, clock, fixture.root());
    }

    // The titles of the day's events, as the Day page reads them.
    QStringList titlesOn(Date day)
    {
        const auto events = manager->eventsOn(day);
        EXPECT_TRUE(events.ok());
        QStringList titles;
        for (const CalendarEvent& event : events.valueOr({}))
            titles.push_back(event.calendarTitle + QLatin1Char('/') + event.title);
        titles.sort();
        return titles;
    }
};

TEST_F(CalendarReadNoticeFixture, ShowsWhatCouldBeReadNamesTheCalendarAndGoesOnceItReads)
{
    QWidget window;
    auto* host = new MacCalendarReadNoticeHost(new QWidget, *manager, &window);
    int changes = 0;
    QObject::connect(manager.get(), &EventKitManager::calendarReadProblemsChanged, [&] { ++changes; });
    const QStringList whole = titlesOn(christmas);
    ASSERT_EQ(whole, (QStringList {"Home/Christmas Day", "Work/Christmas Day"}));
    EXPECT_FALSE(host->isShown());
    EXPECT_FALSE(host->band()->isPresented());
    EXPECT_EQ(changes, 0);

    // A broken file beside Work's good one: Work's good event and Home's still show.
    fixture.write("personal/work/broken.ics", "this is no calendar");
    EXPECT_EQ(titlesOn(christmas), whole);
    ASSERT_TRUE(host->isShown());
    EXPECT_TRUE(host->band()->isPresented());
    const MacFootNotice::Content& shown = host->notice()->content();
    EXPECT_EQ(shown.title, QStringLiteral("A calendar couldn’t be read"));
    ASSERT_TRUE(shown.sentence);
    EXPECT_TRUE(shown.sentence->startsWith(QStringLiteral("Work: broken.ics"))) << shown.sentence->toStdString();
    EXPECT_TRUE(shown.acts.empty());

    // Reading again with the same trouble tells nothing new.
    (void)titlesOn(christmas);
    EXPECT_EQ(changes, 1);

    // A read that fails as a whole is no answer: the notice stands.
    QTemporaryDir elsewhere;
    const QString aside = QDir(elsewhere.path()).filePath(QStringLiteral("aside"));
    ASSERT_TRUE(QDir().rename(fixture.root(), aside));
    EXPECT_FALSE(manager->eventsOn(christmas).ok());
    EXPECT_TRUE(host->isShown());
    ASSERT_TRUE(QDir().rename(aside, fixture.root()));

    // Mended: the next read leaves nothing out and the notice goes.
    fixture.write("personal/work/broken.ics", VdirFixture::timed("mended", "Mended", "20261225T090000Z", "20261225T100000Z"));
    EXPECT_EQ(titlesOn(christmas), (QStringList {"Home/Christmas Day", "Work/Christmas Day", "Work/Mended"}));
    EXPECT_FALSE(host->isShown());
    EXPECT_FALSE(host->band()->isPresented());
    EXPECT_EQ(changes, 2);

    // Broken again, then calendar access taken away: nothing is read, nothing is named.
    fixture.write("personal/work/broken.ics", "broken again");
    (void)titlesOn(christmas);
    EXPECT_TRUE(host->isShown());
    manager->forgetAccessAnswer();
    EXPECT_FALSE(host->isShown());
}

TEST(CalendarReadNoticeRule, NamesEachCalendarWithItsReasonAndCountsTheRest)
{
    struct Case {
        QStringList problems;
        const char* title;
        const char* sentence;
    };
    const Case cases[] = {
        {{"Work: a.ics is empty"}, "A calendar couldn’t be read", "Work: a.ics is empty."},
        // Two files of one calendar are still one calendar.
        {{"Work: a.ics is empty", "Work: b.ics is empty"}, "A calendar couldn’t be read", "Work: a.ics is empty; Work: b.ics is empty."},
        {{"Work: a.ics is empty", "Home: the folder /x is missing or cannot be read"}, "Some calendars couldn’t be read",
         "Work: a.ics is empty; Home: the folder /x is missing or cannot be read."},
        {{"A: 1", "B: 2", "C: 3", "D: 4", "E: 5"}, "Some calendars couldn’t be read", "A: 1; B: 2; C: 3; and 2 more."},
    };
    for (const Case& c : cases) {
        const MacFootNotice::Content content = MacCalendarReadNoticeRule::content(c.problems);
        EXPECT_EQ(content.title, QString::fromUtf8(c.title)) << c.sentence;
        EXPECT_EQ(content.sentence, QString::fromUtf8(c.sentence));
    }
}

} // namespace CalendarReadNoticeTests
