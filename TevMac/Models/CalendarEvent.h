#pragma once

#include "Platform/Foundation/Date.h"

#include <QColor>
#include <QHashFunctions>
#include <QString>
#include <QUrl>
#include <optional>

namespace tev {

// One occurrence of a calendar event as the views and plan actions see it. A plain value:
// the calendar layer fills it from its store; day lists key and order it.
struct CalendarEvent {
    QString id;                  // the calendar store's event identifier, shared by all occurrences
    QString title;
    Date startDate;              // start of this occurrence
    Date endDate;
    bool isAllDay = false;
    std::optional<QString> location;
    std::optional<QUrl> url;
    std::optional<QString> notes;
    QColor calendarColor;
    QString calendarTitle;
    QString calendarId;
    bool isRecurring = false;
    std::optional<QString> calendarItemExternalIdentifier; // the cross-device identifier
    bool allowsModifications = false;
    bool isDetached = false;     // changed apart from its series

    // "All Day", or the start and end times with a spaced en dash between them.
    QString timeRangeText() const;
    // An all-day event's label with its day count ("All Day · 3 days"), or the start time.
    QString timeLabel() const;
    // The time text of the event's row on `day`: "All Day" on a day it covers whole, "Until"
    // its end on the last day of an event that began earlier, else the start time.
    QString timeLabel(Date day) const;
    QString deleteConfirmationTitle() const;
    // `calendarTitle` is the title of the event's calendar at the time of asking.
    static QString deleteConfirmationMessage(const QString& calendarTitle);

    // Identity, title, times, detachment and location; notes, link, calendar and colour are
    // ignored, so equal values always hash alike (by id).
    bool operator==(const CalendarEvent& other) const
    {
        return id == other.id && title == other.title && startDate == other.startDate
               && isDetached == other.isDetached && endDate == other.endDate && isAllDay == other.isAllDay
               && location == other.location;
    }
};

inline std::size_t qHash(const CalendarEvent& event, std::size_t seed = 0) { return qHash(event.id, seed); }

} // namespace tev
