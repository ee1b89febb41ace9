// The coordinator's content and theme: to-do writes against the revision, plan and runs; the
// day change with and without new rows; theme rules; when the planner counts as on screen.

#include "tests/App/CoordTestSupport.h"

#include "TevCore/TodoRepeat.h"
#include "TevMac/Goals/MacGoalEditor.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/TodoStore.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "tests/Store/WriteRefusingVfs.h"

#include <QJsonArray>

#include <QSignalSpy>

namespace CoordContentTests {
using namespace tev;
using namespace tev::coordtest;

using CoordContent = CoordFixture;

TodoRepeat everyDay()
{
    return TodoRepeat::weekly({1, 2, 3, 4, 5, 6, 7}, *TodoRepeatDay::make(2025, 3, 1));
}

Todo coordTodo(const QString& title, Date due, std::optional<Uuid> series = std::nullopt)
{
    Todo todo;
    todo.id = Uuid::create();
    todo.title = title;
    todo.dueDate = due;
    todo.createdAt = due;
    todo.lastModified = due;
    if (series) {
        todo.repeatSeries = series;
        todo.repeatRuleInBlob = everyDay();
    }
    return todo;
}

TEST_F(CoordContent, TodoWritesMoveRevisionPlanAndRunsOnlyForRealChanges)
{
    AppCoordinator& c = make();
    const Date now = clock.now();
    const Uuid series = Uuid::create();
    const Todo plain = coordTodo(QStringLiteral("Call"), now);
    const Todo carrier = coordTodo(QStringLiteral("Stretch"), now, series);
    c.setTodos({plain, carrier});
    ASSERT_EQ(c.repeatPlan().carriers.size(), 1u);

    Todo renamed = plain;
    renamed.title = QStringLiteral("Call back");
    Todo carrierRenamed = carrier;
    carrierRenamed.title = QStringLiteral("Stretch more");

    struct Case {
        const char* name;
        std::vector<Todo> todos;
        int revisionStep;
        bool planChanges;
    };
    const std::vector<Case> cases{
        {"equal array", {plain, carrier}, 0, false},
        {"plain row changed", {renamed, carrier}, 1, false},
        {"series row changed", {renamed, carrierRenamed}, 1, true},
        {"series gone", {renamed}, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QSignalSpy todosSpy(&c, &AppCoordinator::todosChanged);
        QSignalSpy revisionSpy(&c, &AppCoordinator::todosRevisionChanged);
        QSignalSpy planSpy(&c, &AppCoordinator::repeatPlanChanged);
        const int revision = c.todosRevision();
        c.setTodos(k.todos);
        EXPECT_EQ(c.todosRevision(), revision + k.revisionStep);
        EXPECT_EQ(todosSpy.count(), k.revisionStep);
        EXPECT_EQ(revisionSpy.count(), k.revisionStep);
        EXPECT_EQ(planSpy.count(), k.planChanges ? 1 : 0);
    }
    EXPECT_TRUE(c.repeatPlan().carriers.empty());
    EXPECT_TRUE(c.repeatRuns().bySeries.isEmpty());
}

// With a window still to paint, the launch reads the to-dos around the open day and every
// repeating series first; everything else (and the widgets' update) once the page has painted.
TEST_F(CoordContent, LaunchReadsTheOpenDayFirstAndTheRestAfterThePaint)
{
    const Date now = clock.now();
    const Uuid series = Uuid::create();
    const Todo today = coordTodo(QStringLiteral("Today"), now);
    const Todo tomorrow = coordTodo(QStringLiteral("Tomorrow"), now.addingSeconds(86400));
    const Todo nextWeek = coordTodo(QStringLiteral("Next week"), now.addingSeconds(7 * 86400));
    const Todo lastMonth = coordTodo(QStringLiteral("Last month"), now.addingSeconds(-30 * 86400));
    const Todo carrier = coordTodo(QStringLiteral("Stretch"), now.addingSeconds(-20 * 86400), series);
    for (const Todo& todo : {today, tomorrow, nextWeek, lastMonth, carrier})
        services->todos().insertTodo(todo);
    links.firstPagePending = true;
    AppCoordinator& c = make();
    c.loadAllData();
    const auto titles = [&c] {
        QStringList out;
        for (const Todo& todo : c.todos())
            out << todo.title;
        out.removeDuplicates(); // the series' laid-down copies share the carrier's title
        out.sort();
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Stretch"), QStringLiteral("Today"), QStringLiteral("Tomorrow")}));
    EXPECT_TRUE(c.hasLoadedInitialData());
    ASSERT_EQ(c.repeatPlan().carriers.size(), 1u);
    EXPECT_FALSE(c.loadedContentGeneration().has_value());
    ASSERT_EQ(links.afterPaint.size(), 1u);

    links.firstPagePending = false;
    std::exchange(links.afterPaint, {}).front()();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Last month"), QStringLiteral("Next week"), QStringLiteral("Stretch"),
                                     QStringLiteral("Today"), QStringLiteral("Tomorrow")}));
    EXPECT_TRUE(c.loadedContentGeneration().has_value());
    EXPECT_GE(links.count("scheduleWidgetUpdate"), 1);
}

// The launch reads the first page's content before its window is built; the first load that
// follows (the launch pass's) reads again only when something was written since.
TEST_F(CoordContent, ContentReadBeforeTheWindowIsNotReadAgainByTheLaunchPass)
{
    const Date now = clock.now();
    services->todos().insertTodo(coordTodo(QStringLiteral("Today"), now));
    services->todos().insertTodo(coordTodo(QStringLiteral("Next week"), now.addingSeconds(7 * 86400)));
    const auto titles = [](const AppCoordinator& c) {
        QStringList out;
        for (const Todo& todo : c.todos())
            out << todo.title;
        out.sort();
        return out;
    };

    // Nobody onboarded yet, or no window to paint: nothing is read ahead.
    links.firstPagePending = true;
    signIn(std::nullopt, false);
    AppCoordinator& first = make();
    first.loadLaunchContent();
    EXPECT_FALSE(first.hasLoadedInitialData());
    EXPECT_TRUE(links.afterPaint.empty());
    signIn(std::nullopt);
    links.firstPagePending = false;
    make().loadLaunchContent();
    EXPECT_FALSE(coordinator->hasLoadedInitialData());

    links.firstPagePending = true;
    AppCoordinator& c = make();
    c.loadLaunchContent();
    EXPECT_TRUE(c.hasLoadedInitialData());
    EXPECT_EQ(titles(c), QStringList{QStringLiteral("Today")});
    ASSERT_EQ(links.afterPaint.size(), 1u);
    QSignalSpy todos(&c, &AppCoordinator::todosChanged);
    c.loadAllData();
    EXPECT_EQ(links.afterPaint.size(), 1u);
    EXPECT_EQ(todos.count(), 0);

    // The rest comes after the paint; a launch pass after that reads nothing either.
    links.firstPagePending = false;
    std::exchange(links.afterPaint, {}).front()();
    EXPECT_EQ(titles(c), (QStringList{QStringLiteral("Next week"), QStringLiteral("Today")}));
    todos.clear();
    c.loadAllData();
    EXPECT_EQ(todos.count(), 0);

    // A write between the read ahead and the launch pass is read.
    links.firstPagePending = true;
    AppCoordinator& again = make();
    again.loadLaunchContent();
    services->todos().insertTodo(coordTodo(QStringLiteral("Tomorrow"), now.addingSeconds(86400)));
    again.loadAllData();
    EXPECT_TRUE(titles(again).contains(QStringLiteral("Tomorrow")));
}

TEST_F(CoordContent, DayChangeMovesRunsAndReloadsOnlyWhenRowsWereLaidDownSinceTheLoad)
{
    services->todos().insertTodo(coordTodo(QStringLiteral("Call"), clock.now()));
    AppCoordinator& c = make();
    c.loadAllData();
    const auto generation = c.loadedContentGeneration();
    ASSERT_TRUE(generation.has_value());
    const auto openDay = c.repeatRuns().openDay;
    ASSERT_TRUE(openDay.has_value());

    // No series: nothing is laid down, yet the open day follows the clock.
    clock.advance(24 * 3600);
    links.calls.clear();
    QSignalSpy runs(&c, &AppCoordinator::repeatRunsChanged);
    c.refreshForClockChange();
    EXPECT_EQ(links.count("scheduleWidgetUpdate"), 0); // no reload
    EXPECT_EQ(runs.count(), 1);
    EXPECT_NE(c.repeatRuns().openDay, openDay);

    // A weekly series written straight to the store: the next day change lays rows down and,
    // the store having moved since the load, reloads.
    Todo todo = coordTodo(QStringLiteral("Water plants"), clock.now());
    services->todos().insertTodo(todo);
    services->todos().setRepeatRule(everyDay(), todo.id);
    clock.advance(24 * 3600);
    links.calls.clear();
    c.refreshForClockChange();
    EXPECT_EQ(links.count("scheduleWidgetUpdate"), 1);
    EXPECT_FALSE(c.todos().empty());
    EXPECT_EQ(c.repeatPlan().carriers.size(), 1u);
}

TEST_F(CoordContent, ThemeRules)
{
    auto row = profile();
    row->setTheme(AppTheme::dark().identifier());
    store().save(SaveOrigin::local);

    AppCoordinator& c = make();
    EXPECT_EQ(c.currentTheme(), AppTheme::dark());
    EXPECT_EQ(c.currentColorScheme(), ColorScheme::dark);
    const int chromeAfterConstruction = chromeRuns;
    EXPECT_EQ(chromeAfterConstruction, 2); // the change, then once more at the end of construction

    // Re-applying an unchanged theme still counts the revision and asks the widgets.
    QSignalSpy revision(&c, &AppCoordinator::profileRevisionChanged);
    c.applyProfileTheme();
    EXPECT_EQ(revision.count(), 1);
    EXPECT_EQ(links.count("scheduleWidgetUpdate"), 1);
    EXPECT_EQ(chromeRuns, chromeAfterConstruction);

    // Picking the theme in force saves and announces it but runs no chrome.
    int posted = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::ThemeChanged), nullptr, [&](const Notification&) { ++posted; });
    c.pickTheme(AppTheme::dark());
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(chromeRuns, chromeAfterConstruction);
    c.pickTheme(AppTheme::light());
    EXPECT_EQ(chromeRuns, chromeAfterConstruction + 1);
    EXPECT_EQ(profile()->theme(), AppTheme::light().identifier());
    spin();
    EXPECT_EQ(links.count("updateTheme"), 2);
    NotificationCenter::defaultCenter().removeObserver(token);

    // An absent or unknown theme is the adaptive default without a forced scheme.
    for (const std::optional<QString>& stored : {std::optional<QString>(), std::optional<QString>(QStringLiteral("bogus"))}) {
        profile()->setTheme(stored);
        c.applyProfileTheme();
        EXPECT_EQ(c.currentTheme(), AppTheme::adaptive());
        EXPECT_FALSE(c.currentColorScheme().has_value());
    }
}

TEST_F(CoordContent, PlannerIsOnScreenOnlyWhenEveryConditionHolds)
{
    signIn(QStringLiteral("a@example.com"));
    AppCoordinator& c = make();
    c.bootstrap();
    spin();
    EXPECT_FALSE(c.storeUnavailable());
    EXPECT_FALSE(c.isCheckingSession());
    EXPECT_TRUE(c.cdUserProfile()->hasCompletedOnboarding());
    ASSERT_TRUE(c.plannerIsOnScreen());

    const std::vector<std::pair<const char*, std::function<void(bool)>>> conditions{
        {"checking session", [&](bool on) { c.setIsCheckingSession(on); }},
        {"signing out", [&](bool on) { c.setIsLoadingSignOut(on); }},
        {"post-sign-in load", [&](bool on) { c.setIsLoadingPostAuthContent(on); }},
        {"app lock", [&](bool on) { links.locked = on; }},
        {"store unavailable", [&](bool on) { c.setStoreUnavailable(on); }},
    };
    for (const auto& [name, set] : conditions) {
        SCOPED_TRACE(name);
        set(true);
        EXPECT_FALSE(c.plannerIsOnScreen());
        set(false);
        EXPECT_TRUE(c.plannerIsOnScreen());
    }
}

TEST_F(CoordContent, RecheckClearsThePendingKeyOnlyWhenTheKeyIsPresent)
{
    AppCoordinator& c = make();
    c.setMekReauthPending(true);
    keychain->scriptStatus(InMemoryKeychainStore::Operation::exists, KeychainStatusCode::interactionNotAllowed);
    blockingWait(c.recheckMEKReauth());
    EXPECT_TRUE(c.mekReauthPending()); // inconclusive
    blockingWait(c.recheckMEKReauth());
    EXPECT_TRUE(c.mekReauthPending()); // absent

    storeKey();
    blockingWait(c.recheckMEKReauth());
    EXPECT_FALSE(c.mekReauthPending());
}

} // namespace CoordContentTests

namespace CoordFailedReadTests {
using namespace tev;
using namespace tev::coordtest;

// The file system that can refuse reads is installed before the fixture opens its store.
struct RefusingDiskFirst {
    RefusingDiskFirst() { storetest::WriteRefusingVfs::instance(); }
};
struct CoordFailedReads : RefusingDiskFirst, CoordFixture {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    CoordFailedReads()
    {
        CrashReporter::shared().resetForTesting();
        CrashReporter::shared().setSink(sink);
        CrashReporter::shared().start([](CrashReporterOptions& o) { o.dsn = QStringLiteral("https://key@crash.invalid/1"); });
    }
    ~CoordFailedReads() override
    {
        storetest::WriteRefusingVfs::instance().setRefusingReads(false);
        CrashReporter::shared().close();
        CrashReporter::shared().setSink(nullptr);
        CrashReporter::shared().resetForTesting();
    }
    int reportsOf(const QString& read) const
    {
        int n = 0;
        for (const QJsonObject& event : sink->records(QStringLiteral("event")))
            if (event.value(u"fingerprint").toArray() == QJsonArray({"store-read-failed", read}))
                ++n;
        return n;
    }
};

TEST_F(CoordFailedReads, AFailedReloadKeepsTheListsAndReportsOncePerCause)
{
    AppCoordinator& c = make();
    Goal goal;
    goal.id = Uuid::create();
    goal.title = QStringLiteral("Learn Portuguese");
    goal.createdAt = goal.lastModified = goal.eventDate = clock.now();
    services->goals().insertGoal(goal);
    Habit habit;
    habit.id = Uuid::create();
    habit.title = QStringLiteral("Stretch");
    habit.createdAt = habit.lastModified = clock.now();
    services->habits().insertHabit(habit);
    c.reloadContent();
    ASSERT_EQ(c.goals().size(), 1u);
    ASSERT_EQ(c.habits().size(), 1u);

    QSignalSpy goalsSpy(&c, &AppCoordinator::goalsChanged);
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        c.reloadContent();
        c.reloadContent();
    }
    EXPECT_EQ(c.goals().size(), 1u) << "the goals stay as they were";
    EXPECT_EQ(c.habits().size(), 1u);
    EXPECT_EQ(goalsSpy.count(), 0);
    EXPECT_EQ(reportsOf(QStringLiteral("goals.fetchGoals")), 1) << "once per cause";
    EXPECT_EQ(reportsOf(QStringLiteral("habits.fetchHabits")), 1);
    EXPECT_FALSE(c.loadedContentGeneration()) << "the next clock change reads again";

    services->goals().completeGoal(goal.id, std::nullopt);
    c.reloadContent();
    ASSERT_EQ(c.goals().size(), 1u);
    EXPECT_TRUE(c.goals().front().isCompleted) << "read again at the next reload";
}

// An editor open on a goal follows the coordinator's list; a reload whose read fails keeps
// the list, so the editor holding a changed title stays open with its words.
TEST_F(CoordFailedReads, AFailedReloadLeavesAnOpenGoalEditorAndItsWords)
{
    AppCoordinator& c = make();
    Goal goal;
    goal.id = Uuid::create();
    goal.title = QStringLiteral("Run 10k");
    goal.createdAt = goal.lastModified = clock.now();
    goal.eventDate = clock.now().addingSeconds(12 * 86400);
    services->goals().insertGoal(goal);
    c.reloadContent();
    ASSERT_EQ(c.goals().size(), 1u);

    int closes = 0;
    MacGoalEditor::Callbacks callbacks;
    callbacks.onClose = [&] { ++closes; };
    MacGoalEditor editor(GoalKind::goal, {Uuid::create(), c.goals().front(), std::nullopt}, c.goals(), callbacks);
    QObject::connect(&c, &AppCoordinator::goalsChanged, &editor, [&] { editor.setGoals(c.goals()); });
    editor.titleField()->setText(QStringLiteral("Run a half marathon"));
    ASSERT_TRUE(editor.holdsUnsavedWords());
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        c.reloadContent();
    }
    editor.setGoals(c.goals()); // whatever the list now holds
    EXPECT_EQ(closes, 0) << "a failed read is no removal";
    EXPECT_EQ(editor.title(), QStringLiteral("Run a half marathon"));
    EXPECT_TRUE(editor.holdsUnsavedWords());

    // A rename read at the next reload reaches the editor; the typed words stay.
    services->goals().updateGoal(goal.id, QStringLiteral("Run 12k"), std::nullopt);
    c.reloadContent();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(editor.title(), QStringLiteral("Run a half marathon"));
    EXPECT_EQ(editor.liveGoal()->title, QStringLiteral("Run 12k"));
}

} // namespace CoordFailedReadTests
