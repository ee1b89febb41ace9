#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevCore/TodoRepeat.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStore.h"
#include "tests/Store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace tev::storetest {

// A to-do store over a real SQLite file, with the clock pinned to Wednesday 2025-03-05 10:00
// in Berlin and the day boundary at midnight.
class TodoStoreTest : public ::testing::Test {
protected:
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    StoreFixture fixture;
    TodoStore& store = fixture.services->todos();

    void SetUp() override
    {
        setLateCheckoutHour(0);
        clock.set(at(2025, 3, 5, 10));
    }

    static Date at(int y, int m, int d, int hour = 0, int minute = 0)
    {
        return *Calendar::current().date(y, m, d, hour, minute);
    }
    static TodoRepeatDay day(int y, int m, int d) { return *TodoRepeatDay::make(y, m, d); }
    StoreContext& context() { return fixture.context(); }
    UserDefaults& defaults() { return *fixture.defaults; }

    // A saved plain to-do due at `due`.
    Row<CDTodo> addTodo(const QString& title, Date due, std::int32_t order = 0)
    {
        Todo todo;
        todo.id = Uuid::create();
        todo.title = title;
        todo.dueDate = due;
        todo.createdAt = clock.now().addingSeconds(-3600);
        todo.lastModified = todo.createdAt;
        todo.sortOrder = order;
        store.insertTodo(todo);
        return store.todoRow(todo.id).value();
    }

    // Every live row of a series, by due date.
    std::vector<Row<CDTodo>> seriesRows(const Uuid& series)
    {
        auto rows = context().fetch<CDTodo>(CDTodo::fetchRequest()
                                                .where(Predicate::equals(QStringLiteral("repeatSeries"), series)
                                                       && Predicate::equals(QStringLiteral("markedAsDeleted"), false))
                                                .sortedBy(QStringLiteral("dueDate")));
        return rows ? rows.value() : std::vector<Row<CDTodo>>{};
    }

    std::vector<TodoRepeatDay> seriesDays(const Uuid& series)
    {
        std::vector<TodoRepeatDay> days;
        for (const auto& row : seriesRows(series))
            days.push_back(*TodoStore::seriesDay(*row));
        return days;
    }

    static TodoRepeat weekly(std::vector<std::int64_t> weekdays)
    {
        return TodoRepeat::weekly(weekdays, *TodoRepeatDay::make(2000, 1, 1));
    }
};

} // namespace tev::storetest
