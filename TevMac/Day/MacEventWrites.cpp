#include "TevMac/Day/MacEventWrites.h"

#include "TevMac/Store/EventKitManager.h"

namespace tev::MacEventWrites {

std::vector<CalendarInfo> writesTakingEvents(const EventKitManager& manager)
{
    std::vector<CalendarInfo> calendars;
    for (const CalendarInfo& info : manager.eventCalendars())
        if (info.allowsModifications)
            calendars.push_back(info);
    return calendars;
}

Result<CalendarStoreEvent> createEvent(EventKitManager& manager, const MacEventDraft& draft)
{
    CalendarEventFields fields;
    draft.apply(fields, std::nullopt, CalendarSpan::thisEvent, writesTakingEvents(manager), true);
    return manager.createEvent(fields);
}

Result<CalendarStoreEvent> saveEvent(EventKitManager& manager, const CalendarStoreEvent& occurrence,
                                     const MacEventDraft& draft, const std::optional<MacEventDraft>& original,
                                     CalendarSpan span)
{
    // One occurrence of a series keeps the series' rule; a changed rule holds from here on.
    const bool writesRepeat = span == CalendarSpan::futureEvents || !occurrence.isRecurring;
    CalendarEventFields fields = CalendarEventFields::of(occurrence);
    draft.apply(fields, original, span, writesTakingEvents(manager), writesRepeat);
    return manager.save(occurrence, fields, span);
}

} // namespace tev::MacEventWrites
