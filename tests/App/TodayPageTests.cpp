// The Calendar day page as the app wires it: registered for its place, its to-do pop-up and
// undo on the main window's undo manager, and rereading planner content others change; a
// program without the onboarding flow passes it once the launch has settled.

#include "Platform/Foundation/UndoManager.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacQuickEntryWiring.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/MacDayMonths.h"
#include "TevMac/Day/MacTodayPane.h"
#include "TevMac/Day/MacTodoEditor.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/TodoStore.h"
#include "tests/App/RootTestSupport.h"

#include <QApplication>

namespace TodayPageTests {
using namespace tev;

struct TodayPage : roottest::RootAppFixture {
    QWidget window;
    MacTodayPane* pane = nullptr;

    MacTodayPane& show()
    {
        window.resize(1100, 760);
        QWidget* page = app->shellPages().makePage(MacPlace::calendarToday, &window);
        page->resize(window.size());
        window.show();
        QApplication::processEvents();
        pane = page->findChild<MacTodayPane*>();
        EXPECT_NE(pane, nullptr);
        return *pane;
    }
    std::vector<QString> listedTitles() { return roottest::listedTodoTitles(*pane); }
    // A to-do written straight to the store, as Quick Entry or a sync pull writes one.
    void storeTodoForToday(const QString& title)
    {
        Todo todo;
        todo.id = Uuid::create();
        todo.title = title;
        todo.dueDate = Calendar::current().startOfDay(currentOpenDay());
        todo.createdAt = todo.lastModified = Date::now();
        app->services().todos().insertTodo(todo);
    }
    void settle(const std::function<bool()>& done)
    {
        for (int turn = 0; turn < 50 && !done(); ++turn)
            QApplication::processEvents();
    }
};

TEST_F(TodayPage, NewTodoPopUpAndUndoOnTheMainWindow)
{
    ASSERT_GE(app->shellPages().registrationFor(MacPlace::calendarToday), 0);
    MacTodayPane& today = show();
    UndoManager& undo = app->undoManager();
    EXPECT_EQ(today.planModel().actions().undoManager(), &undo);
    EXPECT_EQ(macQuickEntryDependencies(*app).mainUndoManager(), &undo) << "Quick Entry shares the window's undo";

    // The navigation model's quick-add request reaches the shown page: the pop-up opens over it.
    app->services().navigation().model().setQuickAddTodoRequested(true);
    QApplication::processEvents();
    EXPECT_FALSE(app->services().navigation().model().quickAddTodoRequested()) << "the page took the request";
    EXPECT_NE(window.findChild<MacTodoEditor*>(), nullptr) << "the pop-up and its scrim cover the window";

    // A to-do made through the page's actions is row 1, and the window's Undo takes it away.
    const Date open = currentOpenDay();
    ASSERT_TRUE(today.planModel().actions().createTodo(QStringLiteral("Water the plants"), std::nullopt, open,
                                                       QStringLiteral("mac")));
    QApplication::processEvents();
    EXPECT_EQ(listedTitles(), std::vector<QString>{QStringLiteral("Water the plants")});
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    QApplication::processEvents();
    EXPECT_TRUE(listedTitles().empty());
    EXPECT_TRUE(undo.canRedo());
}

TEST_F(TodayPage, RereadsContentOthersChange)
{
    MacTodayPane& today = show();
    // Written elsewhere, then the planner content reloads.
    storeTodoForToday(QStringLiteral("Buy milk"));
    app->services().coordinator().reloadContent();
    QApplication::processEvents();
    EXPECT_EQ(listedTitles(), std::vector<QString>{QStringLiteral("Buy milk")});
    EXPECT_NE(today.dayNavigation().goToToday, nullptr);
}

// The head's tabs are the window's navigation: Day shows as chosen, a click on Week moves the
// window, and a move made elsewhere moves the chosen word.
TEST_F(TodayPage, TheHeadsTabsReadAndMoveTheWindowsPlace)
{
    MacNavModel& nav = app->services().navigation().model();
    nav.go(MacPlace::calendarToday);
    MacTodayPane& today = show();
    ASSERT_TRUE(today.header());
    QWidget* head = today.header()->shownArrangement();
    ASSERT_TRUE(head);
    auto* tabs = head->findChild<MacPageTabs*>();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->group()->selection().toString(), QStringLiteral("calendar.today"));
    tabs->group()->word(1)->click();
    EXPECT_EQ(nav.place(), MacPlace::calendarWeek);
    EXPECT_EQ(tabs->group()->selection().toString(), QStringLiteral("calendar.week"));
    nav.go(MacPlace::calendarMonth);
    EXPECT_EQ(tabs->group()->selection().toString(), QStringLiteral("calendar.month"));
}

// The months column's chosen day follows the page, and its dots are there once the content is
// loaded and follow a to-do added later.
TEST_F(TodayPage, TheMonthsColumnFollowsThePageAndItsToDos)
{
    MacTodayPane& today = show();
    auto* months = today.findChild<MacDayMonths*>();
    ASSERT_TRUE(months);
    const Calendar calendar = Calendar::current();
    const Date open = calendar.startOfDay(currentOpenDay());
    EXPECT_EQ(months->day(), open);
    today.shiftDay(1);
    EXPECT_EQ(months->day(), calendar.startOfDay(*calendar.date(CalendarComponent::day, 1, open)));
    today.shiftDay(-1);
    EXPECT_EQ(months->day(), open);

    EXPECT_FALSE(months->dottedDays().count(open));
    ASSERT_TRUE(today.planModel().actions().createTodo(QStringLiteral("Water the plants"), std::nullopt, open,
                                                       QStringLiteral("mac")));
    settle([&] { return months->dottedDays().count(open) > 0; });
    EXPECT_TRUE(months->dottedDays().count(open));
}

TEST_F(TodayPage, MissingOnboardingIsPassedOnceAndTheContentLoads)
{
    CoreDataManager& store = app->services().store();
    AppCoordinator& coordinator = app->services().coordinator();
    auto profile = store.userProfile();
    ASSERT_TRUE(profile);
    ASSERT_FALSE(profile->hasCompletedOnboarding());
    storeTodoForToday(QStringLiteral("Kept from before"));

    coordinator.passMissingOnboarding();
    coordinator.passMissingOnboarding(); // a second ask while the first waits is the same pass
    settle([&] { return store.userProfile()->hasCompletedOnboarding(); });
    EXPECT_TRUE(store.userProfile()->hasCompletedOnboarding());
    ASSERT_EQ(coordinator.todos().size(), 1u);
    EXPECT_EQ(coordinator.todos().front().title, QStringLiteral("Kept from before"));

    // Not for an unavailable store's stand-in profile, nor again once onboarded.
    store.userProfile()->setHasCompletedOnboarding(false);
    coordinator.setStoreUnavailable(true);
    coordinator.passMissingOnboarding();
    settle([] { return false; });
    EXPECT_FALSE(store.userProfile()->hasCompletedOnboarding());
}

} // namespace TodayPageTests
