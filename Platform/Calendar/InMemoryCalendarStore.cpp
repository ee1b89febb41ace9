#include "Platform/Calendar/InMemoryCalendarStore.h"

#include <algorithm>

namespace tev {

namespace {
bool overlaps(const CalendarStoreEvent& event, Date from, Date to)
{
    // A zero-length event counts on the day it starts.
    const Date end = event.end > event.start ? event.end : event.start.addingSeconds(0.001);
    return event.start < to && end > from;
}
} // namespace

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

Result<std::vector<CalendarStoreEvent>> InMemoryCalendarStore::events(Date from, Date to) const
{
    if (auto failure = readFailure(true))
        return *failure;
    std::vector<CalendarStoreEvent> result;
    for (const auto& event : m_events)
        if (!event.isHiddenCalendar && overlaps(event, from, to))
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
        if (overlaps(event, from, to))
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

void InMemoryCalendarStore::remove(const QString& identifier)
{
    m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                                  [&](const CalendarStoreEvent& e) { return e.identifier == identifier; }),
                   m_events.end());
}

} // namespace tev
