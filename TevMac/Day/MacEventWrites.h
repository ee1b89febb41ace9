#pragma once

#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/Result.h"
#include "TevMac/Day/MacEventDraft.h"

#include <optional>
#include <vector>

namespace tev {

class EventKitManager;

// A draft written through the calendar door: only the fields the person changed, into a
// calendar that takes events.
namespace MacEventWrites {

// The calendars that take events.
std::vector<CalendarInfo> writesTakingEvents(const EventKitManager& manager);

// A new event from the draft, in its calendar (the default calendar when it names none that
// takes events).
Result<CalendarStoreEvent> createEvent(EventKitManager& manager, const MacEventDraft& draft);
// Saves the draft over the occurrence with the span. The repeat rule is written only for this
// and future events, or for an event that does not repeat yet.
Result<CalendarStoreEvent> saveEvent(EventKitManager& manager, const CalendarStoreEvent& occurrence,
                                     const MacEventDraft& draft, const std::optional<MacEventDraft>& original,
                                     CalendarSpan span);

} // namespace MacEventWrites
} // namespace tev
