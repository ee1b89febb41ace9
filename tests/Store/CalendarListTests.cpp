#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/AccountCalendarChoiceKeys.h"
#include "TevMac/Store/CalendarPreferences.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/MacCalendarList.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tev::calendar_list_tests {

// Two accounts (Office: Work 9 and Work 10; Home: Family) and a read-only calendar of no
// account, with full access; the change notices and widget refreshes are counted.
class CalendarListTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath("defaults.json"));
    TestClock wallClock;
    ScopedCurrentOverride pinned{wallClock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    TestSleepClock clock;
    InMemoryCalendarStore store;
    std::unique_ptr<EventKitManager> door;
    int notices = 0;
    int refreshes = 0;
    QStringList writes; // keys written to the defaults
    NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::CalendarEventsChanged), nullptr, [this](const Notification&) { ++notices; });

    CalendarListTest()
    {
        defaults->set(EventKitManager::accessKey, QStringLiteral("granted"));
        add("w10", "Work 10", "Office", "acct-office");
        add("w9", "Work 9", "Office", "acct-office");
        add("fam", "Family", "Home", "acct-home");
        add("ro", "Holidays", "", "", false);
        EventKitManager::Dependencies deps;
        deps.store = &store;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.currentAccount = [] { return std::optional<Uuid>(); };
        deps.configureStore = [this](const QString&, CalendarAccess access) { store.setAccess(access); };
        deps.refreshWidgets = [this] { ++refreshes; };
        door = std::make_unique<EventKitManager>(deps);
        EventKitManager::setShared(door.get());
        QObject::connect(defaults.get(), &UserDefaults::valueChanged, [this](const QString& key) { writes.append(key); });
    }
    ~CalendarListTest() override
    {
        NotificationCenter::defaultCenter().removeObserver(token);
        EventKitManager::setShared(nullptr);
    }

    void add(const char* id, const char* title, const char* account, const char* accountId, bool writable = true)
    {
        CalendarInfo info{id, title, account, "#336699", writable};
        info.accountId = QString::fromLatin1(accountId);
        store.addCalendar(info);
    }
    QStringList stored() const { return defaults->stringArray(QStringLiteral("hiddenCalendarIds")).value_or(QStringList()); }
    static QStringList ids(const std::vector<MacCalendarChoice>& calendars)
    {
        QStringList out;
        for (const MacCalendarChoice& c : calendars)
            out << c.id;
        return out;
    }
};

TEST_F(CalendarListTest, ListsInPlainOrderAndGroupsByAccountInLocalizedOrder)
{
    MacCalendarList list(*door, *defaults);
    // The door's order is code points: "Work 10" before "Work 9".
    EXPECT_EQ(ids(list.calendars()), (QStringList{"fam", "ro", "w10", "w9"}));
    const MacCalendarChoice& first = list.calendars().front();
    EXPECT_EQ(first.sourceId, "acct-home");
    EXPECT_EQ(first.sourceTitle, "Home");
    EXPECT_EQ(first.color, QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(ids(list.writable()), (QStringList{"fam", "w10", "w9"}));

    // Groups by title (the calendar of no account titles its group ""), digits by value.
    const auto groups = list.groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].id, "");
    EXPECT_EQ(groups[1].title, "Home");
    EXPECT_EQ(groups[2].title, "Office");
    EXPECT_EQ(ids(groups[2].calendars), (QStringList{"w9", "w10"}));

    // Same titles: accounts by their ids, calendars of one account by theirs.
    const auto choice = [](const char* id, const char* title, const char* source) {
        MacCalendarChoice c;
        c.id = QString::fromLatin1(id);
        c.title = QString::fromLatin1(title);
        c.sourceId = QString::fromLatin1(source);
        c.sourceTitle = QStringLiteral("Shared");
        return c;
    };
    const auto twins = MacCalendarChoiceRule::groups(
        {choice("z", "Team", "acct-b"), choice("y", "Team", "acct-b"), choice("x", "Team", "acct-a")});
    ASSERT_EQ(twins.size(), 2u);
    EXPECT_EQ(twins[0].id, "acct-a");
    EXPECT_EQ(ids(twins[1].calendars), (QStringList{"y", "z"}));
    // A colourless calendar stays without colour (its row draws the theme's meta ink).
    EXPECT_FALSE(MacCalendarChoice::of(CalendarInfo{"n", "None", "", "", true}).color.isValid());
}

TEST_F(CalendarListTest, HidingAndShowingStoreOnceAndTellAtOnce)
{
    MacCalendarList list(*door, *defaults);
    QSignalSpy hidden(&list, &MacCalendarList::hiddenChanged);
    writes.clear();

    list.setVisible(false, "w9");
    EXPECT_EQ(stored(), QStringList{"w9"});
    EXPECT_EQ(notices, 1) << "posted at once, not after the change notice's countdown";
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(list.hidden(), QSet<QString>{"w9"});
    // The door's reads leave the calendar out from now on.
    EXPECT_TRUE(door->readScope().hiddenCalendarIds.contains("w9"));

    // Again: nothing written, posted or refreshed, but the switch is told.
    writes.clear();
    list.setVisible(false, "w9");
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(hidden.count(), 2);
    EXPECT_EQ(stored(), QStringList{"w9"});

    // An id stored twice goes whole.
    defaults->set(QStringLiteral("hiddenCalendarIds"), QVariantList{"w9", "fam", "w9"});
    list.setVisible(true, "w9");
    EXPECT_EQ(stored(), QStringList{"fam"});
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(list.hidden().contains("w9"));
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(notices, 2) << "no second, debounced notice";
}

TEST_F(CalendarListTest, ReloadKeepsGoneIdsStoredAndTellsOnlyChanges)
{
    door->hideCalendar("w9");
    door->hideCalendar("long-gone");
    MacCalendarList list(*door, *defaults);
    EXPECT_EQ(list.hidden(), QSet<QString>{"w9"}) << "ids of calendars not listed are not hidden ones";
    QSignalSpy calendars(&list, &MacCalendarList::calendarsChanged);
    QSignalSpy hidden(&list, &MacCalendarList::hiddenChanged);
    QSignalSpy home(&list, &MacCalendarList::homeChanged);

    list.reload();
    EXPECT_EQ(calendars.count() + hidden.count() + home.count(), 0) << "an unchanged reload tells nobody";

    // Deleted in another program: gone from the list and the hidden set, still stored.
    store.removeCalendar("w9");
    list.reload();
    EXPECT_EQ(calendars.count(), 1);
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_TRUE(list.hidden().isEmpty());
    EXPECT_EQ(stored(), (QStringList{"w9", "long-gone"}));

    // A stored value of another type reads as nothing hidden.
    defaults->set(QStringLiteral("hiddenCalendarIds"), QStringLiteral("w10"));
    list.reload();
    EXPECT_TRUE(list.hidden().isEmpty());

    // Without access: empty, and the stored list untouched.
    door->hideCalendar("fam");
    list.reload();
    ASSERT_EQ(list.hidden(), QSet<QString>{"fam"});
    writes.clear();
    door->forgetAccessAnswer();
    list.reload();
    EXPECT_TRUE(list.calendars().empty());
    EXPECT_TRUE(list.hidden().isEmpty());
    EXPECT_FALSE(list.home());
    EXPECT_FALSE(writes.contains(QStringLiteral("hiddenCalendarIds")));
    EXPECT_TRUE(stored().contains("fam"));
}

TEST_F(CalendarListTest, HomeIsTheDefaultWhenListedAsWritableElseTheFirstWritable)
{
    struct Case {
        const char* name;
        std::optional<QString> preferred;  // the stored default
        std::optional<QString> storeDefault;
        bool anyWritable;
        std::optional<QString> home;
    };
    const Case cases[] = {
        {"the preferred writable calendar", QStringLiteral("w9"), std::nullopt, true, QStringLiteral("w9")},
        {"no default at all", std::nullopt, std::nullopt, true, QStringLiteral("fam")},
        {"a default that takes no events", std::nullopt, QStringLiteral("ro"), true, QStringLiteral("fam")},
        {"a default that is gone", QStringLiteral("gone"), QStringLiteral("gone"), true, QStringLiteral("fam")},
        {"nothing writable", std::nullopt, QStringLiteral("ro"), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.setDefaultCalendarId(c.storeDefault);
        defaults->set(AccountCalendarChoiceKeys::plainDefaultKey(), c.preferred ? QVariant(*c.preferred) : QVariant());
        if (!c.anyWritable)
            for (const char* id : {"w9", "w10", "fam"})
                store.removeCalendar(id);
        MacCalendarList list(*door, *defaults);
        EXPECT_EQ(list.home(), c.home);
    }
}

TEST_F(CalendarListTest, RefreshHomeFollowsANewDefaultWithoutReadingAgain)
{
    MacCalendarList list(*door, *defaults);
    ASSERT_EQ(list.home(), QStringLiteral("fam"));
    QSignalSpy home(&list, &MacCalendarList::homeChanged);
    door->setDefaultCalendar("w10");
    store.removeCalendar("w9"); // not read again by refreshHome
    list.refreshHome();
    EXPECT_EQ(list.home(), QStringLiteral("w10"));
    EXPECT_EQ(home.count(), 1);
    EXPECT_EQ(list.calendars().size(), 4u);
    list.refreshHome();
    list.setHome(QStringLiteral("w10"));
    EXPECT_EQ(home.count(), 1) << "the same home tells nobody";
}

TEST_F(CalendarListTest, PreferenceSettersWriteOnlyChanges)
{
    struct Case {
        const char* name;
        const char* key;
        QVariant before;     // invalid: absent
        bool value;
        bool writes;
        int refreshes;       // the widgets follow declined events only
    };
    const Case cases[] = {
        {"duplicates absent, on", "hideDuplicateAllDayEvents", {}, true, false, 0},
        {"duplicates absent, off", "hideDuplicateAllDayEvents", {}, false, true, 0},
        {"duplicates off, off", "hideDuplicateAllDayEvents", false, false, false, 0},
        {"duplicates of another type, on", "hideDuplicateAllDayEvents", QStringLiteral("no"), true, false, 0},
        {"declined absent, off", "showDeclinedEvents", {}, false, false, 0},
        {"declined absent, on", "showDeclinedEvents", {}, true, true, 1},
        {"declined on, on", "showDeclinedEvents", true, true, false, 0},
        {"declined of another type, off", "showDeclinedEvents", QStringLiteral("yes"), false, false, 0},
        {"declined on, off", "showDeclinedEvents", true, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        defaults->set(key, c.before);
        notices = refreshes = 0;
        writes.clear();
        const bool duplicates = key == QLatin1String("hideDuplicateAllDayEvents");
        if (duplicates)
            setHidesDuplicateAllDayEvents(c.value, *defaults);
        else
            setShowsDeclinedEvents(c.value, *defaults);
        EXPECT_EQ(writes.contains(key), c.writes);
        EXPECT_EQ(notices, c.writes ? 1 : 0);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(duplicates ? hidesDuplicateAllDayEvents(*defaults) : showsDeclinedEvents(*defaults), c.value);
        EXPECT_EQ(door->readScope().showDeclined, showsDeclinedEvents(*defaults));
        if (c.writes)
            EXPECT_EQ(defaults->object(key), QVariant(c.value));
    }
}

} // namespace tev::calendar_list_tests
