#pragma once

#include "Platform/Calendar/CalendarStore.h"
#include "TevMac/Store/CalendarEventValues.h"
#include "TevMac/Store/WidgetEventProjection.h"

#include <optional>
#include <vector>

namespace tev {

// The rules every list of events follows, on the main thread or off it: hidden calendars are
// not read at all, invitations the person declined are left out unless asked for, and the
// events come in start order (equal starts keep the store's order). Without access the list
// is empty; a store that cannot be read says so. With `problems`, a read that answers also
// gives the calendars it left out in whole or in part ("<title>: <why>"; none when nothing
// was read); the caller keeps other reads of the store away meanwhile.
Result<std::vector<CalendarStoreEvent>> readVisibleEvents(const CalendarStore& store, Date from, Date to,
                                                          const ReadScope& scope, QStringList* problems = nullptr);
std::vector<CalendarStoreEvent> withoutDeclined(std::vector<CalendarStoreEvent> events, bool showDeclined);

// Reads for background work (the months column, the timeline store, the widget data). One
// such read runs at a time in the process; the store is handed in by the caller with the
// scope it took on the main thread.
namespace OffMainCalendarReads {
Result<std::vector<CalendarEventSnapshot>> eventSnapshots(const CalendarStore& store, Date from, Date to,
                                                          const ReadScope& scope, const QString& untitled);
// Never waits: none while another read holds the lock or the store.
std::optional<Result<std::vector<CalendarEventSnapshot>>> eventSnapshotsIfReady(const CalendarStore& store, Date from,
                                                                                Date to, const ReadScope& scope,
                                                                                const QString& untitled);
// The same reads as the widgets' records.
Result<std::vector<SimpleEvent>> simpleEvents(const CalendarStore& store, Date from, Date to, const ReadScope& scope,
                                              const QString& untitled);
std::optional<Result<std::vector<SimpleEvent>>> simpleEventsIfReady(const CalendarStore& store, Date from, Date to,
                                                                    const ReadScope& scope, const QString& untitled);
// Runs `work` under the read lock (the store reset after access is gained uses it).
void withReadLock(const std::function<void()>& work);
} // namespace OffMainCalendarReads

} // namespace tev
