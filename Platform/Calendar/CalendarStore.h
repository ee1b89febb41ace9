#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

// The access the person granted to the calendar store.
enum class CalendarAccess { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3 };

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
    bool isHiddenCalendar = false;

    bool operator==(const CalendarStoreEvent&) const = default;
};

// The system calendar as the planner reads it. Every read answers with a value or an error;
// an error ("calendar_unreadable", "calendar_loading", "calendar_no_access") never means
// "no events", so callers that delete local state on an absent event must not act on it.
// Identifiers are opaque text: implementations never build a path from one.
class CalendarStore {
public:
    virtual ~CalendarStore() = default;

    virtual CalendarAccess authorizationStatus() const = 0;
    // Occurrences that overlap [from, to), visible calendars only, ordered by start.
    virtual Result<std::vector<CalendarStoreEvent>> events(Date from, Date to) const = 0;
    // The identifiers of every event overlapping [from, to), hidden calendars included.
    // Fails without full access.
    virtual Result<QSet<QString>> eventIdentifiers(Date from, Date to) const = 0;
    // Whether the store still knows an event with this identifier, on any day.
    virtual Result<bool> hasEvent(const QString& identifier) const = 0;

    static inline const QString unreadableCode = QStringLiteral("calendar_unreadable");
    static inline const QString loadingCode = QStringLiteral("calendar_loading");
    static inline const QString noAccessCode = QStringLiteral("calendar_no_access");
};

} // namespace tev
