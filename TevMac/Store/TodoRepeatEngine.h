#pragma once

#include "TevMac/Store/TodoStore.h"

#include <QHash>
#include <QSet>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// The repeat engine's working parts, private to the store: what the to-do store's window, lay
// down, reorder follow-up and pull pass between their steps. Views and sync use the to-do
// store's operations; nothing outside TevMac/Store includes this header.
namespace tev::todorepeat {

using RuleRow = TodoStore::RuleRow;

// An occurrence the window wants laid down: its id and day, the rule copy it carries, and the
// series row it follows.
struct RepeatArrival {
    Uuid id;
    Date dueDate;
    TodoRepeat copy;
    Uuid series;
    Row<CDTodo> carrier;
};

// The next occurrence after a carrier: a row already there, or one to lay down. Built in
// place (`std::in_place_type<Existing>` or `<RepeatArrival>` and its fields).
struct Successor {
    struct Existing {
        Row<CDTodo> row;
        TodoRepeat rule;
        bool wroteKeys = false;
    };
    // Braces, not parentheses: the kinds are aggregates, and not every compiler builds an
    // aggregate from a parenthesised list.
    template <class T, class... Fields>
    explicit Successor(std::in_place_type_t<T> kind, Fields&&... fields) : value(kind, T{std::forward<Fields>(fields)...})
    {
    }
    std::variant<Existing, RepeatArrival> value;
};

// A series' rule rows as the window steps through them.
struct Chain {
    Uuid series;
    std::vector<RuleRow> held;
    RuleRow current;
    bool isStepping = true;
    int steps = 0;
    void advance(const RuleRow& pair);
};

// Reads shared by one lay-down.
class LayDownReads {
public:
    LayDownReads(TodoStore& store, Date since) : m_store(store), m_since(since) {}
    std::vector<Row<CDTodo>> rows(const Uuid& ofSeries);
    void noteInserted(const Row<CDTodo>& row);
    std::vector<Row<CDEventState>> eventStates(Date onDay);
    Row<CDTodo> firstRowOfLatestDay(const Uuid& ofSeries, Date before);
    Date since() const { return m_since; }

private:
    TodoStore& m_store;
    Date m_since;
    std::optional<QHash<Uuid, std::vector<Row<CDTodo>>>> m_rowsBySeries;
    std::map<Date, std::vector<Row<CDEventState>>> m_statesByDay;
};

// Reads shared by one step of the window.
struct StepReads {
    QSet<Uuid> wantedIds;
    QHash<Uuid, Row<CDTodo>> rowsById;
    QHash<Uuid, std::map<TodoRepeatDay, QSet<qint64>>> takenDays;
    QHash<Uuid, std::map<TodoRepeatDay, qint64>> clearedDays;
    QSet<Uuid> spentIds;
    bool changed = false;
};

// Where the rows of a reordered day stand.
struct ReorderFacts {
    QHash<Uuid, Row<CDTodo>> sourceRows;
    QHash<Uuid, int> standings;
    QHash<const CDTodo*, int> todoPositions;
    QHash<QString, int> eventPositions;
    std::vector<bool> presentFlags;
    std::vector<bool> todoFlags;
};

// The title and order of a dirty, untouched series row held while a pulled copy lands.
struct HeldQuietFields {
    QString title;
    std::optional<QString> titleBase;
    std::int32_t order = 0;
    std::optional<std::int32_t> orderBase;
};

} // namespace tev::todorepeat
