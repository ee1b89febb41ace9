#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/Calendar/MacMiniPlanTile.h"
#include "TevMac/Calendar/MacMonthCell.h"
#include "TevMac/Calendar/MacMonthDayList.h"
#include "TevMac/Calendar/MacMonthDayListRules.h"
#include "TevMac/Calendar/MacMonthEntryLine.h"
#include "TevMac/Calendar/MacMonthLensGrid.h"
#include "TevMac/Calendar/MacMonthLensRules.h"
#include "TevMac/Calendar/MacWeekRow.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Models/MacMonthTodos.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "tests/Day/PlanActionsTestSupport.h"
#include "support/ThemePaper.h"

#include <QDir>
#include <QEnterEvent>
#include <QPainter>

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace MonthViewsTests {
using namespace tev;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;
using Kind = MacMonthEntry::Kind;

// The fixture's week: Tuesday 2025-03-04 and Wednesday 2025-03-05 (the open day).
class MonthViews : public plantest::PlanActionsTest {
protected:
    MacMonthCellState state;
    std::map<QString, DayItem> items; // by item key
    std::vector<Date> selected, opened, newTodos;
    std::vector<std::pair<QString, Date>> drops, dropTexts;

    Date tuesday() const { return at(2025, 3, 4); }
    Date wednesday() const { return at(2025, 3, 5); }
    static Date at(int y, int m, int d, int hour = 0) { return *Calendar::current().date(y, m, d, hour); }

    MacMonthCellHost host()
    {
        MacMonthCellHost h;
        h.actions = actions.get();
        h.state = &state;
        h.item = [this](const MacPlanOccurrence& occurrence) -> std::optional<DayItem> {
            const auto it = items.find(occurrence.itemId);
            return it == items.end() ? std::nullopt : std::optional<DayItem>(it->second);
        };
        h.onNewTodo = [this](Date day) { newTodos.push_back(day); };
        h.onDrop = [this](const QString& key, Date day) {
            drops.emplace_back(key, day);
            return true;
        };
        h.onDropText = [this](const QString& text, Date day) {
            dropTexts.emplace_back(text, day);
            return true;
        };
        h.dayList = [this](Date day) {
            MacMonthDayListContent content;
            for (const auto& [key, item] : items)
                if (item.isTodo() && Calendar::current().isDate(item.asTodo()->dueDate, day))
                    content.rows.push_back({MacPlanOccurrence::of(item, day), item, item.asTodo()->isCompleted, 1, false});
            return content;
        };
        return h;
    }

    MacMonthEntry todoEntry(const Todo& todo)
    {
        items.emplace(DayItem::todo(todo).id(), DayItem::todo(todo));
        MacMonthEntry e;
        e.id = DayItem::todo(todo).id();
        e.kind = Kind::todo;
        e.title = todo.title;
        e.isCompleted = todo.isCompleted;
        return e;
    }

    std::unique_ptr<MacMonthCell> cell(Date day, std::vector<MacMonthEntry> entries, int capacity = 3, bool isToday = false)
    {
        auto c = std::make_unique<MacMonthCell>();
        MacMonthCell::Config config;
        config.day = day;
        config.today = wednesday();
        config.isToday = isToday;
        config.entries = std::move(entries);
        config.layout = {capacity, true, true, true};
        config.host = host();
        config.onSelect = [this](Date d) { selected.push_back(d); };
        config.onOpen = [this](Date d) { opened.push_back(d); };
        c->setConfig(std::move(config));
        c->resize(120, 112);
        return c;
    }

    static std::unique_ptr<QMimeData> rowsMime(const QString& key)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(QLatin1String(macPlanRowsMimeType), MacRowDragging::encodePayloads({key}));
        return mime;
    }
};

TEST_F(MonthViews, CellClicksSelectOpenTheDayOrAskForATodo)
{
    auto c = cell(tuesday(), {});
    const QPoint number = c->numberRect().center().toPoint();
    QTest::mouseClick(c.get(), Qt::LeftButton, {}, number);
    EXPECT_EQ(selected, std::vector<Date>{tuesday()});
    EXPECT_TRUE(opened.empty());
    QTest::mouseDClick(c.get(), Qt::LeftButton, {}, number);
    EXPECT_EQ(opened, std::vector<Date>{tuesday()});
    EXPECT_TRUE(newTodos.empty());

    QTest::mouseDClick(c.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(newTodos, std::vector<Date>{tuesday()});

    opened.clear();
    newTodos.clear();
    selected.clear();
    // Meta plays the context-click Control: nothing happens.
    QTest::mouseDClick(c.get(), Qt::LeftButton, Qt::MetaModifier, number);
    QTest::mouseDClick(c.get(), Qt::LeftButton, Qt::MetaModifier, QPoint(100, 100));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(newTodos.empty());
    EXPECT_TRUE(selected.empty());
}

TEST_F(MonthViews, LineClickSelectsAndOpensModifierClicksOnlySelectADragOpensNothing)
{
    const Todo call = addTodo(QStringLiteral("Call mum"), tuesday(), 1);
    auto c = cell(tuesday(), {todoEntry(call)});
    ASSERT_EQ(c->entryLines().size(), 1u);
    MacMonthEntryLine* line = c->entryLines().front();
    const QPoint middle(60, 9);

    for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::ShiftModifier}) {
        QTest::mouseClick(line, Qt::LeftButton, modifier, middle);
        EXPECT_FALSE(actions->editor()) << "a modifier click only selects";
    }
    EXPECT_EQ(selected.size(), 2u);

    // A press that moves 4 points is a drag: nothing opens.
    QTest::mousePress(line, Qt::LeftButton, {}, middle);
    QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(4, 0)), line->mapToGlobal(QPointF(middle + QPoint(4, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(line, &move);
    QTest::mouseRelease(line, Qt::LeftButton, {}, middle + QPoint(4, 0));
    EXPECT_FALSE(actions->editor());
    EXPECT_EQ(selected.size(), 2u);

    QTest::mouseClick(line, Qt::LeftButton, {}, middle);
    EXPECT_EQ(selected.size(), 3u);
    ASSERT_TRUE(actions->editor());
    EXPECT_EQ(actions->editor()->todo->title, QStringLiteral("Call mum"));
}

TEST_F(MonthViews, TileTakesPressesFourPointsOutNotFiveAndCompletesThroughThePlanActions)
{
    const Todo call = addTodo(QStringLiteral("Call mum"), tuesday(), 1);
    auto c = cell(tuesday(), {todoEntry(call)});
    MacMonthEntryLine* line = c->entryLines().front();
    MacMiniPlanTile* tile = line->tile();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Complete Call mum"));
    const QRectF square = tile->squareRect();

    // 5 points right of the square: the line's own area, which selects and opens.
    QTest::mouseClick(line, Qt::LeftButton, {}, tile->geometry().topLeft() + QPoint(int(square.right()) + 5, 9));
    EXPECT_FALSE(stored(call.id).isCompleted);
    // 4 points outside: still the tile.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(int(square.right()) + 4, 9));
    EXPECT_TRUE(stored(call.id).isCompleted);
    EXPECT_EQ(announced, QStringList{QStringLiteral("Completed Call mum")});

    // A stale line (drawn open, done elsewhere) follows what it shows: completing again
    // changes nothing and announces nothing.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(int(square.left()) - 4, 9));
    EXPECT_TRUE(stored(call.id).isCompleted);
    EXPECT_EQ(announced.size(), 1);
}

TEST_F(MonthViews, DragWashesOtherDaysOnlyAndDropsHandTheFirstRowToTheHost)
{
    const Todo call = addTodo(QStringLiteral("Call mum"), tuesday(), 1);
    const MacMonthEntry entry = todoEntry(call);
    auto tue = cell(tuesday(), {entry});
    auto wed = cell(wednesday(), {});
    MacMonthEntryLine* line = tue->entryLines().front();
    const QString key = *line->dragPayload();
    state.setCarrying(line->occurrence());

    QWidget source; // a drag started in this program
    const auto mime = rowsMime(key);
    EXPECT_FALSE(wed->takesDrag(mime.get(), nullptr)) << "rows offered by another program are refused";
    ASSERT_TRUE(wed->takesDrag(mime.get(), &source));
    tue->setTargeted(true);
    EXPECT_FALSE(state.dropDay()) << "never droppable on its own day";
    EXPECT_EQ(tue->washOpacity(), 0);

    wed->setTargeted(true);
    EXPECT_EQ(state.dropDay(), wednesday());
    EXPECT_EQ(wed->washOpacity(), 0.28);
    EXPECT_EQ(tue->washOpacity(), 0);
    tue->setTargeted(false);
    EXPECT_EQ(state.dropDay(), wednesday()) << "a cell that was not the target leaves the drop day alone";
    wed->setTargeted(false);
    EXPECT_FALSE(state.dropDay());

    wed->setTargeted(true);
    auto two = std::make_unique<QMimeData>();
    two->setData(QLatin1String(macPlanRowsMimeType), MacRowDragging::encodePayloads({key, QStringLiteral("other")}));
    EXPECT_TRUE(wed->drop(two.get(), &source));
    EXPECT_FALSE(state.dropDay());
    ASSERT_EQ(drops.size(), 1u) << "a drag of several rows acts on the first";
    EXPECT_EQ(drops[0].first, key);
    EXPECT_EQ(drops[0].second, wednesday());

    // Text dropped on a day goes to the host as text.
    QMimeData text;
    text.setText(QStringLiteral("Bread\n\nMilk"));
    EXPECT_TRUE(wed->drop(&text, nullptr));
    ASSERT_EQ(dropTexts.size(), 1u);
    EXPECT_EQ(dropTexts[0].first, QStringLiteral("Bread\n\nMilk"));
    EXPECT_EQ(dropTexts[0].second, wednesday());

    // The still host refuses both.
    MacMonthCell::Config still = wed->config();
    still.host = MacMonthCellHost::still(nullptr);
    wed->setConfig(still);
    EXPECT_FALSE(wed->drop(two.get(), &source));
    EXPECT_FALSE(wed->drop(&text, nullptr));
}

TEST_F(MonthViews, DoneReadOnlyAndAllDayLinesCannotBeDragged)
{
    const Todo open = addTodo(QStringLiteral("Open"), tuesday(), 1);
    Todo done = addTodo(QStringLiteral("Done"), tuesday(), 2);
    done.isCompleted = true;
    MacMonthEntry timed;
    timed.id = QStringLiteral("event-x@1");
    timed.kind = Kind::timed;
    timed.event = EventOccurrenceRef{QStringLiteral("x"), at(2025, 3, 4, 9), false};
    MacMonthEntry readOnly = timed;
    readOnly.allowsModifications = false;
    MacMonthEntry allDay = timed;
    allDay.kind = Kind::allDay;
    struct Case {
        const char* name;
        MacMonthEntry entry;
        bool drags;
    };
    for (const Case& c : std::vector<Case>{{"open to-do", todoEntry(open), true},
                                           {"done to-do", todoEntry(done), false},
                                           {"changeable event", timed, true},
                                           {"read-only event", readOnly, false},
                                           {"all-day event", allDay, false}}) {
        MacMonthEntryLine line(c.entry, tuesday(), host());
        EXPECT_EQ(bool(line.dragPayload()), c.drags) << c.name;
    }
}

TEST_F(MonthViews, OverflowLineOpensTheDayListWhoseKeysWalkToggleOnceAndDelete)
{
    std::vector<MacMonthEntry> entries;
    std::vector<Todo> todos;
    for (int i = 0; i < 5; ++i) {
        todos.push_back(addTodo(QStringLiteral("T%1").arg(i), tuesday(), i));
        entries.push_back(todoEntry(todos.back()));
    }
    auto c = cell(tuesday(), entries, 2);
    c->show();
    ASSERT_TRUE(c->overflowLine());
    EXPECT_EQ(c->overflowLine()->text(), QStringLiteral("+4 more"));
    QTest::mouseClick(c->overflowLine(), Qt::LeftButton);
    EXPECT_EQ(state.listDay(), tuesday());
    ASSERT_TRUE(c->listPopover());
    auto* list = c->listPopover()->findChild<MacMonthDayList*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->heading(), QStringLiteral("Tuesday, March 4"));
    EXPECT_EQ(list->rowViews().size(), 5u);

    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(list->selectedRow());
    const Uuid first = list->selectedRow()->item.asTodo()->id;
    // A held Space toggles once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" "), false);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" "), true);
    QApplication::sendEvent(list, &press);
    QApplication::sendEvent(list, &repeat);
    QApplication::sendEvent(list, &repeat);
    EXPECT_TRUE(stored(first).isCompleted);
    EXPECT_EQ(announced.size(), 1);

    // Delete removes the selected to-do; when the new rows arrive the next one is selected.
    QTest::keyClick(list, Qt::Key_Down);
    const Uuid second = list->selectedRow()->item.asTodo()->id;
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_FALSE(isLive(second));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
    items.erase(DayItem::todo(stored(second)).id());
    list->setContent(host().dayList(tuesday()));
    ASSERT_TRUE(list->selectedRow());
    EXPECT_NE(list->selectedRow()->item.asTodo()->id, second);
    EXPECT_EQ(list->rowViews().size(), 4u);

    // Escape goes on to the popover, which closes and clears the list day.
    QTest::keyClick(list, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(state.listDay());
    EXPECT_FALSE(c->listPopover());
}

TEST_F(MonthViews, CellMenuAndAccessibility)
{
    auto today = cell(wednesday(), {}, 3, true);
    EXPECT_EQ(today->accessibleName(), QStringLiteral("Wednesday, March 5"));
    EXPECT_EQ(today->monthAccessibleValue(), QStringLiteral("Today"));
    auto other = cell(at(2024, 3, 5), {});
    EXPECT_EQ(other->accessibleName(), QStringLiteral("Tuesday, March 5, 2024"));
    EXPECT_EQ(other->monthAccessibleValue(), QString());
    EXPECT_EQ(today->monthActionNames(), (QStringList{QStringLiteral("Open Day"), QStringLiteral("New To-Do")}));
    today->monthDoAction(QStringLiteral("New To-Do"));
    EXPECT_EQ(newTodos, std::vector<Date>{wednesday()});

    const auto texts = [](QMenu& menu) {
        QStringList out;
        for (QAction* a : menu.actions())
            out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    setMacMonthShowsTodos(false, appDefaults());
    QMenu menu;
    today->fillMenu(&menu);
    EXPECT_EQ(texts(menu), (QStringList{"New To-Do", "New Event", "Open Day", "-", "Show To-Dos in Month"}));
    menu.actions().back()->trigger();
    EXPECT_TRUE(macMonthShowsTodos(appDefaults()));
    setMacMonthShowsTodos(false, appDefaults());

    calendarStore.setAccess(CalendarAccess::denied);
    fixture.defaults->set(EventKitManager::accessKey, QStringLiteral("denied"));
    calendar->refreshAuthorizationStatus();
    QMenu without;
    today->fillMenu(&without);
    EXPECT_EQ(texts(without).back(), QStringLiteral("Show To-Dos in Month"));
    EXPECT_TRUE(texts(without).contains(QStringLiteral("Connect Calendar…")));
}

TEST_F(MonthViews, DayListHeadingIsCapitalisedWhereWeekdaysAreLowerCase)
{
    ScopedCurrentOverride french{clock, QStringLiteral("Europe/Paris"), QStringLiteral("fr_FR")};
    EXPECT_TRUE(MacMonthDayList::dayTitle(at(2025, 3, 4)).startsWith(QStringLiteral("Mardi")))
        << MacMonthDayList::dayTitle(at(2025, 3, 4)).toStdString();
}

TEST_F(MonthViews, GridGivesCellsItsLayoutAndScrollsAnOverflowingMonthToTheEdgeItCameFrom)
{
    MacMonthLensGrid grid;
    grid.resize(888, 426); // H − 26 = 400: six weeks at the smallest pitch overflow
    MacMonthLensGrid::Config config;
    config.visibleMonth = at(2025, 3, 1);
    config.selectedDay = wednesday();
    config.today = wednesday();
    config.host = host();
    grid.setConfig(config);
    grid.show();
    EXPECT_EQ(grid.rowPitch(), 96);
    EXPECT_EQ(grid.cellLayout(), (MacMonthCellLayout{2, true, true, false}));
    ASSERT_TRUE(grid.cell(wednesday()));
    EXPECT_TRUE(grid.cell(wednesday())->config().isToday);
    EXPECT_TRUE(grid.cell(at(2025, 3, 1))->config().inMonth);
    EXPECT_FALSE(grid.cell(at(2025, 4, 5))->config().inMonth);
    EXPECT_EQ(grid.edges(), MacScrollEdges::atStart);
    EXPECT_TRUE(grid.canTurn(-1));
    EXPECT_FALSE(grid.canTurn(1));

    config.visibleMonth = at(2025, 2, 1); // earlier: shown from its bottom
    grid.setConfig(config);
    EXPECT_EQ(grid.edges(), MacScrollEdges::atEnd);
    config.visibleMonth = at(2025, 3, 1); // later: from its top
    grid.setConfig(config);
    EXPECT_EQ(grid.edges(), MacScrollEdges::atStart);
}

// A page of a theme's paper holding one cell.
class PaperPage : public ThemePaper {
public:
    PaperPage(const AppTheme& theme, ColorScheme scheme)
        : ThemePaper(theme, scheme)
    {
        resize(160, 140);
    }
};

TEST_F(MonthViews, GrabsShowTodaysChipTheWashesAndACarriedLineOnEveryPaper)
{
    const std::vector<PaperCase> cases = threePapers();
    const Todo call = addTodo(QStringLiteral("Call mum"), wednesday(), 1);
    const QString folder = qEnvironmentVariable("TEV_MONTH_GRAB_DIR", QDir::tempPath());
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        PaperPage page(c.theme, c.scheme);
        std::unique_ptr<MacMonthCell> owned = cell(wednesday(), {todoEntry(call)}, 3, true);
        MacMonthCell* today = owned.release();
        today->setParent(&page);
        today->setGeometry(20, 14, 120, 112);
        page.show();
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(today);
        const auto grab = [&] { return page.grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const auto near = [](QColor a, QColor b, double tolerance) {
            return std::abs(a.redF() - b.redF()) <= tolerance && std::abs(a.greenF() - b.greenF()) <= tolerance
                && std::abs(a.blueF() - b.blueF()) <= tolerance;
        };
        const QPoint blank = today->geometry().bottomRight() - QPoint(12, 12);
        const QImage rest = grab();
        ASSERT_TRUE(rest.save(QDir(folder).filePath(QStringLiteral("tev-month-cell-%1.png").arg(c.name))));
        const QColor paper = rest.pixelColor(blank);

        // Today's number sits on the brand chip.
        const QPoint chip = today->mapTo(&page, today->numberRect().topLeft().toPoint() + QPoint(3, 3));
        EXPECT_TRUE(near(rest.pixelColor(chip), macColor(ThemeBrandStyle{}.resolve(env)), 0.03))
            << rest.pixelColor(chip).name().toStdString();

        // The wash: 0.16 under the pointer, 0.28 during a drag over the cell.
        const QColor wash = macColor(MacWashStyle{1}.resolve(env));
        const auto washed = [&](double opacity) {
            const double a = wash.alphaF() * opacity;
            return QColor::fromRgbF(paper.redF() * (1 - a) + wash.redF() * a, paper.greenF() * (1 - a) + wash.greenF() * a,
                                    paper.blueF() * (1 - a) + wash.blueF() * a);
        };
        QEnterEvent enter(QPointF(60, 60), QPointF(60, 60), QPointF(60, 60));
        QApplication::sendEvent(today, &enter);
        EXPECT_TRUE(near(grab().pixelColor(blank), washed(0.16), 0.02)) << grab().pixelColor(blank).name().toStdString();
        state.setDropDay(wednesday());
        EXPECT_TRUE(near(grab().pixelColor(blank), washed(0.28), 0.02)) << grab().pixelColor(blank).name().toStdString();
        state.setDropDay(std::nullopt);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(today, &leave);

        // A carried line is drawn at 0.35: its title's ink keeps about a third of its reach.
        MacMonthEntryLine* line = today->entryLines().front();
        const QRect title = QRect(line->mapTo(&page, QPoint(20, 2)), QSize(line->width() - 24, 15));
        const auto inkReach = [&](const QImage& image) {
            double most = 0;
            for (int y = title.top(); y <= title.bottom(); ++y)
                for (int x = title.left(); x <= title.right(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    most = std::max(most, double(std::abs(p.lightnessF() - paper.lightnessF())));
                }
            return most;
        };
        const double plain = inkReach(grab());
        state.setCarrying(line->occurrence());
        const double carried = inkReach(grab());
        state.setCarrying(std::nullopt);
        EXPECT_GT(plain, 0.2);
        EXPECT_NEAR(carried / plain, 0.35, 0.1);
        items.clear();
    }
}

TEST_F(MonthViews, PagingLandsAtOnceOnTheSameLinesElseFadesAndStillsShowTheEdgeTheyMeet)
{
    MacSteppedAnimationClock clock;
    std::set<Date> drawn;
    bool oneDrawing = true;
    std::vector<int> turns;
    QWidget window;
    MacEnvironment::set<MacEnv::ReduceMotion>(&window, std::optional<bool>(false));
    auto* grid = new MacMonthLensGrid(&window);
    MacMonthLensGrid::Config config;
    config.visibleMonth = at(2025, 3, 1);
    config.selectedDay = wednesday();
    config.today = wednesday();
    config.host = host();
    MacMonthLensPaging paging;
    paging.page = at(2025, 3, 1);
    paging.onTurn = [&](int step) { turns.push_back(step); };
    paging.hasDrawn = [&](Date month) { return drawn.count(month) > 0; };
    paging.isOneDrawing = [&](Date) { return oneDrawing; };
    config.paging = paging;
    grid->setConfig(config);
    grid->carousel()->travel().clock = [&clock] { return clock.elapsed() / 1000.0; };
    grid->setGeometry(0, 0, 888, 426); // six weeks at the smallest pitch: taller than the area
    window.resize(900, 440);
    window.show();
    MacPageCarousel* carousel = grid->carousel();
    const auto step = [&](int ms) {
        for (int i = 0; i < ms; i += 16) {
            clock.advanceBy(16);
            carousel->travel().noteDrawn();
            QCoreApplication::sendPostedEvents(nullptr, 0);
            QCoreApplication::processEvents();
        }
    };

    // The still of an earlier month that overflows shows its last rows, a later one its first.
    std::unique_ptr<QWidget> before(grid->stillPage(at(2025, 2, 1), -1));
    std::unique_ptr<QWidget> after(grid->stillPage(at(2025, 4, 1), 1));
    auto* beforeWeeks = before->findChild<MacMonthWeeks*>();
    auto* afterWeeks = after->findChild<MacMonthWeeks*>();
    ASSERT_TRUE(beforeWeeks && afterWeeks);
    EXPECT_LT(beforeWeeks->y(), 0);
    EXPECT_EQ(afterWeeks->y(), 0);
    EXPECT_FALSE(beforeWeeks->cells().front()->config().host.state) << "a still's cells have no page state";

    struct Landing {
        bool oneDrawing;
        Date month;
    };
    for (const Landing& landing : {Landing{true, at(2025, 4, 1)}, Landing{false, at(2025, 5, 1)}}) {
        SCOPED_TRACE(landing.oneDrawing);
        oneDrawing = landing.oneDrawing;
        config.paging->page = landing.month;
        grid->setConfig(config);
        for (int i = 0; i < 200 && carousel->shown() != MacMonthLensRules::civilDate(landing.month, Calendar::current()); ++i)
            step(16);
        config.visibleMonth = landing.month;
        grid->setConfig(config);
        drawn.insert(landing.month);
        step(32);
        if (landing.oneDrawing) {
            EXPECT_EQ(carousel->liveOpacity(), 1) << "the same lines land at once";
        } else {
            EXPECT_GT(carousel->liveOpacity(), 0);
            EXPECT_LT(carousel->liveOpacity(), 1) << "changed lines cross-fade";
            step(200);
            EXPECT_EQ(carousel->liveOpacity(), 1);
        }
    }
    EXPECT_TRUE(turns.empty()) << "a turn the page made itself is not reported back";
}

// Rows are first measured before the list places them; the scroll area must not keep the
// heights they had at that narrower width, nor the fades the viewport's first size.
TEST_F(MonthViews, DayListScrollsOnlyRowsPastItsCap)
{
    const QString wraps = QStringLiteral("Call the dentist about moving the check-up to a later week %1");
    struct Case {
        int rows;
        QString title;
        bool scrolls;
    };
    for (const Case& k : {Case{1, QStringLiteral("Call %1"), false}, Case{6, QStringLiteral("Call %1"), false},
                          Case{6, wraps, false}, Case{30, QStringLiteral("Call %1"), true}, Case{14, wraps, true}}) {
        SCOPED_TRACE(testing::Message() << k.rows << " x " << k.title.toStdString());
        items.clear();
        std::vector<MacMonthEntry> entries;
        for (int i = 0; i < k.rows; ++i)
            entries.push_back(todoEntry(addTodo(k.title.arg(i), tuesday(), i)));
        auto c = cell(tuesday(), entries, 0);
        c->show();
        QTest::mouseClick(c->overflowLine(), Qt::LeftButton);
        ASSERT_TRUE(c->listPopover());
        auto* list = c->listPopover()->findChild<MacMonthDayList*>();
        ASSERT_TRUE(list);
        QCoreApplication::processEvents();
        const QScrollArea* scroll = list->scrollArea();
        const QScrollBar* bar = scroll->verticalScrollBar();
        std::vector<double> heights;
        for (const MacWeekRow* row : list->rowViews()) {
            EXPECT_EQ(row->height(), row->heightForWidth(row->width()));
            heights.push_back(row->height());
        }
        const double content = MacMonthDayListRules::contentHeight(heights);
        // The stack asks for its rows' height at their width, not at the width they were made with.
        EXPECT_EQ(scroll->widget()->minimumSizeHint().height(), int(content));
        EXPECT_EQ(scroll->widget()->height(), int(content));
        EXPECT_EQ(bar->isVisible(), k.scrolls);
        // The fades lie over the viewport, not over a corner of the first row.
        EXPECT_EQ(list->fadeMask()->geometry(), scroll->viewport()->geometry());
        if (k.scrolls) {
            EXPECT_GT(content, MacMonthDayListRules::heightLimit);
            EXPECT_EQ(scroll->height(), int(MacMonthDayListRules::viewportCap(heights)));
            EXPECT_EQ(bar->maximum(), int(content) - scroll->viewport()->height());
            EXPECT_EQ(list->fade().top, 0);
            EXPECT_GT(list->fade().bottom, 0);
        } else {
            EXPECT_EQ(scroll->height(), int(content));
            EXPECT_EQ(bar->maximum(), 0);
            EXPECT_EQ(list->fade(), MacScrollEdgeFade{});
        }
        state.setListDay(std::nullopt);
    }
}

} // namespace MonthViewsTests
