#include "TevMac/Calendar/MacCalendarWeekModel.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Models/CalendarGridDays.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/DayPlanOrder.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Store/CalendarEventValues.h"
#include "TevMac/Store/CalendarPreferences.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/EventStateRepository.h"

#include <set>

namespace tev {

namespace {
const QString statesSite = QStringLiteral("mac_week_event_states");
} // namespace

MacCalendarWeekModel::MacCalendarWeekModel(MacPlanActions& actions, Dependencies deps, const Calendar& calendar,
                                           Date weekStart, QObject* parent)
    : QObject(parent), m_actions(actions), m_deps(std::move(deps)), m_calendar(calendar)
{
    if (!m_deps.separated)
        m_deps.separated = [] { return separatesEventsFromTodos(); };
    if (!m_deps.firstWeekday)
        m_deps.firstWeekday = [] { return WeekStarts::firstWeekday(WeekStarts::current()); };
    if (!m_deps.reportFolded)
        m_deps.reportFolded = [](qint64 folded, const QString& site) {
            DayOrderStore::reportDayListDuplicateKeyFolded(folded, site);
        };
    m_weekStart = m_calendar.startOfDay(weekStart);
    m_liveWeekStart = m_weekStart;

    connect(&m_actions, &MacPlanActions::mutationEpochChanged, this, [this] { rereadWeekEventStates(); });
    connect(&m_actions, &MacPlanActions::eventMutationEpochChanged, this, [this] { reloadWeekEvents(); });
    if (m_deps.calendar)
        connect(m_deps.calendar, &EventKitManager::authorizationStatusChanged, this, [this] { reloadWeekEvents(); });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::CalendarEventsChanged), this,
                                             [this](const Notification&) { reloadWeekEvents(); }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::EventStatesChanged), this,
                                             [this](const Notification&) { prepareWeekEventStates(); }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::SyncEntitiesChanged), this,
                                             [this](const Notification&) { rereadWeekEventStates(); }));
    // The events-apart setting changed: the days are split again.
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::TevDayPlanLayoutChanged), this,
                                             [this](const Notification&) { resolveWeek(); }));
}

MacCalendarWeekModel::~MacCalendarWeekModel()
{
    for (const quint64 token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
}

Date MacCalendarWeekModel::weekStartOf(Date day) const
{
    const std::vector<Date> week = weekDays(day, m_deps.firstWeekday(), m_calendar);
    return week.empty() ? m_calendar.startOfDay(day) : week.front();
}

std::vector<Date> MacCalendarWeekModel::days() const
{
    return weekDays(m_liveWeekStart, m_deps.firstWeekday(), m_calendar);
}

void MacCalendarWeekModel::setWeekStart(Date weekStart)
{
    weekStart = m_calendar.startOfDay(weekStart);
    if (weekStart == m_weekStart)
        return;
    m_weekStart = weekStart;
    setSelection(std::nullopt);
    emit weekStartChanged();
}

void MacCalendarWeekModel::setLiveWeekStart(Date weekStart)
{
    weekStart = m_calendar.startOfDay(weekStart);
    if (weekStart == m_liveWeekStart)
        return;
    m_liveWeekStart = weekStart;
    emit liveWeekStartChanged();
    reloadWeekEvents();
}

const MacWeekDay* MacCalendarWeekModel::resolvedDay(Date day) const
{
    const auto found = m_resolved.find(m_calendar.startOfDay(day));
    return found == m_resolved.end() ? nullptr : &found->second;
}

void MacCalendarWeekModel::setSelection(std::optional<MacPlanOccurrence> selection)
{
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    emit selectionChanged();
}

void MacCalendarWeekModel::setCarrying(std::optional<MacPlanOccurrence> carrying)
{
    if (carrying == m_carrying)
        return;
    m_carrying = std::move(carrying);
    emit carryingChanged();
}

std::optional<DayItem> MacCalendarWeekModel::selectedItem(const MacPlanOccurrence& occurrence) const
{
    const MacWeekDay* day = resolvedDay(occurrence.day);
    if (!day)
        return std::nullopt;
    for (const DayItem& item : day->items)
        if (occurrence.matches(item))
            return item;
    return std::nullopt;
}

std::vector<MacPlanOccurrence> MacCalendarWeekModel::occurrences(Date day) const
{
    std::vector<MacPlanOccurrence> list;
    const MacWeekDay* resolved = resolvedDay(day);
    if (!resolved)
        return list;
    const Date start = m_calendar.startOfDay(day);
    for (const DayItem& item : resolved->items) {
        MacPlanOccurrence occurrence;
        occurrence.itemId = item.id();
        occurrence.day = start;
        if (const auto* event = item.asEvent())
            occurrence.event = EventOccurrenceRef::of(event->event);
        list.push_back(std::move(occurrence));
    }
    return list;
}

bool MacCalendarWeekModel::isCompleted(const MacPlanOccurrence& occurrence) const
{
    const MacWeekDay* day = resolvedDay(occurrence.day);
    return day && day->completed.contains(occurrence.itemId);
}

bool MacCalendarWeekModel::fullAccess() const
{
    return m_deps.calendar && m_deps.calendar->authorizationStatus() == CalendarAccess::fullAccess;
}

void MacCalendarWeekModel::reloadWeekEvents()
{
    const std::vector<Date> week = days();
    const bool full = fullAccess();
    std::map<Date, std::vector<CalendarEvent>> shown;
    std::map<Date, std::vector<CalendarEvent>> bound;
    if (full) {
        const UserDefaults& defaults = m_deps.appDefaults ? *m_deps.appDefaults : UserDefaults::standard();
        const bool hides = hidesDuplicateAllDayEvents(defaults);
        for (const Date day : week) {
            const std::optional<Date> next = m_calendar.date(CalendarComponent::day, 1, day);
            if (!next)
                continue;
            auto read = m_deps.calendar->eventsOn(day);
            if (!read.ok()) {
                // A failed read is no empty day: what the day showed stands until the next
                // notice reads it again.
                if (const auto was = m_eventsByDay.find(day); was != m_eventsByDay.end())
                    shown.insert(*was);
                if (const auto was = m_boundEventsByDay.find(day); was != m_boundEventsByDay.end())
                    bound.insert(*was);
                continue;
            }
            const std::vector<CalendarEvent>& events = *read;
            bound.emplace(day, events);
            std::vector<CalendarEvent> kept;
            for (const CalendarEvent& event : hides ? removingDuplicateAllDayEvents(events) : events)
                if (!eventDays(event.startDate, event.endDate, day, *next, m_calendar).empty())
                    kept.push_back(event);
            shown.emplace(day, std::move(kept));
        }
    }
    m_boundEventsByDay = std::move(bound);
    m_eventsByDay = std::move(shown);
    m_eventsReadWithFullAccess = full;
    prepareWeekEventStates();
}

void MacCalendarWeekModel::prepareWeekEventStates()
{
    readStateMaps(true);
}

void MacCalendarWeekModel::rereadWeekEventStates()
{
    readStateMaps(false);
}

void MacCalendarWeekModel::readStateMaps(bool prepare)
{
    const bool full = m_eventsReadWithFullAccess && fullAccess();
    std::map<Date, MacEventStateMaps> maps;
    for (const Date day : days()) {
        if (!full) {
            maps.emplace(day, MacEventStateMaps{});
            continue;
        }
        std::optional<std::vector<Row<CDEventState>>> rows;
        if (prepare) {
            // A day whose events could not be read is not prepared against nothing.
            const auto bound = m_boundEventsByDay.find(day);
            if (bound != m_boundEventsByDay.end())
                rows = m_deps.dayOrder ? m_deps.dayOrder->prepareEvents(day, bound->second)
                                       : std::optional<std::vector<Row<CDEventState>>>(std::in_place);
        } else if (m_deps.eventStates) {
            if (auto read = m_deps.eventStates->eventStates(day, Calendar::current()))
                rows = std::move(read).value();
        } else {
            rows.emplace();
        }
        if (!rows) {
            // Unread: the day keeps the states it had.
            if (const auto was = m_stateMapsByDay.find(day); was != m_stateMapsByDay.end())
                maps.insert(*was);
            else
                maps.emplace(day, MacEventStateMaps{});
            continue;
        }
        const auto stored = DayOrderStore::storedEventOrders(*rows);
        if (stored.folded > 0)
            m_deps.reportFolded(stored.folded, statesSite);
        maps.emplace(day, MacEventStateMaps{stored.completionDates, stored.sortOrders});
    }
    m_stateMapsByDay = std::move(maps);
    resolveWeek();
}

void MacCalendarWeekModel::resolveWeek()
{
    const std::vector<Todo> todos = m_deps.todos ? m_deps.todos() : std::vector<Todo>{};
    const bool separated = m_deps.separated();
    std::map<Date, MacWeekDay> resolved;
    for (const Date day : days()) {
        const std::vector<Todo> dayTodos = DayOrderStore::todos(day, todos, m_calendar);
        std::vector<CalendarEvent> allDay;
        std::vector<CalendarEvent> timed;
        if (const auto events = m_eventsByDay.find(day); events != m_eventsByDay.end())
            for (const CalendarEvent& event : events->second)
                (event.isAllDay ? allDay : timed).push_back(event);
        const auto mapsAt = m_stateMapsByDay.find(day);
        const MacEventStateMaps maps = mapsAt == m_stateMapsByDay.end() ? MacEventStateMaps{} : mapsAt->second;
        std::vector<DayItem> items;
        if (m_deps.dayOrder)
            items = m_deps.dayOrder->orderedItems(day, dayTodos, timed, maps.sortOrders, separated);
        QSet<QString> completed;
        for (const DayItem& item : items) {
            if (const Todo* todo = item.asTodo()) {
                if (todo->isCompleted)
                    completed.insert(item.id());
            } else if (const auto* event = item.asEvent()) {
                if (eventCompletionDate(event->event, maps.completionDates))
                    completed.insert(item.id());
            }
        }
        resolved.emplace(day, MacWeekDay::make(day, std::move(allDay), items, std::move(completed), separated));
    }
    m_resolved = std::move(resolved);
    m_resolvedWeek = m_liveWeekStart;

    if (m_selection && !selectedItem(*m_selection)) {
        std::optional<MacPlanOccurrence> next = MacPlanOccurrence::neighbour(*m_selection, occurrences(m_selection->day));
        if (next && !selectedItem(*next))
            next.reset();
        setSelection(next);
    }
    if (const auto& move = m_actions.moveRequest(); move && !selectedItem(move->occurrence))
        m_actions.setMoveRequest(std::nullopt);
    emit resolvedChanged();
}

} // namespace tev
