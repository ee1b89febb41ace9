#include "TevMac/Calendar/CalendarReads.h"

#include <algorithm>
#include <mutex>

namespace tev {

namespace {

std::mutex& offMainReadLock()
{
    static std::mutex lock;
    return lock;
}

// The calendars a read leaves out, or none when every calendar is hidden (nothing to read).
std::optional<QSet<QString>> calendarsToSkip(const CalendarStore& store, const QSet<QString>& hidden,
                                             std::optional<Error>* failure)
{
    if (hidden.isEmpty())
        return QSet<QString>();
    const auto calendars = store.calendars();
    if (!calendars) {
        *failure = calendars.error();
        return QSet<QString>();
    }
    const bool anyVisible = std::any_of(calendars->begin(), calendars->end(),
                                        [&](const CalendarInfo& c) { return !hidden.contains(c.id); });
    if (!anyVisible)
        return std::nullopt;
    return hidden;
}

Result<std::vector<CalendarStoreEvent>> orderedVisible(Result<std::vector<CalendarStoreEvent>> read, bool showDeclined)
{
    if (!read)
        return read.error();
    std::vector<CalendarStoreEvent> events = withoutDeclined(std::move(read).value(), showDeclined);
    std::stable_sort(events.begin(), events.end(),
                     [](const CalendarStoreEvent& a, const CalendarStoreEvent& b) { return a.start < b.start; });
    return events;
}

std::vector<CalendarEventSnapshot> snapshotsOf(const std::vector<CalendarStoreEvent>& events, const QString& untitled)
{
    std::vector<CalendarEventSnapshot> out;
    out.reserve(events.size());
    for (const CalendarStoreEvent& event : events)
        out.push_back(CalendarEventSnapshot::of(event, untitled));
    return out;
}

} // namespace

std::vector<CalendarStoreEvent> withoutDeclined(std::vector<CalendarStoreEvent> events, bool showDeclined)
{
    if (!showDeclined)
        std::erase_if(events, [](const CalendarStoreEvent& e) { return e.isDeclined; });
    return events;
}

Result<std::vector<CalendarStoreEvent>> readVisibleEvents(const CalendarStore& store, Date from, Date to,
                                                          const ReadScope& scope)
{
    if (!scope.hasAccess)
        return std::vector<CalendarStoreEvent>();
    std::optional<Error> failure;
    const auto skipped = calendarsToSkip(store, scope.hiddenCalendarIds, &failure);
    if (failure)
        return *failure;
    if (!skipped)
        return std::vector<CalendarStoreEvent>();
    return orderedVisible(store.events(from, to, *skipped), scope.showDeclined);
}

Result<std::vector<CalendarEventSnapshot>> OffMainCalendarReads::eventSnapshots(const CalendarStore& store, Date from,
                                                                                Date to, const ReadScope& scope,
                                                                                const QString& untitled)
{
    if (!scope.hasAccess)
        return std::vector<CalendarEventSnapshot>();
    std::lock_guard lock(offMainReadLock());
    const auto events = readVisibleEvents(store, from, to, scope);
    if (!events)
        return events.error();
    return snapshotsOf(*events, untitled);
}

std::optional<Result<std::vector<CalendarEventSnapshot>>>
OffMainCalendarReads::eventSnapshotsIfReady(const CalendarStore& store, Date from, Date to, const ReadScope& scope,
                                            const QString& untitled)
{
    if (!scope.hasAccess)
        return Result<std::vector<CalendarEventSnapshot>>(std::vector<CalendarEventSnapshot>());
    std::unique_lock lock(offMainReadLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    // The hidden-calendar check reads the calendar list, which may wait; it is only needed
    // when something is hidden.
    QSet<QString> skipped = scope.hiddenCalendarIds;
    const auto read = store.tryEvents(from, to, skipped);
    if (!read)
        return std::nullopt;
    const auto events = orderedVisible(*read, scope.showDeclined);
    if (!events)
        return Result<std::vector<CalendarEventSnapshot>>(events.error());
    return Result<std::vector<CalendarEventSnapshot>>(snapshotsOf(*events, untitled));
}

void OffMainCalendarReads::withReadLock(const std::function<void()>& work)
{
    std::lock_guard lock(offMainReadLock());
    work();
}

} // namespace tev
