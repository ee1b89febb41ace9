#include "Platform/Async/BlockingWait.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Day/MacDayCompleteShower.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Day/MacUndoTarget.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QWidget>
#include <gtest/gtest.h>

namespace ChromeUndoClockTests {
using namespace tev;

void undoSettle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(ChromeUndo, UndoAndRedoAlternateUnderTheSameNameAndTags)
{
    UndoManager manager;
    manager.setGroupsByEvent(false);
    int value = 1;
    const Uuid note = Uuid::create();
    const MacUndoLibraryGate lockAgain{{note}, NoteRowAction::lock};
    const MacUndoLibraryGate unlockAgain{{note}, NoteRowAction::unlock};
    value = 2;
    registerSectionUndo(manager, {QStringLiteral("Remove Lock"), MacSection::notes, note, lockAgain, unlockAgain},
                        [&] { value = 1; }, [&] { value = 2; });

    const auto gateOf = [](const QVariant& v) { return v.value<MacUndoLibraryGate>(); };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(manager.undoActionName(), "Remove Lock");
        EXPECT_EQ(manager.undoActionUserInfoValue(MacUndoKeys::section()).toString(), "notes");
        EXPECT_EQ(manager.undoActionUserInfoValue(MacUndoKeys::note()).toString(), note.uuidString());
        EXPECT_EQ(gateOf(manager.undoActionUserInfoValue(MacUndoKeys::noteLibrary())), lockAgain);
        manager.undo();
        EXPECT_EQ(value, 1);
        EXPECT_EQ(manager.redoActionName(), "Remove Lock");
        EXPECT_EQ(manager.redoActionUserInfoValue(MacUndoKeys::section()).toString(), "notes");
        EXPECT_EQ(manager.redoActionUserInfoValue(MacUndoKeys::note()).toString(), note.uuidString());
        EXPECT_EQ(gateOf(manager.redoActionUserInfoValue(MacUndoKeys::noteLibrary())), unlockAgain);
        manager.redo();
        EXPECT_EQ(value, 2);
    }
    // Same ids in another order are another gate.
    const Uuid other = Uuid::create();
    EXPECT_NE((MacUndoLibraryGate{{note, other}, NoteRowAction::pin}), (MacUndoLibraryGate{{other, note}, NoteRowAction::pin}));
}

TEST(ChromeUndo, WithoutTagsNoKeysAreWritten)
{
    UndoManager manager;
    manager.setGroupsByEvent(false);
    registerSectionUndo(manager, {QStringLiteral("Edit Profile"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                        [] {}, [] {});
    for (const QString& key : {MacUndoKeys::section(), MacUndoKeys::note(), MacUndoKeys::noteLibrary()})
        EXPECT_FALSE(manager.undoActionUserInfoValue(key).isValid()) << key.toStdString();

    // The handler whose manager is gone still runs and registers nothing.
    bool ran = false;
    {
        auto* doomed = new UndoManager;
        doomed->setGroupsByEvent(false);
        registerSectionUndo(*doomed, {QStringLiteral("X"), MacSection::today, {}, {}, {}}, [&] {
            ran = true;
        }, [] {});
        doomed->undo();
        EXPECT_TRUE(ran);
        delete doomed;
    }
}

TEST(ChromeUndo, SectionOfTheKeyWindow)
{
    QWidget main;
    QWidget noteWindow;
    QWidget panel;
    QWidget* key = nullptr;
    QString place = QStringLiteral("calendar.today");
    MacSections::setKeyWindowFacts({[&] { return key; }, [&] { return &main; },
                                    [&](QWidget* w) { return w == &noteWindow; }, [&] { return place; }});
    const struct {
        QWidget* key;
        const char* place;
        std::optional<MacSection> section;
    } cases[] = {
        {&noteWindow, "calendar.today", MacSection::notes}, {&panel, "habits.today", MacSection::habits},
        {&main, "countdowns.past", MacSection::goals},     {nullptr, "journal.month", MacSection::journal},
        {&main, "settings", std::nullopt},
    };
    for (const auto& c : cases) {
        key = c.key;
        place = QString::fromLatin1(c.place);
        EXPECT_EQ(MacSections::forKeyWindow(), c.section) << c.place;
    }
    UndoManager manager;
    manager.setGroupsByEvent(false);
    registerSectionUndo(manager, {QStringLiteral("Edit"), MacSections::forKeyWindow(), {}, {}, {}}, [] {}, [] {});
    EXPECT_FALSE(manager.undoActionUserInfoValue(MacUndoKeys::section()).isValid());
    MacSections::setKeyWindowFacts({});
}

class ChromeOpenDay : public ::testing::Test {
protected:
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 12, 17), QTime(4, 59, 30), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TestSleepClock sleeper;
    MacOpenDayClock openDayClock;
    void SetUp() override { setLateCheckoutHour(5); }
    void TearDown() override { setLateCheckoutHour(5); }
};

TEST_F(ChromeOpenDay, TheSleeperWakesOneSecondPastTheBoundary)
{
    QObject page;
    int calls = 0;
    auto* observer = new MacOpenDayObserver([&] { ++calls; }, &page, &openDayClock, &sleeper);
    EXPECT_EQ(MacOpenDayObserver::secondsUntilNextBoundary(5), 31.0);
    sleeper.advance(std::chrono::milliseconds(30'999));
    undoSettle();
    EXPECT_EQ(calls, 0);
    clock.advance(31);
    sleeper.advance(std::chrono::milliseconds(1));
    undoSettle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(observer->transitionEpoch(), 1);
    // The next wait is a day long, never below a second.
    EXPECT_NEAR(*MacOpenDayObserver::secondsUntilNextBoundary(5), 86400, 0.001);
    clock.set(Date::fromQDateTime(QDateTime(QDate(2026, 12, 18), QTime(5, 0, 0, 500), Qt::UTC)));
    EXPECT_NEAR(*MacOpenDayObserver::secondsUntilNextBoundary(5), 86400.5, 0.001);
}

TEST_F(ChromeOpenDay, NotificationsAndHourChangesCallThePage)
{
    QObject page;
    int calls = 0;
    int restarts = 0;
    openDayClock.setHooks({[&] { ++restarts; }, {}});
    auto* observer = new MacOpenDayObserver([&] { ++calls; }, &page, &openDayClock, &sleeper);
    NotificationCenter::defaultCenter().post(MacOpenDayObserver::didWakeNotification);
    NotificationCenter::defaultCenter().post(MacOpenDayObserver::dayChangedNotification);
    undoSettle();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(observer->transitionEpoch(), 0);
    NotificationCenter::defaultCenter().post(MacOpenDayObserver::timeZoneChangedNotification);
    undoSettle();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(observer->transitionEpoch(), 1);

    openDayClock.setBoundaryHour(5); // the hour in force: nothing
    openDayClock.setBoundaryHour(3); // not a boundary hour: ignored
    EXPECT_EQ(restarts, 0);
    openDayClock.setBoundaryHour(2);
    EXPECT_EQ(openDayClock.boundaryHour(), 2);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(calls, 4);
    // The restarted sleeper now waits for 02:00 tomorrow, not for 05:00 today.
    sleeper.advance(std::chrono::seconds(31));
    undoSettle();
    EXPECT_EQ(calls, 4);
}

class ChromeShower : public ::testing::Test {
protected:
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TestSleepClock sleeper;
    MacDayCompleteShower shower{&sleeper};
    Date today = Calendar::current().startOfDay(clock.now());

    void step(int ms)
    {
        sleeper.advance(std::chrono::milliseconds(ms));
        undoSettle();
    }
};

TEST_F(ChromeShower, OnlyTheLatestShowerOfABurstFalls)
{
    shower.begin();
    step(300);
    shower.begin();
    EXPECT_EQ(shower.showers(), 2);
    step(300);
    EXPECT_FALSE(shower.falling().has_value());
    step(300);
    EXPECT_EQ(shower.falling(), 2);
    shower.begin();
    step(600);
    EXPECT_EQ(shower.falling(), 3);
    step(3600); // the second shower's end finds another number and leaves it
    EXPECT_EQ(shower.falling(), 3);
    step(600);
    EXPECT_FALSE(shower.falling().has_value());
}

TEST_F(ChromeShower, TheDayNeedsTwoCountableRowsAllDone)
{
    const auto facts = [&](std::vector<MacDayCompletionFacts::Item> rows, Date day, bool celebrates = true) {
        return MacDayCompletionFacts{celebrates, day, std::move(rows)};
    };
    const struct {
        const char* name;
        MacDayCompletionFacts facts;
        QString key;
        int showers;
    } cases[] = {
        {"a single to-do", facts({{"todo-a"}}, today), "todo-a", 0},
        {"first of two", facts({{"todo-a"}, {"todo-b"}, {"event-c", true}}, today), "todo-a", 0},
        {"second of two, all-day event open", facts({{"todo-a", false, true}, {"todo-b"}, {"event-c", true}}, today),
         "todo-b", 1},
        {"already done", facts({{"todo-a", false, true}, {"todo-b", false, true}}, today), "todo-b", 0},
        {"yesterday after the boundary", facts({{"todo-a", false, true}, {"todo-b"}}, today.addingSeconds(-86400)),
         "todo-b", 0},
        {"a pane that does not celebrate", facts({{"todo-a", false, true}, {"todo-b"}}, today, false), "todo-b", 0},
    };
    for (const auto& c : cases) {
        MacDayCompleteShower local(&sleeper);
        QSet<QString> since;
        celebrateIfDayComplete(c.facts, c.key, c.facts.modelDay, since, local);
        EXPECT_EQ(local.showers(), c.showers) << c.name;
        EXPECT_EQ(since.contains(c.key), c.facts.celebratesFinishedDay) << c.name;
    }

    // Two quick completions before a reload: the first counts through completedSinceRead.
    QSet<QString> since;
    const auto day = facts({{"todo-a"}, {"todo-b"}}, today);
    celebrateIfDayComplete(day, "todo-a", today, since, shower);
    celebrateIfDayComplete(day, "todo-b", today, since, shower);
    EXPECT_EQ(shower.showers(), 1);
    celebrateIfDayComplete(day, "todo-b", today, since, shower);
    EXPECT_EQ(shower.showers(), 1);
}

TEST_F(ChromeShower, YesterdayIsStillOpenBeforeTheBoundaryHour)
{
    clock.set(Date::fromQDateTime(QDateTime(QDate(2026, 12, 18), QTime(3, 0), Qt::UTC)));
    QSet<QString> since;
    celebrateIfDayComplete({true, today, {{"todo-a", false, true}, {"todo-b"}}}, "todo-b", today, since, shower);
    EXPECT_EQ(shower.showers(), 1);
}

TEST_F(ChromeShower, TheLayerShowsAFreshOverlayPerShower)
{
    QWidget window;
    window.resize(300, 200);
    MacDayCompleteShowerLayer layer(shower, &window);
    window.show();
    EXPECT_EQ(layer.overlay(), nullptr);
    shower.begin();
    step(600);
    ASSERT_NE(layer.overlay(), nullptr);
    QPointer<CelebrationConfettiOverlay> first = layer.overlay();
    EXPECT_TRUE(layer.testAttribute(Qt::WA_TransparentForMouseEvents));
    shower.begin();
    step(600);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(layer.overlay(), nullptr);
    step(4200);
    EXPECT_EQ(layer.overlay(), nullptr);
}

} // namespace ChromeUndoClockTests
