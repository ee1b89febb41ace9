#include "TevMac/Day/MacDayCompanion.h"

#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Store/CalendarReads.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Day/MacOpenDayClock.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace tev {

MacDayEventSource MacDayEventSource::of(EventKitManager& manager, const CalendarStore& store)
{
    MacDayEventSource source;
    QPointer<EventKitManager> guarded(&manager);
    source.hasFullAccess = [guarded] {
        return guarded && guarded->authorizationStatus() == CalendarAccess::fullAccess;
    };
    const CalendarStore* storePointer = &store;
    source.makeReader = [guarded, storePointer]() -> Reader {
        if (!guarded)
            return [](Date, Date) { return std::vector<MacEventSpan>{}; };
        const ReadScope scope = guarded->readScope();
        return [storePointer, scope](Date from, Date to) {
            std::vector<MacEventSpan> spans;
            const auto snapshots = OffMainCalendarReads::eventSnapshots(*storePointer, from, to, scope, QString());
            if (snapshots)
                for (const auto& snapshot : *snapshots)
                    spans.push_back({snapshot.startDate, snapshot.endDate});
            return spans;
        };
    };
    return source;
}

MacDayCompanion::MacDayCompanion(MacDayEventSource events, std::function<std::vector<Date>()> todoDueDates,
                                 MacDayCompanionPlan* plan, QObject* parent)
    : QObject(parent), m_events(std::move(events)), m_todoDueDates(std::move(todoDueDates)), m_plan(plan),
      m_calendar(Calendar::current())
{
}

MacDayCompanion::~MacDayCompanion()
{
    stopReading();
    for (const quint64 token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
}

void MacDayCompanion::setDay(Date day, Date openDay)
{
    day = m_calendar.startOfDay(day);
    if (day == m_day && openDay == m_openDay)
        return;
    m_day = day;
    m_openDay = openDay;
    emit dayChanged();
}

MacDayMonthRange MacDayCompanion::months() const
{
    return monthsCovered(m_day, m_openDay, m_calendar);
}

void MacDayCompanion::startObserving(MacOpenDayClock* clock, SleepClock* sleepClock)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::SyncEntitiesChanged), this,
                                             [this](const Notification&) { refreshTodoDays(); }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(NotificationNames::CalendarEventsChanged), this,
                                             [this](const Notification&) { invalidateEventDays(); }));
    new MacOpenDayObserver(
        [this] {
            invalidateEventDays();
            refreshTodoDays();
        },
        this, clock, sleepClock);
}

void MacDayCompanion::watchAccess(EventKitManager& eventKit)
{
    m_hadFullAccess = eventKit.authorizationStatus() == CalendarAccess::fullAccess;
    connect(&eventKit, &EventKitManager::authorizationStatusChanged, this, [this](CalendarAccess status) {
        const bool full = status == CalendarAccess::fullAccess;
        if (m_hadFullAccess == full)
            return;
        m_hadFullAccess = full;
        invalidateEventDays();
    });
}

std::set<Date> MacDayCompanion::dottedDays() const
{
    std::set<Date> days = m_todoDays;
    for (const auto& [month, set] : m_eventDays)
        days.insert(set.begin(), set.end());
    return days;
}

void MacDayCompanion::refreshTodoDays()
{
    std::set<Date> days;
    if (m_todoDueDates) {
        // Many to-dos share a due moment: each distinct one is taken to its day once.
        std::vector<Date> dues = m_todoDueDates();
        std::sort(dues.begin(), dues.end());
        dues.erase(std::unique(dues.begin(), dues.end()), dues.end());
        for (const Date due : dues)
            days.insert(days.end(), m_calendar.startOfDay(due));
    }
    if (days != m_todoDays) {
        m_todoDays = std::move(days);
        emit dottedDaysChanged();
    }
}

void MacDayCompanion::markMonths(const std::vector<Date>& months)
{
    if (months != m_marks)
        m_marks = months;
    readEventDays();
}

void MacDayCompanion::invalidateEventDays()
{
    ++m_version;
    m_readMonths.clear();
    readEventDays();
}

void MacDayCompanion::stopReading()
{
    if (!m_reading)
        return;
    m_reading->disconnect(this);
    m_reading->cancel();
    m_reading.reset();
}

void MacDayCompanion::readEventDays()
{
    if (!m_events.hasFullAccess || !m_events.hasFullAccess()) {
        const bool hadDots = !m_eventDays.empty();
        m_eventDays.clear();
        m_readMonths.clear();
        if (hadDots)
            emit dottedDaysChanged();
        return;
    }
    if (m_reading)
        return;
    std::vector<Date> wanted;
    for (const Date month : m_marks)
        if (!m_readMonths.contains(month))
            wanted.push_back(month);
    if (wanted.empty())
        return;
    const auto [earliest, latest] = std::minmax_element(wanted.begin(), wanted.end());
    const std::vector<Date> listed = eventReadMonths(*earliest, *latest, m_calendar);
    if (listed.empty())
        return;
    const Date from = listed.front();
    const auto to = m_calendar.date(CalendarComponent::month, 1, listed.back());
    if (!to)
        return;

    const int version = m_version;
    MacDayEventSource::Reader reader = m_events.makeReader ? m_events.makeReader() : MacDayEventSource::Reader{};
    const Calendar calendar = m_calendar;
    std::function<MacDayEventSource::Days()> work = [reader, from, to = *to, listed, calendar] {
        const std::vector<MacEventSpan> spans = reader ? reader(from, to) : std::vector<MacEventSpan>{};
        return tev::eventDaysByMonth(spans, listed, calendar);
    };
    QFuture<MacDayEventSource::Days> future =
        m_events.runOffMain ? m_events.runOffMain(std::move(work)) : QtConcurrent::run(std::move(work));
    m_reading = std::make_unique<QFutureWatcher<MacDayEventSource::Days>>();
    QFutureWatcher<MacDayEventSource::Days>* watcher = m_reading.get();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, version] {
        if (watcher != m_reading.get())
            return;
        const bool delivered = watcher->future().resultCount() > 0 && !watcher->isCanceled();
        const MacDayEventSource::Days result = delivered ? watcher->result() : MacDayEventSource::Days{};
        m_reading.release()->deleteLater();
        if (delivered && version == m_version)
            applyEventDays(result);
        readEventDays();
    });
    watcher->setFuture(future);
}

void MacDayCompanion::applyEventDays(const std::map<Date, std::set<Date>>& result)
{
    for (const auto& [month, days] : result) {
        m_eventDays[month] = days;
        m_readMonths.insert(month);
    }
    emit dottedDaysChanged();
}

namespace {
bool companionMovable(const DayItem& item)
{
    if (item.isTodo())
        return true;
    const auto* event = item.asEvent();
    return event && event->event.allowsModifications;
}
} // namespace

std::optional<MacDayCompanion::Carried> MacDayCompanion::carried(const QString& key) const
{
    if (!m_plan)
        return std::nullopt;
    const QStringList selection = m_plan->selection();
    if (selection.size() > 1 && selection.contains(key)) {
        const QStringList keys = m_plan->actionKeys(key);
        std::vector<MacDayCompanionPlan::SetRow> kept;
        bool anyMovable = false;
        for (const auto& row : m_plan->selectedSetRows()) {
            if (!keys.contains(row.item.id()) || row.completed)
                continue;
            anyMovable = anyMovable || companionMovable(row.item);
            kept.push_back(row);
        }
        if (anyMovable)
            return Carried{std::move(kept)};
        return std::nullopt;
    }
    for (const DayItem& item : m_plan->rows()) {
        if (item.id() != key)
            continue;
        if (companionMovable(item) && !m_plan->isCompleted(item))
            return Carried{item};
        return std::nullopt;
    }
    return std::nullopt;
}

bool MacDayCompanion::lightsDrop(Date day) const
{
    if (m_calendar.isDate(day, m_day, CalendarComponent::day))
        return false;
    const auto dragging = m_plan ? m_plan->draggingRowId() : std::nullopt;
    if (!dragging)
        return true;
    return carried(*dragging).has_value();
}

bool MacDayCompanion::dropRow(const QString& key, Date day)
{
    bool handed = false;
    if (!m_calendar.isDate(day, m_day, CalendarComponent::day)) {
        if (const auto what = carried(key)) {
            if (what->isSet()) {
                m_plan->moveRows(std::get<0>(what->value), day);
            } else {
                const DayItem& item = std::get<1>(what->value);
                if (const auto* event = item.asEvent())
                    m_plan->moveEvent(event->event, m_day, day);
                else if (const auto* todo = item.asTodo())
                    m_plan->moveTodo(*todo, day);
            }
            handed = true;
        }
    }
    if (m_plan)
        m_plan->clearDragState();
    return handed;
}

} // namespace tev
