#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Day/MacDayCompanion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPromise>
#include <gtest/gtest.h>

namespace MonthsCompanionTests {
using namespace tev;

Date companionAt(int y, int m, int d, int h = 0)
{
    return *Calendar::current().date(y, m, d, h);
}

class FakeCompanionPlan final : public MacDayCompanionPlan {
public:
    QStringList selected;
    std::vector<DayItem> items;
    QSet<QString> completed;
    std::optional<QString> dragging;
    QStringList moves;
    int clears = 0;

    QStringList selection() const override { return selected; }
    QStringList actionKeys(const QString& key) const override
    {
        return selected.size() > 1 && selected.contains(key) ? selected : QStringList{key};
    }
    std::vector<SetRow> selectedSetRows() const override
    {
        std::vector<SetRow> rows;
        for (const DayItem& item : items)
            if (selected.contains(item.id()))
                rows.push_back({item, completed.contains(item.id()), Date()});
        return rows;
    }
    std::vector<DayItem> rows() const override { return items; }
    bool isCompleted(const DayItem& item) const override { return completed.contains(item.id()); }
    std::optional<QString> draggingRowId() const override { return dragging; }
    void clearDragState() override
    {
        ++clears;
        dragging.reset();
    }
    void moveEvent(const CalendarEvent& event, Date, Date) override { moves << "event " + event.id; }
    void moveTodo(const Todo& todo, Date) override { moves << "todo " + todo.title; }
    void moveRows(const std::vector<SetRow>& rows, Date) override
    {
        QStringList keys;
        for (const auto& row : rows)
            keys << row.item.id();
        moves << "set " + keys.join(",");
    }
};

DayItem companionTodo(const QString& title)
{
    Todo todo;
    todo.id = Uuid::create();
    todo.title = title;
    return DayItem::todo(todo);
}

DayItem companionEvent(const QString& id, bool writable)
{
    CalendarEvent event;
    event.id = id;
    event.startDate = companionAt(2026, 12, 17, 9);
    event.endDate = companionAt(2026, 12, 17, 10);
    event.allowsModifications = writable;
    return DayItem::event(event);
}

class MonthsCompanion : public ::testing::Test {
protected:
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    bool access = true;
    std::vector<MacEventSpan> spans;
    std::vector<std::pair<Date, Date>> asked;
    std::vector<std::shared_ptr<QPromise<MacDayEventSource::Days>>> pending;
    std::vector<std::function<MacDayEventSource::Days()>> works;
    FakeCompanionPlan plan;

    MacDayEventSource source()
    {
        MacDayEventSource s;
        s.hasFullAccess = [this] { return access; };
        s.makeReader = [this] {
            const auto copy = spans;
            return [this, copy](Date from, Date to) {
                asked.push_back({from, to});
                return copy;
            };
        };
        // Reads finish only when the test says so.
        s.runOffMain = [this](std::function<MacDayEventSource::Days()> work) {
            auto promise = std::make_shared<QPromise<MacDayEventSource::Days>>();
            promise->start();
            pending.push_back(promise);
            works.push_back(std::move(work));
            return promise->future();
        };
        return s;
    }

    void finish(size_t i)
    {
        pending[i]->addResult(works[i]());
        pending[i]->finish();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(MonthsCompanion, ToDoDotsTakeEachDueToItsDayInAnyOrder)
{
    // Unordered dues, repeated moments and two moments of one day: one dot per day.
    MacDayCompanion companion(source(), [] {
        return std::vector<Date>{companionAt(2026, 12, 9, 10), companionAt(2026, 12, 3, 15), companionAt(2026, 12, 3, 15),
                                 companionAt(2026, 12, 3, 8), companionAt(2026, 11, 30, 23)};
    }, &plan);
    companion.refreshTodoDays();
    EXPECT_EQ(companion.dottedDays(),
              (std::set<Date>{companionAt(2026, 11, 30), companionAt(2026, 12, 3), companionAt(2026, 12, 9)}));
}

TEST_F(MonthsCompanion, EventDotsComeFromWholeMonthsWithMargin)
{
    MacDayCompanion companion(source(), [] { return std::vector<Date>{companionAt(2026, 12, 3, 15)}; }, &plan);
    companion.setDay(companionAt(2026, 12, 17), companionAt(2026, 12, 17));
    companion.refreshTodoDays();
    spans = {{companionAt(2026, 12, 8, 22), companionAt(2026, 12, 9, 2)}};
    companion.markMonths({companionAt(2026, 12, 1)});
    ASSERT_EQ(pending.size(), 1u);
    finish(0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, companionAt(2026, 6, 1));
    EXPECT_EQ(asked[0].second, companionAt(2027, 7, 1));
    EXPECT_EQ(companion.dottedDays(),
              (std::set<Date>{companionAt(2026, 12, 3), companionAt(2026, 12, 8), companionAt(2026, 12, 9)}));
    EXPECT_EQ(companion.readMonths().size(), 13u);
    // Months already read are not asked for again.
    companion.markMonths({companionAt(2026, 12, 1), companionAt(2027, 1, 1)});
    EXPECT_EQ(pending.size(), 1u);
}

TEST_F(MonthsCompanion, AReadMadeStaleIsDroppedAndTheOldDotsStayUntilTheNextLands)
{
    MacDayCompanion companion(source(), {}, &plan);
    companion.setDay(companionAt(2026, 12, 17), companionAt(2026, 12, 17));
    spans = {{companionAt(2026, 12, 5, 9), companionAt(2026, 12, 5, 10)}};
    companion.markMonths({companionAt(2026, 12, 1)});
    finish(0);
    ASSERT_EQ(companion.dottedDays(), std::set<Date>{companionAt(2026, 12, 5)});

    spans = {{companionAt(2026, 12, 6, 9), companionAt(2026, 12, 6, 10)}};
    companion.invalidateEventDays();
    ASSERT_EQ(pending.size(), 2u);
    spans = {{companionAt(2026, 12, 7, 9), companionAt(2026, 12, 7, 10)}};
    companion.invalidateEventDays(); // while the read runs: it is stale when it lands
    EXPECT_EQ(pending.size(), 2u);
    finish(1);
    EXPECT_EQ(companion.dottedDays(), std::set<Date>{companionAt(2026, 12, 5)});
    ASSERT_EQ(pending.size(), 3u); // every wanted month is read again
    finish(2);
    EXPECT_EQ(companion.dottedDays(), std::set<Date>{companionAt(2026, 12, 7)});

    // Losing full access empties the event dots at the next request.
    access = false;
    companion.markMonths({companionAt(2027, 1, 1)});
    EXPECT_TRUE(companion.dottedDays().empty());
}

TEST_F(MonthsCompanion, StoppingDropsTheReadInFlight)
{
    MacDayCompanion companion(source(), {}, &plan);
    companion.setDay(companionAt(2026, 12, 17), companionAt(2026, 12, 17));
    spans = {{companionAt(2026, 12, 5, 9), companionAt(2026, 12, 5, 10)}};
    companion.markMonths({companionAt(2026, 12, 1)});
    companion.stopReading();
    EXPECT_FALSE(companion.isReading());
    finish(0);
    EXPECT_TRUE(companion.dottedDays().empty());
}

TEST_F(MonthsCompanion, DropsCarryMovableOpenRows)
{
    MacDayCompanion companion(source(), {}, &plan);
    const Date shown = companionAt(2026, 12, 17);
    const Date other = companionAt(2026, 12, 20);
    companion.setDay(shown, shown);
    const DayItem todo = companionTodo("a");
    const DayItem done = companionTodo("done");
    const DayItem readOnly = companionEvent("ro", false);
    const DayItem writable = companionEvent("rw", true);
    plan.items = {todo, done, readOnly, writable};
    plan.completed = {done.id()};

    const struct {
        const char* name;
        QStringList selection;
        QString key;
        Date target;
        bool result;
        QString move;
    } cases[] = {
        {"a to-do", {}, todo.id(), other, true, "todo a"},
        {"a writable event", {}, writable.id(), other, true, "event rw"},
        {"a read-only event", {}, readOnly.id(), other, false, ""},
        {"a completed row", {}, done.id(), other, false, ""},
        {"onto the shown day", {}, todo.id(), shown, false, ""},
        {"a key from elsewhere", {}, "todo-elsewhere", other, false, ""},
        {"a selection with a read-only event", {todo.id(), readOnly.id(), writable.id()}, readOnly.id(), other, true,
         "set " + todo.id() + "," + readOnly.id() + "," + writable.id()},
        {"a selection leaves completed rows", {todo.id(), done.id()}, done.id(), other, true, "set " + todo.id()},
        {"a selection of read-only and completed", {readOnly.id(), done.id()}, readOnly.id(), other, false, ""},
    };
    for (const auto& c : cases) {
        plan.selected = c.selection;
        plan.moves.clear();
        plan.dragging = c.key;
        const int clears = plan.clears;
        EXPECT_EQ(companion.lightsDrop(c.target), c.result) << c.name;
        EXPECT_EQ(companion.dropRow(c.key, c.target), c.result) << c.name;
        EXPECT_EQ(plan.moves.join(";"), c.move) << c.name;
        EXPECT_EQ(plan.clears, clears + 1) << c.name;
    }
    // A drag that started elsewhere lights every day but the shown one.
    plan.dragging.reset();
    EXPECT_TRUE(companion.lightsDrop(other));
    EXPECT_FALSE(companion.lightsDrop(shown));
}

} // namespace MonthsCompanionTests
