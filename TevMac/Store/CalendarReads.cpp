#include "TevMac/Store/CalendarReads.h"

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

} // namespace

std::vector<CalendarStoreEvent> withoutDeclined(std::vector<CalendarStoreEvent> events, bool showDeclined)
{
    if (!showDeclined)
        std::erase_if(events, [](const CalendarStoreEvent& e) { return e.isDeclined; });
    return events;
}

Result<std::vector<CalendarStoreEvent>> readVisibleEvents(const CalendarStore& store, Date from, Date to,
                                                          const ReadScope& scope, QStringList* problems)
{
    const auto nothingRead = [problems] {
        if (problems)
            problems->clear();
        return std::vector<CalendarStoreEvent>();
    };
    if (!scope.hasAccess)
        return nothingRead();
    std::optional<Error> failure;
    const auto skipped = calendarsToSkip(store, scope.hiddenCalendarIds, &failure);
    if (failure)
        return *failure;
    if (!skipped)
        return nothingRead();
    auto read = store.events(from, to, *skipped);
    if (read && problems)
        *problems = store.lastReadProblems();
    return orderedVisible(std::move(read), scope.showDeclined);
}

namespace {

// The blocking read under the process-wide lock, mapped to `Record`.
template <class Record, class Map>
Result<std::vector<Record>> offMainRead(const CalendarStore& store, Date from, Date to, const ReadScope& scope, Map map)
{
    if (!scope.hasAccess)
        return std::vector<Record>();
    std::lock_guard lock(offMainReadLock());
    const auto events = readVisibleEvents(store, from, to, scope);
    if (!events)
        return events.error();
    std::vector<Record> out;
    out.reserve(events->size());
    for (const CalendarStoreEvent& event : *events)
        out.push_back(map(event));
    return out;
}

// The read that never waits: none while another read holds the lock or the store.
template <class Record, class Map>
std::optional<Result<std::vector<Record>>> offMainTryRead(const CalendarStore& store, Date from, Date to,
                                                          const ReadScope& scope, Map map)
{
    if (!scope.hasAccess)
        return Result<std::vector<Record>>(std::vector<Record>());
    std::unique_lock lock(offMainReadLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    // Skipping every hidden calendar reads the same as the visible-calendar rule, without the
    // calendar list (which may wait).
    const auto read = store.tryEvents(from, to, scope.hiddenCalendarIds);
    if (!read)
        return std::nullopt;
    const auto events = orderedVisible(*read, scope.showDeclined);
    if (!events)
        return Result<std::vector<Record>>(events.error());
    std::vector<Record> out;
    out.reserve(events->size());
    for (const CalendarStoreEvent& event : *events)
        out.push_back(map(event));
    return Result<std::vector<Record>>(std::move(out));
}

} // namespace

Result<std::vector<CalendarEventSnapshot>> OffMainCalendarReads::eventSnapshots(const CalendarStore& store, Date from,
                                                                                Date to, const ReadScope& scope,
                                                                                const QString& untitled)
{
    return offMainRead<CalendarEventSnapshot>(
        store, from, to, scope, [&](const CalendarStoreEvent& e) { return CalendarEventSnapshot::of(e, untitled); });
}

std::optional<Result<std::vector<CalendarEventSnapshot>>>
OffMainCalendarReads::eventSnapshotsIfReady(const CalendarStore& store, Date from, Date to, const ReadScope& scope,
                                            const QString& untitled)
{
    return offMainTryRead<CalendarEventSnapshot>(
        store, from, to, scope, [&](const CalendarStoreEvent& e) { return CalendarEventSnapshot::of(e, untitled); });
}

Result<std::vector<SimpleEvent>> OffMainCalendarReads::simpleEvents(const CalendarStore& store, Date from, Date to,
                                                                    const ReadScope& scope, const QString& untitled)
{
    return offMainRead<SimpleEvent>(store, from, to, scope,
                                    [&](const CalendarStoreEvent& e) { return SimpleEvent::of(e, untitled); });
}

std::optional<Result<std::vector<SimpleEvent>>> OffMainCalendarReads::simpleEventsIfReady(const CalendarStore& store,
                                                                                          Date from, Date to,
                                                                                          const ReadScope& scope,
                                                                                          const QString& untitled)
{
    return offMainTryRead<SimpleEvent>(store, from, to, scope,
                                       [&](const CalendarStoreEvent& e) { return SimpleEvent::of(e, untitled); });
}

void OffMainCalendarReads::withReadLock(const std::function<void()>& work)
{
    std::lock_guard lock(offMainReadLock());
    work();
}

} // namespace tev
