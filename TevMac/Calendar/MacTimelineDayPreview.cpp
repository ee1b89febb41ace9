#include "TevMac/Calendar/MacTimelineDayPreview.h"

#include "TevMac/Day/EventTimeWording.h"
#include "TevMac/Day/MacPlanSettle.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/DayItem.h"
#include "TevMac/Models/ModelText.h"

#include <algorithm>

namespace tev {

namespace {

bool hasRow(const MacTimelineDayPreview& preview, bool todo)
{
    for (const auto* list : {&preview.pinned, &preview.plan, &preview.record})
        for (const auto& row : *list)
            if (row.isTodo() == todo)
                return true;
    return false;
}

struct PlanEntry {
    bool isEvent = false;
    size_t position = 0;
    std::int64_t order = 0;
    Date date;
    QString id;
};

bool planKeyPrecedes(const PlanEntry& a, const PlanEntry& b)
{
    if (a.order != b.order)
        return a.order < b.order;
    if (a.isEvent != b.isEvent)
        return !a.isEvent;
    if (a.date != b.date)
        return a.date < b.date;
    return a.id < b.id;
}

bool eventComesBefore(size_t a, size_t b, const std::vector<CalendarEventSnapshot>& events)
{
    if (events[a].startDate != events[b].startDate)
        return events[a].startDate < events[b].startDate;
    if (events[a].title != events[b].title)
        return events[a].title < events[b].title;
    return a < b;
}

} // namespace

MacTimelinePreviewChip::MacTimelinePreviewChip(const CalendarEventSnapshot& event, std::int64_t repeat)
    : id(MacTimelinePreviewComposer::eventId(event, repeat))
    , occurrence{event.identifier, event.startDate, event.isDetached}
    , title(event.title)
{
}

bool MacTimelineDayPreview::hasTodoRow() const
{
    return hasRow(*this, true);
}

bool MacTimelineDayPreview::hasEventRow() const
{
    return hasRow(*this, false);
}

QString MacTimelinePreviewComposer::eventId(const CalendarEventSnapshot& event, std::int64_t repeat)
{
    return eventItemKey(event.identifier, event.startDate, event.isDetached, repeat);
}

QString timelineTimeLabel(const CalendarEventSnapshot& event, Date day, const Calendar& calendar)
{
    if (event.isAllDay) {
        const double seconds = event.endDate.secondsSince(event.startDate);
        const auto n = std::int64_t(seconds / 86400.0);
        return allDayEventSpanText(seconds > 86401 && n > 1 ? int(n) : 1);
    }
    const Date dayStart = calendar.startOfDay(day);
    if (event.startDate < dayStart) {
        if (const auto next = calendar.date(CalendarComponent::day, 1, dayStart)) {
            if (event.endDate >= *next)
                return ModelText::localized(QStringLiteral("All day"));
            return ModelText::format(QStringLiteral("Until %@"),
                                     {shortTimeLabel(event.endDate, Locale::current(), calendar.timeZone())});
        }
    }
    return shortTimeLabel(event.startDate, Locale::current(), calendar.timeZone());
}

MacTimelineDayPreview MacTimelinePreviewComposer::compose(const MacTimelinePreviewInputs& in, const Calendar& calendar)
{
    const Date day = calendar.startOfDay(in.day);
    std::vector<std::int64_t> todoOrders;
    todoOrders.reserve(in.todos.size());
    for (const Todo& todo : in.todos)
        todoOrders.push_back(in.sortOrders.value(todo.id, todo.sortOrder));
    static const MacTimelinePlanRecipe::Seeds noSeeds;
    const auto placed = MacTimelinePlanRecipe::place(in.events, in.stateRows, in.seeds ? *in.seeds : noSeeds, todoOrders,
                                                     day, calendar);

    std::vector<size_t> timed;
    for (size_t i = 0; i < in.events.size(); ++i)
        if (!in.events[i].isAllDay)
            timed.push_back(i);

    std::vector<PlanEntry> items;
    if (in.separated) {
        std::stable_sort(timed.begin(), timed.end(),
                         [&](size_t a, size_t b) { return eventComesBefore(a, b, in.events); });
        for (const size_t i : timed)
            items.push_back(PlanEntry{true, i, placed[i].order, in.events[i].startDate, eventId(in.events[i])});
    }
    std::vector<PlanEntry> keyed;
    for (size_t i = 0; i < in.todos.size(); ++i)
        keyed.push_back(PlanEntry{false, i, todoOrders[i], Date::distantPast(), in.todos[i].id.uuidString()});
    if (!in.separated)
        for (const size_t i : timed)
            keyed.push_back(PlanEntry{true, i, placed[i].order, in.events[i].startDate, eventId(in.events[i])});
    std::stable_sort(keyed.begin(), keyed.end(), planKeyPrecedes);
    items.insert(items.end(), keyed.begin(), keyed.end());

    QStringList ids;
    std::vector<MacPlanSlot> slotList;
    QHash<QString, std::int64_t> seen;
    for (const PlanEntry& item : items) {
        const QString base = item.isEvent ? item.id : QStringLiteral("todo-") + in.todos[item.position].id.uuidString();
        const std::int64_t repeat = seen[base]++;
        const QString id = item.isEvent ? eventId(in.events[item.position], repeat) : base;
        ids.append(id);
        const bool done = item.isEvent ? placed[item.position].completedAt.has_value()
                                       : in.todos[item.position].isCompleted;
        slotList.push_back(MacPlanSlot{id, done, item.isEvent && in.separated});
    }
    const auto groups = MacPlanSettle::settledOrder(slotList, std::nullopt, true);
    const auto numbers = MacPlanSettle::rowNumbers(slotList, std::nullopt, true);

    QHash<QString, MacTimelinePreviewRow> rows;
    for (size_t k = 0; k < items.size(); ++k) {
        const PlanEntry& item = items[k];
        MacTimelinePreviewRow row;
        row.id = ids[qsizetype(k)];
        if (const auto number = numbers.constFind(row.id); number != numbers.cend())
            row.number = *number;
        if (item.isEvent) {
            const CalendarEventSnapshot& event = in.events[item.position];
            row.kind = EventOccurrenceRef{event.identifier, event.startDate, event.isDetached};
            row.title = event.title;
            row.isCompleted = placed[item.position].completedAt.has_value();
            row.isPinned = in.separated;
            row.timeLabel = timelineTimeLabel(event, day, calendar);
        } else {
            const Todo& todo = in.todos[item.position];
            row.kind = todo.id;
            row.title = todo.title;
            row.isCompleted = todo.isCompleted;
        }
        rows.insert(row.id, std::move(row));
    }

    MacTimelineDayPreview preview;
    preview.day = day;
    const auto fill = [&rows](const QStringList& group, std::vector<MacTimelinePreviewRow>& into) {
        for (const QString& id : group)
            if (const auto row = rows.constFind(id); row != rows.cend())
                into.push_back(*row);
    };
    fill(groups.pinned, preview.pinned);
    fill(groups.active, preview.plan);
    fill(groups.completed, preview.record);

    const auto chipsFrom = in.foldsDuplicateAllDay ? removingDuplicateAllDayEvents(in.events) : in.events;
    QHash<QString, std::int64_t> chipSeen;
    for (const auto& event : chipsFrom) {
        if (!event.isAllDay)
            continue;
        preview.allDay.emplace_back(event, chipSeen[eventId(event)]++);
    }
    preview.separated = in.separated;
    preview.eventsKnown = in.eventsKnown;
    return preview;
}

std::vector<MacTimelinePreviewRow> MacTimelinePreviewComposer::annotateRuns(std::vector<MacTimelinePreviewRow> rows,
                                                                            const QHash<Uuid, Todo>& todos,
                                                                            const TodoRepeatRuns& runs,
                                                                            const std::vector<Todo>& carriers, Date day,
                                                                            const Calendar& calendar)
{
    std::optional<TodoRepeatDay> civil;
    {
        const Calendar gregorian(calendar.timeZone(), calendar.locale());
        const auto parts = gregorian.dateComponents(
            {CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, day);
        if (parts.year && parts.month && parts.day)
            civil = TodoRepeatDay::make(*parts.year, *parts.month, *parts.day);
    }
    for (auto& row : rows) {
        const Uuid* id = std::get_if<Uuid>(&row.kind);
        if (!id)
            continue;
        const auto todo = todos.constFind(*id);
        if (todo == todos.cend())
            continue;
        row.run.reset();
        if (!runs.openDay || !todo->repeatSeries || !civil || *civil < *runs.openDay)
            continue;
        const auto carrier = std::find_if(carriers.begin(), carriers.end(),
                                          [&](const Todo& c) { return c.repeatSeries == todo->repeatSeries; });
        if (carrier == carriers.end() || !carrier->seriesRule())
            continue;
        row.run = runs.bySeries.value(*todo->repeatSeries, 0);
    }
    return rows;
}

} // namespace tev
