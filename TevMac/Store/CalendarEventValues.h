#pragma once

#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "TevMac/Models/CalendarEvent.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

// The light copy of an event that reads off the main thread produce.
struct CalendarEventSnapshot {
    QString identifier;
    QString title;
    Date startDate;
    Date endDate;
    bool isAllDay = false;
    bool isDetached = false;
    std::optional<QString> externalIdentifier;

    bool operator==(const CalendarEventSnapshot&) const = default;

    // `untitled` stands in for an absent or empty title.
    static CalendarEventSnapshot of(const CalendarStoreEvent& event, const QString& untitled);
};

// Names one occurrence of a calendar event in stored state and navigation. A detached
// occurrence and the undetached one at the same start are different refs.
struct EventOccurrenceRef {
    QString identifier;
    Date start;
    bool isDetached = false;

    bool operator==(const EventOccurrenceRef&) const = default;
    static EventOccurrenceRef of(const CalendarEvent& event) { return {event.id, event.startDate, event.isDetached}; }
};
inline size_t qHash(const EventOccurrenceRef& ref, size_t seed = 0) noexcept
{
    return qHashMulti(seed, ref.identifier, ref.start.secondsSince2001(), ref.isDetached);
}

// The errors of calendar writes; other errors of the store pass through unchanged.
namespace EventKitError {
inline const QString saveFailedCode = QStringLiteral("event_save_failed");
inline const QString deleteFailedCode = QStringLiteral("event_delete_failed");
inline const QString accessDeniedCode = QStringLiteral("event_access_denied");
inline const QString eventNotFoundCode = QStringLiteral("event_not_found");
Error saveFailed(const QString& detail);
Error deleteFailed(const QString& detail);
Error accessDenied();
Error eventNotFound();
} // namespace EventKitError

// The read settings a calendar read carries to another thread.
struct ReadScope {
    bool hasAccess = false;
    QSet<QString> hiddenCalendarIds;
    bool showDeclined = false;
    bool operator==(const ReadScope&) const = default;
};

// The characters a person sees (grapheme clusters).
qsizetype graphemeCount(const QString& text);

// The key under which two all-day events count as the same: the title with quotes, dashes
// and case evened out and a holiday suffix such as "(Observed)" dropped, then "|" and the
// start of its day in seconds since 1970.
QString allDayDuplicateKey(const QString& title, Date startDate);

// Folds all-day events with the same key into the one with the shortest title, kept where
// the first of them stood; timed events pass through. Works on CalendarEvent (`title`,
// `startDate`, `isAllDay`) and CalendarEventSnapshot alike.
template <class Event>
std::vector<Event> removingDuplicateAllDayEvents(const std::vector<Event>& events)
{
    std::vector<Event> result;
    result.reserve(events.size());
    QHash<QString, size_t> kept;
    for (const Event& event : events) {
        if (!event.isAllDay) {
            result.push_back(event);
            continue;
        }
        const QString key = allDayDuplicateKey(event.title, event.startDate);
        const auto found = kept.constFind(key);
        if (found == kept.cend()) {
            kept.insert(key, result.size());
            result.push_back(event);
        } else if (graphemeCount(event.title) < graphemeCount(result[*found].title)) {
            result[*found] = event;
        }
    }
    return result;
}

// The ref's position among candidates of one day: an exact start (the detached flag breaks
// ties), else the only candidate of the same identifier on the ref's day.
namespace EventOccurrenceResolver {
struct Candidate {
    QString identifier;
    Date start;
    bool isDetached = false;
    bool operator==(const Candidate&) const = default;
};
std::optional<size_t> pick(const EventOccurrenceRef& ref, const std::vector<Candidate>& candidates,
                           const Calendar& calendar);
} // namespace EventOccurrenceResolver

} // namespace tev
