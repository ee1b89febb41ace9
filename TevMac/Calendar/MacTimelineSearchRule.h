#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Store/CalendarEventValues.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tev {

// One hit of the Timeline's search: a to-do, or one occurrence of an event on its start day.
struct MacTimelineSearchResult {
    struct Kind {
        std::optional<Uuid> todo; // none for an event
        bool isEvent() const { return !todo.has_value(); }
        bool operator==(const Kind&) const = default;
        static Kind event() { return {}; }
        static Kind ofTodo(const Uuid& id) { return {id}; }
    };

    QString id; // "todo-<UUID>" or the event occurrence's search key
    Kind kind;
    Date day;   // start of the hit's day
    QString title;
    std::optional<QString> time; // events only: "All day" or the start time
    Date order;                  // due date or start, unrounded
    std::int64_t planOrder = 0;  // the to-do's place in its day's plan; 0 for events

    bool isEvent() const { return kind.isEvent(); }
    bool operator==(const MacTimelineSearchResult&) const = default;
};

// The Timeline's search: which to-dos and events a query finds, in what order, grouped by day,
// and how the chosen hit survives a new list or a key. Pure functions, safe on any thread.
namespace MacTimelineSearchRule {

// One entry of the drawn hit list.
struct Item {
    MacTimelineSearchResult result;
    bool opensDay = false;  // first hit of its day: the day's title shows above it
    bool opensList = false; // first hit of the whole list
    bool operator==(const Item&) const = default;
};

// The query without surrounding whitespace and newlines; none when nothing remains.
std::optional<QString> trimmedQuery(const QString& query);
// Every to-do and event occurrence whose title holds the trimmed query (case, accents and width
// ignored, the query one piece), in hit order. Completed to-dos count like open ones.
std::vector<MacTimelineSearchResult> results(const QString& query, const std::vector<Todo>& todos,
                                             const std::vector<CalendarEventSnapshot>& events,
                                             const Calendar& calendar = Calendar::current());
// The hit order: day, then events before to-dos; events by start, to-dos by plan order; then
// title (digit runs by value), then id.
bool precedes(const MacTimelineSearchResult& a, const MacTimelineSearchResult& b);
// The first hit on or after the day; the last hit when all lie before; none for no hits.
std::optional<qsizetype> firstIndex(Date onOrAfter, const std::vector<MacTimelineSearchResult>& results,
                                    const Calendar& calendar = Calendar::current());
// The chosen hit when still listed, else the hit at the fallback, else the first hit.
std::optional<QString> keptChoice(const std::optional<QString>& chosen,
                                  const std::vector<MacTimelineSearchResult>& results,
                                  std::optional<qsizetype> fallback);
// The choice moved by `step` hits, stopping at the ends.
std::optional<QString> movedChoice(const std::optional<QString>& chosen, qsizetype step,
                                   const std::vector<MacTimelineSearchResult>& results,
                                   std::optional<qsizetype> fallback);
// The hits with the first of each day and of the list marked.
std::vector<Item> items(const std::vector<MacTimelineSearchResult>& results);
// "Today", "Tomorrow", "Yesterday", else the weekday, month and day (with the year when it
// differs from the reference day's).
QString dayTitle(Date day, Date relativeTo, const Calendar& calendar = Calendar::current());

} // namespace MacTimelineSearchRule
} // namespace tev
