#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

// The access the person granted to the calendar store.
enum class CalendarAccess { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3 };

// Which occurrences of a repeating event a write touches.
enum class CalendarSpan { thisEvent, futureEvents };

// One calendar of the store.
struct CalendarInfo {
    QString id;      // opaque, stable across launches
    QString title;
    QString account; // the title of the account that holds it; empty when none
    QString color;   // "#RRGGBB", empty when the calendar names none
    bool allowsModifications = false;
    QString accountId{}; // opaque and stable, like `id`; empty when no account holds it

    bool operator==(const CalendarInfo&) const = default;
};

// A person invited to an event: the name the event gives them, if any, and their address.
struct CalendarAttendee {
    std::optional<QString> name;
    QString url; // "mailto:ann@example.com"
    bool operator==(const CalendarAttendee&) const = default;
};

// One event occurrence as the calendar store reports it.
struct CalendarStoreEvent {
    QString identifier;                        // the store's event identifier, shared by all occurrences
    QString title;
    Date start;
    Date end;
    bool isAllDay = false;
    std::optional<QString> externalIdentifier; // the cross-device identifier
    bool isDetached = false;
    QString calendarId;
    bool isHiddenCalendar = false;             // left out of `events` (the in-memory store's own flag)
    bool hasTitle = true;                      // false when the event carries no title at all
    std::optional<QString> location{};
    std::optional<QString> url{};
    std::optional<QString> notes{};
    bool isRecurring = false;
    bool isDeclined = false;                   // the person declined the invitation
    Date occurrenceDate{};                     // the series slot this occurrence fills (its original start)
    std::vector<int> alarmOffsets{};           // seconds relative to the start (negative: before)
    int otherAlarmCount = 0;                   // alarms at a fixed date or a place, kept as they are
    std::optional<QString> recurrenceRule{};   // the series' rule as iCalendar RRULE text
    std::vector<CalendarAttendee> attendees{}; // in the order the event lists them

    bool operator==(const CalendarStoreEvent&) const = default;
};

// What a write sets on an event. Every field is written.
struct CalendarEventFields {
    std::optional<QString> title;
    Date start;
    Date end;
    bool isAllDay = false;
    std::optional<QString> location;
    std::optional<QString> url;
    std::optional<QString> notes;
    std::optional<QString> recurrenceRule; // none: not repeating
    std::vector<int> alarmOffsets;
    // False: the event's alarms stay as stored (`alarmOffsets` is not written). Fields read from
    // an occurrence start false, so a save that does not touch alarms keeps ones it cannot show.
    bool replacesAlarms = true;
    QString calendarId;                    // for new events; ignored by saves

    // The fields of an existing occurrence, to edit and save back.
    static CalendarEventFields of(const CalendarStoreEvent& event);
};

// The system calendar as the planner reads and writes it. Every read answers with a value or
// an error; an error ("calendar_unreadable", "calendar_loading", "calendar_no_access") never
// means "no events", so callers that delete local state on an absent event must not act on
// it. Identifiers are opaque text: implementations never build a path from one.
class CalendarStore {
public:
    virtual ~CalendarStore() = default;

    virtual CalendarAccess authorizationStatus() const = 0;
    // Occurrences that overlap [from, to) (an event without length counts where it starts),
    // leaving out the calendars named in `skippedCalendarIds`, ordered by start.
    virtual Result<std::vector<CalendarStoreEvent>> events(Date from, Date to,
                                                           const QSet<QString>& skippedCalendarIds = {}) const = 0;
    // Like `events`, but answers none at once instead of waiting for another reader.
    virtual std::optional<Result<std::vector<CalendarStoreEvent>>> tryEvents(Date from, Date to,
                                                                             const QSet<QString>& skippedCalendarIds = {}) const
    {
        return events(from, to, skippedCalendarIds);
    }
    // The identifiers of every event overlapping [from, to), hidden calendars included.
    // Fails without full access.
    virtual Result<QSet<QString>> eventIdentifiers(Date from, Date to) const = 0;
    // Whether the store still knows an event with this identifier, on any day.
    virtual Result<bool> hasEvent(const QString& identifier) const = 0;
    // The event with this identifier: the occurrence it names when detached, else the first
    // occurrence of its series; none when unknown.
    virtual Result<std::optional<CalendarStoreEvent>> eventWithIdentifier(const QString& identifier) const = 0;

    virtual Result<std::vector<CalendarInfo>> calendars() const = 0;
    // The calendar that takes new events when nothing else decides; none when no calendar can.
    virtual std::optional<QString> defaultCalendarId() const = 0;

    // Writes answer with the occurrence as it now stands (the first one for a new series).
    virtual Result<CalendarStoreEvent> createEvent(const CalendarEventFields& fields) = 0;
    // Saves `fields` over `occurrence`: this occurrence alone, or it and the later ones.
    virtual Result<CalendarStoreEvent> saveEvent(const CalendarStoreEvent& occurrence, const CalendarEventFields& fields,
                                                 CalendarSpan span) = 0;
    virtual Result<void> removeEvent(const CalendarStoreEvent& occurrence, CalendarSpan span) = 0;

    // The file that holds the event, for opening it elsewhere; none when the store keeps no
    // files or does not know the identifier.
    virtual std::optional<QString> fileForEvent(const QString& identifier) const = 0;
    // The calendars the last `events` read left out in whole or in part, each "<title>: <why>";
    // empty when it read everything.
    virtual QStringList lastReadProblems() const { return {}; }
    // Forgets what the store cached; the next read starts afresh.
    virtual void reset() = 0;
    // Called on the main thread whenever the store's content may have changed (outside
    // writes included). Bursts are not folded here.
    virtual void setChangeHandler(std::function<void()> handler) = 0;

    static inline const QString unreadableCode = QStringLiteral("calendar_unreadable");
    static inline const QString loadingCode = QStringLiteral("calendar_loading");
    static inline const QString noAccessCode = QStringLiteral("calendar_no_access");
    static inline const QString notFoundCode = QStringLiteral("calendar_event_not_found");
    static inline const QString writeFailedCode = QStringLiteral("calendar_write_failed");
};

} // namespace tev
