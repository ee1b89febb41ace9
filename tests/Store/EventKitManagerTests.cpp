#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/CalendarAccessPrompt.h"
#include "TevMac/Store/EventKitManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tev::event_kit_manager_tests {

Date managerUtc(int month, int day, int hour = 0, int minute = 0)
{
    return Date::fromQDateTime(QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC));
}

void managerDrain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class ScriptedPrompt final : public CalendarAccessPrompt {
public:
    std::optional<QString> answer;
    int asked = 0;
    QString proposed;
    std::optional<QString> askForCalendarFolder(const QString& folder) override
    {
        ++asked;
        proposed = folder;
        return answer;
    }
};

class ManagerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath("defaults.json"));
    TestClock wallClock;
    ScopedCurrentOverride pinned{wallClock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TestSleepClock clock;
    InMemoryCalendarStore store;
    ScriptedPrompt prompt;
    std::optional<Uuid> profile;
    std::vector<std::pair<QString, CalendarAccess>> configured;
    int notices = 0;
    NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::CalendarEventsChanged), nullptr, [this](const Notification&) { ++notices; });

    ~ManagerTest() override { NotificationCenter::defaultCenter().removeObserver(token); }

    std::unique_ptr<EventKitManager> makeManager()
    {
        EventKitManager::Dependencies deps;
        deps.store = &store;
        deps.defaults = defaults.get();
        deps.prompt = &prompt;
        deps.clock = &clock;
        deps.currentAccount = [this] { return profile; };
        deps.configureStore = [this](const QString& folder, CalendarAccess access) {
            configured.emplace_back(folder, access);
            store.setAccess(access);
        };
        return std::make_unique<EventKitManager>(deps);
    }

    void grant() { defaults->set(EventKitManager::accessKey, QStringLiteral("granted")); }

    void addCalendar(const char* id, const char* title, const char* account = "", bool writable = true)
    {
        store.addCalendar({id, title, account, "#00FF00", writable});
    }

    CalendarStoreEvent add(const char* id, const char* calendar, Date start, double hours, bool recurring = false)
    {
        CalendarStoreEvent e;
        e.identifier = QString::fromLatin1(id);
        e.title = QString::fromLatin1(id);
        e.start = start;
        e.end = start.addingSeconds(hours * 3600);
        e.calendarId = QString::fromLatin1(calendar);
        e.isRecurring = recurring;
        e.alarmOffsets = {-600};
        store.add(e);
        return store.all().back();
    }

    void settle()
    {
        managerDrain();
        clock.advance(300ms);
        managerDrain();
    }
};

TEST_F(ManagerTest, AsksOnceAndKeepsTheAnswerAcrossLaunches)
{
    store.setAccess(CalendarAccess::notDetermined);
    auto manager = makeManager();
    EXPECT_EQ(manager->authorizationStatus(), CalendarAccess::notDetermined);

    prompt.answer = std::nullopt;
    EXPECT_FALSE(manager->requestAccess());
    EXPECT_EQ(manager->authorizationStatus(), CalendarAccess::denied);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(prompt.proposed, EventKitManager::defaultCalendarFolder());
    settle();
    EXPECT_EQ(notices, 0); // a refusal posts nothing

    // A new launch reads the refusal and does not ask again.
    manager.reset();
    manager = makeManager();
    EXPECT_EQ(manager->authorizationStatus(), CalendarAccess::denied);
    EXPECT_FALSE(manager->requestAccess());
    EXPECT_EQ(prompt.asked, 1);

    // Settings forgets the answer; the next request asks and the grant is kept with its folder.
    manager->forgetAccessAnswer();
    settle();
    notices = 0;
    prompt.answer = dir.filePath("cals");
    EXPECT_TRUE(manager->requestAccess());
    EXPECT_EQ(prompt.asked, 2);
    EXPECT_EQ(manager->authorizationStatus(), CalendarAccess::fullAccess);
    EXPECT_EQ(configured.back(), std::make_pair(dir.filePath("cals"), CalendarAccess::fullAccess));
    EXPECT_EQ(store.resetCount(), 1);
    settle();
    EXPECT_EQ(notices, 1);

    manager.reset();
    configured.clear();
    manager = makeManager();
    EXPECT_EQ(manager->authorizationStatus(), CalendarAccess::fullAccess);
    ASSERT_FALSE(configured.empty());
    EXPECT_EQ(configured.front().first, dir.filePath("cals"));
}

TEST_F(ManagerTest, FoldsBurstsOfChangesIntoOneNotice)
{
    grant();
    auto manager = makeManager();
    settle();
    EXPECT_EQ(notices, 0); // creation posts nothing
    for (int i = 0; i < 10; ++i) {
        store.notifyChanged();
        clock.advance(10ms);
        managerDrain();
    }
    manager->appDidBecomeActive(); // restarts the countdown
    clock.advance(299ms);
    managerDrain();
    EXPECT_EQ(notices, 0);
    clock.advance(1ms);
    managerDrain();
    EXPECT_EQ(notices, 1);
}

TEST_F(ManagerTest, ReadsVisibleCalendarsAndTellsFailuresApart)
{
    grant();
    addCalendar("home", "Home");
    addCalendar("work", "Work");
    auto manager = makeManager();
    add("b-work", "work", managerUtc(12, 14, 9), 1);
    add("a-home", "home", managerUtc(12, 14, 9), 1);
    CalendarStoreEvent declined = add("declined", "home", managerUtc(12, 14, 8), 1);
    store.remove("declined");
    declined.isDeclined = true;
    store.add(declined);

    auto ids = [](const Result<std::vector<CalendarEvent>>& events) {
        std::vector<QString> out;
        for (const auto& e : events.valueOr({}))
            out.push_back(e.id);
        return out;
    };
    EXPECT_EQ(ids(manager->eventsOn(managerUtc(12, 14, 12))), (std::vector<QString>{"b-work", "a-home"}));
    defaults->set(QStringLiteral("showDeclinedEvents"), true);
    EXPECT_EQ(ids(manager->eventsOn(managerUtc(12, 14))), (std::vector<QString>{"declined", "b-work", "a-home"}));

    manager->hideCalendar("work");
    manager->hideCalendar("work");
    manager->hideCalendar("gone");
    EXPECT_EQ(defaults->stringArray("hiddenCalendarIds"), QStringList({"work", "gone"}));
    EXPECT_FALSE(manager->isCalendarVisible("work"));
    EXPECT_EQ(ids(manager->eventsOn(managerUtc(12, 14))), (std::vector<QString>{"declined", "a-home"}));
    manager->hideCalendar("home");
    EXPECT_TRUE(manager->eventsOn(managerUtc(12, 14))->empty());
    EXPECT_EQ(manager->eventIdentifiers(managerUtc(12, 14))->size(), 3); // hidden ones count here
    manager->showCalendar("work");
    manager->showCalendar("work");
    EXPECT_EQ(defaults->stringArray("hiddenCalendarIds"), QStringList({"gone", "home"}));

    const CalendarEvent value = manager->eventsOn(managerUtc(12, 14))->front();
    EXPECT_EQ(value.calendarTitle, "Work");
    EXPECT_EQ(value.calendarColor, QColor(0, 255, 0));
    EXPECT_TRUE(value.allowsModifications);

    store.setReadState(InMemoryCalendarStore::ReadState::failing);
    const auto failed = manager->eventsOn(managerUtc(12, 14));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, CalendarStore::unreadableCode);
    EXPECT_FALSE(manager->eventIdentifiers(managerUtc(12, 14)).ok());

    store.setReadState(InMemoryCalendarStore::ReadState::ready);
    manager->forgetAccessAnswer();
    EXPECT_TRUE(manager->eventsOn(managerUtc(12, 14))->empty());
    EXPECT_FALSE(manager->eventIdentifiers(managerUtc(12, 14)).ok());
    EXPECT_FALSE(manager->readScope().hasAccess);
}

TEST_F(ManagerTest, CreatesInTheNamedWritableCalendarElseTheDefault)
{
    grant();
    addCalendar("ro", "Holidays", "", false);
    addCalendar("home", "Home");
    store.setDefaultCalendarId(QStringLiteral("home"));
    auto manager = makeManager();
    CalendarEventFields draft;
    draft.title = QStringLiteral("Dentist");
    draft.start = managerUtc(12, 15, 9);
    draft.end = managerUtc(12, 15, 10);
    draft.calendarId = QStringLiteral("ro");
    const auto created = manager->createEvent(draft);
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created->calendarId, "home");

    // A store with only a read-only calendar and no default: nothing is written.
    draft.calendarId.clear();
    const auto before = store.all().size();
    const auto refused = [&] {
        InMemoryCalendarStore lone;
        lone.addCalendar({"ro", "Holidays", "", "", false});
        EventKitManager::Dependencies deps;
        deps.store = &lone;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        EventKitManager m(deps);
        return m.createEvent(draft);
    }();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "Failed to save event: there is no calendar to add it to");
    EXPECT_EQ(store.all().size(), before);
}

TEST_F(ManagerTest, MovesAndDuplicatesOccurrences)
{
    grant();
    addCalendar("ro", "Holidays", "", false);
    addCalendar("home", "Home");
    store.setDefaultCalendarId(QStringLiteral("home"));
    auto manager = makeManager();
    const CalendarStoreEvent late = add("late", "home", managerUtc(12, 14, 23, 30), 1);
    const EventOccurrenceRef lateRef{"late", late.start, false};

    EXPECT_EQ(*manager->moveEvent(lateRef, managerUtc(12, 14, 8)), std::nullopt);
    EXPECT_EQ(store.writeCount(), 0);
    const auto moved = manager->moveEvent(lateRef, managerUtc(12, 15, 3));
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(**moved, (EventOccurrenceRef{"late", managerUtc(12, 15, 23, 30), false}));
    EXPECT_EQ(store.all().back().end, managerUtc(12, 16, 0, 30));

    const CalendarStoreEvent weekly = add("weekly", "home", managerUtc(12, 7, 9), 1, true);
    const auto detached = manager->moveEvent({"weekly", weekly.start, false}, managerUtc(12, 8));
    ASSERT_TRUE(detached.ok());
    EXPECT_TRUE((*detached)->isDetached);
    EXPECT_EQ((*detached)->start, managerUtc(12, 8, 9));

    EXPECT_EQ(manager->moveEvent({"missing", managerUtc(12, 7), false}, managerUtc(12, 8)).error().code,
              EventKitError::eventNotFoundCode);

    const CalendarStoreEvent holiday = add("holiday", "ro", managerUtc(12, 25), 24, true);
    const auto copy = manager->duplicateEvent({"holiday", holiday.start, false});
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy->calendarId, "home");
    EXPECT_FALSE(copy->isRecurring);
    EXPECT_EQ(copy->alarmOffsets, std::vector<int>{-600});
    EXPECT_NE(copy->identifier, holiday.identifier);
}

TEST_F(ManagerTest, ResolvesOccurrencesOnTheirDayOnly)
{
    grant();
    addCalendar("home", "Home");
    auto manager = makeManager();
    add("single", "home", managerUtc(12, 14, 9), 1);
    add("series", "home", managerUtc(12, 14, 9), 1, true);
    EXPECT_EQ(manager->resolve({"single", managerUtc(12, 20), false})->identifier, "single"); // looked up directly
    EXPECT_EQ(manager->resolve({"series", managerUtc(12, 14, 10), false})->identifier, "series"); // same day
    EXPECT_FALSE(manager->resolve({"series", managerUtc(12, 21, 9), false}).has_value());
}

TEST_F(ManagerTest, DefaultCalendarFollowsTheAccount)
{
    grant();
    addCalendar("w1", "Work", "Home");
    addCalendar("w2", "Work", "Office");
    addCalendar("fam", "Family", "Home");
    addCalendar("ro", "Subscribed", "", false);
    store.setDefaultCalendarId(QStringLiteral("fam"));
    auto manager = makeManager();

    manager->setDefaultCalendar("w2");
    EXPECT_EQ(defaults->string("preferredDefaultCalendarId"), "w2");
    EXPECT_EQ(manager->defaultCalendar()->id, "w2");

    profile = Uuid::fromString(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const QString accountKey = "preferredDefaultCalendarId.6f9619ff-8b86-d011-b42d-00c04fc964ff";
    // The plain key is not read once the account key holds something.
    defaults->set(accountKey, QStringLiteral("deleted-calendar"));
    EXPECT_EQ(manager->defaultCalendar()->id, "fam");

    manager->setDefaultCalendar("ro");
    EXPECT_EQ(defaults->string(accountKey), "ro");
    EXPECT_FALSE(defaults->string("preferredDefaultCalendarId").has_value());
    EXPECT_EQ(manager->accountCalendarChoice(), (AccountCalendarChoice{"Subscribed", ""}));

    // A choice from the profile: matched by title and account.
    manager->adoptAccountCalendarChoice({"Work", "Office"});
    EXPECT_EQ(defaults->string(accountKey), "w2");
    manager->adoptAccountCalendarChoice({"Work", "School"});
    EXPECT_FALSE(defaults->string(accountKey).has_value());
    // Matched later, once a single title fits.
    manager->adoptAccountCalendarChoice({"Family", "School"});
    EXPECT_EQ(defaults->string(accountKey), "fam");

    manager->forgetAccessAnswer();
    manager->adoptAccountCalendarChoice({"Work", "Office"});
    EXPECT_FALSE(defaults->string(accountKey).has_value());
    EXPECT_EQ(manager->accountCalendarChoice(), (AccountCalendarChoice{"Work", "Office"}));
    EXPECT_FALSE(manager->defaultCalendar().has_value());
    EXPECT_TRUE(manager->eventCalendars().empty());
}

TEST_F(ManagerTest, ListsCalendarsInCodePointOrder)
{
    grant();
    addCalendar("1", "b");
    addCalendar("2", "A");
    addCalendar("3", "a");
    auto manager = makeManager();
    std::vector<QString> titles;
    for (const auto& c : manager->eventCalendars())
        titles.push_back(c.title);
    EXPECT_EQ(titles, (std::vector<QString>{"A", "a", "b"}));
    EXPECT_EQ(manager->defaultCalendarCandidates().size(), 3u);
}

} // namespace tev::event_kit_manager_tests
