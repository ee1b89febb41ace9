#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Goals/MacGoalsColumn.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "tests/Store/RepositoryTestSupport.h"

using namespace tev;

namespace {

// A goals column over a real store: pinned clock and zone, a plain undo manager, and recording
// hooks for the beep, analytics, announcements, bursts, questions and waits.
struct GoalsColumn : repotest::RepositoryTest {
    ScopedLocaleOverride locale{Locale(QStringLiteral("en_US"))};
    GoalRepository repo{*store.manager};
    UndoManager undo;
    MacGoalSelection selection;
    QStringList events;
    QStringList announced;
    QStringList asked; // delete questions
    bool answer = true;
    int beeps = 0;
    int reloads = 0;
    std::vector<Uuid> bursts;
    std::vector<Uuid> askedDay;
    std::vector<std::function<void()>> waits; // the lingers
    // The notice's waits on a stepped clock: seconds since the fixture began.
    struct Timed {
        double due;
        std::function<void()> then;
    };
    double seconds = 0;
    std::vector<Timed> timed;
    std::unique_ptr<MacGoalsColumn> column;

    GoalsColumn()
    {
        undo.setGroupsByEvent(false);
        make(GoalKind::goal);
    }

    std::vector<Goal> goals() { return repo.fetchGoals().value(); }
    std::vector<Uuid> rows()
    {
        std::vector<Uuid> ids;
        for (const Goal& g : MacGoalsRowRule::activeRows(goals(), column->kind(), column->lingering()))
            ids.push_back(g.id);
        return ids;
    }

    void make(GoalKind kind)
    {
        MacGoalsColumn::Dependencies d;
        d.store = &repo;
        d.manager = store.manager;
        d.undo = &undo;
        d.goals = [this] { return goals(); };
        d.openDay = [this] { return clock.now(); };
        d.rowIds = [this] { return rows(); };
        d.selection = [this] { return selection; };
        d.setSelection = [this](const MacGoalSelection& s) { selection = s; };
        d.confirmDelete = [this](const QString& title) {
            asked << title;
            return answer;
        };
        d.track = [this](const QString& event, const QVariantMap&) { events << event; };
        d.beep = [this] { ++beeps; };
        d.announce = [this](const QString& text) { announced << text; };
        d.reload = [this] { ++reloads; };
        d.burst = [this](const Uuid& id) { bursts.push_back(id); };
        d.after = [this](double wait, std::function<void()> then) { this->wait(wait, std::move(then)); };
        d.askCompletionDay = [this](const Uuid& id, bool) { askedDay.push_back(id); };
        column = std::make_unique<MacGoalsColumn>(std::move(d), kind);
    }

    Goal add(const QString& title, Date day, GoalKind kind = GoalKind::goal)
    {
        Goal g;
        g.id = Uuid::create();
        g.title = title;
        g.eventDate = day;
        g.createdAt = g.lastModified = clock.now();
        g.kind = kind;
        repo.insertGoal(g);
        return *stored(g.id);
    }
    std::optional<Goal> stored(const Uuid& id)
    {
        for (const Goal& g : goals())
            if (g.id == id)
                return g;
        return std::nullopt;
    }
    void wait(double wait, std::function<void()> then)
    {
        if (wait == MacGoalsColumn::lingerSeconds)
            waits.push_back(std::move(then));
        else
            timed.push_back({seconds + wait, std::move(then)});
    }
    // Steps the clock to `to`, running the waits that end on the way in order.
    void stepTo(double to)
    {
        for (;;) {
            auto next = std::min_element(timed.begin(), timed.end(),
                                         [](const Timed& a, const Timed& b) { return a.due < b.due; });
            if (next == timed.end() || next->due > to)
                break;
            seconds = next->due;
            auto then = std::move(next->then);
            timed.erase(next);
            then();
        }
        seconds = to;
    }
    void runWaits()
    {
        auto pending = std::move(waits);
        waits.clear();
        for (auto& then : pending)
            then();
    }
};

MacGoalsSheetOrder queuedOrder(GoalKind kind, MacGoalsSheetOrder::Act act)
{
    return MacGoalsSheetOrder {Uuid::create(), kind, std::move(act)};
}

} // namespace

TEST_F(GoalsColumn, CarriesOutItsKindsOrdersInQueueOrderAndAPastDayBecomesTheOpenDay)
{
    std::vector<MacGoalsSheetOrder> queue {
        queuedOrder(GoalKind::goal, MacGoalsSheetOrder::Create {QStringLiteral("  A  "), at(2026, 3, 1)}),
        queuedOrder(GoalKind::countdown, MacGoalsSheetOrder::Create {QStringLiteral("B"), at(2026, 4, 1)}),
        queuedOrder(GoalKind::goal, MacGoalsSheetOrder::Create {QStringLiteral("C"), at(2026, 5, 1)}),
    };
    column->carryOut(queue);
    const auto all = goals();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].title, QStringLiteral("A"));
    EXPECT_EQ(all[0].eventDate, at(2026, 3, 10)); // the past day became the open day
    EXPECT_EQ(all[1].title, QStringLiteral("C"));
    EXPECT_EQ(selection, MacGoalSelection::only(all[1].id)); // the last made is selected
    EXPECT_EQ(events, (QStringList {QStringLiteral("goal_created"), QStringLiteral("goal_created")}));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Goal"));

    undo.undo();
    EXPECT_EQ(goals().size(), 1u);
    undo.redo();
    EXPECT_EQ(goals().size(), 2u);
}

TEST_F(GoalsColumn, TitleAndDayAreOneEditStep)
{
    const Goal g = add(QStringLiteral("Run"), at(2026, 4, 1));
    column->carryOut(queuedOrder(GoalKind::goal, MacGoalsSheetOrder::Save {g.id, QStringLiteral("Run 10k"), at(2026, 4, 5)}).act);
    EXPECT_EQ(stored(g.id)->title, QStringLiteral("Run 10k"));
    EXPECT_EQ(stored(g.id)->eventDate, at(2026, 4, 5));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit Goal"));
    undo.undo();
    EXPECT_EQ(stored(g.id)->title, QStringLiteral("Run"));
    EXPECT_EQ(stored(g.id)->eventDate, at(2026, 4, 1));
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(stored(g.id)->title, QStringLiteral("Run 10k"));

    // Same title and same day: nothing registered.
    column->save(g.id, QStringLiteral("Run 10k "), at(2026, 4, 5, 20));
    undo.undo();
    EXPECT_EQ(stored(g.id)->title, QStringLiteral("Run"));
}

TEST_F(GoalsColumn, ASetWithAPastDatedGoalAsksOnceThenCompletesAsOneStep)
{
    const Goal past = add(QStringLiteral("Paint"), at(2026, 3, 7));
    const Goal a = add(QStringLiteral("A"), at(2026, 4, 1));
    const Goal b = add(QStringLiteral("B"), at(2026, 4, 2));
    selection.ids = {past.id, a.id, b.id};
    selection.lead = a.id;
    selection.anchor = past.id;

    EXPECT_EQ(column->completeTitle(a), QStringLiteral("Complete\u2026"));
    column->carryOut(MacGoalsSheetOrder::ToggleSelection {});
    EXPECT_EQ(askedDay, std::vector<Uuid> {a.id});
    EXPECT_FALSE(undo.canUndo());

    column->carryOut(MacGoalsSheetOrder::CompleteOn {a.id, at(2026, 3, 8)});
    EXPECT_EQ(stored(past.id)->completedAt, at(2026, 3, 8));
    EXPECT_EQ(stored(a.id)->completedAt, clock.now());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Complete"));
    ASSERT_TRUE(column->notice());
    EXPECT_EQ(column->notice()->count, 3);
    EXPECT_EQ(column->notice()->setIds.front(), past.id); // the past-dated one first
    EXPECT_EQ(announced, QStringList {QStringLiteral("Completed Paint, A, and B")});
    EXPECT_EQ(events.count(QStringLiteral("goal_completed")), 3);

    // The notice's Undo reopens all three in one step.
    column->undoNotice();
    EXPECT_FALSE(column->notice());
    for (const Goal& g : {past, a, b})
        EXPECT_FALSE(stored(g.id)->isCompleted);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Uncomplete"));
}

TEST_F(GoalsColumn, ACompletedRowLingersUntilItsOwnBeat)
{
    const Goal g = add(QStringLiteral("Run"), at(2026, 4, 1));
    const Goal other = add(QStringLiteral("Swim"), at(2026, 4, 2));
    selection = MacGoalSelection::only(g.id);
    column->toggle(g, false);
    EXPECT_EQ(bursts, std::vector<Uuid> {g.id});
    EXPECT_TRUE(column->lingering().contains(g.id));
    EXPECT_EQ(rows(), (std::vector<Uuid> {g.id, other.id}));

    // Reopened and completed again within the linger: the first wait ends nothing.
    column->toggle(*stored(g.id), false);
    EXPECT_FALSE(column->lingering().contains(g.id));
    column->toggle(*stored(g.id), false);
    ASSERT_EQ(waits.size(), 2u);
    waits.front()();
    EXPECT_TRUE(column->lingering().contains(g.id));
    waits.back()();
    EXPECT_FALSE(column->lingering().contains(g.id));
    EXPECT_EQ(rows(), std::vector<Uuid> {other.id});
    EXPECT_EQ(selection, MacGoalSelection::only(other.id)); // the selection stepped off
}

TEST_F(GoalsColumn, UndoOfUncompletePutsBackTheInstantTheGoalCarried)
{
    const Goal g = add(QStringLiteral("Run"), at(2026, 4, 1));
    clock.set(at(2026, 3, 10, 14, 3));
    column->toggle(g, false);
    const Date completedAt = *stored(g.id)->completedAt;
    EXPECT_EQ(completedAt, at(2026, 3, 10, 14, 3));
    clock.set(at(2026, 3, 10, 18));
    column->toggle(*stored(g.id), false);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Uncomplete"));
    undo.undo();
    EXPECT_EQ(stored(g.id)->completedAt, completedAt);
}

TEST_F(GoalsColumn, ThreeDeletesAreOneStepAndTheSurvivorIsSelected)
{
    const Goal a = add(QStringLiteral("A"), at(2026, 4, 1));
    const Goal b = add(QStringLiteral("B"), at(2026, 4, 2));
    const Goal c = add(QStringLiteral("C"), at(2026, 4, 3));
    const Goal d = add(QStringLiteral("D"), at(2026, 4, 4));
    const Goal e = add(QStringLiteral("E"), at(2026, 4, 5));
    selection.ids = {b.id, c.id, d.id};
    selection.lead = d.id;

    answer = false;
    column->carryOut(MacGoalsSheetOrder::ConfirmDeleteSelection {});
    EXPECT_EQ(asked, QStringList {QStringLiteral("Delete 3 goals?")});
    EXPECT_EQ(goals().size(), 5u); // Cancel changes nothing
    EXPECT_FALSE(undo.canUndo());

    answer = true;
    column->carryOut(MacGoalsSheetOrder::ConfirmDeleteSelection {});
    EXPECT_EQ(goals().size(), 2u);
    EXPECT_EQ(selection, MacGoalSelection::only(e.id));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
    undo.undo();
    EXPECT_EQ(goals().size(), 5u);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(goals().size(), 2u);
    (void)a;
}

TEST_F(GoalsColumn, SurvivorAndSteppingOffTable)
{
    std::vector<Uuid> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(Uuid::create());
    const auto set = [&](std::initializer_list<int> at) {
        QSet<Uuid> out;
        for (int i : at)
            out.insert(ids[i]);
        return out;
    };
    struct Case {
        std::initializer_list<int> removing;
        int survivor; // -1: none
    };
    for (const Case& c : {Case {{1, 2}, 3}, Case {{3, 4}, 2}, Case {{0}, 1}, Case {{0, 1, 2, 3, 4}, -1}, Case {{1, 3}, 4}}) {
        const auto got = MacGoalsColumn::survivor(ids, set(c.removing));
        if (c.survivor < 0)
            EXPECT_FALSE(got);
        else
            EXPECT_EQ(got, ids[c.survivor]);
    }
    EXPECT_EQ(MacGoalsColumn::stepSelectionOff(MacGoalSelection::only(ids[4]), ids[4], ids),
              MacGoalSelection::only(ids[3]));
    EXPECT_EQ(MacGoalsColumn::stepSelectionOff(MacGoalSelection::only(ids[1]), ids[1], ids),
              MacGoalSelection::only(ids[2]));
    EXPECT_TRUE(MacGoalsColumn::stepSelectionOff(MacGoalSelection::only(ids[0]), ids[0], {ids[0]}).isEmpty());
}

TEST_F(GoalsColumn, WritesThatChangeNoRowRegisterNothing)
{
    // A goal completed behind the column's back: completing it again is no step, no event,
    // no notice, no burst, no linger and no announcement; the reload still runs.
    const Goal g = add(QStringLiteral("Run"), at(2026, 4, 1));
    repo.completeGoal(g.id, std::nullopt);
    const int reloadsBefore = reloads;
    column->toggle(g, false);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(column->notice());
    EXPECT_TRUE(bursts.empty());
    EXPECT_TRUE(column->lingering().isEmpty());
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_GT(reloads, reloadsBefore);
    EXPECT_EQ(beeps, 1);

    // Reopened elsewhere: reopening it is no step either.
    repo.reopenGoal(g.id);
    column->reopen(*stored(g.id), true);
    EXPECT_FALSE(undo.canUndo());

    // Deleted elsewhere: "Delete" leaves no step and its Undo cannot revive it.
    const Goal h = add(QStringLiteral("Swim"), at(2026, 4, 2));
    repo.deleteGoal(h.id);
    column->remove({h});
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(beeps, 2);
    column->remove({g, h}); // g deleted, h already gone: one step restoring g alone
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
    undo.undo();
    EXPECT_TRUE(stored(g.id));
    EXPECT_FALSE(stored(h.id));
}

TEST_F(GoalsColumn, CompletionWordsAndDeleteTitles)
{
    EXPECT_EQ(goalsCompletionAnnouncement({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, true,
                                          Locale(QStringLiteral("en_US"))),
              QStringLiteral("Completed A, B, and C"));
    EXPECT_EQ(goalsCompletionAnnouncement({QStringLiteral("A"), QStringLiteral("B")}, false,
                                          Locale(QStringLiteral("de_DE"))),
              QStringLiteral("Back on your list: A und B"));
    EXPECT_TRUE(goalsCompletionAnnouncement({}, true, Locale(QStringLiteral("en_US"))).isEmpty());
    EXPECT_EQ(column->deleteConfirmTitle(1), QStringLiteral("Delete this goal?"));
    make(GoalKind::countdown);
    EXPECT_EQ(column->deleteConfirmTitle(1), QStringLiteral("Delete this countdown?"));
    EXPECT_EQ(column->deleteConfirmTitle(3), QStringLiteral("Delete 3 countdowns?"));
}

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Goals/MacGoalPage.h"
#include "TevMac/Goals/MacGoalsColumnChooser.h"
#include "TevMac/Goals/MacGoalsColumnView.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Goals/MacGoalsPane.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/PlannerTrail.h"

#include <QKeyEvent>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

namespace {
// The page over the same store, driven by its list keys.
struct GoalsPageKeys : GoalsColumn {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<MacGoalsPane> pane;
    GoalsPageKeys()
    {
        MacGoalsPane::Dependencies deps;
        deps.goals = [this] { return goals(); };
        deps.undo = &undo;
        deps.store = &repo;
        deps.manager = store.manager;
        deps.views.openDay = [this] { return clock.now(); };
        deps.confirmDelete = [this](const QString& title) {
            asked << title;
            return answer;
        };
        deps.beep = [this] { ++beeps; };
        deps.after = [this](double wait, std::function<void()> then) { this->wait(wait, std::move(then)); };
        deps.presentSheet = [](QWidget*, MacSheet*, std::function<void()>) {};
        deps.now = [this] { return clock.now(); };
        deps.defaults = defaults.get();
        pane = std::make_unique<MacGoalsPane>(std::move(deps), MacGoalsPaneNav {});
    }
    bool key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        const QKeyEvent event(QEvent::KeyPress, key, mods, text);
        return pane->handleListKey(event);
    }
    bool type(const QString& text) { return key(text == QStringLiteral(" ") ? Qt::Key_Space : Qt::Key_A, {}, text); }
    MacGoalSelection chosen() const { return pane->selection(pane->shown()); }
};
} // namespace

TEST_F(GoalsPageKeys, ArrowsSpaceDeleteAndTheColumns)
{
    const Goal a = add(QStringLiteral("A"), at(2026, 4, 1));
    const Goal b = add(QStringLiteral("B"), at(2026, 4, 2));
    const Goal trip = add(QStringLiteral("Trip"), at(2026, 5, 1), GoalKind::countdown);
    pane->goalsChanged();

    EXPECT_FALSE(key(Qt::Key_Escape)); // nothing selected: Escape passes on
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(pane->selection(GoalKind::goal), MacGoalSelection::only(a.id));
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(pane->selection(GoalKind::goal).ids.size(), 2u);
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(pane->selection(GoalKind::goal).isEmpty());
    EXPECT_TRUE(key(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(pane->selection(GoalKind::goal).ids.size(), 2u);

    // Space completes the whole selection as one step through the column's orders.
    EXPECT_TRUE(key(Qt::Key_Space));
    EXPECT_TRUE(stored(a.id)->isCompleted);
    EXPECT_TRUE(stored(b.id)->isCompleted);
    EXPECT_TRUE(pane->orders().empty());
    undo.undo();
    EXPECT_FALSE(stored(a.id)->isCompleted);
    EXPECT_FALSE(stored(b.id)->isCompleted);

    // Delete asks; Cancel keeps both.
    answer = false;
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(asked, QStringList {QStringLiteral("Delete 2 goals?")});
    EXPECT_EQ(goals().size(), 3u);

    // Right shows the countdowns; an order of the goals column waits there until Left.
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(pane->shown(), GoalKind::countdown);
    pane->enqueue(MacGoalsSheetOrder::Toggle {a.id, false}, GoalKind::goal);
    EXPECT_EQ(pane->pendingOrders(GoalKind::goal).size(), 1u);
    EXPECT_FALSE(stored(a.id)->isCompleted);
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(pane->selection(GoalKind::countdown), MacGoalSelection::only(trip.id));
    EXPECT_TRUE(key(Qt::Key_Left));
    EXPECT_TRUE(pane->pendingOrders(GoalKind::goal).empty());
    EXPECT_TRUE(stored(a.id)->isCompleted);
}

TEST_F(GoalsColumn, TheNoticeStaysFiveSecondsLongerWhileHoveredAndAnOlderClockNeverEndsANewerNotice)
{
    const Goal a = add(QStringLiteral("A"), at(2026, 4, 1));
    const Goal b = add(QStringLiteral("B"), at(2026, 4, 2));
    const Goal c = add(QStringLiteral("C"), at(2026, 4, 3));
    std::vector<bool> shows;
    QObject::connect(column.get(), &MacGoalsColumn::celebrationChanged, [&](bool on) { shows.push_back(on); });

    column->toggle(a, false);
    stepTo(4);
    column->setNoticeHovered(true);
    stepTo(10);
    ASSERT_TRUE(column->notice()); // held while the pointer stays
    EXPECT_EQ(column->noticeClock()->phase, MacGoalNoticeClock::Phase::held);
    column->setNoticeHovered(false);
    stepTo(11.4);
    EXPECT_TRUE(column->notice());
    stepTo(11.5);
    EXPECT_FALSE(column->notice());
    EXPECT_EQ(shows, (std::vector<bool> {true, false}));

    // Untouched: gone after 5 seconds; a newer notice outlives the older one's clock.
    stepTo(20);
    column->toggle(b, false);
    stepTo(23);
    column->toggle(c, false);
    const int generation = column->notice()->generation;
    stepTo(27.9);
    ASSERT_TRUE(column->notice());
    EXPECT_EQ(column->notice()->generation, generation);
    stepTo(28);
    EXPECT_FALSE(column->notice());
}

TEST(GoalsColumnWords, EmptyCasesChooseGlyphTitleAndLine)
{
    ScopedLocaleOverride locale {Locale(QStringLiteral("en_US"))};
    auto goal = [](GoalKind kind, bool completed) {
        Goal g;
        g.id = Uuid::create();
        g.kind = kind;
        g.isCompleted = completed;
        return g;
    };
    const std::vector<Goal> onlyCompletedCountdown {goal(GoalKind::countdown, true)};
    const std::vector<Goal> oneCompletedGoal {goal(GoalKind::goal, false), goal(GoalKind::goal, true)};
    struct Case {
        std::vector<Goal> goals;
        GoalKind kind;
        bool inHistory;
        MacGoalsEmptyCase expected;
        const char* glyph;
        const char* title;
        bool hasExamplesLine; // a line only when the tip card does not show
    };
    const Case cases[] {
        {onlyCompletedCountdown, GoalKind::goal, false, MacGoalsEmptyCase::noGoals, "mountain.2", "What do you want to do?", true},
        {oneCompletedGoal, GoalKind::goal, false, MacGoalsEmptyCase::allGoalsCompleted, "trophy", "All goals completed!", false},
        {oneCompletedGoal, GoalKind::countdown, false, MacGoalsEmptyCase::noCountdowns, "hourglass", "What are you excited for?", true},
        {{}, GoalKind::goal, true, MacGoalsEmptyCase::noCompletedGoals, "trophy", "Nothing here yet", false},
        {oneCompletedGoal, GoalKind::countdown, true, MacGoalsEmptyCase::noPastCountdowns, "clock.arrow.circlepath", "Nothing here yet", false},
    };
    for (const Case& c : cases) {
        const MacGoalsEmptyCase got = MacGoalsColumnWords::emptyCase(c.goals, c.kind, c.inHistory);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(MacGoalsColumnWords::emptyGlyph(got), QString::fromUtf8(c.glyph));
        EXPECT_EQ(MacGoalsColumnWords::emptyTitle(got), QString::fromUtf8(c.title));
        EXPECT_TRUE(MacGoalsColumnWords::emptyLine(got, true).has_value());
        EXPECT_EQ(MacGoalsColumnWords::emptyLine(got, false).has_value(), !c.hasExamplesLine);
    }
}

TEST_F(GoalsPageKeys, ModifiedArrowsEndsColumnsAndTheOrderOfEscape)
{
    const Goal a = add(QStringLiteral("A"), at(2026, 4, 1));
    add(QStringLiteral("B"), at(2026, 4, 2));
    const Goal c = add(QStringLiteral("C"), at(2026, 4, 3));
    pane->goalsChanged();

    EXPECT_TRUE(key(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_EQ(chosen(), MacGoalSelection::only(c.id));
    EXPECT_TRUE(key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(chosen(), MacGoalSelection::only(a.id));
    EXPECT_FALSE(key(Qt::Key_Down, Qt::AltModifier));
    EXPECT_FALSE(key(Qt::Key_Down, Qt::MetaModifier));
    EXPECT_TRUE(key(Qt::Key_End));
    EXPECT_TRUE(key(Qt::Key_Down)); // at the last row: handled, nothing moves
    EXPECT_EQ(chosen(), MacGoalSelection::only(c.id));
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(beeps, 1);

    // Right leaves the goals; in the countdowns it passes on.
    EXPECT_FALSE(key(Qt::Key_Left));
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_FALSE(key(Qt::Key_Right));
    EXPECT_FALSE(key(Qt::Key_Left, Qt::ShiftModifier));
    EXPECT_TRUE(key(Qt::Key_Left));

    // Escape takes the notice down first, then the selection, then passes on.
    EXPECT_TRUE(key(Qt::Key_Space));
    ASSERT_TRUE(pane->column(GoalKind::goal)->notice());
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(pane->column(GoalKind::goal)->notice());
    EXPECT_EQ(chosen(), MacGoalSelection::only(c.id));
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(chosen().isEmpty());
    EXPECT_FALSE(key(Qt::Key_Escape));
}

TEST_F(GoalsPageKeys, TypedLettersSelectByFoldedTitleAndASpaceJoinsThemOnlyWithinASecond)
{
    const Goal banana = add(QStringLiteral("Banana"), at(2026, 4, 1));
    const Goal apple = add(QStringLiteral("\u00C1pple pie"), at(2026, 4, 2));
    const Goal fresh = add(QStringLiteral("New"), at(2026, 4, 3));
    const Goal york = add(QStringLiteral("new york"), at(2026, 4, 4));
    pane->goalsChanged();

    EXPECT_TRUE(type(QStringLiteral("a")));
    EXPECT_TRUE(type(QStringLiteral("p")));
    EXPECT_EQ(chosen(), MacGoalSelection::only(apple.id));
    clock.advance(1.5);
    EXPECT_TRUE(type(QStringLiteral("b"))); // a new prefix after the pause
    EXPECT_EQ(chosen(), MacGoalSelection::only(banana.id));
    EXPECT_FALSE(key(Qt::Key_F, Qt::ControlModifier, QStringLiteral("f")));

    clock.advance(1.5);
    for (const QString& letter : {QStringLiteral("n"), QStringLiteral("e"), QStringLiteral("w")})
        type(letter);
    EXPECT_EQ(chosen(), MacGoalSelection::only(fresh.id));
    EXPECT_TRUE(type(QStringLiteral(" "))); // part of the prefix: nothing completes
    EXPECT_TRUE(type(QStringLiteral("y")));
    EXPECT_EQ(chosen(), MacGoalSelection::only(york.id));
    EXPECT_FALSE(stored(york.id)->isCompleted);
    clock.advance(1.5);
    EXPECT_TRUE(type(QStringLiteral(" "))); // after a pause a space completes the lead
    EXPECT_TRUE(stored(york.id)->isCompleted);
}

TEST_F(GoalsPageKeys, RightClicksReturnAndTheRowMenu)
{
    const Goal a = add(QStringLiteral("A"), at(2026, 4, 1));
    const Goal b = add(QStringLiteral("B"), at(2026, 4, 2));
    const Goal c = add(QStringLiteral("C"), at(2026, 4, 3));
    pane->goalsChanged();

    // A right click inside the selection keeps it; outside it selects that row alone.
    pane->setSelection(GoalKind::goal, MacGoalSelection::only(a.id));
    pane->select(b.id, MacRowClick::toggle);
    pane->selectOnRightClick(b.id);
    EXPECT_EQ(chosen().ids.size(), 2u);
    pane->selectOnRightClick(c.id);
    EXPECT_EQ(chosen(), MacGoalSelection::only(c.id));

    // The menu, in order; a completed goal offers no note.
    QMenu menu;
    pane->fillItemMenu(c.id, &menu);
    QStringList titles;
    for (QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList {QStringLiteral("Edit\u2026"), QStringLiteral("Complete"),
                                    QStringLiteral("Change the Day\u2026"), QStringLiteral("Add a Note"),
                                    QStringLiteral("-"), QStringLiteral("Delete\u2026")}));

    // "Delete…" on a goal of a two-goal selection asks for both, outside it for that one.
    answer = false;
    pane->setSelection(GoalKind::goal, MacGoalSelection::only(a.id));
    pane->select(b.id, MacRowClick::toggle);
    QMenu onB;
    pane->fillItemMenu(b.id, &onB);
    onB.actions().constLast()->trigger();
    QMenu onC;
    pane->fillItemMenu(c.id, &onC);
    onC.actions().constLast()->trigger();
    EXPECT_EQ(asked, (QStringList {QStringLiteral("Delete 2 goals?"), QStringLiteral("Delete this goal?")}));

    // The rows offer the same commands to assistive technology.
    pane->resize(600, 800);
    pane->show();
    QWidget* row = pane->view()->rowWidget(a.id);
    ASSERT_TRUE(row);
    const QStringList names = macAccessibleMenuActionNames(row);
    EXPECT_TRUE(names.contains(QStringLiteral("Change the Day\u2026")));
    macDoAccessibleMenuAction(row, QStringLiteral("Complete"));
    EXPECT_TRUE(stored(a.id)->isCompleted);

    // Return opens the card, or with the page beside the list the editor.
    pane->setSelection(GoalKind::goal, MacGoalSelection::only(c.id));
    EXPECT_TRUE(key(Qt::Key_Return));
    ASSERT_TRUE(pane->presented());
    EXPECT_TRUE(std::holds_alternative<MacGoalCardRequest>(*pane->presented()));
    pane->closeSheet();
    pane->setBesidePage(true);
    EXPECT_TRUE(key(Qt::Key_Return));
    ASSERT_TRUE(pane->presented());
    EXPECT_TRUE(std::holds_alternative<MacGoalEditorRequest>(*pane->presented()));
}

TEST_F(GoalsPageKeys, SpaceOnAPastDatedGoalAsksTheDayInAPopoverThatShows)
{
    const Goal past = add(QStringLiteral("Fix"), at(2026, 3, 7));
    add(QStringLiteral("Run"), at(2026, 4, 7));
    pane->resize(700, 800);
    pane->show();
    pane->goalsChanged();
    pane->setSelection(GoalKind::goal, MacGoalSelection::only(past.id));
    EXPECT_TRUE(key(Qt::Key_Space));
    QCoreApplication::processEvents();
    auto* card = qobject_cast<MacGoalListCard*>(pane->view()->rowWidget(past.id));
    ASSERT_TRUE(card);
    QWidget* popover = card->openPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    // The question and its month stand inside the pop-up, not in a window of their own.
    EXPECT_GT(popover->width(), 200);
    EXPECT_GT(popover->height(), 200);
    EXPECT_FALSE(stored(past.id)->isCompleted);
}

TEST(GoalsColumnChooser, NamesStrongAndFaintAndASwitchNamedByWhereItLeads)
{
    ScopedLocaleOverride locale {Locale(QStringLiteral("en_US"))};
    struct Case {
        GoalKind shown;
        bool inHistory;
        const char* goals;
        const char* countdowns;
        const char* switchLeadsTo;
    };
    const Case cases[] {
        {GoalKind::goal, false, "Goals", "Countdowns", "Completed goals"},
        {GoalKind::countdown, true, "Completed goals", "Past countdowns", "Countdowns"},
    };
    for (const Case& c : cases) {
        std::vector<GoalKind> picked;
        int history = 0;
        MacGoalsColumnChooser chooser(c.shown, c.inHistory, [&](GoalKind k) { picked.push_back(k); }, [&] { ++history; });
        EXPECT_EQ(chooser.choice(GoalKind::goal)->text(), QString::fromUtf8(c.goals));
        EXPECT_EQ(chooser.choice(GoalKind::countdown)->text(), QString::fromUtf8(c.countdowns));
        EXPECT_EQ(chooser.choice(c.shown)->isShown(), true);
        EXPECT_TRUE(macAccessible(chooser.choice(c.shown)).selected);
        EXPECT_FALSE(macAccessible(chooser.choice(c.shown == GoalKind::goal ? GoalKind::countdown : GoalKind::goal)).selected);
        EXPECT_EQ(chooser.historyButton()->toolTip(), QString::fromUtf8(c.switchLeadsTo));
        EXPECT_EQ(chooser.historyButton()->accessibleName(), QString::fromUtf8(c.switchLeadsTo));
        // The name already shown still picks.
        chooser.choice(c.shown)->click();
        chooser.historyButton()->click();
        EXPECT_EQ(picked, std::vector<GoalKind> {c.shown});
        EXPECT_EQ(history, 1);
    }
}

TEST_F(GoalsPageKeys, ThePageBesideTheListShowsTheChosenGoalTheSetOrNothing)
{
    const Goal a = add(QStringLiteral("Run 10k"), at(2026, 4, 1));
    const Goal b = add(QStringLiteral("Swim"), at(2026, 4, 2));
    const Goal past = add(QStringLiteral("Fix the gate"), at(2026, 3, 7));
    pane->resize(1600, 900);
    pane->show();
    pane->goalsChanged();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Beside the list a selection is kept: the first row is chosen.
    ASSERT_TRUE(pane->besidePage());
    EXPECT_EQ(chosen(), MacGoalSelection::only(past.id));
    pane->setSelection(GoalKind::goal, MacGoalSelection::only(a.id));
    QCoreApplication::processEvents();
    auto* page = qobject_cast<MacGoalPage*>(pane->companionPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->item().id, a.id);
    EXPECT_EQ(pane->companionName(), QStringLiteral("Run 10k"));

    pane->select(b.id, MacRowClick::toggle);
    QCoreApplication::processEvents();
    EXPECT_TRUE(qobject_cast<MacGoalSetPage*>(pane->companionPage()));
    EXPECT_EQ(pane->companionName(), QStringLiteral("2 goals selected"));
    // A toggle-click on the only chosen row keeps it while the page stands beside the list.
    pane->setSelection(GoalKind::goal, MacGoalSelection::only(a.id));
    pane->select(a.id, MacRowClick::toggle);
    EXPECT_EQ(chosen(), MacGoalSelection::only(a.id));

    // Completing a past-dated goal from its page asks on the page.
    pane->setSelection(GoalKind::goal, MacGoalSelection::only(past.id));
    QCoreApplication::processEvents();
    page = qobject_cast<MacGoalPage*>(pane->companionPage());
    ASSERT_TRUE(page);
    page->completeButton()->click();
    QCoreApplication::processEvents();
    page = qobject_cast<MacGoalPage*>(pane->companionPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->whenPopover());
    EXPECT_FALSE(stored(past.id)->isCompleted);

    // An empty column: nothing beside it.
    pane->showColumn(GoalKind::countdown);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane->companionPage());
    EXPECT_FALSE(pane->companionName());
}

TEST(GoalsColumnTitles, TitlesAndTheReportedListFrame)
{
    ScopedLocaleOverride locale {Locale(QStringLiteral("en_US"))};
    EXPECT_EQ(macGoalsColumnTitle(GoalKind::goal, false), QStringLiteral("Goals"));
    EXPECT_EQ(macGoalsColumnTitle(GoalKind::countdown, false), QStringLiteral("Countdowns"));
    EXPECT_EQ(macGoalsColumnTitle(GoalKind::goal, true), QStringLiteral("Completed goals"));
    EXPECT_EQ(macGoalsColumnTitle(GoalKind::countdown, true), QStringLiteral("Past countdowns"));
    EXPECT_EQ(insetPageListFrame(QRectF(40, 7, 300, 50)), QRectF(50, 7, 280, 50));
    EXPECT_EQ(insetPageListFrame(QRectF(40, 7, 20, 50)), std::nullopt);
    EXPECT_EQ(insetPageListFrame(QRectF(std::numeric_limits<double>::infinity(), 0, 300, 50)), std::nullopt);
    EXPECT_EQ(insetPageListFrame(std::nullopt), std::nullopt);
}

TEST_F(GoalsPageKeys, TabFactsByColumnAndWhatItHolds)
{
    EXPECT_EQ(pane->tabFacts()->emptyState, QStringLiteral("first_run")); // no goals at all
    EXPECT_EQ(pane->tabFacts()->tip, QStringLiteral("goals"));
    const Goal a = add(QStringLiteral("A"), at(2026, 4, 1));
    repo.completeGoal(a.id, std::nullopt);
    pane->goalsChanged();
    const std::optional<TabFacts> allDone = pane->tabFacts();
    ASSERT_TRUE(allDone);
    EXPECT_EQ(allDone->view, QStringLiteral("goals"));
    EXPECT_TRUE(allDone->isEmpty);
    EXPECT_EQ(allDone->emptyState, QStringLiteral("all_completed"));
    add(QStringLiteral("B"), at(2026, 4, 2));
    pane->dismissTip();
    EXPECT_EQ(pane->tabFacts()->emptyState, std::nullopt);
    EXPECT_EQ(pane->tabFacts()->tip, std::nullopt);
    EXPECT_FALSE(pane->tabFacts()->isEmpty);
    // The countdowns: no open countdown is a first run, whatever the goals.
    pane->showColumn(GoalKind::countdown);
    EXPECT_EQ(pane->tabFacts()->view, QStringLiteral("countdowns"));
    EXPECT_EQ(pane->tabFacts()->emptyState, QStringLiteral("first_run"));
    EXPECT_EQ(pane->tabFacts()->tip, QStringLiteral("countdowns"));
}

#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacLockKeptCards.h"
#include "TevMac/Goals/MacGoalEditor.h"
#include "TevMac/Kit/MacAppMessageNotice.h"
#include "TevMac/Kit/MacPageLayout.h"
#include "TevMac/Kit/MacSheet.h"

#include <QAbstractButton>

namespace {
// The page in a shown window, its sheets through the kit's presenter, its screens on a trail.
struct GoalsPageSheets : GoalsColumn {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    QStringList screens;
    PlannerTrail trail {PlannerTrail::Hooks {[this](const QString& event, const QVariantMap& properties) {
                                                 if (event == QStringLiteral("screen_viewed"))
                                                     screens << properties.value(QStringLiteral("screen")).toString();
                                             },
                                             {}}};
    bool history = false;
    QWidget window;
    MacGoalsPane* pane = nullptr;
    // The lock's keeper answers to this fake lock.
    bool lockEngaging = false;
    qint64 generation = 1;

    GoalsPageSheets()
    {
        MacLockKeptCards::shared().clear();
        MacLockKeptCards::shared().setHooks({[this] { return lockEngaging; }, [](MacSection) { return false; },
                                             [this] { return generation; }});
        MacGoalsPane::Dependencies deps;
        deps.goals = [this] { return goals(); };
        deps.undo = &undo;
        deps.store = &repo;
        deps.manager = store.manager;
        deps.views.openDay = [this] { return clock.now(); };
        deps.now = [this] { return clock.now(); };
        deps.defaults = defaults.get();
        deps.trail = &trail;
        MacGoalsPaneNav nav;
        nav.inHistory = [this] { return history; };
        nav.showHistory = [this](bool on) {
            history = on;
            pane->navigationChanged();
        };
        pane = new MacGoalsPane(std::move(deps), std::move(nav), &window);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(pane);
        window.resize(700, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        settle(); // what the page does once it stands
    }
    ~GoalsPageSheets() override { MacLockKeptCards::shared().setHooks({}); }

    // The overlay goes on the next turn; the page hears of it then.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    MacSheetOverlay* overlay() const { return window.findChild<MacSheetOverlay*>(); }
    void press(QWidget* in, const QString& text)
    {
        for (QAbstractButton* button : in->findChildren<QAbstractButton*>())
            if (button->text() == text) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    void openEditorFor(const std::optional<Goal>& goal, GoalKind kind = GoalKind::goal)
    {
        pane->present(MacGoalEditorRequest {Uuid::create(), goal, std::nullopt}, kind);
        ASSERT_TRUE(qobject_cast<MacGoalEditor*>(pane->presentedSheet()));
    }
};
} // namespace

TEST_F(GoalsPageSheets, TheCardsEditClosesItThenOpensTheEditorEachReportingItsScreen)
{
    const Goal a = add(QStringLiteral("Fix the gate"), at(2026, 4, 1));
    pane->goalsChanged();
    pane->present(MacGoalCardRequest {Uuid::create(), a, false}, GoalKind::goal);
    ASSERT_TRUE(qobject_cast<MacGoalCard*>(pane->presentedSheet()));
    press(pane->presentedSheet(), QStringLiteral("Edit goal"));
    settle();
    auto* editor = qobject_cast<MacGoalEditor*>(pane->presentedSheet());
    ASSERT_TRUE(editor);
    EXPECT_EQ(screens, (QStringList {QStringLiteral("goal"), QStringLiteral("edit_goal")}));

    // A new countdown's editor, then the History of countdowns.
    pane->closeSheet();
    settle();
    openEditorFor(std::nullopt, GoalKind::countdown);
    EXPECT_EQ(screens.last(), QStringLiteral("new_countdown"));
    pane->closeSheet();
    settle();
    pane->toggleHistory();
    EXPECT_EQ(screens.last(), QStringLiteral("past_countdowns"));
}

TEST_F(GoalsPageSheets, EditorActsNoChangeBlankTitleAndClickAway)
{
    const Goal a = add(QStringLiteral("Fix the gate"), at(2026, 4, 1));
    pane->goalsChanged();

    // A save with neither title nor day closes the editor and queues nothing.
    openEditorFor(a);
    pane->saveFromEditor(a, std::nullopt, std::nullopt);
    settle();
    EXPECT_FALSE(pane->presented());
    EXPECT_TRUE(pane->orders().empty());
    EXPECT_EQ(stored(a.id)->title, QStringLiteral("Fix the gate"));

    // A blank title keeps the new item's editor open and creates nothing.
    openEditorFor(std::nullopt);
    pane->createFromEditor(QStringLiteral(" \n\t "), at(2026, 4, 2));
    settle();
    EXPECT_TRUE(qobject_cast<MacGoalEditor*>(pane->presentedSheet()));
    EXPECT_EQ(goals().size(), 1u);

    // A click beside it closes it, runs nothing queued and gives the list the keyboard.
    MacSheetOverlay* sheet = overlay();
    ASSERT_TRUE(sheet);
    emit sheet->scrimClicked();
    settle();
    EXPECT_FALSE(pane->presented());
    EXPECT_TRUE(pane->orders().empty());
    EXPECT_EQ(goals().size(), 1u);
    EXPECT_TRUE(pane->view()->hasFocus());

    // A request while a sheet is up is dropped.
    openEditorFor(a);
    QWidget* first = pane->presentedSheet();
    pane->present(MacGoalCardRequest {Uuid::create(), a, false}, GoalKind::goal);
    EXPECT_EQ(pane->presentedSheet(), first);
}

TEST_F(GoalsPageSheets, WordsKeptAcrossTheLockComeBack)
{
    const Goal a = add(QStringLiteral("Fix the gate"), at(2026, 4, 1));
    pane->goalsChanged();
    MacLockKeptCards& keeper = MacLockKeptCards::shared();

    // The editor's changed words stand with the keeper; the lock closing it keeps them.
    openEditorFor(a);
    auto* editor = qobject_cast<MacGoalEditor*>(pane->presentedSheet());
    editor->titleField()->setText(QStringLiteral("Fix the garden gate"));
    lockEngaging = true;
    pane->closeSheet();
    settle();
    lockEngaging = false;
    ASSERT_TRUE(keeper.kept());
    // After unlock the page opens the editor again with those words.
    pane->restoreKeptCard();
    auto* again = qobject_cast<MacGoalEditor*>(pane->presentedSheet());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->title(), QStringLiteral("Fix the garden gate"));
    EXPECT_FALSE(keeper.kept());
    pane->closeSheet();
    settle();
    EXPECT_FALSE(keeper.kept()) << "closed without the lock: nothing kept";

    // The goal's page with words in its notes pad: after unlock the same goal is chosen.
    pane->setSelection(GoalKind::goal, MacGoalSelection::only(a.id));
    pane->setBesidePage(true);
    pane->setPadHoldsWords(true);
    ASSERT_TRUE(pane->keptWords());
    lockEngaging = true;
    window.hide();
    lockEngaging = false;
    ASSERT_TRUE(keeper.kept());
    pane->setSelection(GoalKind::goal, {});
    pane->restoreKeptCard();
    EXPECT_EQ(pane->selection(GoalKind::goal), MacGoalSelection::only(a.id));

    // Another store generation drops what was kept.
    lockEngaging = true;
    pane->setPadHoldsWords(false);
    pane->setPadHoldsWords(true);
    window.show();
    window.hide();
    lockEngaging = false;
    ASSERT_TRUE(keeper.kept());
    generation = 2;
    EXPECT_FALSE(keeper.take(MacSection::goals));
    EXPECT_FALSE(keeper.kept());
}

TEST_F(GoalsPageSheets, TheFootNoticeLinesUpWithTheCardsNarrowedListFrame)
{
    MacPageLayout* page = pane->pageLayout();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->narrowedListFrame(QRectF(40, 7, 300, 50)), QRectF(50, 7, 280, 50));
    EXPECT_EQ(page->narrowedListFrame(QRectF(40, 7, 20, 50)), std::nullopt);

    // Wide, with a row: the page stands beside the list, and a notice at the foot spans the
    // list 36 points in on each side (its 10-point widening taken back by the page).
    add(QStringLiteral("Fix the gate"), at(2026, 4, 1));
    window.resize(1600, 800);
    pane->goalsChanged();
    settle();
    ASSERT_TRUE(page->listMeasure());
    auto* card = new QWidget;
    auto* foot = new MacFootNoticeColumn(card, 16, &window);
    foot->setGeometry(0, 700, 1600, 60);
    macFootNoticeFollowPage(foot, page->listSource(), foot);
    const QPoint list = page->listColumn()->mapTo(&window, QPoint(0, 0));
    EXPECT_EQ(card->geometry().x(), list.x() + 36);
    EXPECT_EQ(card->geometry().width(), page->listColumn()->width() - 72);
}
