#pragma once

#include "Platform/Calendar/CalendarStore.h"

#include <vector>

namespace tev {

// A calendar store held in memory, for tests and previews. Reads can be made to fail or to
// report that the store is still loading.
class InMemoryCalendarStore final : public CalendarStore {
public:
    enum class ReadState { ready, loading, failing };

    CalendarAccess authorizationStatus() const override { return m_access; }
    Result<std::vector<CalendarStoreEvent>> events(Date from, Date to) const override;
    Result<QSet<QString>> eventIdentifiers(Date from, Date to) const override;
    Result<bool> hasEvent(const QString& identifier) const override;

    void setAccess(CalendarAccess access) { m_access = access; }
    void setReadState(ReadState state) { m_readState = state; }
    void add(CalendarStoreEvent event) { m_events.push_back(std::move(event)); }
    // Removes every occurrence with the identifier.
    void remove(const QString& identifier);
    void removeAll() { m_events.clear(); }
    const std::vector<CalendarStoreEvent>& all() const { return m_events; }

private:
    std::optional<Error> readFailure(bool needsFullAccess) const;

    CalendarAccess m_access = CalendarAccess::fullAccess;
    ReadState m_readState = ReadState::ready;
    std::vector<CalendarStoreEvent> m_events;
};

} // namespace tev
