// The navigation model: moves on a pinned clock, change-only signals, the command gate and the
// request operations against a faked lock, coordinator and notes library.

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/Kit/MacWindowColumns.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace NavModelTests {
using namespace tev;
using Field = MacNavModel::Field;

struct FakeNavContext : MacNavContext {
    bool locked = false;
    QSet<LockableTab> lockedTabs;
    bool onboarded = true;
    bool loadingPostAuth = false;
    int selectedTab = -1;
    int shelfResets = 0;
    std::optional<QUuid> folder;
    QList<std::optional<QUuid>> namings;
    int lateHour = 4;

    bool isAppLocked() const override { return locked; }
    bool isTabLocked(LockableTab tab) const override { return lockedTabs.contains(tab); }
    bool hasCompletedOnboarding() const override { return onboarded; }
    bool isLoadingPostAuthContent() const override { return loadingPostAuth; }
    void setSelectedTab(int tab) override { selectedTab = tab; }
    void resetNotesForShelfChange() override { ++shelfResets; }
    std::optional<QUuid> openFolderId() const override { return folder; }
    void beginNewFolderNaming(std::optional<QUuid> parent) override { namings.append(parent); }
    int lateCheckoutHour() const override { return lateHour; }
};

struct NavModelTest : ::testing::Test {
    FakeNavContext context;
    TestClock clock { Date::fromSecondsSince2001(1000) };
    ScopedClockOverride pin { clock };
    MacNavModel model { &context };
    QSignalSpy spy { &model, &MacNavModel::changed };

    NavModelTest() { model.mainWindowHoldsSheet = [] { return false; }; }

    int count(Field field) const
    {
        int n = 0;
        for (const QList<QVariant>& args : spy)
            n += args.at(0).value<Field>() == field;
        return n;
    }
};

TEST_F(NavModelTest, FirstMoveMarksTheProcessAndAMoveInPlaceChangesNothing)
{
    model.go(MacPlace::habitsArchived);
    EXPECT_TRUE(model.hasMovedSinceLaunch());
    EXPECT_EQ(model.previousPlace(), MacPlace::calendarToday);
    EXPECT_EQ(model.remembered().value(MacRailItem::habits), MacPlace::habitsArchived);
    EXPECT_EQ(context.selectedTab, 1);
    spy.clear();
    clock.advance(5);
    model.go(MacPlace::habitsArchived);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(model.movedAt(), Date::fromSecondsSince2001(1000));
}

TEST_F(NavModelTest, CountdownsFoldIntoGoalsAndRaiseTheColumnUnlessGoalsIsLocked)
{
    model.go(MacPlace::countdownsPast);
    EXPECT_EQ(model.place(), MacPlace::goalsCompleted);
    EXPECT_EQ(model.goalsColumnRequest(), GoalKind::countdown);
    EXPECT_EQ(model.remembered().value(MacRailItem::goals), MacPlace::goalsCompleted);

    // Asked again while the page shows: the column request still comes.
    model.setGoalsColumnRequest(std::nullopt);
    model.go(MacPlace::countdownsPast);
    EXPECT_EQ(model.goalsColumnRequest(), GoalKind::countdown);

    MacNavModel lockedModel(&context);
    context.lockedTabs = { LockableTab::goals };
    lockedModel.go(MacPlace::countdowns);
    EXPECT_EQ(lockedModel.place(), MacPlace::goals);
    EXPECT_FALSE(lockedModel.goalsColumnRequest());

    model.go(MacPlace::journalMonth);
    EXPECT_EQ(model.place(), MacPlace::journalToday);
}

TEST_F(NavModelTest, OneDayHandoffOnlyBetweenDayAndTimeline)
{
    const MacOneDayLensDay lens { Date::fromSecondsSince2001(86400), Date::fromSecondsSince2001(86400) };
    model.oneDayLensDay = lens;
    model.go(MacPlace::calendarTimeline);
    EXPECT_EQ(model.oneDayHandoff, lens);
    model.go(MacPlace::calendarWeek);
    EXPECT_FALSE(model.oneDayHandoff);
}

TEST_F(NavModelTest, SettingsIsNeitherRememberedNorATab)
{
    model.go(MacPlace::habitsArchived);
    const auto remembered = model.remembered();
    context.selectedTab = -1;
    model.go(MacPlace::settings);
    EXPECT_EQ(model.placeBeforeSettings(), MacPlace::habitsArchived);
    EXPECT_EQ(model.remembered(), remembered);
    EXPECT_EQ(context.selectedTab, -1);
    model.leaveSettings();
    EXPECT_EQ(model.place(), MacPlace::habitsArchived);

    MacNavModel fresh(&context);
    fresh.go(MacPlace::settings);
    fresh.setPlaceBeforeSettings(std::nullopt);
    fresh.leaveSettings();
    EXPECT_EQ(fresh.place(), MacPlace::calendarToday);
}

TEST_F(NavModelTest, RememberedIsHeardOnEveryMoveEvenWhenUnchanged)
{
    model.go(MacPlace::calendarWeek);
    model.go(MacPlace::settings);
    spy.clear();
    model.go(MacPlace::calendarWeek);
    EXPECT_EQ(count(Field::remembered), 1);
    EXPECT_EQ(count(Field::place), 1);
}

TEST_F(NavModelTest, HeldNoteSurvivesNotesPlacesOnly)
{
    const QUuid id = QUuid::createUuid();
    model.setHeldOpenNoteId(id);
    model.go(MacPlace::notesArchived);
    EXPECT_EQ(model.heldOpenNoteId(), id);
    model.go(MacPlace::settings);
    EXPECT_FALSE(model.heldOpenNoteId());
}

TEST_F(NavModelTest, ChangingNotesShelfResetsTheLibrary)
{
    model.go(MacPlace::notesArchived); // first visit: kept
    EXPECT_EQ(context.shelfResets, 0);
    model.go(MacPlace::notes);
    EXPECT_EQ(context.shelfResets, 1);
    model.go(MacPlace::calendarToday);
    model.go(MacPlace::notes); // back to the shelf last shown
    EXPECT_EQ(context.shelfResets, 1);
    model.go(MacPlace::calendarToday);
    model.go(MacPlace::notesArchived);
    EXPECT_EQ(context.shelfResets, 2);
}

TEST_F(NavModelTest, PlaceJustLeftLastsHalfASecondWithinOneItem)
{
    model.go(MacPlace::calendarWeek);
    model.go(MacPlace::calendarMonth);
    clock.advance(0.3);
    EXPECT_EQ(model.placeJustLeft(MacRailItem::calendar), MacPlace::calendarWeek);
    EXPECT_FALSE(model.placeJustLeft(MacRailItem::habits));
    clock.advance(0.3);
    EXPECT_FALSE(model.placeJustLeft(MacRailItem::calendar));

    model.go(MacPlace::settings);
    EXPECT_FALSE(model.placeJustLeft(MacRailItem::calendar));
}

TEST_F(NavModelTest, ResetClearsRequestsAndReturnsToTheDay)
{
    model.go(MacPlace::notesDeleted);
    model.setCreateNoteRequested(true);
    model.setQuickAddTodoRequested(true);
    model.setJournalDayRequest(Date::fromSecondsSince2001(5));
    model.setGoalsFrontColumn(GoalKind::countdown);
    model.setHabitsShowOldHabits(true);
    model.requestSettings(MacNavModel::sendNoteSection);
    model.reset();
    EXPECT_EQ(model.place(), MacPlace::calendarToday);
    EXPECT_FALSE(model.createNoteRequested());
    EXPECT_FALSE(model.quickAddTodoRequested());
    EXPECT_FALSE(model.journalDayRequest());
    EXPECT_FALSE(model.settingsPageRequested());
    EXPECT_EQ(model.settingsSection(), MacNavModel::generalSection);
    EXPECT_EQ(model.goalsFrontColumn(), GoalKind::goal);
    EXPECT_TRUE(model.habitsShowOldHabits());
    EXPECT_EQ(model.notesScope(), MacNotesScope::active);
}

TEST_F(NavModelTest, SettersNotifyOnlyOnChange)
{
    const QUuid id = QUuid::createUuid();
    model.setPendingOpenNoteId(id);
    model.setPendingOpenNoteId(id);
    model.setShellIsUp(false);
    model.setQuickAddHabitRequested(true);
    model.setQuickAddHabitRequested(true);
    EXPECT_EQ(spy.size(), 2);
}

// ---- Gate and requests --------------------------------------------------------------------

TEST_F(NavModelTest, TheGateClosesForLockOnboardingLoadAndSheets)
{
    struct Case {
        const char* name;
        bool locked, shellUp, onboarded, loading, sheet, open;
    };
    const Case cases[] = {
        { "live", false, true, true, false, false, true },
        { "locked with the shell up", true, true, true, false, false, false },
        { "before the shell, onboarded", false, false, true, false, false, true },
        { "before the shell, not onboarded", false, false, false, false, false, false },
        { "shell up, not onboarded", false, true, false, false, false, true },
        { "post-sign-in load", false, true, true, true, false, false },
        { "sheet", false, true, true, false, true, false },
    };
    for (const Case& c : cases) {
        FakeNavContext ctx;
        ctx.locked = c.locked;
        ctx.onboarded = c.onboarded;
        ctx.loadingPostAuth = c.loading;
        MacNavModel m(&ctx);
        m.setShellIsUp(c.shellUp);
        const bool sheet = c.sheet;
        m.mainWindowHoldsSheet = [sheet] { return sheet; };
        m.requestNewNote();
        EXPECT_EQ(m.place() == MacPlace::notes && m.createNoteRequested(), c.open) << c.name;
        EXPECT_EQ(m.place() == MacPlace::notes, c.open) << c.name;
    }
}

TEST_F(NavModelTest, NewToDoLandsOnTheCalendarTabLastUsed)
{
    model.setShellIsUp(true);
    model.go(MacPlace::calendarWeek);
    model.go(MacPlace::settings);
    model.requestNewTodo();
    EXPECT_EQ(model.place(), MacPlace::calendarWeek);
    EXPECT_TRUE(model.quickAddTodoRequested());

    model.go(MacPlace::calendarMonth);
    model.go(MacPlace::notes);
    model.setQuickAddTodoRequested(false);
    model.requestNewTodo();
    EXPECT_EQ(model.place(), MacPlace::calendarMonth);
    EXPECT_TRUE(model.quickAddTodoRequested());

    context.lockedTabs = { LockableTab::today };
    model.go(MacPlace::notes);
    model.setQuickAddTodoRequested(false);
    model.requestNewEvent();
    EXPECT_EQ(model.place(), MacPlace::calendarMonth);
    EXPECT_FALSE(model.newEventRequested());
}

TEST_F(NavModelTest, NewCountdownOnAnUnlockedAndALockedGoalsSection)
{
    model.requestNewCountdown();
    EXPECT_EQ(model.place(), MacPlace::goals);
    EXPECT_EQ(model.goalsColumnRequest(), GoalKind::countdown);
    EXPECT_TRUE(model.quickAddCountdownRequested());

    FakeNavContext lockedGoals;
    lockedGoals.lockedTabs = { LockableTab::goals };
    MacNavModel m(&lockedGoals);
    m.mainWindowHoldsSheet = [] { return false; };
    m.requestNewCountdown();
    EXPECT_EQ(m.place(), MacPlace::goals);
    EXPECT_FALSE(m.goalsColumnRequest());
    EXPECT_FALSE(m.quickAddCountdownRequested());

    model.requestNewGoal();
    EXPECT_EQ(model.goalsColumnRequest(), GoalKind::goal);
    EXPECT_TRUE(model.quickAddGoalRequested());
}

TEST_F(NavModelTest, GoToDateCountsOnlyOnCalendarPlaces)
{
    model.go(MacPlace::habitsToday);
    model.requestGoToDate();
    EXPECT_EQ(model.goToDateTick(), 0);
    model.go(MacPlace::calendarMonth);
    model.requestGoToDate();
    model.requestGoToDate();
    EXPECT_EQ(model.goToDateTick(), 2);
    EXPECT_EQ(count(Field::goToDateTick), 2);
}

TEST_F(NavModelTest, ANoteAskedForWhileNotesIsLockedIsHeldUntilUnlock)
{
    const QUuid id = QUuid::createUuid();
    context.lockedTabs = { LockableTab::notes };
    model.openNote(id, false);
    EXPECT_EQ(model.place(), MacPlace::notes);
    EXPECT_EQ(model.heldOpenNoteId(), id);
    EXPECT_FALSE(model.pendingOpenNoteId());

    context.lockedTabs.clear();
    model.restoreHeldNote(LockableTab::notes);
    EXPECT_EQ(model.pendingOpenNoteId(), id);
    EXPECT_FALSE(model.heldOpenNoteId());

    context.lockedTabs = { LockableTab::notes };
    model.setPendingOpenNoteId(std::nullopt);
    model.openNote(id, true);
    EXPECT_EQ(model.place(), MacPlace::notesArchived);
    model.go(MacPlace::calendarToday);
    context.lockedTabs.clear();
    model.restoreHeldNote(LockableTab::notes);
    EXPECT_FALSE(model.pendingOpenNoteId());
}

TEST_F(NavModelTest, JournalDayRequestedOnlyBeforeTheJournalsToday)
{
    const Calendar calendar = Calendar::current();
    const Date yesterdayNoon = *calendar.date(2026, 12, 16, 12);
    struct Case {
        int hour;
        bool requested;
    };
    for (const Case c : { Case { 1, false }, Case { 10, true } }) {
        clock.set(*calendar.date(2026, 12, 17, c.hour));
        MacNavModel m(&context);
        m.mainWindowHoldsSheet = [] { return false; };
        m.openJournalDay(yesterdayNoon);
        EXPECT_EQ(m.place(), MacPlace::journalToday) << c.hour;
        EXPECT_EQ(m.journalDayRequest().has_value(), c.requested) << c.hour;
    }
}

TEST_F(NavModelTest, RailItemReselectsHomeOrRunsTheAction)
{
    model.go(MacPlace::habitsArchived);
    model.goToRailItem(MacRailItem::habits);
    EXPECT_EQ(model.place(), MacPlace::habitsToday);
    spy.clear();
    model.goToRailItem(MacRailItem::habits);
    EXPECT_TRUE(spy.isEmpty());
    model.go(MacPlace::habitsArchived);
    int ran = 0;
    model.goToRailItem(MacRailItem::habits, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(model.place(), MacPlace::habitsArchived);
    model.goToRailItem(MacRailItem::goals);
    model.goToRailItem(MacRailItem::habits);
    EXPECT_EQ(model.place(), MacPlace::habitsArchived);
}

TEST_F(NavModelTest, NotesSearchShowsTheListAndFeedbackOpensSettings)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    MacWindowColumns columns(QStringLiteral("main"), *defaults);
    columns.setHidden(MacWindowColumns::Column::noteList, true);
    model.setWindowColumns(&columns);
    model.go(MacPlace::settings);
    model.requestNotesSearch();
    EXPECT_EQ(model.place(), MacPlace::notes);
    EXPECT_FALSE(columns.isHidden(MacWindowColumns::Column::noteList));
    EXPECT_TRUE(model.focusNotesSearchRequested());

    model.requestFeedback();
    EXPECT_EQ(model.place(), MacPlace::settings);
    EXPECT_TRUE(model.pendingFeedbackOpen());
    EXPECT_EQ(model.settingsSection(), MacNavModel::sendNoteSection);
    EXPECT_TRUE(model.settingsPageRequested());

    // A section chosen by a request wins over the page's stored one.
    model.restoreSettingsSection(QStringLiteral("general"));
    EXPECT_EQ(model.settingsSection(), MacNavModel::sendNoteSection);
    model.settingsRequestConsumed();
    model.restoreSettingsSection(QStringLiteral("noSuchSection"));
    EXPECT_EQ(model.settingsSection(), MacNavModel::generalSection);
    EXPECT_TRUE(model.settingsSectionChosen());
}

TEST_F(NavModelTest, NewFolderNamesUnderTheOpenFolder)
{
    context.folder = QUuid::createUuid();
    model.requestNewFolder();
    ASSERT_EQ(context.namings.size(), 1);
    EXPECT_EQ(context.namings[0], context.folder);
}

TEST_F(NavModelTest, ClearingAnItemLeavesOtherItemsAndKeptState)
{
    model.setQuickAddHabitRequested(true);
    model.setCreateNoteRequested(true);
    model.setHeldOpenNoteId(QUuid::createUuid());
    model.oneDayHandoff = MacOneDayLensDay {};
    model.clearRequests(MacRailItem::notes);
    model.clearRequests(MacRailItem::calendar);
    EXPECT_TRUE(model.quickAddHabitRequested());
    EXPECT_FALSE(model.createNoteRequested());
    EXPECT_TRUE(model.heldOpenNoteId());
    EXPECT_FALSE(model.oneDayHandoff);
}

TEST(NavUrls, NavigationAndUpdateLinks)
{
    struct Case {
        const char* url;
        bool navigation, update;
    };
    const Case cases[] = {
        { "TEV://todos", true, false },
        { "tev-dev://notes/1", true, false },
        { "tev-dev:", true, false },
        { "tev-dev://update", false, true },
        { "tev://UPDATE", false, true },
        { "https://todos", false, false },
        { "todos", false, false },
    };
    for (const Case& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(isAppNavigationURL(url, QStringLiteral("tev-dev")), c.navigation) << c.url;
        EXPECT_EQ(isUpdateURL(url, QStringLiteral("tev-dev")), c.update) << c.url;
    }
}

} // namespace NavModelTests
