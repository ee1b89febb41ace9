#include "TevMac/Calendar/MacMonthPaneModel.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Day/EventTimeWording.h"
#include "TevMac/Day/MacEventStateLookups.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPlanSettle.h"
#include "TevMac/Models/CalendarGridDays.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/DayItem.h"
#include "TevMac/Models/DayPlanOrder.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Store/CalendarEventValues.h"
#include "TevMac/Store/CalendarPreferences.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/OpenDay.h"

#include <QSet>
#include <algorithm>
#include <numeric>

namespace tev {

size_t qHash(const MacMonthSeedDay& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.externalId, key.utcDay.secondsSince2001());
}

MacMonthSeeds groupSeedsByExternalId(const std::vector<Row<CDEventState>>& rows)
{
    MacMonthSeeds seeds;
    for (const Row<CDEventState>& row : rows)
        if (row)
            seeds[row->externalEventIdentifier().value_or(QString())].push_back(row);
    return seeds;
}

QHash<MacMonthSeedDay, std::vector<Row<CDEventState>>> groupSeedsBySeedDay(const MacMonthSeeds& seeds)
{
    QHash<MacMonthSeedDay, std::vector<Row<CDEventState>>> byDay;
    for (const auto& [externalId, rows] : seeds) {
        if (externalId.isEmpty())
            continue;
        for (const Row<CDEventState>& row : rows)
            if (const auto start = row->eventStartTime())
                byDay[MacMonthSeedDay{externalId, utcStartOfDay(*start)}].push_back(row);
    }
    return byDay;
}

std::optional<QString> externalIdOfTimedEvent(const CalendarEvent& event)
{
    if (event.isAllDay || !event.calendarItemExternalIdentifier || event.calendarItemExternalIdentifier->isEmpty())
        return std::nullopt;
    return event.calendarItemExternalIdentifier;
}

namespace {

EventOccurrenceRef occurrenceRef(const CalendarEvent& event)
{
    return EventOccurrenceRef{event.id, event.startDate, event.isDetached};
}

MacMonthEntry eventLine(const CalendarEvent& event, Date day, bool separates)
{
    MacMonthEntry line;
    line.id = eventItemKey(event.id, event.startDate, event.isDetached);
    line.event = occurrenceRef(event);
    line.kind = event.isAllDay ? MacMonthEntry::Kind::allDay : MacMonthEntry::Kind::timed;
    line.title = event.title;
    if (!event.isAllDay && !(event.startDate < day))
        line.timeLabel = eventTimeText(event, day);
    line.isPinned = separates && !event.isAllDay;
    line.allowsModifications = event.allowsModifications;
    line.tooltip = event.title + QLatin1Char('\n')
                   + (event.isAllDay ? event.calendarTitle
                                     : eventTimeRangeText(event) + QStringLiteral(" \u00B7 ") + event.calendarTitle);
    return line;
}

MacMonthEntry todoLine(const Todo& todo, bool repeats)
{
    MacMonthEntry line;
    line.id = QStringLiteral("todo-") + todo.id.uuidString();
    line.kind = MacMonthEntry::Kind::todo;
    line.title = todo.title;
    line.isCompleted = todo.isCompleted;
    line.order = double(todo.sortOrder);
    if (todo.isCompleted)
        line.completedAt = todo.completedAt.value_or(todo.lastModified);
    line.tooltip = todo.title;
    line.repeats = repeats;
    return line;
}

} // namespace

MacMonthCells makeCellEntries(const std::map<Date, std::vector<Todo>>& todosByDay,
                              const std::map<Date, std::vector<CalendarEvent>>& eventsByDay, const MacMonthSlots& eventSlots,
                              const MacMonthSeeds& seedsByExternalId, bool separatesEvents,
                              const std::function<bool(const Todo&)>& isRepeating, const Calendar& calendar)
{
    const auto seeds = groupSeedsBySeedDay(seedsByExternalId);
    std::set<Date> days;
    for (const auto& entry : todosByDay)
        days.insert(entry.first);
    for (const auto& entry : eventsByDay)
        days.insert(entry.first);

    static const QHash<EventStateKey, EventStateSlot> noSlots;
    static const std::vector<CalendarEvent> noEvents;
    static const std::vector<Todo> noTodos;
    MacMonthCells cells;
    for (const Date day : days) {
        const auto slotsAt = eventSlots.find(day);
        const auto& daySlots = slotsAt == eventSlots.end() ? noSlots : slotsAt->second;
        const auto eventsAt = eventsByDay.find(day);
        const auto& dayEvents = eventsAt == eventsByDay.end() ? noEvents : eventsAt->second;
        const auto todosAt = todosByDay.find(day);
        const auto& dayTodos = todosAt == todosByDay.end() ? noTodos : todosAt->second;

        std::vector<const CalendarEvent*> timed;
        for (const CalendarEvent& event : dayEvents)
            if (!event.isAllDay)
                timed.push_back(&event);

        std::vector<DayPlanOrder::Event> planEvents;
        planEvents.reserve(timed.size());
        for (const CalendarEvent* event : timed) {
            const std::optional<EventStateSlot> slot = eventStateSlot(*event, daySlots);
            Row<CDEventState> seedRow;
            if (!slot) {
                if (const auto externalId = externalIdOfTimedEvent(*event)) {
                    const auto found = seeds.constFind(MacMonthSeedDay{*externalId, utcStartOfDay(event->startDate)});
                    if (found != seeds.constEnd())
                        seedRow = EventStateRepository::resolveEventStateRows(*found, *externalId, day, event->startDate,
                                                                              calendar);
                }
            }
            DayPlanOrder::Event plan;
            plan.id = event->id;
            plan.start = event->startDate;
            if (slot) {
                plan.isCompleted = slot->isCompleted;
                plan.boundOrder = slot->sortOrder;
            } else if (seedRow) {
                plan.isCompleted = seedRow->completedAt().has_value();
                if (seedRow->sortOrderSync() == 2 || seedRow->sortOrder() != 0)
                    plan.boundOrder = seedRow->sortOrder();
            }
            planEvents.push_back(std::move(plan));
        }

        std::vector<int> known;
        for (const EventStateSlot& slot : daySlots)
            known.push_back(slot.sortOrder);
        for (const Todo& todo : dayTodos)
            known.push_back(int(todo.sortOrder));
        const std::vector<int> planOrders = DayPlanOrder::orders(planEvents, known);

        std::vector<int> orders(timed.size());
        if (separatesEvents) {
            std::vector<size_t> indexes(timed.size());
            std::iota(indexes.begin(), indexes.end(), size_t(0));
            std::stable_sort(indexes.begin(), indexes.end(), [&](size_t a, size_t b) {
                if (timed[a]->startDate != timed[b]->startDate)
                    return timed[a]->startDate < timed[b]->startDate;
                return QString::compare(timed[a]->title, timed[b]->title, Qt::CaseSensitive) < 0;
            });
            for (size_t position = 0; position < indexes.size(); ++position)
                orders[indexes[position]] = int(position);
        } else {
            for (size_t k = 0; k < timed.size(); ++k)
                orders[k] = k < planOrders.size() ? planOrders[k] : 0;
        }
        QHash<MacMonthEntry::LineKey, std::pair<int, bool>> pairs;
        for (size_t k = 0; k < timed.size(); ++k)
            pairs.insert(MacMonthEntry::LineKey{eventItemKey(timed[k]->id, timed[k]->startDate, timed[k]->isDetached),
                                                occurrenceRef(*timed[k])},
                         {orders[k], planEvents[k].isCompleted});

        std::vector<MacMonthEntry> lines;
        lines.reserve(dayEvents.size() + dayTodos.size());
        for (const CalendarEvent& event : dayEvents) {
            MacMonthEntry line = eventLine(event, day, separatesEvents);
            const auto pair = pairs.constFind(line.lineKey());
            if (pair != pairs.constEnd()) {
                line.order = double(pair->first);
                line.isCompleted = pair->second;
            }
            lines.push_back(std::move(line));
        }
        for (const Todo& todo : dayTodos)
            lines.push_back(todoLine(todo, isRepeating && isRepeating(todo)));
        cells.emplace(day, MacMonthEntry::cellOrdered(std::move(lines)));
    }
    return cells;
}

std::vector<MacMonthDayRow> makeDayListRows(Date day, const std::vector<MacMonthEntry>& entries,
                                            const std::vector<CalendarEvent>& events, const std::vector<Todo>& todos,
                                            const std::vector<Row<CDEventState>>& dayStates, const Calendar& calendar)
{
    const Date dayStart = calendar.startOfDay(day);
    const auto completions = DayOrderStore::storedEventOrders(dayStates).completionDates;
    std::vector<MacMonthEntry> lines = entries;
    for (MacMonthEntry& line : lines) {
        if (line.kind != MacMonthEntry::Kind::timed || !line.isCompleted)
            continue;
        for (const CalendarEvent& event : events)
            if (line.event && occurrenceRef(event) == *line.event) {
                line.completedAt = eventCompletionDate(event, completions);
                break;
            }
    }
    const std::vector<MacMonthEntry> ordered = MacMonthEntry::planEntries(lines);
    std::vector<MacPlanSlot> planSlots;
    planSlots.reserve(ordered.size());
    for (const MacMonthEntry& line : ordered)
        planSlots.push_back(MacPlanSlot{line.id, line.isCompleted, line.isPinned});
    const QHash<QString, int> numbers = MacPlanSettle::rowNumbers(planSlots, std::nullopt, true);

    // The first to-do of each key.
    QHash<QString, const Todo*> todoByKey;
    todoByKey.reserve(qsizetype(todos.size()));
    for (const Todo& todo : todos) {
        const QString key = QStringLiteral("todo-") + todo.id.uuidString();
        if (!todoByKey.contains(key))
            todoByKey.insert(key, &todo);
    }
    std::vector<MacMonthDayRow> rows;
    rows.reserve(ordered.size());
    for (const MacMonthEntry& line : ordered) {
        std::optional<DayItem> item;
        if (!line.event) {
            if (const auto found = todoByKey.constFind(line.id); found != todoByKey.constEnd())
                item = DayItem::todo(**found);
        }
        if (!item) {
            for (const CalendarEvent& event : events)
                if (line.event && occurrenceRef(event) == *line.event
                    && eventItemKey(event.id, event.startDate, event.isDetached) == line.id) {
                    item = DayItem::event(event, 0);
                    break;
                }
        }
        if (!item)
            continue;
        MacMonthDayRow row{MacPlanOccurrence::of(*item, dayStart), *item, line.isCompleted, std::nullopt, line.isPinned};
        row.occurrence.day = dayStart;
        if (const auto number = numbers.constFind(line.id); number != numbers.constEnd())
            row.number = *number;
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- The model ----

MacMonthPaneModel::MacMonthPaneModel(Dependencies deps, const Calendar& calendar, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)), m_calendar(calendar)
{
    if (!m_deps.todos)
        m_deps.todos = [] { return std::vector<Todo>(); };
    if (!m_deps.repeatCarriers)
        m_deps.repeatCarriers = [] { return std::vector<Todo>(); };
    if (!m_deps.separated)
        m_deps.separated = [] { return separatesEventsFromTodos(); };
    if (!m_deps.firstWeekday)
        m_deps.firstWeekday = [] { return WeekStarts::firstWeekday(WeekStarts::current()); };
    if (!m_deps.openDay)
        m_deps.openDay = [] { return currentOpenDay(); };
    if (!m_deps.dayStates) {
        EventStateRepository* states = m_deps.eventStates;
        m_deps.dayStates = [states](Date day) -> Result<std::vector<Row<CDEventState>>> {
            if (!states)
                return std::vector<Row<CDEventState>>();
            return states->eventStates(day, Calendar::current());
        };
    }
    const Date open = openDay();
    m_visibleMonth = monthStart(open, m_calendar);
    m_liveMonth = m_visibleMonth;
    m_leavingSelection = open;
    m_selectedDay = open;
    m_knownOpenDay = open;

    if (m_deps.actions) {
        connect(m_deps.actions, &MacPlanActions::mutationEpochChanged, this, [this] { refreshEventStates(); });
        connect(m_deps.actions, &MacPlanActions::eventMutationEpochChanged, this, [this] { reindexMonth(); });
    }
    if (m_deps.calendar)
        connect(m_deps.calendar, &EventKitManager::authorizationStatusChanged, this, [this] {
            if (fullAccess() != m_eventsReadWithFullAccess)
                reindexMonth();
        });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::CalendarEventsChanged), this,
                                             [this](const Notification&) { reindexMonth(); }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::EventStatesChanged), this,
                                             [this](const Notification&) { refreshEventStates(); }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::SyncEntitiesChanged), this,
                                             [this](const Notification&) { refreshTodos(); }));
    m_observers.push_back(center.addObserver(QStringLiteral("TevDayPlanLayoutChanged"), this,
                                             [this](const Notification&) { rebuildCells(); }));
}

MacMonthPaneModel::~MacMonthPaneModel()
{
    for (const quint64 token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
}

bool MacMonthPaneModel::fullAccess() const
{
    return m_deps.calendar && m_deps.calendar->authorizationStatus() == CalendarAccess::fullAccess;
}

void MacMonthPaneModel::setLiveMonth(Date month)
{
    month = monthStart(month, m_calendar);
    if (month == m_liveMonth)
        return;
    m_liveMonth = month;
    if (!hasDrawn(month))
        reindexMonth();
    else
        emit cellsChanged();
}

void MacMonthPaneModel::setListDay(std::optional<Date> day)
{
    if (day == m_listDay)
        return;
    m_listDay = day;
    emit listDayChanged();
}

std::optional<std::pair<Date, Date>> MacMonthPaneModel::liveMonthRange() const
{
    const std::vector<Date> days = monthGridDays(m_liveMonth, firstWeekday(), m_calendar);
    if (days.empty())
        return std::nullopt;
    const auto end = m_calendar.date(CalendarComponent::day, 1, m_calendar.startOfDay(days.back()));
    if (!end)
        return std::nullopt;
    return std::make_pair(m_calendar.startOfDay(days.front()), *end);
}

bool MacMonthPaneModel::isRepeatingTodo(const Todo& todo) const
{
    return todo.isRepeating(m_deps.repeatCarriers());
}

std::optional<std::map<Date, std::vector<Todo>>> MacMonthPaneModel::indexTodos() const
{
    const auto range = liveMonthRange();
    if (!range)
        return std::nullopt;
    // The grid's day starts, found once; each due date is placed among them by search, not
    // by a calendar computation per to-do.
    std::vector<Date> starts;
    for (std::optional<Date> day = range->first; day && *day < range->second;
         day = m_calendar.date(CalendarComponent::day, 1, *day))
        starts.push_back(m_calendar.startOfDay(*day));
    std::map<Date, std::vector<Todo>> byDay;
    for (const Todo& todo : m_deps.todos()) {
        if (todo.dueDate < range->first || !(todo.dueDate < range->second))
            continue;
        const auto after = std::upper_bound(starts.begin(), starts.end(), todo.dueDate);
        if (after != starts.begin())
            byDay[*(after - 1)].push_back(todo);
    }
    for (auto& entry : byDay)
        std::stable_sort(entry.second.begin(), entry.second.end(),
                         [](const Todo& a, const Todo& b) { return a.sortOrder < b.sortOrder; });
    return byDay;
}

void MacMonthPaneModel::readEvents(const std::pair<Date, Date>& range)
{
    const bool full = fullAccess();
    if (!full) {
        m_eventsByDay.clear();
        m_eventsReadWithFullAccess = false;
        return;
    }
    auto read = m_deps.calendar->events(range.first, range.second);
    if (!read.ok())
        return; // A failed read is no empty month: the month keeps its events until the next notice.
    const UserDefaults& defaults = m_deps.appDefaults ? *m_deps.appDefaults : UserDefaults::standard();
    const std::vector<CalendarEvent> events =
        hidesDuplicateAllDayEvents(defaults) ? removingDuplicateAllDayEvents(*read) : std::move(read).value();
    std::map<Date, std::vector<CalendarEvent>> byDay;
    for (const CalendarEvent& event : events)
        for (const Date day : eventDays(event.startDate, event.endDate, range.first, range.second, m_calendar))
            byDay[day].push_back(event);
    m_eventsByDay = std::move(byDay);
    m_eventsReadWithFullAccess = true;
}

void MacMonthPaneModel::readSlots()
{
    if (!m_deps.eventStates)
        return;
    auto read = m_deps.eventStates->eventStateFacts(m_calendar);
    if (!read.ok())
        return; // Kept: a failed read is not a store without states.
    MacMonthSlots byDay;
    for (const EventStateSlot& slot : *read) {
        const EventStateKey key{slot.eventIdentifier,
                                slot.eventStartTime ? std::optional<std::int64_t>(eventStateKeySecond(*slot.eventStartTime))
                                                    : std::nullopt};
        auto& day = byDay[m_calendar.startOfDay(slot.eventDay)];
        if (!day.contains(key))
            day.insert(key, slot);
    }
    m_eventSlots = std::move(byDay);
}

void MacMonthPaneModel::readSeeds()
{
    QSet<QString> externalIds;
    for (const auto& entry : m_eventsByDay)
        for (const CalendarEvent& event : entry.second)
            if (const auto externalId = externalIdOfTimedEvent(event))
                externalIds.insert(*externalId);
    if (externalIds.isEmpty() || !m_deps.eventStates) {
        m_seedsByExternalId.clear();
        return;
    }
    auto read = m_deps.eventStates->cloudEventStates(externalIds);
    if (!read.ok())
        return; // Kept: other devices' states stay until a read succeeds.
    m_seedsByExternalId = groupSeedsByExternalId(*read);
}

void MacMonthPaneModel::reindexMonth()
{
    ++m_rebuilds;
    m_indexedMonth = m_liveMonth;
    const auto range = liveMonthRange();
    if (!range) {
        m_todosByDay.clear();
        m_eventsByDay.clear();
        m_seedsByExternalId.clear();
        m_cellEntries.clear();
    } else {
        m_todosByDay = indexTodos().value_or(std::map<Date, std::vector<Todo>>());
        readEvents(*range);
        if (m_eventsReadWithFullAccess)
            readSeeds();
        else
            m_seedsByExternalId.clear();
        m_cellEntries = makeCellEntries(m_todosByDay, m_eventsByDay, m_eventSlots, m_seedsByExternalId, m_deps.separated(),
                                        [this](const Todo& todo) { return isRepeatingTodo(todo); }, m_calendar);
    }
    dropStaleMoveRequest();
    emit cellsChanged();
}

void MacMonthPaneModel::refreshTodos()
{
    if (auto byDay = indexTodos()) {
        m_todosByDay = std::move(*byDay);
        rebuildCells();
    } else {
        m_todosByDay.clear();
    }
}

void MacMonthPaneModel::rebuildCells()
{
    m_cellEntries = makeCellEntries(m_todosByDay, m_eventsByDay, m_eventSlots, m_seedsByExternalId, m_deps.separated(),
                                    [this](const Todo& todo) { return isRepeatingTodo(todo); }, m_calendar);
    dropStaleMoveRequest();
    emit cellsChanged();
}

void MacMonthPaneModel::refreshEventStates()
{
    readSlots();
    if (m_eventsReadWithFullAccess)
        readSeeds();
    rebuildCells();
}

void MacMonthPaneModel::shown()
{
    readSlots();
    reindexMonth();
}

// ---- Navigation ----

void MacMonthPaneModel::setSelected(Date day)
{
    if (day == m_selectedDay)
        return;
    m_selectedDay = day;
    emit selectionChanged();
}

void MacMonthPaneModel::turnMonth(Date toMonthOf, std::optional<Date> selecting)
{
    const Date month = monthStart(toMonthOf, m_calendar);
    if (month != m_visibleMonth && m_liveMonth == m_visibleMonth)
        m_leavingSelection = m_selectedDay;
    if (selecting)
        setSelected(*selecting);
    if (month != m_visibleMonth) {
        m_visibleMonth = month;
        setListDay(std::nullopt);
        emit visibleMonthChanged();
    }
}

void MacMonthPaneModel::selectDay(Date date)
{
    claimPage();
    const Date day = m_calendar.startOfDay(date);
    const std::vector<Date> grid = monthGridDays(m_visibleMonth, firstWeekday(), m_calendar);
    const bool inGrid = std::any_of(grid.begin(), grid.end(),
                                    [&](Date shown) { return m_calendar.isDate(shown, day, CalendarComponent::day); });
    if (!inGrid)
        turnMonth(day, std::nullopt);
    setSelected(day);
    setListDay(std::nullopt);
}

void MacMonthPaneModel::stepMonth(int months)
{
    const auto target = m_calendar.date(CalendarComponent::month, months, m_visibleMonth);
    if (!target)
        return;
    const Date month = monthStart(*target, m_calendar);
    const Date open = openDay();
    const Date selecting = m_calendar.isDate(month, open, CalendarComponent::month) ? open : month;
    turnMonth(month, selecting);
}

void MacMonthPaneModel::goToToday()
{
    const Date day = openDay();
    turnMonth(day, day);
}

bool MacMonthPaneModel::moveSelection(int days)
{
    const auto target = m_calendar.date(CalendarComponent::day, days, m_selectedDay);
    if (!target)
        return false;
    const Date day = m_calendar.startOfDay(*target);
    turnMonth(day, day);
    return true;
}

void MacMonthPaneModel::pickGoToDate(Date date)
{
    const Date day = m_calendar.startOfDay(date);
    turnMonth(day, day);
}

void MacMonthPaneModel::openDayChanged()
{
    const Date today = openDay();
    Date month = m_visibleMonth;
    Date day = m_selectedDay;
    if (m_calendar.isDate(m_selectedDay, m_knownOpenDay, CalendarComponent::day)) {
        day = today;
        if (m_calendar.isDate(m_visibleMonth, m_knownOpenDay, CalendarComponent::month))
            month = monthStart(today, m_calendar);
    }
    m_knownOpenDay = today;
    ++m_dayToken;
    if (month == m_visibleMonth) {
        setSelected(day);
        reindexMonth();
    } else {
        turnMonth(month, day);
    }
}

std::optional<int> MacMonthPaneModel::selectClickedDay(Date date)
{
    setSelected(m_calendar.startOfDay(date));
    claimPage();
    if (m_calendar.isDate(date, m_visibleMonth, CalendarComponent::month))
        return std::nullopt;
    return m_borrowedPageToken;
}

bool MacMonthPaneModel::finishSpillClick(int token, Date month, Date day)
{
    if (m_borrowedPageToken != token || m_visibleMonth != month
        || !m_calendar.isDate(m_selectedDay, day, CalendarComponent::day) || m_listDay)
        return false;
    if (m_deps.actions && (m_deps.actions->editor() || m_deps.actions->moveRequest()))
        return false;
    if (m_dropDay)
        return false;
    turnMonth(day, std::nullopt);
    return true;
}

std::optional<Date> MacMonthPaneModel::stillSelection(Date month) const
{
    if (month == m_visibleMonth)
        return m_selectedDay;
    const Date open = openDay();
    return m_calendar.isDate(month, open, CalendarComponent::month) ? open : month;
}

// ---- Items ----

std::optional<DayItem> MacMonthPaneModel::dayItem(const MacPlanOccurrence& occurrence) const
{
    const Date day = m_calendar.startOfDay(occurrence.day);
    if (const auto todos = m_todosByDay.find(day); todos != m_todosByDay.end())
        for (const Todo& todo : todos->second) {
            DayItem item = DayItem::todo(todo);
            if (occurrence.matches(item))
                return item;
        }
    if (const auto events = m_eventsByDay.find(day); events != m_eventsByDay.end())
        for (const CalendarEvent& event : events->second) {
            DayItem item = DayItem::event(event, 0);
            if (occurrence.matches(item))
                return item;
        }
    return std::nullopt;
}

std::optional<std::pair<DayItem, bool>> MacMonthPaneModel::entryItem(const MacPlanOccurrence& occurrence) const
{
    auto item = dayItem(occurrence);
    if (!item)
        return std::nullopt;
    const auto lines = m_cellEntries.find(m_calendar.startOfDay(occurrence.day));
    if (lines == m_cellEntries.end())
        return std::nullopt;
    const std::optional<EventOccurrenceRef> ref =
        item->asEvent() ? std::optional<EventOccurrenceRef>(occurrenceRef(item->asEvent()->event)) : std::nullopt;
    for (const MacMonthEntry& line : lines->second)
        if (line.id == item->id() && line.event == ref)
            return std::make_pair(*item, line.isCompleted);
    return std::nullopt;
}

MacMonthDayListContent MacMonthPaneModel::dayList(Date date) const
{
    const Date day = m_calendar.startOfDay(date);
    static const std::vector<MacMonthEntry> noLines;
    static const std::vector<CalendarEvent> noEvents;
    static const std::vector<Todo> noTodos;
    const auto lines = m_cellEntries.find(day);
    const auto events = m_eventsByDay.find(day);
    const auto todos = m_todosByDay.find(day);
    auto states = m_deps.dayStates(day);
    MacMonthDayListContent content;
    content.rows = makeDayListRows(day, lines == m_cellEntries.end() ? noLines : lines->second,
                                   events == m_eventsByDay.end() ? noEvents : events->second,
                                   todos == m_todosByDay.end() ? noTodos : todos->second,
                                   states.ok() ? *states : std::vector<Row<CDEventState>>(), m_calendar);
    if (events != m_eventsByDay.end())
        for (const CalendarEvent& event : events->second)
            if (event.isAllDay)
                content.allDay.push_back(event);
    return content;
}

void MacMonthPaneModel::dropStaleMoveRequest()
{
    if (!m_deps.actions || !m_deps.actions->moveRequest())
        return;
    if (!entryItem(m_deps.actions->moveRequest()->occurrence))
        m_deps.actions->setMoveRequest(std::nullopt);
}

} // namespace tev
