#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Calendar/MacTimelinePlanRecipe.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Models/TodoRepeatPlan.h"
#include "TevMac/Store/CalendarEventValues.h"

#include <QHash>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace tev {

// One row of a day preview: a to-do or a timed event, as the day plan would show it.
struct MacTimelinePreviewRow {
    using Kind = std::variant<Uuid, EventOccurrenceRef>; // todo, event
    QString id;
    Kind kind;
    QString title;
    std::optional<int> number;
    bool isCompleted = false;
    bool isPinned = false;
    std::optional<QString> timeLabel;
    std::optional<std::int64_t> run;

    bool isTodo() const { return std::holds_alternative<Uuid>(kind); }
    bool isEvent() const { return !isTodo(); }
    bool operator==(const MacTimelinePreviewRow&) const = default;
};

// An all-day event of a day preview.
struct MacTimelinePreviewChip {
    QString id;
    EventOccurrenceRef occurrence;
    QString title;

    MacTimelinePreviewChip() = default;
    MacTimelinePreviewChip(const CalendarEventSnapshot& event, std::int64_t repeat);
    bool operator==(const MacTimelinePreviewChip&) const = default;
};

// The light, still picture of one day the timeline store builds and caches.
struct MacTimelineDayPreview {
    Date day;
    std::vector<MacTimelinePreviewChip> allDay;
    std::vector<MacTimelinePreviewRow> pinned;
    std::vector<MacTimelinePreviewRow> plan;
    std::vector<MacTimelinePreviewRow> record;
    bool separated = false;
    bool eventsKnown = false;

    bool hasTodoRow() const;
    bool hasEventRow() const;
    bool operator==(const MacTimelineDayPreview&) const = default;
};

// What a day preview is composed of.
struct MacTimelinePreviewInputs {
    Date day;
    std::vector<Todo> todos;
    std::vector<CalendarEventSnapshot> events;
    std::vector<MacTimelineStateRow> stateRows;
    const MacTimelinePlanRecipe::Seeds* seeds = nullptr;
    QHash<Uuid, std::int64_t> sortOrders;
    bool separated = false;
    bool eventsKnown = false;
    bool foldsDuplicateAllDay = true;
};

namespace MacTimelinePreviewComposer {
// Lays out the day's to-dos and timed events in plan order, numbered, with the all-day chips.
MacTimelineDayPreview compose(const MacTimelinePreviewInputs& inputs, const Calendar& calendar);
// The run counts of repeating series on the rows of to-dos.
std::vector<MacTimelinePreviewRow> annotateRuns(std::vector<MacTimelinePreviewRow> rows, const QHash<Uuid, Todo>& todos,
                                                const TodoRepeatRuns& runs, const std::vector<Todo>& carriers, Date day,
                                                const Calendar& calendar);
// "event-<identifier>@<seconds since 1970>[-d]" and, for a repeat, "#<count>".
QString eventId(const CalendarEventSnapshot& event, std::int64_t repeat = 0);
} // namespace MacTimelinePreviewComposer

// The event's time label on a day: "All day" (or its span), "Until <end>" on a later day, else
// its start time.
QString timelineTimeLabel(const CalendarEventSnapshot& event, Date day, const Calendar& calendar);

} // namespace tev
