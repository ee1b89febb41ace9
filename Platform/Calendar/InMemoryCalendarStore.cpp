#include "Platform/Calendar/InMemoryCalendarStore.h"

#include <algorithm>

namespace tev {

namespace {
bool memoryStoreOverlaps(const CalendarStoreEvent& event, Date from, Date to)
{
    // A zero-length event counts on the day it starts.
    const Date end = event.end > event.start ? event.end : event.start.addingSeconds(0.001);
    return event.start < to && end > from;
}

// The identifier of the series an occurrence belongs to (a detached one carries its slot).
QString memorySeriesIdentifier(const QString& identifier)
{
    const qsizetype slot = identifier.lastIndexOf(QStringLiteral("/RID="));
    return slot < 0 ? identifier : identifier.left(slot);
}

void memoryApply(CalendarStoreEvent& event, const CalendarEventFields& fields)
{
    event.hasTitle = fields.title.has_value();
    event.title = fields.title.value_or(QString());
    event.start = fields.start;
    event.end = fields.end;
    event.isAllDay = fields.isAllDay;
    event.location = fields.location;
    event.url = fields.url;
    event.notes = fields.notes;
    if (fields.replacesAlarms) {
        event.alarmOffsets = fields.alarmOffsets;
        event.otherAlarmCount = 0;
    }
}
} // namespace

CalendarEventFields CalendarEventFields::of(const CalendarStoreEvent& event)
{
    CalendarEventFields fields;
    if (event.hasTitle)
        fields.title = event.title;
    fields.start = event.start;
    fields.end = event.end;
    fields.isAllDay = event.isAllDay;
    fields.location = event.location;
    fields.url = event.url;
    fields.notes = event.notes;
    fields.recurrenceRule = event.recurrenceRule;
    fields.alarmOffsets = event.alarmOffsets;
    fields.replacesAlarms = false;
    fields.calendarId = event.calendarId;
    return fields;
}

std::optional<Error> InMemoryCalendarStore::readFailure(bool needsFullAccess) const
{
    if (m_readState == ReadState::failing)
        return Error{unreadableCode, QStringLiteral("The calendar could not be read.")};
    if (m_readState == ReadState::loading)
        return Error{loadingCode, QStringLiteral("The calendar is still loading.")};
    if (needsFullAccess && m_access != CalendarAccess::fullAccess)
        return Error{noAccessCode, QStringLiteral("The calendar is not accessible.")};
    return std::nullopt;
}

std::optional<Error> InMemoryCalendarStore::writeFailure() const
{
    if (m_access != CalendarAccess::fullAccess)
        return Error{noAccessCode, QStringLiteral("The calendar is not accessible.")};
    if (m_writesFail)
        return Error{writeFailedCode, QStringLiteral("The calendar refused the change.")};
    return std::nullopt;
}

void InMemoryCalendarStore::add(CalendarStoreEvent event)
{
    if (event.occurrenceDate == Date())
        event.occurrenceDate = event.start;
    m_events.push_back(std::move(event));
}

Result<std::vector<CalendarStoreEvent>> InMemoryCalendarStore::events(Date from, Date to,
                                                                      const QSet<QString>& skippedCalendarIds) const
{
    if (auto failure = readFailure(true))
        return *failure;
    std::vector<CalendarStoreEvent> result;
    for (const auto& event : m_events)
        if (!event.isHiddenCalendar && !skippedCalendarIds.contains(event.calendarId)
            && memoryStoreOverlaps(event, from, to))
            result.push_back(event);
    std::stable_sort(result.begin(), result.end(),
                     [](const CalendarStoreEvent& a, const CalendarStoreEvent& b) { return a.start < b.start; });
    return result;
}

Result<QSet<QString>> InMemoryCalendarStore::eventIdentifiers(Date from, Date to) const
{
    if (auto failure = readFailure(true))
        return *failure;
    QSet<QString> ids;
    for (const auto& event : m_events)
        if (memoryStoreOverlaps(event, from, to))
            ids.insert(event.identifier);
    return ids;
}

Result<bool> InMemoryCalendarStore::hasEvent(const QString& identifier) const
{
    if (auto failure = readFailure(true))
        return *failure;
    return std::any_of(m_events.begin(), m_events.end(),
                       [&](const CalendarStoreEvent& e) { return e.identifier == identifier; });
}

Result<std::optional<CalendarStoreEvent>> InMemoryCalendarStore::eventWithIdentifier(const QString& identifier) const
{
    if (auto failure = readFailure(true))
        return *failure;
    const CalendarStoreEvent* first = nullptr;
    for (const auto& event : m_events)
        if (event.identifier == identifier && (!first || event.occurrenceDate < first->occurrenceDate))
            first = &event;
    return first ? std::optional<CalendarStoreEvent>(*first) : std::nullopt;
}

Result<std::vector<CalendarInfo>> InMemoryCalendarStore::calendars() const
{
    if (auto failure = readFailure(true))
        return *failure;
    return m_calendars;
}

Result<CalendarStoreEvent> InMemoryCalendarStore::createEvent(const CalendarEventFields& fields)
{
    if (auto failure = writeFailure())
        return *failure;
    CalendarStoreEvent event;
    event.identifier = QStringLiteral("%1/mem-%2").arg(fields.calendarId).arg(m_nextId++);
    event.externalIdentifier = event.identifier;
    event.calendarId = fields.calendarId;
    // A new event has no alarms of its own to keep.
    CalendarEventFields written = fields;
    written.replacesAlarms = true;
    memoryApply(event, written);
    event.recurrenceRule = fields.recurrenceRule;
    event.isRecurring = fields.recurrenceRule.has_value();
    event.occurrenceDate = event.start;
    m_events.push_back(event);
    ++m_writes;
    return event;
}

Result<CalendarStoreEvent> InMemoryCalendarStore::saveEvent(const CalendarStoreEvent& occurrence,
                                                            const CalendarEventFields& fields, CalendarSpan span)
{
    if (auto failure = writeFailure())
        return *failure;
    const QString series = memorySeriesIdentifier(occurrence.identifier);
    const double shift = fields.start.secondsSince(occurrence.start);
    std::optional<CalendarStoreEvent> saved;
    for (auto& event : m_events) {
        const bool same = event.identifier == occurrence.identifier && event.occurrenceDate == occurrence.occurrenceDate;
        const bool later = span == CalendarSpan::futureEvents && memorySeriesIdentifier(event.identifier) == series
                           && event.occurrenceDate >= occurrence.occurrenceDate;
        if (!same && !later)
            continue;
        const double length = fields.end.secondsSince(fields.start);
        CalendarEventFields moved = fields;
        moved.start = same ? fields.start : event.start.addingSeconds(shift);
        moved.end = moved.start.addingSeconds(length);
        memoryApply(event, moved);
        if (span == CalendarSpan::thisEvent && event.isRecurring && !event.isDetached) {
            event.isDetached = true;
            event.identifier = QStringLiteral("%1/RID=%2").arg(series).arg(event.occurrenceDate.wholeSecondsSince1970());
        }
        if (same)
            saved = event;
    }
    if (!saved)
        return Error{notFoundCode, QStringLiteral("The event could not be found.")};
    ++m_writes;
    return *saved;
}

Result<void> InMemoryCalendarStore::removeEvent(const CalendarStoreEvent& occurrence, CalendarSpan span)
{
    if (auto failure = writeFailure())
        return *failure;
    const QString series = memorySeriesIdentifier(occurrence.identifier);
    const auto before = m_events.size();
    std::erase_if(m_events, [&](const CalendarStoreEvent& event) {
        if (event.identifier == occurrence.identifier && event.occurrenceDate == occurrence.occurrenceDate)
            return true;
        return span == CalendarSpan::futureEvents && memorySeriesIdentifier(event.identifier) == series
               && event.occurrenceDate >= occurrence.occurrenceDate;
    });
    if (m_events.size() == before)
        return Error{notFoundCode, QStringLiteral("The event could not be found.")};
    ++m_writes;
    return {};
}

void InMemoryCalendarStore::remove(const QString& identifier)
{
    std::erase_if(m_events, [&](const CalendarStoreEvent& e) { return e.identifier == identifier; });
}

} // namespace tev
