#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Store/CalendarAccessPrompt.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacEventDetails.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/TodoStore.h"
#include "tests/Store/StoreTestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

namespace ChromeServicesTests {
using namespace tev;

class ServicesNoPrompt final : public CalendarAccessPrompt {
public:
    int asked = 0;
    std::optional<QString> askForCalendarFolder(const QString&) override
    {
        ++asked;
        return std::nullopt;
    }
};

class ChromeServices : public ::testing::Test {
protected:
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    storetest::StoreFixture fixture;
    InMemoryCalendarStore calendarStore;
    ServicesNoPrompt prompt;
    TestSleepClock sleepClock;
    std::unique_ptr<EventKitManager> eventKit;
    int beeps = 0;
    int settingsOpened = 0;
    QList<QUrl> opened;

    ChromeServices()
    {
        EventKitManager::Dependencies deps;
        deps.store = &calendarStore;
        deps.defaults = fixture.defaults.get();
        deps.prompt = &prompt;
        deps.clock = &sleepClock;
        deps.currentAccount = [] { return std::optional<Uuid>(); };
        deps.configureStore = [this](const QString&, CalendarAccess access) { calendarStore.setAccess(access); };
        eventKit = std::make_unique<EventKitManager>(deps);
        setMacCalendarAccessHooks({[this] { ++beeps; }, [this] { ++settingsOpened; }, [this](const QUrl& url) {
                                       opened << url;
                                       return true;
                                   }});
    }
    ~ChromeServices() override { setMacCalendarAccessHooks({}); }
};

TEST_F(ChromeServices, RestoringADeletionOnTheStore)
{
    StoreContext& context = fixture.context();
    auto todo = storetest::insertTodo(context, "Buy milk");
    todo->setLastModified(clock.now()); // on this test's clock, not the wall clock's
    todo->setMarkedAsDeleted(true);
    todo->setNeedsSync(false);
    auto live = storetest::insertTodo(context, "Call", false);
    auto goal = context.insert<CDGoal>();
    goal->setId(Uuid::create());
    goal->setTitle(QStringLiteral("Run"));
    goal->setMarkedAsDeleted(true);
    ASSERT_TRUE(fixture.manager->save(SaveOrigin::local));
    clock.advance(60);

    TodoStore& todos = fixture.services->todos();
    EXPECT_TRUE(restoreDeletedTodo(todos, *todo->id()));
    EXPECT_FALSE(restoreDeletedTodo(todos, *todo->id())); // no longer deleted
    EXPECT_FALSE(restoreDeletedTodo(todos, *live->id()));
    EXPECT_FALSE(restoreDeletedTodo(todos, Uuid::create()));
    EXPECT_TRUE(restoreDeletedGoal(fixture.services->goals(), *fixture.manager, *goal->id()));
    EXPECT_FALSE(restoreDeletedJournalEntry(fixture.services->journalEntries(), *fixture.manager, Uuid::create()));

    // What was saved survives a reopen.
    const Uuid todoId = *todo->id();
    const Uuid goalId = *goal->id();
    fixture.open();
    auto reread = fixture.services->todos().todoRowIncludingDeleted(todoId).value();
    ASSERT_TRUE(reread);
    EXPECT_FALSE(reread->markedAsDeleted());
    EXPECT_TRUE(reread->needsSync());
    EXPECT_EQ(reread->lastModified(), clock.now());
    auto goalRow = fixture.services->goals().goalRowIncludingDeleted(goalId).value();
    ASSERT_TRUE(goalRow);
    EXPECT_FALSE(goalRow->markedAsDeleted());
    EXPECT_EQ(goalRow->lastModified(), clock.now());
}

TEST_F(ChromeServices, PaperMenuOffersTheConnectionOnlyWithoutAccess)
{
    int todos = 0;
    int changes = 0;
    MacPlanPaperMenu paper{[&] { ++todos; }, [] {}, {}, [&] { ++changes; }};
    QMenu without;
    paper.fill(without, *eventKit);
    QStringList titles;
    for (QAction* action : without.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"New To-Do", "New Event", "-", "Connect Calendar…"}));
    without.actions().front()->trigger();
    EXPECT_EQ(todos, 1);
    // While nothing is determined the prompt asks, then the owner hears of it.
    without.actions().back()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(changes, 1);

    // A refusal already given goes to Settings' calendar page without asking.
    fixture.defaults->set(EventKitManager::accessKey, QStringLiteral("denied"));
    eventKit->refreshAuthorizationStatus();
    requestCalendarAccess(*eventKit, [&] { ++changes; });
    QApplication::processEvents();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(changes, 1);

    fixture.defaults->set(EventKitManager::accessKey, QStringLiteral("granted"));
    eventKit->refreshAuthorizationStatus();
    MacPlanPaperMenu withDay{[] {}, [] {}, [] {}, [] {}};
    QMenu with;
    withDay.fill(with, *eventKit);
    QStringList grantedTitles;
    for (QAction* action : with.actions())
        grantedTitles << action->text();
    EXPECT_EQ(grantedTitles, (QStringList{"New To-Do", "New Event", "Open Day"}));
}

TEST_F(ChromeServices, OpenInCalendarNeverBuildsAPathFromTheIdentifier)
{
    CalendarEvent event;
    event.id = QStringLiteral("../../etc/passwd");
    openEventInCalendar(event, *eventKit);
    event.id.clear();
    openEventInCalendar(event, *eventKit);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(beeps, 2);
}

TEST_F(ChromeServices, EventDetailsOfferOnlySafeLinks)
{
    const struct {
        const char* url;
        bool offered;
        const char* label;
    } cases[] = {
        {"https://example.com/agenda?x=1", true, "example.com"},
        {"HTTP://Example.org/a", true, "example.org"},
        {"mailto:ann@example.com", true, "mailto:ann@example.com"},
        {"tel:+4912345", true, "tel:+4912345"},
        {"webcal://example.com/cal.ics", false, ""},
        {"ftp://example.com/file", false, ""},
        {"javascript:alert(1)", false, ""},
        {"file:///etc/passwd", false, ""},
        {"example.com", false, ""},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(MacEventDetails::offersLink(url), c.offered) << c.url;
        if (c.offered) {
            EXPECT_EQ(MacEventDetails::linkLabel(url), QString::fromLatin1(c.label)) << c.url;
        }
    }
    EXPECT_FALSE(MacEventDetails::shownText(QStringLiteral("  \n ")).has_value());
    EXPECT_EQ(MacEventDetails::shownText(QStringLiteral("  Room 4 \n")), "Room 4");

    CalendarEvent event;
    event.id = QStringLiteral("e1");
    event.title = QStringLiteral("Review");
    event.startDate = clock.now();
    event.endDate = clock.now().addingSeconds(3600);
    event.calendarTitle = QStringLiteral("Work");
    event.location = QStringLiteral("  Room 4 ");
    event.notes = QStringLiteral(" ");
    event.url = QUrl(QStringLiteral("https://example.com/agenda"));
    MacEventDetails details(event, *eventKit);
    const auto labels = details.findChildren<QLabel*>(QStringLiteral("eventLocation"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Room 4");
    EXPECT_TRUE(details.findChildren<QLabel*>(QStringLiteral("eventNotes")).isEmpty());
    ASSERT_NE(details.linkButton(), nullptr);
    EXPECT_EQ(details.linkButton()->toolTip(), "https://example.com/agenda");
    details.linkButton()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("https://example.com/agenda"));
    details.calendarButton()->click();
    EXPECT_EQ(beeps, 1); // the in-memory store keeps no calendar files
}

TEST(ChromeItemActions, CommandsInMenuOrderWithTitlesAndPairs)
{
    MacItemActions none;
    int enabled = 0;
    for (const auto& command : macItemCommands(none))
        enabled += command && command->action ? 1 : 0;
    EXPECT_EQ(enabled, 0);

    MacItemActions plan;
    plan.toggleComplete = [] {};
    plan.completeTitle = QStringLiteral("Uncomplete");
    plan.unpin = [] {};
    plan.pin = {};
    plan.lock = [] {};
    plan.removeLock = [] {};
    plan.deleteSelection = [] {};
    const auto commands = macItemCommands(plan);
    QStringList titles;
    for (const auto& command : commands)
        titles << (command ? command->title : QStringLiteral("-"));
    EXPECT_EQ(titles, (QStringList{"Edit…", "Uncomplete", "-", "Move to Tomorrow", "Move to Another Day…", "Move Up",
                                   "Move Down", "Duplicate", "Stop Repeating", "-", "Open in New Window", "Unpin Note",
                                   "Lock Note", "-", "Archive", "Restore", "Delete", "Delete Permanently…"}));

    // Only a note editor duplicating its own note renames the command.
    const auto duplicateTitle = [](bool offered, bool note) {
        MacItemActions a;
        if (offered)
            a.duplicate = [] {};
        a.duplicatesNote = note;
        return macItemCommands(a)[7]->title;
    };
    EXPECT_EQ(duplicateTitle(true, true), "Duplicate Note");
    EXPECT_EQ(duplicateTitle(true, false), "Duplicate");
    EXPECT_EQ(duplicateTitle(false, true), "Duplicate");

    QWidget window;
    auto* child = new QWidget(&window);
    MacFocusedValues::of(child).itemActions = plan;
    EXPECT_TRUE(MacFocusedValues::of(&window).itemActions.has_value());
    QWidget other;
    EXPECT_FALSE(MacFocusedValues::of(&other).itemActions.has_value());
}

} // namespace ChromeServicesTests
