#include "TevMac/Calendar/MacTimelineStore.h"

#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Store/StoreContext.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace tev {

Q_LOGGING_CATEGORY(timelineLog, "tev.timeline", QtInfoMsg)

namespace {

MacTimelineStore* sharedStore = nullptr;

QString untitledEvent()
{
    return ModelText::localized(QStringLiteral("Untitled Event"));
}

} // namespace

MacTimelineStore::MacTimelineStore(MacTimelineSources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_separated(separatesEventsFromTodos())
{
}

MacTimelineStore::~MacTimelineStore()
{
    m_watch.removeAll();
    m_accountWatch.removeAll();
    if (sharedStore == this)
        sharedStore = nullptr;
}

MacTimelineStore* MacTimelineStore::shared()
{
    return sharedStore;
}

void MacTimelineStore::setShared(MacTimelineStore* store)
{
    sharedStore = store;
}

Date MacTimelineStore::monthStart(Date date) const
{
    return timelineMonthStart(date, m_sources.calendar());
}

// ---- Holding and the needle

void MacTimelineStore::hold()
{
    ++m_holders;
    const bool catchesUp = m_hasStarted && m_isStopped;
    m_hasStarted = true;
    m_isStopped = false;
    readSeparated();
    if (m_watch.isEmpty())
        installObservers();
    if (catchesUp)
        catchUp();
    if (!m_stateIndex && !m_statesRunning)
        m_statesWanted = true;
    m_filedTimeZone = m_sources.calendar().timeZone();
    startStatesRead(false);
    startTodoRead(false);
    readNextMonth();
}

void MacTimelineStore::release()
{
    m_holders = std::max(0, m_holders - 1);
    if (m_holders > 0)
        return;
    m_isStopped = true;
    m_watch.removeAll();
    m_queue.ring.clear();
}

void MacTimelineStore::warm(SharedTodos todos, int revision)
{
    if (m_hasStarted)
        return;
    if (!m_latestTodos || m_latestTodos->second != revision) {
        m_latestTodos = std::make_pair(std::move(todos), revision);
        m_todosWanted = true;
    }
    if (!m_stateIndex && !m_statesRunning)
        m_statesWanted = true;
    startStatesRead(true);
    startTodoRead(true);
}

void MacTimelineStore::setLatestTodos(const std::vector<Todo>& todos, int revision)
{
    if (m_latestTodos && m_latestTodos->second == revision)
        return;
    setLatestTodos(std::make_shared<const std::vector<Todo>>(todos), revision);
}

void MacTimelineStore::setLatestTodos(SharedTodos todos, int revision)
{
    if (m_latestTodos && m_latestTodos->second == revision)
        return;
    m_latestTodos = std::make_pair(std::move(todos), revision);
    m_todosWanted = true;
    startTodoRead(false);
}

void MacTimelineStore::moveNeedle(Date first, Date last, Date day)
{
    const Calendar calendar = m_sources.calendar();
    const Date needle = timelineMonthStart(day, calendar);
    m_needleMonth = needle;
    const Date from = timelineMonthStart(first, calendar);
    const Date to = timelineMonthStart(last, calendar);
    std::vector<Date> span;
    if (from <= to) {
        Date month = from;
        while (span.size() <= 11) {
            span.push_back(month);
            const auto next = timelineMonthAdding(month, 1, calendar);
            if (!next || *next <= month)
                break;
            month = *next;
            if (month > to)
                break;
        }
    }
    std::erase(span, needle);
    std::stable_sort(span.begin(), span.end(), [&](Date a, Date b) {
        return timelineMonthDistance(a, needle, calendar) > timelineMonthDistance(b, needle, calendar);
    });
    span.push_back(needle);
    pushMonths(span);
    queueNearbyMonths(needle);
    if (m_readScope && m_sources.scope() != *m_readScope)
        eventsChanged();
    readNextMonth();
}

void MacTimelineStore::followNeedle(Date day)
{
    const Date needle = monthStart(day);
    std::vector<Date> months = neighbourhood(needle);
    if (m_needleMonth == needle
        && std::all_of(months.begin(), months.end(), [this](Date month) { return isMonthCurrent(month); }))
        return;
    const bool moved = m_needleMonth != needle;
    m_needleMonth = needle;
    pushMonths(months);
    if (moved && !m_isTurning)
        queueNearbyMonths(needle);
    readNextMonth();
}

void MacTimelineStore::setTurning(bool turning)
{
    if (m_isTurning == turning)
        return;
    m_isTurning = turning;
    emit isTurningChanged(turning);
    if (!turning)
        turnEnded();
}

// [month + 1, month - 1, month]: read last first, so the month comes first.
std::vector<Date> MacTimelineStore::neighbourhood(Date month) const
{
    const Calendar calendar = m_sources.calendar();
    std::vector<Date> months;
    for (const int offset : {1, -1})
        if (const auto neighbour = timelineMonthAdding(month, offset, calendar))
            months.push_back(*neighbour);
    months.push_back(month);
    return months;
}

// ---- The month window

bool MacTimelineStore::isMonthCurrent(Date month) const
{
    if (const auto found = m_months.find(month);
        found != m_months.end() && found->second.byDay && found->second.epoch == m_eventsEpoch)
        return true;
    return m_loadingMonth == month && m_loadingEpoch == m_eventsEpoch;
}

bool MacTimelineStore::isMonthSettled(Date month) const
{
    if (isMonthCurrent(month))
        return true;
    const auto failed = m_failedMonths.find(month);
    return failed != m_failedMonths.end() && failed->second == m_eventsEpoch;
}

void MacTimelineStore::pushMonths(const std::vector<Date>& months)
{
    for (const Date month : months)
        if (!isMonthSettled(month))
            m_queue.want(month);
    m_queue.trim();
}

void MacTimelineStore::queueNearbyMonths(Date around)
{
    const Calendar calendar = m_sources.calendar();
    std::vector<Date> ring;
    for (int i = 1; i <= 11; ++i) {
        for (const int sign : {1, -1}) {
            const auto candidate = calendar.date(CalendarComponent::month, i * sign, around);
            if (!candidate)
                continue;
            const Date month = timelineMonthStart(*candidate, calendar);
            if (m_reach) {
                const auto end = calendar.date(CalendarComponent::month, 1, month);
                if (!end || !(*end > m_reach->first) || month > m_reach->last)
                    continue;
            }
            ring.push_back(month);
        }
    }
    m_queue.ring = std::move(ring);
}

void MacTimelineStore::readNextMonth()
{
    if (m_loadingMonth || m_isStopped)
        return;
    const auto next = m_queue.next(!m_isTurning, [this](Date month) { return isMonthSettled(month); });
    if (!next)
        return;
    const Calendar calendar = m_sources.calendar();
    const Date month = next->month;
    const auto end = calendar.date(CalendarComponent::month, 1, month);
    if (!end)
        return;
    const MacTimelineScope scope = m_sources.scope();
    if (!m_readScope)
        m_readScope = scope;
    m_loadingMonth = month;
    m_loadingEpoch = m_eventsEpoch;
    if (!scope.hasAccess) {
        finishMonthRead(month, MacTimelineMonthRead{}, m_loadingEpoch);
        return;
    }
    const int account = m_accountEpoch;
    const int epoch = m_loadingEpoch;
    auto events = m_sources.events;
    const QString untitled = untitledEvent();
    const Date to = *end;
    runOffMain<Result<MacTimelineMonthRead>>(
        next->fromRing ? MacTimelinePriority::utility : MacTimelinePriority::userInitiated,
        [events, month, to, scope, untitled, calendar]() -> Result<MacTimelineMonthRead> {
            QElapsedTimer interval;
            interval.start();
            auto read = events(month, to, scope, untitled);
            qCDebug(timelineLog) << "Timeline month read" << interval.nsecsElapsed() / 1000 << "us";
            if (!read)
                return read.error();
            return MacTimelineMonthRead{MacTimelineMonthRead::groupByDay(read.value(), month, to, calendar)};
        },
        [this, month, account, epoch](Result<MacTimelineMonthRead> read) {
            if (account != m_accountEpoch)
                return;
            finishMonthRead(month, std::move(read), epoch);
        });
}

void MacTimelineStore::finishMonthRead(Date month, Result<MacTimelineMonthRead> read, int epoch)
{
    m_loadingMonth.reset();
    if (!read) {
        // A stale month keeps its old events; this epoch does not ask for the month again.
        qCWarning(timelineLog) << "Timeline month read failed:" << read.error().code << read.error().message;
        if (epoch == m_eventsEpoch)
            m_failedMonths[month] = epoch;
    } else if (epoch == m_eventsEpoch) {
        m_failedMonths.erase(month);
        keepMonth(month, std::move(read.value().byDay), epoch);
    }
    readNextMonth();
}

void MacTimelineStore::keepMonth(Date month,
                                 std::unordered_map<Date, std::vector<CalendarEventSnapshot>, MacTimelineDateHash> byDay,
                                 int epoch)
{
    std::unordered_map<Date, int, MacTimelineDateHash> oldCounts;
    if (const auto found = m_months.find(month); found != m_months.end()) {
        // Read again and found as it was (after a pause, or a check of the calendars in
        // scope): the month is current again and every preview drawn from it still stands.
        if (found->second.byDay && *found->second.byDay == byDay) {
            found->second.epoch = epoch;
            return;
        }
        oldCounts = found->second.counts;
    }
    std::unordered_map<Date, int, MacTimelineDateHash> counts;
    for (const auto& [day, events] : byDay)
        counts.emplace(day, int(events.size()));
    m_months[month] = Month{std::move(byDay), counts, epoch};
    evictDistantMonths(month);
    updateMarks(counts, oldCounts);
    dropPreviews();
    bumpGeneration();
}

void MacTimelineStore::evictDistantMonths(Date around)
{
    std::vector<Date> loaded;
    for (const auto& [month, record] : m_months)
        if (record.byDay)
            loaded.push_back(month);
    if (loaded.size() <= 24)
        return;
    const Date centre = m_needleMonth.value_or(around);
    const Calendar calendar = m_sources.calendar();
    std::stable_sort(loaded.begin(), loaded.end(), [&](Date a, Date b) {
        return timelineMonthDistance(a, centre, calendar) > timelineMonthDistance(b, centre, calendar);
    });
    for (size_t i = 0; i < loaded.size() - 24; ++i)
        m_months[loaded[i]].byDay.reset();
}

void MacTimelineStore::publishMarks()
{
    std::map<Date, int> counts;
    if (m_todoIndex)
        for (const auto& [day, count] : m_todoIndex->counts)
            counts[day] += count;
    for (const auto& [month, record] : m_months)
        for (const auto& [day, count] : record.counts)
            counts[day] += count;
    std::set<Date> marked;
    for (const auto& [day, count] : counts)
        marked.insert(day);
    setMarks(std::move(marked), std::move(counts));
}

void MacTimelineStore::updateMarks(const std::unordered_map<Date, int, MacTimelineDateHash>& newCounts,
                                   const std::unordered_map<Date, int, MacTimelineDateHash>& oldCounts)
{
    std::set<Date> marked = m_markedDays;
    std::map<Date, int> counts = m_dayCounts;
    std::set<Date> days;
    for (const auto& [day, count] : newCounts)
        days.insert(day);
    for (const auto& [day, count] : oldCounts)
        days.insert(day);
    for (const Date day : days) {
        int total = 0;
        if (m_todoIndex)
            if (const auto found = m_todoIndex->counts.find(day); found != m_todoIndex->counts.end())
                total += found->second;
        if (const auto found = newCounts.find(day); found != newCounts.end())
            total += found->second;
        if (total < 1) {
            counts.erase(day);
            marked.erase(day);
        } else {
            counts[day] = total;
            marked.insert(day);
        }
    }
    setMarks(std::move(marked), std::move(counts));
}

void MacTimelineStore::setMarks(std::set<Date> marked, std::map<Date, int> counts)
{
    if (marked != m_markedDays) {
        m_markedDays = std::move(marked);
        emit markedDaysChanged();
    }
    if (counts != m_dayCounts) {
        m_dayCounts = std::move(counts);
        emit dayCountsChanged();
    }
}

void MacTimelineStore::bumpGeneration()
{
    ++m_generation;
    emit generationChanged(m_generation);
}

void MacTimelineStore::dropPreviews()
{
    m_previews.clear();
}

std::optional<std::vector<CalendarEventSnapshot>> MacTimelineStore::events(Date day) const
{
    const Calendar calendar = m_sources.calendar();
    const Date start = calendar.startOfDay(day);
    const auto found = m_months.find(timelineMonthStart(start, calendar));
    if (found == m_months.end() || !found->second.byDay)
        return std::nullopt;
    const auto list = found->second.byDay->find(start);
    if (list == found->second.byDay->end())
        return std::vector<CalendarEventSnapshot>{};
    return list->second;
}

// ---- Changes

void MacTimelineStore::eventsChanged()
{
    if (m_isTurning) {
        m_eventsChangedWhileTurning = true;
        return;
    }
    ++m_eventsEpoch;
    m_readScope.reset();
    if (m_needleMonth) {
        pushMonths(neighbourhood(*m_needleMonth));
        queueNearbyMonths(*m_needleMonth);
    }
    readNextMonth();
}

void MacTimelineStore::resetAll()
{
    if (m_isTurning) {
        m_everythingChangedWhileTurning = true;
        return;
    }
    const Calendar calendar = m_sources.calendar();
    ++m_eventsEpoch;
    m_readScope.reset();
    m_months.clear();
    m_failedMonths.clear();
    m_queue = MacTimelineMonthQueue{};
    dropPreviews();
    m_todosWanted = m_latestTodos.has_value();
    m_statesWanted = true;
    publishMarks();
    bumpGeneration();
    startTodoRead(false);
    startStatesRead(false);
    if (m_needleMonth) {
        const Date month = timelineMonthStart(*m_needleMonth, calendar);
        m_needleMonth = month;
        pushMonths(neighbourhood(month));
        queueNearbyMonths(month);
    }
    readNextMonth();
}

void MacTimelineStore::checkReadScope()
{
    if (m_readScope && m_sources.scope() != *m_readScope)
        eventsChanged();
}

void MacTimelineStore::catchUp()
{
    if (m_filedTimeZone && !(*m_filedTimeZone == m_sources.calendar().timeZone())) {
        resetAll();
        return;
    }
    ++m_eventsEpoch;
    m_readScope.reset();
    m_statesWanted = true;
    if (m_latestTodos)
        m_todosWanted = true;
}

void MacTimelineStore::turnEnded()
{
    if (m_heldTodoIndex) {
        auto index = std::move(*m_heldTodoIndex);
        m_heldTodoIndex.reset();
        installTodoIndex(std::move(index));
    }
    if (m_heldStateIndex) {
        auto index = std::move(*m_heldStateIndex);
        m_heldStateIndex.reset();
        installStateIndex(std::move(index));
    }
    if (m_everythingChangedWhileTurning) {
        m_everythingChangedWhileTurning = false;
        m_eventsChangedWhileTurning = false;
        resetAll();
    } else if (m_eventsChangedWhileTurning) {
        m_eventsChangedWhileTurning = false;
        eventsChanged();
    }
    checkReadScope();
    if (m_needleMonth)
        queueNearbyMonths(*m_needleMonth);
    startStatesRead(false);
    startTodoRead(false);
    readNextMonth();
}

void MacTimelineStore::forgetAccount()
{
    ++m_accountEpoch;
    ++m_eventsEpoch;
    m_todosRunning = false;
    m_statesRunning = false;
    m_loadingMonth.reset();
    m_months.clear();
    m_failedMonths.clear();
    m_queue = MacTimelineMonthQueue{};
    dropPreviews();
    m_readScope.reset();
    m_needleMonth.reset();
    m_todoIndex.reset();
    m_heldTodoIndex.reset();
    m_latestTodos.reset();
    m_stateIndex.reset();
    m_heldStateIndex.reset();
    m_todosPartMemo.reset();
    m_filedTimeZone.reset();
    m_todosWanted = false;
    m_statesWanted = false;
    m_eventsChangedWhileTurning = false;
    m_everythingChangedWhileTurning = false;
    m_hasStarted = false;
    setMarks({}, {});
    bumpGeneration();
}

void MacTimelineStore::readSeparated()
{
    const bool separate = separatesEventsFromTodos();
    if (separate == m_separated)
        return;
    m_separated = separate;
    dropPreviews();
    bumpGeneration();
}

void MacTimelineStore::eventStatesChanged()
{
    m_statesWanted = true;
    startStatesRead(false);
}

std::pair<bool, bool> MacTimelineStore::savedEntityFlags(const StoreChangeSet& changes)
{
    bool states = false;
    bool todos = false;
    for (const auto* list : {&changes.inserted, &changes.updated, &changes.deleted}) {
        for (const auto& ref : *list) {
            if (ref.entityName == QLatin1String("CDEventState"))
                states = true;
            else if (ref.entityName == QLatin1String("CDTodo"))
                todos = true;
        }
    }
    return {states, todos};
}

void MacTimelineStore::storeDidSave(bool states, bool todos)
{
    if (states)
        eventStatesChanged();
    if (todos && m_latestTodos) {
        m_todosWanted = true;
        startTodoRead(false);
    }
}

// ---- Observers

void MacTimelineStore::installObservers()
{
    auto& center = NotificationCenter::defaultCenter();
    QPointer<MacTimelineStore> self(this);
    // Handlers run on the main thread, whatever thread posted.
    const auto onMain = [self](std::function<void(MacTimelineStore&)> action) {
        return [self, action](const Notification&) {
            if (!self)
                return;
            if (QThread::currentThread() == self->thread()) {
                action(*self);
                return;
            }
            QMetaObject::invokeMethod(
                self.data(),
                [self, action] {
                    if (self)
                        action(*self);
                },
                Qt::QueuedConnection);
        };
    };
    m_watch.add(center.addObserver(QString::fromLatin1(NotificationNames::CalendarEventsChanged), this,
                                   onMain([](MacTimelineStore& store) { store.eventsChanged(); })));
    m_watch.add(center.addObserver(QString::fromLatin1(NotificationNames::EventStatesChanged), this,
                                   onMain([](MacTimelineStore& store) { store.eventStatesChanged(); })));
    if (m_sources.watchSaves)
        m_watch.add(m_sources.watchSaves(this, [self](const StoreChangeSet& changes) {
            const auto [states, todos] = savedEntityFlags(changes);
            if (self && (states || todos))
                self->storeDidSave(states, todos);
        }));
    m_watch.add(center.addObserver(QString::fromLatin1(NotificationNames::TevDayPlanLayoutChanged), this,
                                   onMain([](MacTimelineStore& store) { store.readSeparated(); })));
    m_watch.add(center.addObserver(MacOpenDayObserver::timeZoneChangedNotification, this,
                                   onMain([](MacTimelineStore& store) { store.resetAll(); })));
    if (m_sources.watchActivation)
        m_watch.add(m_sources.watchActivation(this, [self] {
            if (self)
                self->checkReadScope();
        }));
}

void MacTimelineStore::watchAccount()
{
    QPointer<MacTimelineStore> self(this);
    m_accountWatch.add(NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::UserSignedOut), this, [self](const Notification&) {
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->forgetAccount();
                },
                QThread::currentThread() == self->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
        }));
}

} // namespace tev
