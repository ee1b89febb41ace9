#include "TevMac/Calendar/MacTimelineStore.h"

#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/CalendarPreferences.h"

#include <QElapsedTimer>

namespace tev {

MacTimelineDayPreview MacTimelineStore::dayPreview(Date day)
{
    const Calendar calendar = m_sources.calendar();
    const Date start = calendar.startOfDay(day);
    if (const auto cached = m_previews.find(start); cached != m_previews.end())
        return cached->second;
    QElapsedTimer interval;
    interval.start();

    MacTimelinePreviewInputs inputs;
    inputs.day = start;
    if (m_todoIndex) {
        if (const auto* todos = m_todoIndex->todos(start))
            inputs.todos = *todos;
        inputs.sortOrders = m_todoIndex->sortOrders;
    }
    const auto events = this->events(start);
    if (events)
        inputs.events = *events;
    if (m_stateIndex) {
        if (const auto* rows = m_stateIndex->rows(start))
            inputs.stateRows = *rows;
        inputs.seeds = &m_stateIndex->seedsByDay;
    }
    inputs.separated = m_separated;
    const MacTimelineScope scope = m_readScope ? *m_readScope : m_sources.scope();
    if (scope.hasAccess) {
        const auto failed = m_failedMonths.find(timelineMonthStart(start, calendar));
        inputs.eventsKnown = events.has_value() && !(failed != m_failedMonths.end() && failed->second == m_eventsEpoch);
    } else {
        inputs.eventsKnown = true;
    }
    inputs.foldsDuplicateAllDay = hidesDuplicateAllDayEvents(appDefaults());

    MacTimelineDayPreview preview = MacTimelinePreviewComposer::compose(inputs, calendar);
    if (m_todoIndex && !m_todoIndex->repeatRuns.bySeries.isEmpty()) {
        QHash<Uuid, Todo> byId;
        for (const Todo& todo : inputs.todos)
            if (!byId.contains(todo.id))
                byId.insert(todo.id, todo);
        const auto& runs = m_todoIndex->repeatRuns;
        const auto& carriers = m_todoIndex->repeatPlan.carriers;
        for (auto* rows : {&preview.pinned, &preview.plan, &preview.record})
            *rows = MacTimelinePreviewComposer::annotateRuns(std::move(*rows), byId, runs, carriers, preview.day,
                                                              calendar);
    }
    if (m_previews.size() >= 64)
        m_previews.clear();
    m_previews.emplace(start, preview);
    qCDebug(timelineLog) << "Timeline preview" << interval.nsecsElapsed() / 1000 << "us";
    return preview;
}

MacTimelineStore::DoneFigures MacTimelineStore::doneFigures(Date monthOf) const
{
    const Date month = monthStart(monthOf);
    DoneFigures figures;
    if (m_todoIndex) {
        figures.todosDone = m_todoIndex->doneTotal;
        figures.doneInMonth += m_todoIndex->doneIn(month);
    }
    if (m_stateIndex) {
        figures.eventsDone = m_stateIndex->doneTotal;
        figures.doneInMonth += m_stateIndex->doneIn(month);
    }
    return figures;
}

MacTimelineStore::DoneFigures MacTimelineStore::doneFigures(Date today, const std::vector<Todo>& todos, int revision)
{
    if (m_todoIndex)
        return doneFigures(today);
    const Calendar calendar = m_sources.calendar();
    const Date month = timelineMonthStart(today, calendar);
    if (!m_todosPartMemo || m_todosPartMemo->revision != revision || m_todosPartMemo->month != month)
        m_todosPartMemo = TodosPart{revision, month, timelineDoneTodoCounts(todos, month, calendar)};
    DoneFigures figures;
    figures.todosDone = m_todosPartMemo->part.first;
    figures.doneInMonth = m_todosPartMemo->part.second;
    if (m_stateIndex) {
        figures.eventsDone = m_stateIndex->doneTotal;
        figures.doneInMonth += m_stateIndex->doneIn(month);
    }
    return figures;
}

void MacTimelineStore::eventDays(Date month, Date end, const Calendar& calendar, std::function<void(std::set<Date>)> done)
{
    if (const auto found = m_months.find(month); found != m_months.end()) {
        std::set<Date> days;
        for (const auto& [day, count] : found->second.counts)
            days.insert(day);
        done(std::move(days));
        return;
    }
    const MacTimelineScope scope = m_sources.scope();
    const QString untitled = ModelText::localized(QStringLiteral("Untitled Event"));
    const int epoch = m_eventsEpoch;
    const int account = m_accountEpoch;
    auto events = m_sources.events;
    using Grouped = std::unordered_map<Date, std::vector<CalendarEventSnapshot>, MacTimelineDateHash>;
    runOffMain<Result<Grouped>>(
        MacTimelinePriority::userInitiated,
        [events, month, end, scope, untitled, calendar]() -> Result<Grouped> {
            auto read = events(month, end, scope, untitled);
            if (!read)
                return read.error();
            return MacTimelineMonthRead::groupByDay(read.value(), month, end, calendar);
        },
        [this, month, epoch, account, done](Result<Grouped> read) {
            if (!read) {
                // Nothing is kept; the search finds no event days in this month.
                qCWarning(timelineLog) << "Timeline month days read failed:" << read.error().code << read.error().message;
                done({});
                return;
            }
            std::set<Date> days;
            for (const auto& [day, list] : read.value())
                days.insert(day);
            if (epoch == m_eventsEpoch && account == m_accountEpoch && !m_months.contains(month))
                keepMonth(month, std::move(read.value()), epoch);
            done(std::move(days));
        });
}

void MacTimelineStore::searchPool(Date around, std::function<void(Result<std::vector<CalendarEventSnapshot>>)> done)
{
    const Calendar calendar = m_sources.calendar();
    const Date month = timelineMonthStart(around, calendar);
    const auto from = timelineMonthAdding(month, -6, calendar);
    const auto to = timelineMonthAdding(month, 7, calendar);
    if (!from || !to) {
        done(std::vector<CalendarEventSnapshot>{});
        return;
    }
    const MacTimelineScope scope = m_sources.scope();
    const QString untitled = ModelText::localized(QStringLiteral("Untitled Event"));
    auto events = m_sources.events;
    const Date start = *from;
    const Date end = *to;
    runOffMain<Result<std::vector<CalendarEventSnapshot>>>(
        MacTimelinePriority::userInitiated, [events, start, end, scope, untitled] { return events(start, end, scope, untitled); },
        std::move(done));
}

namespace {

// One planned-day search, month by month from the start's month outwards.
struct PlannedDayWalk : std::enable_shared_from_this<PlannedDayWalk> {
    QPointer<MacTimelineStore> store;
    Calendar calendar;
    Date start;
    bool forward = true;
    MacTimelineReach reach;
    std::optional<Date> todoDay;
    std::function<void(std::optional<Date>)> done;
    std::function<bool()> cancelled;

    void step(Date month)
    {
        const auto end = calendar.date(CalendarComponent::month, 1, month);
        if (!end || !(*end > reach.first) || month > reach.last)
            return done(todoDay);
        if (cancelled && cancelled())
            return done(std::nullopt);
        if (todoDay && (forward ? month > *todoDay : *end <= *todoDay))
            return done(todoDay);
        if (!store)
            return done(std::nullopt);
        auto self = shared_from_this();
        store->eventDays(month, *end, calendar, [self, month](std::set<Date> days) {
            std::optional<Date> event;
            for (const Date day : days) {
                const Date dayStart = self->calendar.startOfDay(day);
                if (dayStart < self->reach.first || dayStart > self->reach.last)
                    continue;
                if (self->forward && day > self->start && (!event || day < *event))
                    event = day;
                if (!self->forward && day < self->start && (!event || day > *event))
                    event = day;
            }
            if (event) {
                if (!self->todoDay)
                    return self->done(event);
                if (self->forward)
                    return self->done(*event < *self->todoDay ? event : self->todoDay);
                return self->done(*event >= *self->todoDay ? event : self->todoDay);
            }
            const auto next = timelineMonthAdding(month, self->forward ? 1 : -1, self->calendar);
            if (!next)
                return self->done(self->todoDay);
            self->step(*next);
        });
    }
};

} // namespace

void MacTimelineStore::plannedDay(Date from, bool forward, MacTimelineReach reach,
                                  std::function<void(std::optional<Date>)> done, std::function<bool()> cancelled)
{
    const Calendar calendar = m_sources.calendar();
    const Date start = calendar.startOfDay(from);
    std::optional<Date> todoDay;
    if (m_todoIndex) {
        for (const Date day : m_todoIndex->days) {
            if (forward && day > start && day <= reach.last && (!todoDay || day < *todoDay))
                todoDay = day;
            if (!forward && day < start && day >= reach.first && (!todoDay || day > *todoDay))
                todoDay = day;
        }
    }
    if (!m_sources.scope().hasAccess) {
        done(todoDay);
        return;
    }
    auto walk = std::make_shared<PlannedDayWalk>();
    walk->store = this;
    walk->calendar = calendar;
    walk->start = start;
    walk->forward = forward;
    walk->reach = reach;
    walk->todoDay = todoDay;
    walk->done = std::move(done);
    walk->cancelled = std::move(cancelled);
    walk->step(timelineMonthStart(start, calendar));
}

} // namespace tev
