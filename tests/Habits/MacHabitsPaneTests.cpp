#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacLockKeptCards.h"
#include "TevMac/Habits/MacHabitCalendarButton.h"
#include "TevMac/Habits/MacHabitSetPage.h"
#include "TevMac/Habits/MacHabitsPane.h"
#include "TevMac/Habits/MacQuitHabitDetails.h"
#include "TevMac/Habits/MacQuitHabitListCard.h"
#include "TevMac/Habits/MacOldHabitDetails.h"
#include "TevMac/Habits/MacQuitHabitSheet.h"
#include "TevMac/Habits/MacQuitStartOverCard.h"
#include "TevMac/Habits/MacQuitWritingCard.h"
#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/OldHabitCalendar.h"
#include "TevMac/Store/QuitHabitRecords.h"
#include "tests/Store/StoreTestSupport.h"
#include "tests/Store/WriteRefusingVfs.h"

#include "Platform/Foundation/UndoManager.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace habitsPaneTests {

using namespace tev;

namespace {

const bool refusingDiskInstalled = (storetest::WriteRefusingVfs::instance(), true);

struct HabitsPane : ::testing::Test {
    ScopedLocaleOverride english {Locale("en_US")};
    ScopedTimeZoneOverride zone {TimeZone::utc()};
    Date start = Calendar::current().date(2026, 3, 10, 12).value();
    TestClock clock {start};
    ScopedClockOverride pinned {clock};
    TestSleepClock sleep;
    storetest::StoreFixture fixture;
    std::vector<double> created;
    QStringList screens;
    QStringList announced;
    int reloads = 0;
    QStringList events;
    QStringList asked;
    int beeps = 0;
    UndoManager undo;
    bool tipGone = false;
    bool viaTour = false;
    bool oldCardGone = false;
    std::unique_ptr<MacHabitsPane> pane;

    HabitsPane()
    {
        MacHabitsPane::Dependencies deps;
        deps.habits = [this] { return fixture.services->habits().fetchHabits().valueOr({}); };
        deps.records = &fixture.services->quitHabitRecords();
        deps.actions = &fixture.services->quitHabitActions();
        // Sheets are kept, not shown: closing one ends it at once.
        deps.presentSheet = [](QWidget*, MacSheet*, std::function<void()>) {};
        deps.trackScreen = [this](const QString& screen, bool) { screens << screen; };
        deps.habitCreated = [this](double seconds) { created.push_back(seconds); };
        deps.announce = [this](const QString& text) { announced << text; };
        deps.reload = [this] { ++reloads; };
        deps.sleepClock = &sleep;
        deps.manager = fixture.manager;
        deps.repository = &fixture.services->habits();
        deps.beep = [this] { ++beeps; };
        deps.confirmDelete = [this](const QString& title, const QString&) {
            asked << title;
            return true;
        };
        deps.undo = &undo;
        deps.track = [this](const QString& event, const QVariantMap&) { events << event; };
        deps.tipDismissed = [this] { return tipGone; };
        deps.dismissTip = [this] { tipGone = true; };
        deps.frontDoorIsPage = [this] { return !viaTour; };
        deps.oldHabitsCardDismissed = [this] { return oldCardGone; };
        undo.setGroupsByEvent(false);
        pane = std::make_unique<MacHabitsPane>(std::move(deps), MacHabitsPaneNav {});
    }

    Habit quitHabit(const QString& name = QStringLiteral("Late-night snacks"))
    {
        const Habit h = QuitHabitRecords(*fixture.manager).createQuitHabit(QuitHabitDraft {name, clock.now(), std::nullopt},
                                                                          clock.now());
        pane->refresh();
        return h;
    }
    Habit stored(const Uuid& id) { return *pane->habit(id); }
    int liveSlips(const Uuid& id)
    {
        int n = 0;
        const Habit habit = stored(id);
        for (const QuitSlipEntry& entry : habit.quit->slips)
            if (entry.slip() && !entry.slip()->deleted)
                ++n;
        return n;
    }
    template <class Sheet> Sheet* shown() { return qobject_cast<Sheet*>(pane->presentedSheet()); }
};

} // namespace

TEST_F(HabitsPane, ANewHabitFromTheEditorWhileItsSheetIsUp)
{
    pane->openNewHabitEditor();
    ASSERT_TRUE(pane->sheet());
    const auto request = std::get<MacQuitHabitEditorRequest>(*pane->sheet());
    // A second request while the editor shows is dropped.
    const Habit other = quitHabit(QStringLiteral("Sugar"));
    pane->openCard(other.id);
    EXPECT_TRUE(std::holds_alternative<MacQuitHabitEditorRequest>(*pane->sheet()));
    EXPECT_TRUE(pane->selection().isEmpty()) << "a pop-up asked for under a sheet selects nothing";

    clock.advance(42);
    const QuitHabitDraft draft {QStringLiteral("Late-night snacks"), clock.now(), std::nullopt};
    pane->startQuitHabit(Uuid::create(), draft, request.openedAt); // not this sheet's: nothing
    EXPECT_EQ(pane->habits().size(), 1u);
    pane->startQuitHabit(request.id, draft, request.openedAt);
    pane->startQuitHabit(request.id, draft, request.openedAt); // a second press finds no sheet
    ASSERT_EQ(pane->habits().size(), 2u);
    EXPECT_EQ(created, std::vector<double> {42});
    EXPECT_FALSE(pane->sheet());
    EXPECT_EQ(pane->cards().size(), 2u);
    EXPECT_EQ(pane->selection().ids.size(), 1u);
    EXPECT_EQ(screens.first(), QStringLiteral("newHabit"));
}

TEST_F(HabitsPane, ThePopupHandsOverToTheWritingCardAndComesBack)
{
    const Habit h = quitHabit();
    pane->openCard(h.id);
    ASSERT_NE(shown<MacQuitHabitSheet>(), nullptr);
    EXPECT_EQ(pane->selection().lead, h.id);

    // "Add why you’re quitting" from the pop-up: the pop-up goes, the writing card comes.
    shown<MacQuitHabitSheet>()->details()->writePanel()->click();
    auto* writing = shown<MacQuitWritingCard>();
    ASSERT_NE(writing, nullptr);
    EXPECT_EQ(pane->habitCardAfterSheet()->id, h.id);
    writing->pad()->setPlainText(QStringLiteral("Sleep better"));
    emit writing->saveShortcut()->activated();

    EXPECT_EQ(HabitLists::whyText(stored(h.id)), QStringLiteral("Sleep better"));
    auto* popup = shown<MacQuitHabitSheet>();
    ASSERT_NE(popup, nullptr) << "the pop-up comes back";
    ASSERT_NE(popup->details()->reason(), nullptr);
    EXPECT_EQ(popup->details()->reason()->accessibleName(), QStringLiteral("Sleep better"));
    EXPECT_FALSE(pane->habitCardAfterSheet());
}

TEST_F(HabitsPane, ADoubleStartOverRecordsOneSlip)
{
    const Habit h = quitHabit();
    clock.advance(3600);
    pane->openCard(h.id);
    shown<MacQuitHabitSheet>()->details()->startOverButton()->click();
    auto* card = shown<MacQuitStartOverCard>();
    ASSERT_NE(card, nullptr);
    const Uuid requestId = std::get<MacQuitStartOverRequest>(*pane->sheet()).id;
    card->next();
    card->setWords(QStringLiteral("Eat dinner earlier"));
    const QuitStartOver choice = *card->flow().choice();
    // The hidden Ctrl+Return and the focused button in one presentation, then a late press.
    emit card->startOverShortcut()->activated();
    pane->startOverChosen(requestId, choice);
    EXPECT_EQ(liveSlips(h.id), 1);
    EXPECT_EQ(announced, QStringList {QStringLiteral("You started over.")});
    ASSERT_NE(shown<MacQuitHabitSheet>(), nullptr) << "the pop-up comes back with the tries";
    EXPECT_EQ(shown<MacQuitHabitSheet>()->details()->tryRecords().size(), 2u);
}

TEST_F(HabitsPane, RequestsForArchivedOrUnreadableHabitsPresentNothing)
{
    Habit archived = quitHabit(QStringLiteral("Sugar"));
    fixture.services->habits().archiveHabit(archived.id, clock.now());
    Habit unreadable;
    unreadable.id = Uuid::create();
    unreadable.title = QStringLiteral("Coffee");
    unreadable.createdAt = unreadable.lastModified = clock.now();
    unreadable.unreadableQuit = JSONValue::fromString(QStringLiteral("?"));
    fixture.services->habits().insertHabit(unreadable);
    pane->refresh();
    pane->requestStartOver(archived.id);
    pane->requestWriting(archived.id, MacQuitWriting::why());
    pane->requestEdit(unreadable.id, MacQuitEditFocus::name);
    EXPECT_FALSE(pane->sheet());
    EXPECT_EQ(pane->cards().size(), 1u) << "the unreadable habit is listed, the archived one is not";
}

TEST_F(HabitsPane, AFailedReloadKeepsThePopupOpen)
{
    ASSERT_TRUE(refusingDiskInstalled);
    AppCoordinator& coordinator = fixture.services->coordinator();
    const Habit h = quitHabit();
    coordinator.reloadContent();
    ASSERT_EQ(coordinator.habits().size(), 1u);
    MacHabitsPane::Dependencies deps;
    deps.habits = [&coordinator] { return coordinator.habits(); };
    deps.presentSheet = [](QWidget*, MacSheet*, std::function<void()>) {};
    deps.sleepClock = &sleep;
    MacHabitsPane listed(std::move(deps), MacHabitsPaneNav {});
    listed.openCard(h.id);
    ASSERT_NE(qobject_cast<MacQuitHabitSheet*>(listed.presentedSheet()), nullptr);
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        coordinator.reloadContent();
        listed.refresh();
    }
    EXPECT_TRUE(listed.sheet()) << "a refused read closes nothing";
    // A real removal closes it.
    fixture.services->habits().deleteHabit(h.id);
    coordinator.reloadContent();
    listed.refresh();
    EXPECT_FALSE(listed.sheet());
}

TEST_F(HabitsPane, OldHabitPageKeepsItsFiguresOnARefusedReadAndGoesOnTheCalendar)
{
    ASSERT_TRUE(refusingDiskInstalled);
    Habit piano;
    piano.id = Uuid::create();
    piano.title = QStringLiteral("Piano");
    piano.createdAt = piano.lastModified = clock.now().addingSeconds(-86400 * 10);
    fixture.services->habits().insertHabit(piano);
    HabitCompletionRepository& completions = fixture.services->habitCompletions();
    for (int daysAgo = 1; daysAgo <= 3; ++daysAgo)
        completions.addHabitCompletion(piano.id, Calendar::current().startOfDay(clock.now().addingSeconds(-86400.0 * daysAgo)));

    MacOldHabitReaders readers;
    readers.checkIns = [&completions](const Uuid& id) { return completions.completionDates(id); };
    readers.standing = [this](const Habit& h) { return OldHabitCalendar::standing(*fixture.manager, h); };
    readers.boundaryHour = [] { return 5; };
    CoreDataManager* manager = fixture.manager;
    // The container hands the page the changed habit, as the coordinator's reload does.
    MacOldHabitDetails* shownPage = nullptr;
    MacOldHabitDetails page(piano, readers, [manager, piano, &shownPage] {
        if (const std::optional<Habit> added = OldHabitCalendar::addToCalendar(*manager, piano))
            shownPage->setHabit(*added);
    });
    shownPage = &page;
    EXPECT_EQ(page.bestStreak()->value(), 3);
    EXPECT_EQ(page.allTime()->value(), 3);
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        page.refresh();
    }
    EXPECT_EQ(page.bestStreak()->value(), 3) << "a refused read keeps the figures";
    EXPECT_EQ(page.allTime()->value(), 3);
    // While the store cannot tell, neither the button nor "On your Calendar"; the next
    // refresh shows the button.
    EXPECT_TRUE(page.addButton()->isHidden());
    EXPECT_TRUE(page.onCalendarText()->isHidden());
    page.refresh();

    ASSERT_FALSE(page.addButton()->isHidden());
    EXPECT_TRUE(page.onCalendarText()->isHidden());
    page.addButton()->click();
    EXPECT_TRUE(page.addButton()->isHidden());
    EXPECT_FALSE(page.onCalendarText()->isHidden());
    EXPECT_EQ(page.calendarButton()->accessibleName(), QStringLiteral("Calendar"));
}

TEST_F(HabitsPane, NewHabitEditAndWordsAreUndoSteps)
{
    pane->openNewHabitEditor();
    const auto request = std::get<MacQuitHabitEditorRequest>(*pane->sheet());
    pane->startQuitHabit(request.id, {QStringLiteral("Sugar"), clock.now(), std::nullopt}, request.openedAt);
    ASSERT_EQ(undo.undoActionName(), QStringLiteral("New Habit"));
    undo.undo();
    EXPECT_TRUE(pane->habits().empty());
    undo.redo();
    ASSERT_EQ(pane->habits().size(), 1u);
    const Uuid id = pane->habits().front().id;

    // "Edit Habit": undo puts the name back; redo takes the new one again.
    pane->requestEdit(id, MacQuitEditFocus::name);
    QuitHabitEdit rename;
    rename.name = QStringLiteral("Sweets");
    pane->saveQuitHabitEdit(std::get<MacQuitHabitEditorRequest>(*pane->sheet()).id, rename);
    EXPECT_EQ(stored(id).title, QStringLiteral("Sweets"));
    ASSERT_EQ(undo.undoActionName(), QStringLiteral("Edit Habit"));
    undo.undo();
    EXPECT_EQ(stored(id).title, QStringLiteral("Sugar"));
    undo.redo();
    EXPECT_EQ(stored(id).title, QStringLiteral("Sweets"));

    // "Edit Words": the same words register nothing; new words undo to the old.
    pane->requestWriting(id, MacQuitWriting::why());
    pane->saveWriting(std::get<MacQuitWritingRequest>(*pane->sheet()).id, QStringLiteral("Teeth"));
    ASSERT_EQ(undo.undoActionName(), QStringLiteral("Edit Words"));
    pane->requestWriting(id, MacQuitWriting::why());
    pane->saveWriting(std::get<MacQuitWritingRequest>(*pane->sheet()).id, QStringLiteral("Teeth"));
    undo.undo();
    EXPECT_EQ(HabitLists::whyText(stored(id)), std::nullopt);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit Habit")) << "the unchanged words registered nothing";
}

TEST_F(HabitsPane, StartOverUndoFromTheNoticeAndTheMenu)
{
    const Habit h = quitHabit();
    clock.advance(3600);
    const auto startOver = [&] {
        pane->requestStartOver(h.id);
        pane->startOverChosen(std::get<MacQuitStartOverRequest>(*pane->sheet()).id, {clock.now(), std::nullopt, false});
    };
    startOver();
    ASSERT_TRUE(pane->pageUndo());
    EXPECT_TRUE(pane->actionsFor(h.id, false).undoStartOver) << "\"Undo start over\" shows";
    EXPECT_FALSE(pane->actionsFor(Uuid::create(), false).undoStartOver);
    // The menu's Undo clears the notice; Redo leaves one live slip, a new one.
    undo.undo();
    EXPECT_EQ(liveSlips(h.id), 0);
    EXPECT_FALSE(pane->pageUndo());
    undo.redo();
    EXPECT_EQ(liveSlips(h.id), 1);
    EXPECT_EQ(stored(h.id).quit->slips.size(), 2u);
    EXPECT_TRUE(events.isEmpty()) << "only the notice reports an undo";

    // The notice's Undo goes through the manager while its step is on top.
    clock.advance(60);
    startOver();
    EXPECT_EQ(liveSlips(h.id), 2);
    pane->undoStartOverFromNotice();
    EXPECT_EQ(liveSlips(h.id), 1);
    EXPECT_EQ(events, QStringList {QStringLiteral("habit_start_over_undone")});
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Start Over"));

    // With another step on top it undoes its own copy; the menu's later Undo stores nothing.
    clock.advance(60);
    startOver();
    pane->requestWriting(h.id, MacQuitWriting::why());
    pane->saveWriting(std::get<MacQuitWritingRequest>(*pane->sheet()).id, QStringLiteral("Teeth"));
    pane->undoStartOverFromNotice();
    EXPECT_EQ(liveSlips(h.id), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit Words"));
    undo.undo();
    ASSERT_EQ(undo.undoActionName(), QStringLiteral("Start Over"));
    const Date modified = stored(h.id).lastModified;
    clock.advance(5);
    undo.undo();
    EXPECT_EQ(liveSlips(h.id), 1);
    EXPECT_EQ(stored(h.id).lastModified, modified) << "a slip already deleted stores nothing";
}

TEST_F(HabitsPane, ArchiveAndUnarchiveRegisterOnlyWhatChanged)
{
    const Habit h = quitHabit();
    const Date ten = clock.now();
    pane->runMenuItem(h.id, QStringLiteral("Archive"));
    EXPECT_EQ(stored(h.id).archivedAt, ten);
    clock.advance(3600);
    pane->unarchive(h.id, true);
    EXPECT_FALSE(stored(h.id).isArchived);
    EXPECT_EQ(events, (QStringList {"item_edited", "item_edited"}));
    // Undo of the unarchive archives it again at its old time, with no event.
    clock.advance(60);
    undo.undo();
    EXPECT_EQ(stored(h.id).archivedAt, ten);
    undo.undo(); // the archive
    EXPECT_FALSE(stored(h.id).isArchived);
    clock.advance(60);
    undo.redo();
    EXPECT_EQ(stored(h.id).archivedAt, clock.now()) << "the redo archives at its own time";
    EXPECT_EQ(events.size(), 2);

    // Archived behind the page's back: the page's Archive reports and registers nothing.
    fixture.services->habits().unarchiveHabit(h.id);
    pane->refresh();
    fixture.services->habits().archiveHabit(h.id, clock.now());
    const QString top = undo.undoActionName();
    pane->archive(h.id, true);
    pane->unarchive(Uuid::create(), true);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(events.size(), 2);
    EXPECT_EQ(undo.undoActionName(), top);
}

TEST_F(HabitsPane, DeletesMakeOneStepAndAPurgedRowBeeps)
{
    const Habit a = quitHabit(QStringLiteral("A")), b = quitHabit(QStringLiteral("B")), c = quitHabit(QStringLiteral("C"));
    pane->click(MacRowClick::plain, a.id);
    pane->click(MacRowClick::toggle, b.id);
    pane->click(MacRowClick::toggle, c.id);
    pane->runMenuItem(b.id, QStringLiteral("Delete…"));
    EXPECT_EQ(asked, QStringList {QStringLiteral("Delete 3 habits?")});
    EXPECT_TRUE(pane->habits().empty());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
    undo.undo();
    EXPECT_EQ(pane->habits().size(), 3u);
    EXPECT_FALSE(undo.canUndo()) << "three deletes were one step";

    // Deleted elsewhere: no "Delete", a beep.
    fixture.services->habits().deleteHabit(a.id);
    pane->confirmDelete({a.id});
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(undo.canUndo());

    Habit old;
    old.title = QStringLiteral("Piano");
    struct Case {
        std::vector<Habit> habits;
        const char* message;
    };
    const Case cases[] = {
        {{}, "Its count, its tries and what you wrote go with it."},
        {{b}, "Its count, its tries and what you wrote go with it."},
        {{old}, "This habit and all its completion history will be permanently deleted."},
        {{b, old}, "These habits and all their completion history will be permanently deleted."},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MacHabitsPane::deleteMessage(k.habits), QString::fromUtf8(k.message));
}

// The habit's page beside the list: only while the window is wide enough, where a click selects
// in place of opening the pop-up and the page keeps one habit selected.
TEST_F(HabitsPane, ThePageBesideTheListFollowsTheSelection)
{
    quitHabit(QStringLiteral("Late-night snacks"));
    clock.advance(60);
    quitHabit(QStringLiteral("Rum"));
    clock.advance(60);
    quitHabit(QStringLiteral("Sugar"));
    const std::vector<Uuid> rows = pane->rowIds();
    ASSERT_EQ(rows.size(), 3u);
    auto details = [&]() -> MacQuitHabitDetails* {
        QCoreApplication::processEvents();
        return pane->pageColumn() ? pane->pageColumn()->findChild<MacQuitHabitDetails*>() : nullptr;
    };

    // Narrow: nothing is chosen for the person, and a click opens the pop-up.
    pane->resize(800, 700);
    pane->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane->companionFits());
    EXPECT_TRUE(pane->selection().isEmpty());
    QTest::mouseClick(pane->cards()[1], Qt::LeftButton);
    ASSERT_NE(shown<MacQuitHabitSheet>(), nullptr);
    pane->closeSheet();
    pane->sheetClosed();
    ASSERT_FALSE(pane->sheet());

    // Wide: the selected habit's page stands beside the list; a click selects, opens nothing.
    pane->resize(1500, 900);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane->companionFits());
    EXPECT_EQ(pane->selection().ids.size(), 1u);
    ASSERT_NE(details(), nullptr);
    EXPECT_EQ(details()->habit().id, *pane->selection().lead);
    QTest::mouseClick(pane->cards()[2], Qt::LeftButton);
    EXPECT_FALSE(pane->sheet());
    ASSERT_NE(details(), nullptr);
    EXPECT_EQ(details()->habit().id, rows[2]);
    EXPECT_EQ(pane->pageColumnId(), rows[2].uuidString());

    // Show Details picks the subject; Escape keeps the one habit shown beside the list.
    pane->runMenuItem(rows[0], QStringLiteral("Show Details"));
    EXPECT_FALSE(pane->sheet());
    EXPECT_EQ(pane->subjectId(), rows[0]);
    EXPECT_TRUE(pane->subjectPicked());
    EXPECT_FALSE(pane->handleListKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {})));
    pane->refresh();
    EXPECT_EQ(pane->selection().lead, rows[0]);

    // Several selected: the set page on the Habits tab offers Archive and Delete…, and its
    // Archive is one undo step for all of them.
    pane->click(MacRowClick::extend, rows[1]);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->pageColumnId(), QStringLiteral("set"));
    auto* set = qobject_cast<MacHabitSetPage*>(pane->pageColumn());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->buttons().size(), 2u);
    set->buttons()[0]->click();
    EXPECT_TRUE(stored(rows[0]).isArchived);
    EXPECT_TRUE(stored(rows[1]).isArchived);
    // The leaving rows hand the selection to the habit that is left.
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->rowIds(), std::vector<Uuid> {rows[2]});
    EXPECT_EQ(pane->selection().lead, rows[2]);
    ASSERT_NE(details(), nullptr);
    EXPECT_EQ(details()->habit().id, rows[2]);
    undo.undo();
    EXPECT_FALSE(stored(rows[0]).isArchived);
    EXPECT_FALSE(stored(rows[1]).isArchived);

    // A habit gone from the list leaves the column to the next; an empty list leaves it empty.
    for (const Uuid& id : rows)
        fixture.services->habits().archiveHabit(id, clock.now());
    pane->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->pageColumnId(), QString());
    EXPECT_EQ(pane->pageColumn(), nullptr);
}

// The tip card, the empty state's line and the facts the Habits tab reports, as the habits and
// the two settings change.
TEST_F(HabitsPane, TipCardEmptyStatesAndTabFacts)
{
    struct Expect {
        const char* when;
        bool empty;
        std::optional<QString> emptyState;
        bool tip;
        std::optional<QString> emptyLine;
        bool oldCard;
    };
    const QString archivedLine = QStringLiteral("Click Archived to view them, or New habit to start a new one.");
    auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.when);
        pane->refresh();
        const std::optional<TabFacts> facts = pane->tabFacts();
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->view, QStringLiteral("list"));
        EXPECT_EQ(facts->isEmpty, e.empty);
        EXPECT_EQ(facts->emptyState, e.emptyState);
        EXPECT_EQ(facts->tip, e.tip ? std::optional<QString>(QStringLiteral("habits")) : std::nullopt);
        EXPECT_EQ(facts->card, std::nullopt);
        EXPECT_EQ(facts->showsOldHabitsCard, e.oldCard);
        EXPECT_EQ(pane->tipCard() != nullptr, e.tip);
        EXPECT_EQ(pane->oldHabitsCard() != nullptr, e.oldCard);
        auto* empty = qobject_cast<MacEmptyState*>(pane->emptyState());
        ASSERT_EQ(empty != nullptr, e.empty);
        if (empty) {
            EXPECT_EQ(empty->subtitle() != nullptr && !empty->subtitle()->isHidden(), e.emptyLine.has_value());
            if (e.emptyLine && empty->subtitle())
                EXPECT_EQ(empty->subtitle()->text(), *e.emptyLine);
        }
    };

    check({"first run", true, "first_run", true, std::nullopt, false});
    tipGone = true;
    check({"tip dismissed: its words under the question", true, "first_run", false, MacHabitsPane::tipText(), false});
    tipGone = false;
    viaTour = true;
    check({"came in through the tour", true, "first_run", false, MacHabitsPane::tipText(), false});
    viaTour = false;
    const Habit h = quitHabit();
    check({"one habit", false, std::nullopt, true, std::nullopt, false});
    fixture.services->habits().archiveHabit(h.id, clock.now());
    check({"every habit archived", true, "all_archived", false, archivedLine, false});
    Habit piano;
    piano.id = Uuid::create();
    piano.title = QStringLiteral("Piano");
    piano.createdAt = piano.lastModified = clock.now();
    fixture.services->habits().insertHabit(piano);
    check({"an old habit beside the archived one", true, "all_archived", false, archivedLine, true});
    oldCardGone = true;
    check({"the old-habits card dismissed", true, "all_archived", false, archivedLine, false});

    // A dismissal from the card keeps the setting and takes the card away.
    fixture.services->habits().unarchiveHabit(h.id);
    pane->refresh();
    ASSERT_NE(pane->tipCard(), nullptr);
    pane->tipCard()->dismissButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tipGone);
    EXPECT_EQ(pane->tipCard(), nullptr);
}

// The Item menu's bundle for the focused habit: the row menu's acts, by kind of habit.
TEST_F(HabitsPane, ItemMenuActsOnTheFocusedHabit)
{
    EXPECT_FALSE(pane->itemActions()) << "nothing focused";
    const Habit h = quitHabit();
    Habit piano;
    piano.id = Uuid::create();
    piano.title = QStringLiteral("Piano");
    piano.createdAt = piano.lastModified = clock.now();
    fixture.services->habits().insertHabit(piano);
    pane->refresh();

    pane->click(MacRowClick::plain, h.id);
    std::optional<MacItemActions> actions = pane->itemActions();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->editTitle, QStringLiteral("Show Details"));
    EXPECT_EQ(actions->deleteTitle, QStringLiteral("Delete…"));
    ASSERT_TRUE(actions->archive);
    EXPECT_FALSE(actions->unarchive);
    actions->archive();
    EXPECT_TRUE(stored(h.id).isArchived);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Archive"));

    // The Archived tab: the archived quit habit offers Unarchive; the old habit neither.
    bool archivedTab = true;
    MacHabitsPaneNav nav;
    nav.inArchived = [&archivedTab] { return archivedTab; };
    MacHabitsPane::Dependencies deps;
    deps.habits = [this] { return fixture.services->habits().fetchHabits().valueOr({}); };
    deps.repository = &fixture.services->habits();
    deps.undo = &undo;
    deps.presentSheet = [](QWidget*, MacSheet*, std::function<void()>) {};
    MacHabitsPane archived(std::move(deps), std::move(nav));
    archived.click(MacRowClick::plain, h.id);
    actions = archived.itemActions();
    ASSERT_TRUE(actions);
    EXPECT_FALSE(actions->archive);
    ASSERT_TRUE(actions->unarchive);
    archived.click(MacRowClick::plain, piano.id);
    actions = archived.itemActions();
    ASSERT_TRUE(actions);
    EXPECT_FALSE(actions->archive);
    EXPECT_FALSE(actions->unarchive);
    EXPECT_TRUE(actions->edit);
    EXPECT_TRUE(actions->deleteSelection);
}

// Words kept across the app lock reopen their card once; another section's words stay kept.
TEST_F(HabitsPane, KeptWordsReopenTheirCardOnce)
{
    const Habit h = quitHabit();
    MacLockKeptCards& keeper = MacLockKeptCards::shared();
    bool engaging = true;
    MacLockKeptCards::Hooks hooks;
    hooks.lockEngaging = [&engaging] { return engaging; };
    keeper.setHooks(hooks);
    keeper.clear();
    const auto keep = [&](MacSection section, MacKeptCardWords words) {
        keeper.standingCardChanged(QStringLiteral("card"), section, std::move(words));
        keeper.close(QStringLiteral("card"));
    };
    const MacKeptHabitCardWords startOver {h.id, MacKeptHabitCardWords::StartOver {true, clock.now()}, QStringLiteral("Tired")};
    const MacKeptHabitCardWords why {h.id, MacKeptHabitCardWords::Why {}, QStringLiteral("Sleep")};
    struct Case {
        const char* name;
        MacKeptCardWords words;
        int sheetIndex; // the MacHabitsSheet alternative reopened, -1 for none
    };
    const std::vector<Case> cases {
        {"a new habit's draft", MacKeptHabitWords {std::nullopt, QStringLiteral("Sugar"), std::nullopt, std::nullopt, false}, 2},
        {"an edit of a habit gone", MacKeptHabitWords {Uuid::create(), QStringLiteral("X"), std::nullopt, std::nullopt, false}, -1},
        {"a start over", startOver, 3},
        {"the reason", why, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keep(MacSection::habits, c.words);
        pane->restoreKeptWords();
        EXPECT_EQ(pane->sheet() ? int(pane->sheet()->index()) : -1, c.sheetIndex);
        EXPECT_FALSE(keeper.kept()) << "taken once";
        if (const auto* request = pane->sheet() ? std::get_if<MacQuitStartOverRequest>(&*pane->sheet()) : nullptr)
            EXPECT_EQ(request->kept, startOver);
        if (pane->sheet()) {
            engaging = false; // a person's close, not the lock's
            pane->closeSheet();
            engaging = true;
        }
        pane->restoreKeptWords();
        EXPECT_FALSE(pane->sheet());
    }
    // An editor with unsaved words closed by the engaging lock leaves them with the keeper; a
    // close while no lock engages keeps nothing.
    const MacKeptHabitWords draft {std::nullopt, QStringLiteral("Sugar"), std::nullopt, std::nullopt, false};
    for (const bool locking : {false, true}) {
        engaging = locking;
        ASSERT_TRUE(pane->present(MacQuitHabitEditorRequest {Uuid::create(), std::nullopt, MacQuitEditFocus::name, draft, clock.now()}));
        pane->closeSheet();
        ASSERT_EQ(keeper.kept().has_value(), locking);
    }
    EXPECT_EQ(std::get<MacKeptHabitWords>(keeper.kept()->words).title, QStringLiteral("Sugar"));
    keeper.clear();
    engaging = true;
    // Another section's words are left alone; a habit archived meanwhile drops its card's words.
    keep(MacSection::goals, MacKeptGoalWords {GoalKind::goal, std::nullopt, QStringLiteral("Run"), std::nullopt});
    pane->restoreKeptWords();
    EXPECT_FALSE(pane->sheet());
    EXPECT_TRUE(keeper.kept());
    keeper.clear();
    fixture.services->habits().archiveHabit(h.id, clock.now());
    pane->refresh();
    keep(MacSection::habits, why);
    pane->restoreKeptWords();
    EXPECT_FALSE(pane->sheet());
    EXPECT_FALSE(keeper.kept());
    engaging = false;
    keeper.setHooks({});
}

// Archiving a selection writes each habit and reads the list back once; its Undo too.
TEST_F(HabitsPane, ASelectionIsArchivedAndTakenBackWithOneReload)
{
    for (const char* name : {"Late-night snacks", "Rum", "Sugar"}) {
        quitHabit(QString::fromUtf8(name));
        clock.advance(60);
    }
    ASSERT_TRUE(pane->handleListKey(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"))));
    const std::vector<Uuid> rows = pane->rowIds();
    ASSERT_EQ(pane->selection().ids.size(), 3u);
    const int before = reloads;
    pane->runMenuItem(rows[1], QStringLiteral("Archive"));
    EXPECT_EQ(reloads, before + 1);
    EXPECT_TRUE(pane->rowIds().empty());
    EXPECT_EQ(events.count(QStringLiteral("item_edited")), 3);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Archive"));
    undo.undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, before + 2);
    EXPECT_EQ(pane->rowIds(), rows);
    for (const Uuid& id : rows)
        EXPECT_FALSE(stored(id).isArchived);
}

// A refresh that keeps the same habits in the same order hands the cards their newest copies in
// place; a new habit makes the cards again.
TEST_F(HabitsPane, ARefreshKeepsTheCardsOfTheSameHabits)
{
    const Habit h = quitHabit();
    const MacQuitHabitListCard* card = pane->cards().at(0);
    QuitHabitRecords(*fixture.manager).editQuitHabit(h.id, QuitHabitEdit {QStringLiteral("Sweets"), std::nullopt, std::nullopt}, clock.now());
    pane->refresh();
    ASSERT_EQ(pane->cards().size(), 1u);
    EXPECT_EQ(pane->cards()[0], card);
    EXPECT_EQ(pane->cards()[0]->inputs().habit.title, QStringLiteral("Sweets"));
    quitHabit(QStringLiteral("Rum"));
    EXPECT_EQ(pane->cards().size(), 2u);
}

TEST_F(HabitsPane, ListKeys)
{
    const Habit a = quitHabit(QStringLiteral("Late-night snacks"));
    clock.advance(60);
    const Habit b = quitHabit(QStringLiteral("Rum"));
    const auto key = [&](int k, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
        return pane->handleListKey(QKeyEvent(QEvent::KeyPress, k, mods, text));
    };
    const std::vector<Uuid> rows = pane->rowIds();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(beeps, 1) << "Delete with nothing selected beeps";
    EXPECT_FALSE(key(Qt::Key_Down, Qt::AltModifier)) << "Alt+Down passes";
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(pane->selection().lead, rows[0]);
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(pane->selection().ids.size(), 2u);
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(beeps, 2) << "Shift+Down at the end beeps";
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(pane->selection().isEmpty());
    EXPECT_FALSE(key(Qt::Key_Escape));
    // Typing selects by title, folded ("ru" finds "Rum").
    EXPECT_TRUE(key(Qt::Key_R, {}, QStringLiteral("R")));
    EXPECT_TRUE(key(Qt::Key_U, {}, QStringLiteral("u")));
    EXPECT_EQ(pane->selection().lead, b.id);
    EXPECT_TRUE(key(Qt::Key_Home));
    EXPECT_EQ(pane->selection().lead, rows[0]);
    EXPECT_TRUE(key(Qt::Key_Return));
    ASSERT_NE(shown<MacQuitHabitSheet>(), nullptr);
    EXPECT_EQ(shown<MacQuitHabitSheet>()->current().id, rows[0]);
    EXPECT_TRUE(rows[0] == a.id || rows[0] == b.id);
}

// Return and Escape with the habit's page beside the list, and without it.
TEST_F(HabitsPane, ReturnAndEscapeFollowThePageBesideTheList)
{
    const Habit a = quitHabit(QStringLiteral("Late-night snacks"));
    clock.advance(60);
    const Habit b = quitHabit(QStringLiteral("Rum"));
    clock.advance(60);
    const Habit c = quitHabit(QStringLiteral("Sugar"));
    const auto key = [&](int k, Qt::KeyboardModifiers mods = {}) {
        return pane->handleListKey(QKeyEvent(QEvent::KeyPress, k, mods));
    };
    const auto closeAny = [&] {
        if (pane->sheet())
            pane->closeSheet();
    };
    pane->resize(1500, 900);
    pane->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane->companionFits());

    // Wide: Return edits the lead quit habit; Ctrl+Return shows its page instead.
    pane->click(MacRowClick::plain, b.id);
    EXPECT_TRUE(key(Qt::Key_Return));
    ASSERT_TRUE(pane->sheet());
    const auto* editor = std::get_if<MacQuitHabitEditorRequest>(&*pane->sheet());
    ASSERT_NE(editor, nullptr) << "wide Return opens the editor";
    ASSERT_TRUE(editor->habit);
    EXPECT_EQ(editor->habit->id, b.id);
    EXPECT_EQ(editor->focus, MacQuitEditFocus::name);
    closeAny();
    EXPECT_TRUE(key(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_FALSE(pane->sheet());
    EXPECT_EQ(pane->subjectId(), b.id);
    EXPECT_TRUE(pane->subjectPicked());

    // Escape narrows three selected to the lead, then lets the key pass.
    pane->click(MacRowClick::plain, a.id);
    pane->click(MacRowClick::toggle, c.id);
    pane->click(MacRowClick::toggle, b.id);
    ASSERT_EQ(pane->selection().ids.size(), 3u);
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(pane->selection().ids.size(), 1u);
    EXPECT_TRUE(pane->selection().contains(b.id));
    EXPECT_FALSE(key(Qt::Key_Escape));
    EXPECT_EQ(pane->selection().lead, b.id);

    // A double click on the selected card marks it picked; narrow, it opens the pop-up.
    pane->click(MacRowClick::plain, c.id);
    pane->openRow(c.id);
    EXPECT_FALSE(pane->sheet());
    EXPECT_EQ(pane->subjectId(), c.id);

    // Narrow: Return opens the pop-up; Escape clears the selection.
    pane->resize(800, 700);
    QCoreApplication::processEvents();
    ASSERT_FALSE(pane->companionFits());
    EXPECT_TRUE(key(Qt::Key_Return));
    ASSERT_NE(shown<MacQuitHabitSheet>(), nullptr);
    EXPECT_EQ(shown<MacQuitHabitSheet>()->current().id, c.id);
    closeAny();
    pane->click(MacRowClick::extend, a.id);
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(pane->selection().isEmpty());
    pane->openRow(b.id);
    ASSERT_NE(shown<MacQuitHabitSheet>(), nullptr);
    EXPECT_EQ(shown<MacQuitHabitSheet>()->current().id, b.id);
}

// On the Archived tab (wide) Return shows an archived or old habit beside the list: there is
// no editor for it.
TEST_F(HabitsPane, ReturnOnTheArchivedTabShowsTheHabitBeside)
{
    const Habit h = quitHabit();
    fixture.services->habits().archiveHabit(h.id, clock.now());
    MacHabitsPaneNav nav;
    nav.inArchived = [] { return true; };
    MacHabitsPane::Dependencies deps;
    deps.habits = [this] { return fixture.services->habits().fetchHabits().valueOr({}); };
    deps.presentSheet = [](QWidget*, MacSheet*, std::function<void()>) {};
    deps.sleepClock = &sleep;
    MacHabitsPane archived(std::move(deps), std::move(nav));
    archived.resize(1500, 900);
    archived.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(archived.companionFits());
    archived.click(MacRowClick::plain, h.id);
    EXPECT_TRUE(archived.handleListKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {})));
    EXPECT_FALSE(archived.sheet());
    EXPECT_EQ(archived.subjectId(), h.id);
}

// A long list makes cards only for the part in view; keys bring the lead's card into view, and
// every card offers its menu's items as its accessible actions.
TEST_F(HabitsPane, ALongListMakesCardsOnlyForThePartInView)
{
    for (int i = 0; i < 120; ++i) {
        QuitHabitRecords(*fixture.manager)
            .createQuitHabit(QuitHabitDraft {QStringLiteral("Habit %1").arg(i, 3, 10, QChar('0')), clock.now(), std::nullopt},
                             clock.now());
        clock.advance(1);
    }
    pane->resize(800, 700);
    pane->show();
    pane->refresh();
    QCoreApplication::processEvents();
    const std::vector<Uuid> rows = pane->rowIds();
    ASSERT_EQ(rows.size(), 120u);
    const size_t made = pane->cards().size();
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, 40u) << "cards only for the part in reach";
    EXPECT_EQ(pane->cards().front()->inputs().habit.id, rows.front());

    // End selects the last habit and brings its card into view, selected.
    ASSERT_TRUE(pane->handleListKey(QKeyEvent(QEvent::KeyPress, Qt::Key_End, {})));
    QCoreApplication::processEvents();
    auto* last = qobject_cast<MacQuitHabitListCard*>(pane->rowOf(rows.back()));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->inputs().isSelected);
    EXPECT_EQ(last->inputs().habit.id, rows.back());
    EXPECT_TRUE(last->visibleRegion().boundingRect().isValid()) << "the lead's card is in view";
    EXPECT_EQ(pane->rowOf(rows.front()), nullptr) << "the first card went back to the pool";
    EXPECT_LT(pane->cards().size(), 40u);

    // A right-click's menu and the accessible actions are the same items.
    QMenu menu;
    pane->fillMenu(rows.back(), &menu);
    QStringList items;
    for (QAction* action : menu.actions())
        items << action->text();
    EXPECT_EQ(items, pane->menuItems(rows.back()));
    EXPECT_EQ(items, (QStringList {"Show Details", "Archive", "Delete…"}));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(last);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    for (const QString& item : items)
        EXPECT_TRUE(face->actionInterface()->actionNames().contains(item)) << item.toStdString();

    // A click on a card made for another habit acts on the habit it now shows.
    QTest::mouseClick(last, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(pane->selection().contains(rows.back()));
    // The 30-second tick reaches the cards in view.
    clock.advance(86400 * 2);
    pane->tick();
    EXPECT_EQ(pane->cards().back()->inputs().now, clock.now());
}

// The habit's page is made again on every 30-second redraw: the control holding the keyboard
// keeps it.
TEST_F(HabitsPane, TheHabitPageKeepsTheKeyboardThroughItsRedraw)
{
    const Habit h = quitHabit();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* page = new MacQuitHabitDetails(stored(h.id), clock.now(), pane->actionsFor(h.id, false), std::nullopt);
    layout->addWidget(page);
    window.show();
    QApplication::setActiveWindow(&window);
    page->startOverButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), page->startOverButton());
    clock.advance(30);
    page->setNow(clock.now());
    ASSERT_NE(page->startOverButton(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), page->startOverButton());
}

// The page beside the list follows the selection: a habit the page selected by itself is its
// subject, not picked; a click picks; another habit's selection drops the start over the
// previous page offered to take back.
TEST_F(HabitsPane, TheSubjectFollowsTheSelection)
{
    const Habit a = quitHabit(QStringLiteral("Late-night snacks"));
    clock.advance(60);
    const Habit b = quitHabit(QStringLiteral("Rum"));
    pane->resize(1500, 900);
    pane->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane->companionFits());
    const Uuid first = pane->rowIds().front();
    const Uuid second = first == a.id ? b.id : a.id;
    EXPECT_EQ(pane->selection().lead, first);
    EXPECT_EQ(pane->subjectId(), first);
    EXPECT_FALSE(pane->subjectPicked()) << "the page chose it";

    clock.advance(3600);
    pane->requestStartOver(first);
    pane->startOverChosen(std::get<MacQuitStartOverRequest>(*pane->sheet()).id, {clock.now(), std::nullopt, false});
    ASSERT_TRUE(pane->pageUndo());
    pane->click(MacRowClick::plain, first);
    EXPECT_TRUE(pane->pageUndo()) << "the same habit keeps its Undo start over";
    pane->click(MacRowClick::plain, second);
    EXPECT_EQ(pane->subjectId(), second);
    EXPECT_TRUE(pane->subjectPicked());
    EXPECT_FALSE(pane->pageUndo()) << "another habit's page drops it";
    // Nothing selected: a refresh selects the subject again.
    pane->click(MacRowClick::toggle, second);
    pane->refresh();
    EXPECT_EQ(pane->selection().lead, second);
}

} // namespace habitsPaneTests
