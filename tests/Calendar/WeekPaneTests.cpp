#include "Platform/Foundation/NotificationCenter.h"
#include "TevMac/Calendar/MacCalendarWeekPane.h"
#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Calendar/MacWeekCard.h"
#include "TevMac/Calendar/MacWeekRow.h"
#include "TevMac/Calendar/MacWeekStillCard.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacPageCarousel.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "tests/Day/DayPlanTestSupport.h"
#include "support/ThemePaper.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QPainter>

#include <QDrag>
#include <QMimeData>
#include <QTest>

namespace WeekPaneTests {
using namespace tev;
using tev::testsupport::colourDistance;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;
using tev::plantest::DayPlanTest;

static MacTimelineDayPreview stillPreview(Date day)
{
    MacTimelineDayPreview preview;
    preview.day = day;
    return preview;
}


// The Week page's pane offscreen over the plan fixture (Wednesday 2025-03-05 in Berlin; the
// week from Sunday 2 March).
class WeekPane : public DayPlanTest {
protected:
    std::unique_ptr<MacCalendarWeekPane> pane;

    bool loaded = true;
    int firstWeekday = 1;
    std::function<MacTimelineDayPreview(Date)> previews;
    std::function<Date()> openDay = [] { return at(2025, 3, 5); };
    // The calendar the page reads and asks; none: the fixture's, with access granted.
    EventKitManager* door = nullptr;
    MacOpenDayClock openDayClock;

    void makePane(int width = 1200)
    {
        MacCalendarWeekPane::Dependencies deps;
        deps.actions = planDeps();
        deps.actions.announce = [this](const QString& text) { announced.append(text); };
        deps.model.dayOrder = &dayOrder;
        deps.model.eventStates = &eventStateRows;
        if (door)
            deps.actions.calendar = door;
        deps.model.calendar = door ? door : calendar.get();
        deps.model.todos = [this] { return todos.fetchTodos().valueOr({}); };
        deps.model.appDefaults = fixture.defaults.get();
        deps.model.separated = [] { return false; };
        deps.model.firstWeekday = [this] { return firstWeekday; };
        deps.openDay = openDay;
        deps.openDayClock = &openDayClock;
        deps.sleepClock = &sleepClock;
        deps.hasLoadedInitialData = [this] { return loaded; };
        deps.dayPreview = [this](Date day) { return previews ? previews(day) : stillPreview(day); };
        pane = std::make_unique<MacCalendarWeekPane>(deps);
        pane->actions().setUndoManager(&undo);
        pane->resize(width, 700);
        pane->show();
        settle();
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Whether the head shows `title` as its heading.
    bool headShows(const QString& title) const
    {
        const QList<QWidget*> pieces = pane->header()->shownArrangement()->findChildren<QWidget*>();
        return std::any_of(pieces.begin(), pieces.end(),
                           [&](QWidget* piece) { return piece->isVisible() && piece->accessibleName() == title; });
    }
    std::optional<Date> todaysCard() const
    {
        std::optional<Date> today;
        for (MacWeekCard* card : pane->findChildren<MacWeekCard*>())
            if (card->isVisible() && card->head()->isToday()) {
                EXPECT_FALSE(today) << "two cards wear today's tile";
                today = card->day();
            }
        return today;
    }
    MacWeekRow* row(const QString& name) const
    {
        for (MacWeekRow* r : pane->findChildren<MacWeekRow*>())
            if (r->isVisible() && r->accessibleName() == name)
                return r;
        return nullptr;
    }
    QString selected() const
    {
        const auto& s = pane->model().selection();
        if (!s)
            return {};
        const auto item = pane->model().selectedItem(*s);
        return item ? planItemTitle(*item) : QStringLiteral("?");
    }
    bool key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(pane.get(), &event);
        settle();
        return event.isAccepted();
    }
    QStringList titlesOn(Date day) const
    {
        QStringList out;
        if (const MacWeekDay* week = pane->model().resolvedDay(day))
            for (const DayItem& item : week->items)
                out.append(planItemTitle(item));
        return out;
    }
    static std::unique_ptr<QMimeData> rowDrag(const QStringList& values)
    {
        auto mime = std::make_unique<QMimeData>();
        std::vector<QString> list(values.begin(), values.end());
        mime->setData(QLatin1String(macPlanRowsMimeType), MacRowDragging::encodePayloads(list));
        mime->setText(QStringLiteral("ignored text"));
        return mime;
    }
};

TEST_F(WeekPane, CardsListNumberedRowsAClickSelectsAndOpensAndSpaceCompletesOnce)
{
    addTodo("Call the florist", at(2025, 3, 5, 9), 0);
    addTodo("Bravo", at(2025, 3, 5, 9), 1);
    makePane();
    ASSERT_NE(row("1. Call the florist"), nullptr);
    const auto cards = pane->findChildren<MacWeekCard*>();
    EXPECT_EQ(cards.size(), 7);
    EXPECT_TRUE(std::any_of(cards.begin(), cards.end(), [](MacWeekCard* card) {
        return card->accessibleName() == "Wednesday, March 5" && card->head()->isToday();
    }));

    // A press and release selects and opens the row's pop-up.
    MacWeekRow* bravo = row("2. Bravo");
    ASSERT_NE(bravo, nullptr);
    QTest::mouseClick(bravo, Qt::LeftButton, {}, QPoint(60, bravo->height() / 2));
    EXPECT_EQ(selected(), "Bravo");
    EXPECT_TRUE(pane->actions().editor());
    pane->actions().setEditor(std::nullopt);

    // Space completes through the plan actions: one announcement for a real change.
    EXPECT_TRUE(key(Qt::Key_Space));
    const MacWeekDay* day = pane->model().resolvedDay(at(2025, 3, 5));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->completed.size(), 1);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(row("2. Bravo")->tile()->accessibleName(), "Mark Bravo not done");
}

TEST_F(WeekPane, APressThatMovesFourPointsDragsAndOpensNothing)
{
    addTodo("Alpha", at(2025, 3, 5, 9), 0);
    makePane();
    MacWeekRow* alpha = row("1. Alpha");
    ASSERT_NE(alpha, nullptr);
    std::optional<QStringList> dragged;
    pane->dragLift().exec = [&](QDrag* drag) {
        dragged = QStringList();
        for (const QString& v : MacRowDragging::decodePayloads(drag->mimeData()->data(QLatin1String(macPlanRowsMimeType))))
            dragged->append(v);
        EXPECT_TRUE(pane->model().carrying());
        return Qt::IgnoreAction;
    };
    QWidget* window = alpha->window();
    const QPoint start = alpha->mapTo(window, QPoint(60, alpha->height() / 2));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 2; ++step)
        QTest::mouseMove(window->windowHandle(), start + QPoint(0, 4 * step));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, start + QPoint(0, 8));
    settle();
    ASSERT_TRUE(dragged);
    ASSERT_EQ(dragged->size(), 1);
    EXPECT_EQ(dragged->front(), QStringLiteral("2025-03-05#") + pane->model().occurrences(at(2025, 3, 5)).front().itemId);
    EXPECT_FALSE(pane->actions().editor());
    EXPECT_FALSE(pane->model().carrying());
}

TEST_F(WeekPane, DropsMoveTheFirstRowRefuseItsOwnDayAndMakeToDosFromText)
{
    const Todo alpha = addTodo("Alpha", at(2025, 3, 5, 9), 0);
    const Todo bravo = addTodo("Bravo", at(2025, 3, 5, 9), 1);
    makePane();
    const auto wednesday = pane->model().occurrences(at(2025, 3, 5));
    ASSERT_EQ(wednesday.size(), 2);
    const Calendar calendar = Calendar::current();
    const QString alphaId = wednesday[0].occurrenceId(calendar);
    const QString bravoId = wednesday[1].occurrenceId(calendar);

    // Several rows: only the first moves. A row onto its own day is refused.
    MacWeekCard* thursday = pane->card(at(2025, 3, 6));
    MacWeekCard* own = pane->card(at(2025, 3, 5));
    ASSERT_TRUE(thursday && own);
    EXPECT_FALSE(own->takeDrop(rowDrag({alphaId}).get(), pane.get()));
    // A drag of plan rows offered by another program is no row (and not its text either).
    EXPECT_FALSE(thursday->takeDrop(rowDrag({alphaId}).get(), nullptr));
    EXPECT_TRUE(thursday->takeDrop(rowDrag({alphaId, bravoId}).get(), pane.get()));
    settle();
    EXPECT_EQ(titlesOn(at(2025, 3, 6)), QStringList{"Alpha"});
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), QStringList{"Bravo"});
    EXPECT_EQ(undo.undoActionName(), "Move");
    undo.undo();
    settle();
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"Alpha", "Bravo"}));

    // A done row is refused; text makes one to-do per line under one undo.
    ASSERT_TRUE(pane->actions().complete(DayItem::todo(stored(bravo.id)), at(2025, 3, 5)));
    settle();
    thursday = pane->card(at(2025, 3, 6));
    EXPECT_FALSE(thursday->takeDrop(rowDrag({bravoId}).get(), pane.get()));
    QMimeData blank;
    blank.setText(QStringLiteral("\n  \n- \n"));
    EXPECT_FALSE(pane->card(at(2025, 3, 6))->takeDrop(&blank, nullptr));
    QMimeData lines;
    lines.setText(QStringLiteral("One\nTwo\nThree"));
    EXPECT_TRUE(pane->card(at(2025, 3, 6))->takeDrop(&lines, nullptr));
    settle();
    EXPECT_EQ(titlesOn(at(2025, 3, 6)), (QStringList{"One", "Two", "Three"}));
    EXPECT_EQ(undo.undoActionName(), "New To-Dos");
    (void)alpha;
}

TEST_F(WeekPane, OwnCardIsNotWashedWhileItsRowIsCarried)
{
    addTodo("Alpha", at(2025, 3, 5, 9), 0);
    makePane();
    pane->model().setCarrying(pane->model().occurrences(at(2025, 3, 5)).front());
    EXPECT_TRUE(row("1. Alpha")->isCarried());
    // A hand-made drag event has no source, so it carries text here; the wash rule is the
    // page's carried row all the same.
    QMimeData mime;
    mime.setText(QStringLiteral("Alpha"));
    for (const Date day : {at(2025, 3, 5), at(2025, 3, 6)}) {
        MacWeekCard* card = pane->card(day);
        QDragEnterEvent enter(card->rect().center(), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(card, &enter);
        EXPECT_EQ(card->isDropTarget(), day == at(2025, 3, 6)) << day.secondsSince1970();
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(card, &leave);
        EXPECT_FALSE(card->isDropTarget());
    }
}

TEST_F(WeekPane, KeysWalkRowsAndDaysAndConsumeTheEdges)
{
    addTodo("Mon1", at(2025, 3, 3, 9), 0);
    addTodo("Mon2", at(2025, 3, 3, 9), 1);
    addTodo("Wed1", at(2025, 3, 5, 9), 0);
    addTodo("Wed2", at(2025, 3, 5, 9), 1);
    addTodo("Wed3", at(2025, 3, 5, 9), 2);
    makePane();
    // Escape with nothing selected is not consumed; arrows start at the week's first row.
    EXPECT_FALSE(key(Qt::Key_Escape));
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(selected(), "Mon1");
    EXPECT_TRUE(key(Qt::Key_Up)); // the first row's edge
    EXPECT_EQ(selected(), "Mon1");
    EXPECT_TRUE(key(Qt::Key_Right)); // Tuesday is empty: Wednesday
    EXPECT_EQ(selected(), "Wed1");
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ControlModifier)); // Ctrl+Down is End
    EXPECT_EQ(selected(), "Wed3");
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(selected(), "Wed3");
    EXPECT_FALSE(key(Qt::Key_Down, Qt::AltModifier));
    EXPECT_TRUE(key(Qt::Key_Right)); // nothing after Wednesday: stays, consumed
    EXPECT_EQ(selected(), "Wed3");
    EXPECT_TRUE(key(Qt::Key_Home));
    EXPECT_EQ(selected(), "Wed1");
    EXPECT_TRUE(key(Qt::Key_Left));
    EXPECT_EQ(selected(), "Mon1");
    EXPECT_FALSE(key(Qt::Key_Return, Qt::AltModifier));
    EXPECT_FALSE(pane->actions().editor());

    // Delete picks the neighbour: the row after, else the one before.
    EXPECT_TRUE(key(Qt::Key_End));
    EXPECT_EQ(selected(), "Mon2");
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(selected(), "Mon1");
    EXPECT_EQ(titlesOn(at(2025, 3, 3)), QStringList{"Mon1"});
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(pane->model().selection());
}

TEST_F(WeekPane, DeleteArmsAnEventsConfirmationAndBeepsOnReadOnly)
{
    event("Standup", at(2025, 3, 4, 9), 1, true);
    event("Holiday prep", at(2025, 3, 6, 9), 1, false);
    makePane();
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(selected(), "Standup");
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(selected(), "Standup"); // the selection stays while the confirmation asks
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(selected(), "Holiday prep");
    EXPECT_TRUE(key(Qt::Key_Backspace));
    EXPECT_EQ(beeps, 1);
}

TEST_F(WeekPane, NewItemsGoToTheSelectedDayElseTheOpenDayElseTheWeeksFirst)
{
    addTodo("Mon1", at(2025, 3, 3, 9), 0);
    makePane();
    EXPECT_EQ(pane->newItemDay(), at(2025, 3, 5));
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(pane->newItemDay(), at(2025, 3, 3));
    pane->stepWeek(1);
    settle();
    EXPECT_FALSE(pane->model().selection());
    EXPECT_EQ(pane->newItemDay(), at(2025, 3, 9));
    EXPECT_FALSE(pane->isShowingOpenWeek());
    pane->goToThisWeek();
    EXPECT_TRUE(pane->isShowingOpenWeek());
}

TEST_F(WeekPane, ANewFirstWeekdayKeepsTheOpenDayOrTheShownWeeksMiddleInView)
{
    makePane();
    firstWeekday = 2;
    pane->realignWeekStart();
    EXPECT_EQ(pane->model().weekStart(), at(2025, 3, 3)); // the week holding Wednesday the 5th
    EXPECT_EQ(pane->model().liveWeekStart(), at(2025, 3, 3));
    pane->stepWeek(-3);
    firstWeekday = 1;
    pane->realignWeekStart();
    // Three weeks back (Monday 10 February): the week holding its fourth day, Thursday the 13th.
    EXPECT_EQ(pane->model().weekStart(), at(2025, 2, 9));
}

static MacTimelinePreviewRow previewRow(const QString& title, std::optional<int> number, bool event = false)
{
    MacTimelinePreviewRow row;
    row.id = title;
    if (event)
        row.kind = EventOccurrenceRef{title, Calendar::current().date(2025, 3, 4, 9).value(), false};
    else
        row.kind = Uuid::create();
    row.title = title;
    row.number = number;
    if (event)
        row.timeLabel = QStringLiteral("09:00");
    return row;
}

TEST_F(WeekPane, StillCardsDrawThePreviewsPillsAndRowsInOrderAndTakeNoInput)
{
    MacTimelineDayPreview preview = stillPreview(at(2025, 3, 4));
    preview.pinned = {previewRow("Standup", 1, true)};
    preview.plan = {previewRow("Alpha", 2)};
    preview.plan.front().isCompleted = true;
    preview.record = {previewRow("Log", 3)};
    MacTimelinePreviewChip holiday;
    holiday.title = QStringLiteral("Holiday");
    preview.allDay = {holiday};

    MacWeekStillCard card(preview, false, 120, Calendar::current());
    card.resize(160, 300);
    card.show();
    settle();
    EXPECT_FALSE(card.head()->isToday());
    EXPECT_EQ(card.head()->numberText(), "4");
    EXPECT_GE(card.minimumHeight(), 120);
    ASSERT_NE(card.chips(), nullptr);
    ASSERT_EQ(card.lines().size(), 3u);
    QStringList titles;
    for (QWidget* line : card.lines())
        titles.append(line->accessibleName());
    EXPECT_EQ(titles, QStringList({"Standup", "Alpha", "Log"}));
    EXPECT_EQ(card.lines()[0]->findChild<MacNumberTile*>()->face(), "clock"); // pinned events wear the clock
    EXPECT_EQ(card.lines()[2]->findChild<MacNumberTile*>()->face(), "3");
    EXPECT_TRUE(card.lines()[1]->findChild<MacDoneSweep*>()->isDone());
    EXPECT_GT(card.lines()[0]->y(), card.chips()->geometry().bottom());
    EXPECT_TRUE(card.testAttribute(Qt::WA_TransparentForMouseEvents));
    for (QWidget* child : card.findChildren<QWidget*>())
        EXPECT_TRUE(child->testAttribute(Qt::WA_TransparentForMouseEvents)) << child->metaObject()->className();

    // No all-day event: no pill strip; the open day's number stands on its tile.
    MacTimelineDayPreview bare = stillPreview(at(2025, 3, 5));
    bare.plan = {previewRow("Bravo", 1)};
    MacWeekStillCard today(bare, true, 0, Calendar::current());
    EXPECT_EQ(today.chips(), nullptr);
    EXPECT_TRUE(today.head()->isToday());
}

TEST_F(WeekPane, DraggingTheStripShowsStillNeighbourWeeksFromThePreviewsAndTurnsOnRelease)
{
    std::vector<Date> asked;
    QString word = QStringLiteral("Still");
    previews = [&](Date day) {
        asked.push_back(day);
        MacTimelineDayPreview preview = stillPreview(day);
        preview.plan = {previewRow(word + ' ' + QString::number(Calendar::current().component(CalendarComponent::day, day)), 1)};
        return preview;
    };
    makePane();
    MacPageCarousel* carousel = pane->carousel();
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(pane->scrollArea()->parentWidget(), carousel); // the live page is the card grid's scroll area

    // Two fingers to the left bring the next week in beside the live one.
    carousel->handDrag(-100);
    settle();
    QWidget* still = carousel->stillWidget(QDate(2025, 3, 9));
    ASSERT_NE(still, nullptr);
    auto cardsOf = [](QWidget* grid) {
        const QList<MacWeekStillCard*> found = grid->findChildren<MacWeekStillCard*>();
        std::vector<MacWeekStillCard*> cards(found.begin(), found.end());
        std::sort(cards.begin(), cards.end(), [](auto* a, auto* b) { return a->preview().day < b->preview().day; });
        return cards;
    };
    std::vector<MacWeekStillCard*> cards = cardsOf(still);
    ASSERT_EQ(cards.size(), 7u);
    EXPECT_EQ(cards.front()->preview().day, at(2025, 3, 9));
    EXPECT_EQ(cards.back()->preview().day, at(2025, 3, 15));
    ASSERT_EQ(cards.front()->lines().size(), 1u);
    EXPECT_EQ(cards.front()->lines().front()->accessibleName(), "Still 9");
    EXPECT_NE(std::find(asked.begin(), asked.end(), at(2025, 3, 12)), asked.end());
    EXPECT_TRUE(still->testAttribute(Qt::WA_TransparentForMouseEvents));

    // New previews from the store: the still week draws again.
    word = QStringLiteral("Fresh");
    pane->previewsChanged();
    settle();
    cards = cardsOf(still);
    ASSERT_EQ(cards.size(), 7u);
    EXPECT_EQ(cards.front()->lines().front()->accessibleName(), "Fresh 9");

    // Letting go past the threshold turns the page by a week.
    carousel->handRelease(1);
    settle();
    EXPECT_EQ(pane->model().weekStart(), at(2025, 3, 9));

    // Under reduce motion a turn lands at once, and the live grid loads the week.
    MacEnvironment::set<MacEnv::ReduceMotion>(pane.get(), std::optional<bool>(true));
    pane->stepWeek(-1);
    settle();
    EXPECT_EQ(pane->model().weekStart(), at(2025, 3, 2));
    EXPECT_EQ(pane->model().liveWeekStart(), at(2025, 3, 2));
    EXPECT_EQ(carousel->shown(), QDate(2025, 3, 2));

    struct Case {
        Date page;
        int step;
        std::optional<Date> expected;
    };
    const Case cases[] = {
        {at(2025, 3, 2), 0, std::nullopt},
        {at(2025, 3, 2), 1, at(2025, 3, 9)},
        {at(2025, 4, 6), -1, at(2025, 3, 30)}, // across the change to summer time
        {at(2025, 3, 30), 1, at(2025, 4, 6)},
        {at(2024, 12, 29), 1, at(2025, 1, 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pane->neighbourWeek(c.page, c.step), c.expected) << c.step;
}

TEST_F(WeekPane, AWeekIsOneDrawingOnlyWhenEveryDayAgreesWithItsPreview)
{
    addTodo("Alpha", at(2025, 3, 5, 9), 0);
    addTodo("Bravo", at(2025, 3, 5, 9), 1);
    std::function<void(Date, MacTimelineDayPreview&)> spoil = [](Date, MacTimelineDayPreview&) {};
    // The live days as the store would draw them, then spoiled case by case.
    previews = [&](Date day) {
        MacTimelineDayPreview preview = stillPreview(day);
        preview.eventsKnown = true;
        if (const MacWeekDay* live = pane->model().resolvedDay(day))
            for (const DayItem& item : live->plan) {
                MacTimelinePreviewRow row = previewRow(planItemTitle(item), live->numbers.value(item.id()));
                row.id = item.id();
                preview.plan.push_back(row);
            }
        spoil(day, preview);
        return preview;
    };
    makePane();
    const Date week = at(2025, 3, 2);
    const Date wednesday = at(2025, 3, 5);
    EXPECT_TRUE(pane->weekIsOneDrawing(week));

    struct Case {
        const char* name;
        std::function<void(Date, MacTimelineDayPreview&)> spoil;
    };
    const Case cases[] = {
        {"events not known", [&](Date day, MacTimelineDayPreview& p) { p.eventsKnown = day != wednesday; }},
        {"order differs", [&](Date day, MacTimelineDayPreview& p) {
             if (day == wednesday)
                 std::swap(p.plan[0], p.plan[1]);
         }},
        {"a row more", [&](Date day, MacTimelineDayPreview& p) {
             if (day == at(2025, 3, 8))
                 p.plan.push_back(previewRow("Ghost", 1));
         }},
        {"a run differs", [&](Date day, MacTimelineDayPreview& p) {
             if (day == wednesday)
                 p.plan[0].run = 3;
         }},
        {"an all-day event more", [&](Date day, MacTimelineDayPreview& p) {
             if (day == wednesday)
                 p.allDay.push_back(MacTimelinePreviewChip{});
         }},
    };
    for (const Case& c : cases) {
        spoil = c.spoil;
        EXPECT_FALSE(pane->weekIsOneDrawing(week)) << c.name;
    }
    spoil = [](Date, MacTimelineDayPreview&) {};
    EXPECT_TRUE(pane->weekIsOneDrawing(week));
    EXPECT_FALSE(pane->weekIsOneDrawing(at(2025, 3, 9))); // the next week is not loaded
}

TEST_F(WeekPane, GridGeometry)
{
    EXPECT_EQ(MacCalendarWeekPane::cardsPerRow(880), 7);
    EXPECT_EQ(MacCalendarWeekPane::cardsPerRow(879), 4);
    struct Case {
        int rows, page;
        std::vector<int> measured, expected;
    };
    const Case cases[] = {
        {0, 500, {}, {}},
        {1, 90, {}, {90}},          // one row takes the page, even below 140
        {1, -5, {}, {0}},
        {2, 600, {}, {140, 456}},   // nothing measured: 140 stands in
        {2, 600, {300}, {140, 296}},
        {2, 200, {300}, {140, 140}}, // never below 140
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacCalendarWeekPane::rowMinimumHeights(c.rows, c.page, c.measured), c.expected) << c.rows << ' ' << c.page;

    addTodo("Mon1", at(2025, 3, 3, 9), 0);
    makePane(879);
    // Four and three cards: Wednesday in the first row.
    EXPECT_EQ(pane->card(at(2025, 3, 5))->y(), pane->card(at(2025, 3, 2))->y());
    EXPECT_GT(pane->card(at(2025, 3, 6))->y(), pane->card(at(2025, 3, 2))->y());
    // Short rows: the last one reaches the page's foot and nothing scrolls.
    settle();
    settle();
    EXPECT_EQ(pane->scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(pane->card(at(2025, 3, 6))->geometry().bottom() + 1 + 36, pane->scrollArea()->widget()->height());
}

TEST_F(WeekPane, FactsWaitForTheLoadAndTellAnEmptyWeek)
{
    loaded = false;
    makePane();
    EXPECT_EQ(pane->weekTabFacts(), std::nullopt);
    loaded = true;
    ASSERT_TRUE(pane->weekTabFacts());
    EXPECT_EQ(pane->weekTabFacts()->view, "week");
    EXPECT_TRUE(pane->weekTabFacts()->isEmpty);
    EXPECT_EQ(pane->weekTabFacts()->card, std::nullopt); // access is granted
    addTodo("Alpha", at(2025, 3, 8, 9), 0);
    pane->model().resolveWeek();
    EXPECT_FALSE(pane->weekTabFacts()->isEmpty);
    // The store is held from the week before to the week after the shown one.
    EXPECT_EQ(pane->heldDays(), std::make_pair(at(2025, 2, 23), at(2025, 3, 15)));
}

// A calendar folder prompt that answers as told.
class AnsweringPrompt final : public CalendarAccessPrompt {
public:
    bool grants = false;
    int asked = 0;
    std::optional<QString> askForCalendarFolder(const QString& folder) override
    {
        ++asked;
        return grants ? std::optional<QString>(folder) : std::nullopt;
    }
};

class WeekAsk : public WeekPane {
protected:
    AnsweringPrompt asking;
    std::unique_ptr<EventKitManager> asked;

    // A calendar whose access was answered with `answer` (none: never asked).
    void makeDoor(const char* answer)
    {
        fixture.defaults->set(EventKitManager::accessKey, answer ? QVariant(QString::fromLatin1(answer)) : QVariant());
        calendarStore.setAccess(answer && QByteArray(answer) == "granted" ? CalendarAccess::fullAccess
                                                                           : CalendarAccess::notDetermined);
        EventKitManager::Dependencies deps;
        deps.store = &calendarStore;
        deps.defaults = fixture.defaults.get();
        deps.prompt = &asking;
        deps.clock = &sleepClock;
        deps.currentAccount = [] { return std::optional<Uuid>(); };
        deps.configureStore = [this](const QString&, CalendarAccess access) { calendarStore.setAccess(access); };
        pane.reset();
        asked = std::make_unique<EventKitManager>(deps);
        door = asked.get();
    }
    int pageHeight() const { return pane->scrollArea()->viewport()->height(); }
};

TEST_F(WeekAsk, TheConnectCalendarCardStandsOverTheCardsOnlyWhileAccessWasNeverAnswered)
{
    struct Case {
        const char* name;
        const char* answer;
        bool dismissed;
        bool shows;
    };
    const Case cases[] = {
        {"never asked", nullptr, false, true},
        {"never asked, put away", nullptr, true, false},
        {"granted", "granted", false, false},
        {"refused", "denied", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.defaults->set(QString::fromLatin1(MacCalendarAskCard::dismissedKey), c.dismissed ? QVariant(true) : QVariant());
        makeDoor(c.answer);
        makePane();
        MacCalendarAskCard* card = pane->askCard();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->isVisible(), c.shows);
        const int head = pane->header()->height();
        const int room = c.shows ? card->height() : 0;
        EXPECT_EQ(pane->scrollArea()->mapTo(pane.get(), QPoint(0, 0)).y(), head + room);
        // One row of cards takes the page left under the card, less the grid's foot.
        EXPECT_EQ(pane->card(at(2025, 3, 5))->minimumHeight(), pageHeight() - 36);
        EXPECT_EQ(pageHeight(), pane->height() - head - room);
        ASSERT_TRUE(pane->weekTabFacts());
        EXPECT_EQ(pane->weekTabFacts()->card, c.shows ? std::optional<QString>("connect_calendar") : std::nullopt);
        if (c.shows) {
            // Tab comes to it after the head's controls, and to its "Not now" next.
            EXPECT_TRUE(pane->header()->isAncestorOf(card->previousInFocusChain()));
            EXPECT_EQ(card->nextInFocusChain(), card->dismissButton());
            // Ten points in from the cards' sides.
            EXPECT_EQ(card->mapTo(pane.get(), QPoint(0, 0)).x(), pane->card(at(2025, 3, 2))->mapTo(pane.get(), QPoint(0, 0)).x() + 10);
        }
    }
}

TEST_F(WeekAsk, PutAwayOrAnsweredTheCardGoesAndTheCardsTakeItsRoom)
{
    MacSteppedAnimationClock clock;
    event("Standup", at(2025, 3, 5, 9), 1, true);
    for (const bool putAway : {true, false}) {
        SCOPED_TRACE(putAway ? "put away" : "allowed");
        fixture.defaults->removeObject(QString::fromLatin1(MacCalendarAskCard::dismissedKey));
        makeDoor(nullptr);
        makePane();
        MacCalendarAskCard* card = pane->askCard();
        ASSERT_TRUE(card->isVisible());
        const int before = pageHeight();
        const int room = card->height();
        EXPECT_EQ(row("1. Standup"), nullptr) << "no events before access";
        if (putAway) {
            card->dismissButton()->click();
            clock.advanceBy(400);
        } else {
            asking.grants = true;
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 20));
        }
        for (int turn = 0; turn < 5; ++turn) // the card hides, the page lays out again, new rows show
            settle();
        EXPECT_FALSE(card->isVisible());
        EXPECT_EQ(pageHeight(), before + room);
        EXPECT_EQ(pane->card(at(2025, 3, 5))->minimumHeight(), pageHeight() - 36);
        ASSERT_TRUE(pane->weekTabFacts());
        EXPECT_EQ(pane->weekTabFacts()->card, std::nullopt);
        // Allowed: the week reads its events at once.
        EXPECT_EQ(row("1. Standup") != nullptr, !putAway);
    }
    EXPECT_EQ(asking.asked, 1);
}

TEST_F(WeekPane, TodaysCardAndTheShownWeekFollowTheDayBoundaryWhileThePageShows)
{
    const int hour = cachedLateCheckoutHour();
    setLateCheckoutHour(5);
    openDay = [] { return currentOpenDay(); };
    clock.set(at(2025, 3, 5, 23, 59).addingSeconds(30));
    makePane();
    MacEnvironment::set<MacEnv::ReduceMotion>(pane.get(), std::optional<bool>(true));
    const auto turnTo = [&](Date now) {
        clock.set(now);
        NotificationCenter::defaultCenter().post(MacOpenDayObserver::dayChangedNotification);
        settle();
    };
    EXPECT_EQ(todaysCard(), at(2025, 3, 5));

    // Midnight: before the late-checkout hour Wednesday is still the open day.
    turnTo(at(2025, 3, 6, 0, 0).addingSeconds(30));
    EXPECT_EQ(todaysCard(), at(2025, 3, 5));
    // At the hour the page's own sleeper wakes it: today's tile moves to Thursday's card.
    clock.set(at(2025, 3, 6, 5, 0).addingSeconds(1));
    sleepClock.advance(std::chrono::hours(5) + std::chrono::seconds(31));
    settle(); // the sleeper wakes
    settle(); // the new cards show
    EXPECT_EQ(todaysCard(), at(2025, 3, 6));
    EXPECT_EQ(pane->model().weekStart(), at(2025, 3, 2));
    EXPECT_TRUE(headShows("This week"));

    // Showing another week, the page stays on it as the open week moves on.
    pane->stepWeek(-1);
    settle();
    EXPECT_TRUE(headShows("Last week"));
    turnTo(at(2025, 3, 9, 5, 0).addingSeconds(1));
    EXPECT_EQ(pane->model().weekStart(), at(2025, 2, 23));
    EXPECT_TRUE(headShows("Week of February 23")) << "two weeks back now";
    EXPECT_EQ(todaysCard(), std::nullopt);

    // Showing the open week when the new day starts a week, the page moves into it.
    pane->goToThisWeek();
    settle();
    EXPECT_EQ(pane->model().weekStart(), at(2025, 3, 9));
    turnTo(at(2025, 3, 16, 5, 0).addingSeconds(1));
    EXPECT_EQ(pane->model().weekStart(), at(2025, 3, 16));
    EXPECT_EQ(pane->model().liveWeekStart(), at(2025, 3, 16));
    EXPECT_EQ(todaysCard(), at(2025, 3, 16));
    EXPECT_TRUE(headShows("This week"));
    EXPECT_TRUE(pane->isShowingOpenWeek());
    setLateCheckoutHour(hour);
}

TEST_F(WeekPane, PicturesOnLightDarkAndGradientPapers)
{
    MacSteppedAnimationClock clock;
    event("Standup", at(2025, 3, 5, 9), 1, true);
    addTodo("Alpha", at(2025, 3, 5, 10), 5);
    const std::vector<PaperCase> cases = threePapers();
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThemePaper paper(c.theme, c.scheme);
        paper.resize(900, 600);
        makePane(900);
        pane->setParent(&paper);
        pane->setGeometry(paper.rect());
        pane->show();
        paper.show();
        settle();
        MacWeekRow* standup = row("2. Standup");
        MacWeekRow* alpha = row("1. Alpha");
        ASSERT_TRUE(standup && alpha) << titlesOn(at(2025, 3, 5)).join(',').toStdString() << ' '
                                      << pane->findChildren<MacWeekRow*>().size();
        const auto shot = [&] {
            clock.advanceBy(400);
            settle();
            return paper.grab().toImage();
        };
        const auto point = [&](QWidget* widget, QPoint at) { return widget->mapTo(&paper, at); };
        QImage image = shot();
        image.save(QDir::temp().filePath(QStringLiteral("tev-week-%1.png").arg(c.name)));
        // Beside the tile, at the row's middle and clear of the words: the event stands on its
        // ink pill, the to-do on bare paper.
        const QColor paperNearAlpha = image.pixelColor(point(alpha, QPoint(alpha->width() - 2, 0)) + QPoint(0, -1));
        const QColor pill = image.pixelColor(point(standup, QPoint(22, standup->height() / 2)));
        const QColor todoGround = image.pixelColor(point(alpha, QPoint(22, alpha->height() / 2)));
        EXPECT_GT(colourDistance(pill, todoGround), 60);
        EXPECT_LT(colourDistance(todoGround, paperNearAlpha), 30);
        // Today's number stands on a tile; another day's does not.
        MacWeekCard* today = pane->card(at(2025, 3, 5));
        MacWeekCard* other = pane->card(at(2025, 3, 4));
        const QRectF tile = today->head()->numberFrame();
        const QRectF plain = other->head()->numberFrame();
        const QColor tileCorner = image.pixelColor(point(today->head(), (tile.topLeft() + QPointF(4, 4)).toPoint()));
        const QColor plainCorner = image.pixelColor(point(other->head(), (plain.topLeft() + QPointF(1, 2)).toPoint()));
        EXPECT_GT(colourDistance(tileCorner, plainCorner), 60);

        // A selected row of a window that is not key washes at 0.28.
        pane->model().setSelection(MacPlanOccurrence::of(alpha->item(), at(2025, 3, 5)));
        EXPECT_DOUBLE_EQ(alpha->washTarget(), alpha->isActiveWindow() ? 0.4 : 0.28);
        image = shot();
        const QColor washed = image.pixelColor(point(alpha, QPoint(22, alpha->height() / 2)));
        EXPECT_GT(colourDistance(washed, todoGround), 8);

        // A drag over another day's card washes it.
        QMimeData text;
        text.setText(QStringLiteral("Dropped"));
        MacWeekCard* thursday = pane->card(at(2025, 3, 6));
        const QColor before = image.pixelColor(point(thursday, QPoint(thursday->width() / 2, thursday->height() - 10)));
        QDragEnterEvent enter(thursday->rect().center(), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(thursday, &enter);
        image = shot();
        EXPECT_DOUBLE_EQ(thursday->wash(), 0.28);
        const QColor dropWash = image.pixelColor(point(thursday, QPoint(thursday->width() / 2, thursday->height() - 10)));
        EXPECT_GT(colourDistance(dropWash, before), 8);
        image.save(QDir::temp().filePath(QStringLiteral("tev-week-%1-wash.png").arg(c.name)));
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(thursday, &leave);
        pane->setParent(nullptr);
        pane.reset();
    }
}

} // namespace WeekPaneTests
