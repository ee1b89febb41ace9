#pragma once

#include "Platform/Calendar/CalendarStore.h"

#include <vector>

namespace tev {

// A calendar store held in memory, for tests and previews. Reads can be made to fail or to
// report that the store is still loading. Occurrences are kept one by one: a repeating event
// is its occurrences sharing one identifier.
class InMemoryCalendarStore final : public CalendarStore {
public:
    enum class ReadState { ready, loading, failing };

    CalendarAccess authorizationStatus() const override { return m_access; }
    Result<std::vector<CalendarStoreEvent>> events(Date from, Date to,
                                                   const QSet<QString>& skippedCalendarIds = {}) const override;
    Result<QSet<QString>> eventIdentifiers(Date from, Date to) const override;
    Result<bool> hasEvent(const QString& identifier) const override;
    Result<std::optional<CalendarStoreEvent>> eventWithIdentifier(const QString& identifier) const override;
    Result<std::vector<CalendarInfo>> calendars() const override;
    std::optional<QString> defaultCalendarId() const override { return m_defaultCalendarId; }
    Result<CalendarStoreEvent> createEvent(const CalendarEventFields& fields) override;
    Result<CalendarStoreEvent> saveEvent(const CalendarStoreEvent& occurrence, const CalendarEventFields& fields,
                                         CalendarSpan span) override;
    Result<void> removeEvent(const CalendarStoreEvent& occurrence, CalendarSpan span) override;
    std::optional<QString> fileForEvent(const QString&) const override { return std::nullopt; }
    void reset() override { ++m_resets; }
    void setChangeHandler(std::function<void()> handler) override { m_changed = std::move(handler); }

    void setAccess(CalendarAccess access) { m_access = access; }
    void setReadState(ReadState state) { m_readState = state; }
    // Makes every write fail (as a store that refuses the change would).
    void setWritesFail(bool fail) { m_writesFail = fail; }
    void addCalendar(CalendarInfo calendar) { m_calendars.push_back(std::move(calendar)); }
    // As if the calendar were deleted in another program (its events stay).
    void removeCalendar(const QString& id)
    {
        std::erase_if(m_calendars, [&id](const CalendarInfo& calendar) { return calendar.id == id; });
    }
    void setDefaultCalendarId(std::optional<QString> id) { m_defaultCalendarId = std::move(id); }
    void add(CalendarStoreEvent event);
    // Removes every occurrence with the identifier.
    void remove(const QString& identifier);
    void removeAll() { m_events.clear(); }
    const std::vector<CalendarStoreEvent>& all() const { return m_events; }
    int resetCount() const { return m_resets; }
    int writeCount() const { return m_writes; }
    // Tells the change handler, as an outside change would.
    void notifyChanged() const
    {
        if (m_changed)
            m_changed();
    }

private:
    std::optional<Error> readFailure(bool needsFullAccess) const;
    std::optional<Error> writeFailure() const;

    CalendarAccess m_access = CalendarAccess::fullAccess;
    ReadState m_readState = ReadState::ready;
    bool m_writesFail = false;
    std::vector<CalendarStoreEvent> m_events;
    std::vector<CalendarInfo> m_calendars;
    std::optional<QString> m_defaultCalendarId;
    std::function<void()> m_changed;
    int m_resets = 0;
    int m_writes = 0;
    int m_nextId = 1;
};

} // namespace tev
