#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/Todo.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <variant>
#include <vector>

namespace tev {

// One entry of a day's list: a to-do, or one occurrence of a calendar event with an ordinal
// that tells apart the same occurrence listed twice. Its key is its identity everywhere.
class DayItem {
public:
    struct Event {
        CalendarEvent event;
        std::int64_t ordinal = 0;
    };

    static DayItem todo(Todo todo) { return DayItem(std::move(todo)); }
    static DayItem event(CalendarEvent event, std::int64_t ordinal = 0)
    {
        return DayItem(Event{std::move(event), ordinal});
    }

    bool isTodo() const { return std::holds_alternative<Todo>(m_value); }
    bool isEvent() const { return std::holds_alternative<Event>(m_value); }
    const Todo* asTodo() const { return std::get_if<Todo>(&m_value); }
    const Event* asEvent() const { return std::get_if<Event>(&m_value); }

    // "todo-<UUID>" or "event-<identifier>@<start second since 1970>[-d][#<ordinal>]". Lists ask
    // it of every item many times over: it is written once, when the item is made.
    QString id() const { return m_id; }

    // Items are the same entry exactly when their keys are equal.
    bool operator==(const DayItem& other) const { return m_id == other.m_id; }

private:
    explicit DayItem(Todo todo);
    explicit DayItem(Event event);
    std::variant<Todo, Event> m_value;
    QString m_id;
};

// The start second of an item key: whole seconds since 1970, rounded toward the past.
std::int64_t dayItemKeySecond(Date start);

// The start second of an event-state key (and of the stored order of an occurrence): whole
// seconds since 2001, rounded toward the past. Never mixed with dayItemKeySecond.
std::int64_t eventStateKeySecond(Date start);

// The key of an event occurrence, as day lists and the timeline search write it.
QString eventItemKey(const QString& identifier, Date start, bool isDetached, std::int64_t ordinal = 0);

// For each position, how many earlier positions hold the same text (0 for a first one).
std::vector<std::int64_t> occurrenceOrdinals(const QStringList& keys);

} // namespace tev
