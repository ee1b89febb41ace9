#pragma once

#include "Platform/Calendar/CalendarStore.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

extern "C" {
struct icalcomponent_impl;
}

namespace tev::ics {

using Component = struct icalcomponent_impl;

// One series of a file: the main event (absent when the file only holds changed occurrences)
// and its changed occurrences, with the values reads need kept ready.
struct Series {
    Series() = default;
    Series(QString uid, Component* master) : uid(std::move(uid)), master(master) {}

    QString uid;
    Component* master = nullptr;
    std::vector<Component*> overrides;
    Date start;                   // the master's first start
    double length = 0;            // seconds from start to end
    bool isAllDay = false;
    bool isRecurring = false;
    std::optional<Date> lastEnd;  // none while the series runs without end
    // What every occurrence of the main event shares, made on first read.
    mutable std::optional<CalendarStoreEvent> masterPrototype;
    // The left-out and the changed slots (whole seconds since 1970), made on first read.
    mutable std::optional<std::set<std::int64_t>> excludedSlots;
    mutable std::optional<std::set<std::int64_t>> changedSlots;
};

// Pins the zone of all-day and floating times for the work of one call on this thread, so
// that it is looked up once, not for every occurrence.
class LocalZoneScope {
public:
    LocalZoneScope();
    ~LocalZoneScope();
    LocalZoneScope(const LocalZoneScope&) = delete;
    LocalZoneScope& operator=(const LocalZoneScope&) = delete;

private:
    void* m_previous;
};

// The series of a parsed VCALENDAR, in file order of their first component.
std::vector<Series> seriesOf(Component* calendar);

// Parses iCalendar text; none (with the reason) when it is no VCALENDAR.
Component* parseCalendar(const QByteArray& text, QString* reason);
QByteArray serialise(Component* calendar);
void freeComponent(Component* component);
// Whether the parser had to drop something it could not read (such a file is not rewritten).
bool hasParseErrors(Component* calendar);

// The occurrences of one series overlapping [from, to), in series order.
struct ExpandContext {
    QString calendarId;
    QStringList ownerAddresses; // lower-case, without "mailto:"
};
void expand(const Series& series, Date from, Date to, const ExpandContext& context,
            std::vector<CalendarStoreEvent>& out);
// The first occurrence of the series, or the changed occurrence `rid` names.
std::optional<CalendarStoreEvent> occurrenceOf(const Series& series, const std::optional<QString>& rid,
                                               const ExpandContext& context);

// "<calendar id>/<UID>" and, for a changed occurrence, "/RID=<slot>".
QString identifierFor(const QString& calendarId, const QString& uid, std::optional<Date> slot, bool slotIsDate);
struct ParsedIdentifier {
    QString calendarId;
    QString uid;
    std::optional<QString> rid;
};
std::optional<ParsedIdentifier> parseIdentifier(const QString& identifier);

// Writes. Each answers an error text, empty on success.
Component* newCalendarWithEvent(const QString& uid, const CalendarEventFields& fields, QString* error);
QString applyFields(Series& series, Component* calendar, Component* event, const CalendarEventFields& fields,
                    bool writesRule);
// Makes or replaces the changed occurrence for `slot` and answers it.
Component* overrideFor(Series& series, Component* calendar, Date slot);
// Leaves the slot out of the series (and drops its changed occurrence).
void excludeSlot(Series& series, Component* calendar, Date slot);
// Ends the series before `slot`, dropping later exclusions and changed occurrences.
void endBefore(Series& series, Component* calendar, Date slot);
// Removes every component of the series from the calendar.
void removeSeries(Series& series, Component* calendar);
// A copy of the main event as a new series with `uid`, without changed occurrences.
Component* copyAsNewSeries(const Series& series, const QString& uid);
// How many occurrences the series has before `slot`.
int occurrencesBefore(const Series& series, Date slot);
// The number of components left in the calendar that are events.
int eventCount(Component* calendar);

} // namespace tev::ics
