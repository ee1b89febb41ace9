#include "Platform/Foundation/NotificationCenter.h"
#include "TevMac/Calendar/MacCalendarMonthPane.h"
#include "TevMac/Calendar/MacMonthCell.h"
#include "TevMac/Calendar/MacMonthDayList.h"
#include "TevMac/Calendar/MacMonthEntryLine.h"
#include "TevMac/Calendar/MacMonthLensGrid.h"
#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "tests/Day/DayPlanTestSupport.h"
#include "support/ThemePaper.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace MonthPaneTests {
using namespace tev;
using tev::testsupport::colourDistance;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;
using tev::plantest::DayPlanTest;

// The Month page's pane offscreen over the plan fixture (Wednesday 2025-03-05 in Berlin, weeks
// from Sunday): March's grid runs from Sunday 23 February to Saturday 5 April.
class MonthPage : public DayPlanTest {
protected:
    std::unique_ptr<QWidget> window;
    MacCalendarMonthPane* pane = nullptr;
    QLineEdit* elsewhere = nullptr; // another focusable view of the window
    Date open = at(2025, 3, 5);
    bool loaded = true;
    bool todoRequested = false;
    int todoRequestsTaken = 0;
    std::vector<Date> openedDays;
    MacOpenDayClock openDayClock;

    void TearDown() override
    {
        window.reset();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(-1);
        DayPlanTest::TearDown();
    }

    void makePane(bool show = true)
    {
        MacCalendarMonthPane::Dependencies deps;
        deps.actions = planDeps();
        deps.model.calendar = calendar.get();
        deps.model.eventStates = &eventStateRows;
        deps.model.todos = [this] { return todos.fetchTodos().valueOr({}); };
        deps.model.appDefaults = fixture.defaults.get();
        deps.model.separated = [] { return false; };
        deps.model.firstWeekday = [] { return 1; };
        deps.model.openDay = [this] { return open; };
        deps.openDayPage = [this](Date day) { openedDays.push_back(day); };
        deps.takeQuickAddTodoRequest = [this] {
            if (!std::exchange(todoRequested, false))
                return false;
            ++todoRequestsTaken;
            return true;
        };
        deps.trail = &trail;
        deps.hasLoadedInitialData = [this] { return loaded; };
        deps.openDayClock = &openDayClock;
        deps.sleepClock = &sleepClock;
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        elsewhere = new QLineEdit(window.get());
        layout->addWidget(elsewhere);
        pane = new MacCalendarMonthPane(deps, window.get());
        layout->addWidget(pane, 1);
        pane->actions().setUndoManager(&undo);
        window->resize(1100, 820);
        if (show)
            window->show();
        settle();
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, k, mods, QString(), autoRepeat);
        QCoreApplication::sendEvent(pane, &event);
        settle();
        return event.isAccepted();
    }
    MacMonthPaneModel& model() const { return pane->model(); }
    // Runs the event loop until a timer started now for `ms` has fired: every earlier timer of
    // this thread has fired by then.
    static void passTimers(int ms)
    {
        bool passed = false;
        QTimer::singleShot(ms, [&passed] { passed = true; });
        ASSERT_TRUE(QTest::qWaitFor([&passed] { return passed; }, 10000));
    }
    void showTodos() { fixture.defaults->set(QStringLiteral("TevMacMonthShowsTodos"), true); }
    std::unique_ptr<QMimeData> rowDrag(const MacPlanOccurrence& occurrence)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(QLatin1String(macPlanRowsMimeType),
                      MacRowDragging::encodePayloads({occurrence.occurrenceId(Calendar::current())}));
        return mime;
    }
    void notDetermined()
    {
        calendarStore.setAccess(CalendarAccess::notDetermined);
        calendar->forgetAccessAnswer();
        settle();
    }
};

TEST_F(MonthPage, KeysMoveTheSelectionOpenTheListOrTheDayAndPassWhatTheyDoNotTake)
{
    makePane();
    EXPECT_EQ(window->focusWidget(), pane) << "the page takes the keys when it shows";
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        bool autoRepeat;
        bool listOpen; // a day list is open before the key
        bool accepted;
        Date selected;
        std::optional<Date> listDay;
        bool opensDay;
    };
    const Date wed = at(2025, 3, 5);
    const Case cases[] = {
        {"right", Qt::Key_Right, {}, false, false, true, at(2025, 3, 6), {}, false},
        {"left, held", Qt::Key_Left, {}, true, false, true, at(2025, 3, 4), {}, false},
        {"up", Qt::Key_Up, {}, false, false, true, at(2025, 2, 26), {}, false},
        {"down", Qt::Key_Down, {}, false, false, true, at(2025, 3, 12), {}, false},
        {"ctrl+up", Qt::Key_Up, Qt::ControlModifier, false, false, true, at(2025, 3, 1), {}, false},
        {"ctrl+down", Qt::Key_Down, Qt::ControlModifier, false, false, true, at(2025, 3, 31), {}, false},
        {"home", Qt::Key_Home, {}, false, false, true, at(2025, 3, 1), {}, false},
        {"end", Qt::Key_End, {}, false, false, true, at(2025, 3, 31), {}, false},
        {"alt+up", Qt::Key_Up, Qt::AltModifier, false, false, false, wed, {}, false},
        {"meta+down", Qt::Key_Down, Qt::MetaModifier, false, false, false, wed, {}, false},
        {"space", Qt::Key_Space, {}, false, false, true, wed, wed, false},
        {"space, held", Qt::Key_Space, {}, true, false, false, wed, {}, false},
        {"ctrl+return", Qt::Key_Return, Qt::ControlModifier, false, false, true, wed, wed, false},
        {"return", Qt::Key_Return, {}, false, false, true, wed, {}, true},
        {"escape, no list", Qt::Key_Escape, {}, false, false, false, wed, {}, false},
        {"escape, list open", Qt::Key_Escape, {}, false, true, true, wed, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model().selectDay(wed);
        model().setListDay(c.listOpen ? std::optional<Date>(wed) : std::nullopt);
        openedDays.clear();
        const int token = model().borrowedPageToken();
        EXPECT_EQ(key(c.key, c.mods, c.autoRepeat), c.accepted);
        EXPECT_EQ(model().selectedDay(), c.selected);
        EXPECT_EQ(model().listDay(), c.listDay);
        EXPECT_EQ(openedDays, c.opensDay ? std::vector<Date>{wed} : std::vector<Date>{});
        if (c.opensDay)
            EXPECT_GT(model().borrowedPageToken(), token) << "opening a day cancels a pending turn";
    }
    // The first and last day jump within the month shown, never turning it.
    model().selectDay(at(2025, 4, 2));
    key(Qt::Key_Home);
    EXPECT_EQ(model().visibleMonth(), at(2025, 3, 1));
}

TEST_F(MonthPage, ASpillClickTurnsAfterTheDoubleClickIntervalUnlessADoubleClickOrAKeyCameFirst)
{
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(40);
    makePane();
    const Date spill = at(2025, 4, 2);
    // What a cell calls (a copy: the grid takes a new configuration as the selection moves).
    const auto select = [this](Date day) { std::function<void(Date)>(pane->grid()->config().onSelect)(day); };
    const auto open = [this](Date day) { std::function<void(Date)>(pane->grid()->config().onOpen)(day); };

    select(spill);
    EXPECT_EQ(model().selectedDay(), spill);
    EXPECT_EQ(model().visibleMonth(), at(2025, 3, 1)) << "the turn waits for a double click";
    EXPECT_EQ(pane->window()->focusWidget(), pane);
    passTimers(200);
    EXPECT_EQ(model().visibleMonth(), at(2025, 4, 1));
    EXPECT_EQ(model().selectedDay(), spill);

    // A double click opens the day and the page never turns.
    model().stepMonth(-1);
    settle();
    select(spill);
    open(spill);
    passTimers(200);
    EXPECT_EQ(openedDays, std::vector<Date>{spill});
    EXPECT_EQ(model().visibleMonth(), at(2025, 3, 1));

    // An arrow before the interval has passed cancels the turn (Up lands back in March).
    select(spill);
    EXPECT_TRUE(key(Qt::Key_Up));
    passTimers(200);
    EXPECT_EQ(model().visibleMonth(), at(2025, 3, 1));
    EXPECT_EQ(model().selectedDay(), at(2025, 3, 26));
}

TEST_F(MonthPage, TheGridTakesTheKeysOneTurnAfterAnEditorClosesAndAPendingRequestIsServedOnce)
{
    todoRequested = true;
    makePane(false);
    EXPECT_EQ(todoRequestsTaken, 0) << "nothing is served before the page shows";
    window->show();
    settle();
    EXPECT_EQ(todoRequestsTaken, 1);
    ASSERT_TRUE(pane->actions().editor());
    EXPECT_EQ(pane->actions().editor()->kind, MacPlanEditorRequest::Kind::newTodo);
    EXPECT_EQ(pane->actions().editor()->day, at(2025, 3, 5));
    window->hide();
    window->show();
    settle();
    EXPECT_EQ(todoRequestsTaken, 1);

    elsewhere->setFocus();
    settle();
    pane->actions().setEditor(std::nullopt);
    EXPECT_EQ(window->focusWidget(), elsewhere) << "focus comes back on the next turn, not at once";
    settle();
    EXPECT_EQ(window->focusWidget(), pane);
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(model().selectedDay(), at(2025, 3, 6));
}

TEST_F(MonthPage, DropsMoveRowsOnTheNextTurnRefuseWhatCannotMoveAndMakeToDosFromText)
{
    showTodos();
    const Todo alpha = addTodo("Alpha", at(2025, 3, 5, 9), 0);
    Todo done = addTodo("Done", at(2025, 3, 5, 9), 1);
    actions->toggleCompletion(DayItem::todo(done), false, at(2025, 3, 5));
    ASSERT_TRUE(stored(done.id).isCompleted);
    const CalendarEvent readOnly = event("Holiday", at(2025, 3, 5, 12), 1, false);
    const CalendarEvent standup = event("Standup", at(2025, 3, 5, 8));
    const Todo later = addTodo("Later", at(2025, 5, 20, 9), 0); // outside the grid
    makePane();
    QWidget source; // a drag started in this program
    struct Case {
        const char* name;
        MacPlanOccurrence occurrence;
        Date onto;
        bool taken;
    };
    const Date friday = at(2025, 3, 7);
    const Case cases[] = {
        {"own day", MacPlanOccurrence::of(DayItem::todo(alpha), at(2025, 3, 5)), at(2025, 3, 5), false},
        {"done", MacPlanOccurrence::of(DayItem::todo(stored(done.id)), at(2025, 3, 5)), friday, false},
        {"read-only event", MacPlanOccurrence::of(DayItem::event(readOnly), at(2025, 3, 5)), friday, false},
        {"open to-do", MacPlanOccurrence::of(DayItem::todo(alpha), at(2025, 3, 5)), friday, true},
        {"event", MacPlanOccurrence::of(DayItem::event(standup), at(2025, 3, 5)), friday, true},
        {"outside the month, resolvable", MacPlanOccurrence::of(DayItem::todo(later), at(2025, 5, 20)), friday, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacMonthCell* cell = pane->grid()->cell(c.onto);
        ASSERT_TRUE(cell);
        const auto mime = rowDrag(c.occurrence);
        EXPECT_EQ(cell->drop(mime.get(), &source), c.taken);
        settle();
    }
    EXPECT_EQ(stored(alpha.id).dueDate, friday);
    EXPECT_EQ(stored(later.id).dueDate, friday);
    EXPECT_EQ(stored(done.id).dueDate, at(2025, 3, 5, 9));
    EXPECT_EQ(calendar->eventsOn(friday).valueOr({}).size(), 1u);
    model().refreshTodos(); // as the planner's to-dos change
    QStringList friLines;
    for (const MacMonthEntry& line : model().cellEntries().at(friday))
        friLines.append(line.title);
    friLines.sort();
    EXPECT_EQ(friLines, (QStringList{"Alpha", "Later", "Standup"}));

    // Three lines of text become three to-dos on the day, undone in one step.
    QMimeData text;
    text.setText(QStringLiteral("Bread\nMilk\n\nEggs"));
    EXPECT_TRUE(pane->grid()->cell(at(2025, 3, 10))->drop(&text, nullptr));
    settle();
    EXPECT_EQ(titlesOn(at(2025, 3, 10)), (QStringList{"Bread:0", "Milk:1", "Eggs:2"}));
    undo.undo();
    EXPECT_TRUE(titlesOn(at(2025, 3, 10)).isEmpty());
}

TEST_F(MonthPage, MoreLinesFoldIntoACountThatOpensTheDaysListInPlace)
{
    showTodos();
    for (int i = 0; i < 8; ++i)
        addTodo(QStringLiteral("T%1").arg(i), at(2025, 3, 12, 9), i);
    makePane();
    MacMonthCell* cell = pane->grid()->cell(at(2025, 3, 12));
    ASSERT_TRUE(cell && cell->overflowLine());
    const int shown = int(cell->entryLines().size());
    EXPECT_EQ(cell->overflowLine()->text(), QStringLiteral("+%1 more").arg(8 - shown));
    QTest::mouseClick(cell->overflowLine(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model().listDay(), at(2025, 3, 12));
    ASSERT_TRUE(cell->listPopover());
    auto* list = cell->listPopover()->findChild<MacMonthDayList*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rowViews().size(), 8u);
    // A turn of the page closes it.
    model().stepMonth(1);
    settle();
    EXPECT_FALSE(model().listDay());
}

TEST_F(MonthPage, TheOpenDayIsFollowedWhileThePageShowsAndCheckedWhenItComesBack)
{
    makePane();
    // The boundary passes while the page shows: the selection on the old open day follows.
    open = at(2025, 3, 6);
    NotificationCenter::defaultCenter().post(MacOpenDayObserver::dayChangedNotification);
    settle();
    EXPECT_EQ(model().selectedDay(), at(2025, 3, 6));
    EXPECT_EQ(pane->grid()->config().today, at(2025, 3, 6));

    // Away, the page does nothing; shown again, it catches up, also across a month.
    window->hide();
    open = at(2025, 4, 1);
    NotificationCenter::defaultCenter().post(MacOpenDayObserver::dayChangedNotification);
    EXPECT_EQ(model().knownOpenDay(), at(2025, 3, 6));
    window->show();
    settle();
    EXPECT_EQ(model().selectedDay(), at(2025, 4, 1));
    EXPECT_EQ(model().visibleMonth(), at(2025, 4, 1));

    // A new late-checkout hour is a possible day change too; elsewhere selected, nothing moves.
    model().selectDay(at(2025, 4, 15));
    open = at(2025, 4, 2);
    openDayClock.setBoundaryHour(openDayClock.boundaryHour() == 5 ? 4 : 5);
    settle();
    EXPECT_EQ(model().knownOpenDay(), at(2025, 4, 2));
    EXPECT_EQ(model().selectedDay(), at(2025, 4, 15));
}

TEST_F(MonthPage, FactsWaitForTheLoadTellAnEmptyMonthAndTheCardUntilDismissed)
{
    loaded = false;
    makePane();
    EXPECT_EQ(pane->monthTabFacts(), std::nullopt);
    EXPECT_EQ(trail.facts(AnalyticsTab::calendar), std::nullopt);
    loaded = true;
    pane->loadedChanged();
    ASSERT_TRUE(pane->monthTabFacts());
    EXPECT_EQ(pane->monthTabFacts()->view, "month");
    EXPECT_TRUE(pane->monthTabFacts()->isEmpty);
    EXPECT_EQ(pane->monthTabFacts()->card, std::nullopt) << "access is granted";
    EXPECT_EQ(trail.facts(AnalyticsTab::calendar), pane->monthTabFacts());

    addTodo("Alpha", at(2025, 3, 20, 9), 0);
    model().refreshTodos();
    EXPECT_FALSE(pane->monthTabFacts()->isEmpty);

    notDetermined();
    EXPECT_EQ(pane->monthTabFacts()->card, QStringLiteral("connect_calendar"));
    EXPECT_EQ(trail.facts(AnalyticsTab::calendar)->card, QStringLiteral("connect_calendar"));
    fixture.defaults->set(QString::fromLatin1(MacCalendarAskCard::dismissedKey), true);
    settle();
    EXPECT_EQ(pane->monthTabFacts()->card, std::nullopt);
    EXPECT_EQ(trail.facts(AnalyticsTab::calendar)->card, std::nullopt);
}

TEST_F(MonthPage, TheAskCardStandsInInkAtTheGridsTopUntilDismissed)
{
    MacSteppedAnimationClock clock;
    notDetermined();
    const std::vector<PaperCase> cases = threePapers();
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.defaults->set(QString::fromLatin1(MacCalendarAskCard::dismissedKey), false);
        ThemePaper paper(c.theme, c.scheme);
        paper.resize(1100, 820);
        makePane(false);
        pane->setParent(&paper);
        pane->setGeometry(paper.rect());
        paper.show();
        pane->show();
        const auto shot = [&] {
            clock.advanceBy(400);
            settle();
            return paper.grab().toImage();
        };
        QImage image = shot();
        image.save(QDir::temp().filePath(QStringLiteral("tev-month-ask-%1.png").arg(c.name)));
        MacCalendarAskCard* card = pane->askCard();
        ASSERT_TRUE(card->isVisible());
        EXPECT_LT(card->mapTo(&paper, QPoint(0, 0)).y(), pane->grid()->mapTo(&paper, QPoint(0, 0)).y())
            << "the card stands above the grid";
        // A spot inside the card's left edge, clear of its words, against the paper at the
        // same height beyond the page's side margin.
        const QPoint spot = card->mapTo(&paper, QPoint(6, card->height() / 2));
        const QPoint margin(8, spot.y());
        const QColor ink = image.pixelColor(spot);
        const QColor bare = image.pixelColor(margin);
        EXPECT_GT(colourDistance(ink, bare), 60);

        // Dismissed: the card goes and the spot shows the page's paper.
        fixture.defaults->set(QString::fromLatin1(MacCalendarAskCard::dismissedKey), true);
        image = shot();
        image.save(QDir::temp().filePath(QStringLiteral("tev-month-ask-%1-dismissed.png").arg(c.name)));
        EXPECT_FALSE(card->isVisible());
        EXPECT_LT(colourDistance(image.pixelColor(spot), image.pixelColor(margin)), 30);
        pane->setParent(nullptr);
        delete pane;
        pane = nullptr;
    }
}

} // namespace MonthPaneTests
