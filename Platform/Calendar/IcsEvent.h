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

// What one file and one read may cost, so that no calendar file can stop the program.
constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
// VCALENDAR > VEVENT > VALARM is three deep; more is refused before parsing.
constexpr int maxNesting = 8;
// Occurrences one series may have on one day of a read; beyond, the read fails clearly.
constexpr int maxOccurrencesPerSeriesPerDay = 288;
// Candidate times the recurrence walks of one read may try, all series together, and what of
// that one file's parse or one calendar's expansion may take.
constexpr qint64 readWorkLimit = 4'000'000;
constexpr qint64 partWorkLimit = readWorkLimit / 4;

// Counts the candidate times the recurrence walks on this thread try, from creation to
// destruction, and refuses more than its limit. Scopes nest: what an inner one counts, every
// outer one counts too, and a walk stops when any of them is spent.
class ReadWork {
public:
    explicit ReadWork(qint64 limit = readWorkLimit);
    ~ReadWork();
    ReadWork(const ReadWork&) = delete;
    ReadWork& operator=(const ReadWork&) = delete;

    qint64 spent() const { return m_spent; }
    bool exhausted() const { return m_spent > m_limit; }
    // Adds `candidates`; false once the limit is passed.
    bool charge(qint64 candidates);
    static ReadWork* current();

private:
    qint64 m_limit;
    qint64 m_spent = 0;
    ReadWork* m_previous;
};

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
    mutable QString prototypeTag; // the file tag the prototype's identifier carries
    // The left-out and the changed slots (whole seconds since 1970), made on first read.
    mutable std::optional<std::set<std::int64_t>> excludedSlots;
    mutable std::optional<std::set<std::int64_t>> changedSlots;
    // The extra occurrences the main event lists (RDATE), in order.
    std::vector<Date> extraSlots;
    // Why the series' rule cannot be walked within the bounds; empty when it can.
    QString ruleProblem;
    // At most this many candidate times lie between two occurrences of the rule.
    qint64 candidateGap = 1;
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

// Parses iCalendar text; none (with the reason) when it is no VCALENDAR or is beyond the
// bounds (too large, nested too deep, a time zone that repeats too often). `notWhole` gets a
// reason when the file can be shown but holds something the parser drops or cannot keep as it
// is (unknown components, unknown time zone names): such a file is never rewritten. Asking for
// it costs a serialisation, so reads that only show leave it out. A time
// zone is only ever looked up by a name the file defines or the system's zone list holds.
Component* parseCalendar(const QByteArray& text, QString* reason, QString* notWhole = nullptr);
QByteArray serialise(Component* calendar);
void freeComponent(Component* component);
// Whether the parser had to drop something it could not read (such a file is not rewritten).
bool hasParseErrors(Component* calendar);

// The occurrences of one series overlapping [from, to), in series order. Answers why it could
// not (the series is beyond the bounds, or the read's work ran out); empty on success.
struct ExpandContext {
    QString calendarId;
    QStringList ownerAddresses; // lower-case, without "mailto:"
    QString fileTag;            // set when another file of the calendar holds the same UID
};
QString expand(const Series& series, Date from, Date to, const ExpandContext& context,
               std::vector<CalendarStoreEvent>& out);
// The first occurrence of the series, or the changed occurrence `rid` names.
std::optional<CalendarStoreEvent> occurrenceOf(const Series& series, const std::optional<QString>& rid,
                                               const ExpandContext& context);

// "<calendar id>/<UID>", "/FILE=<tag>" when the UID is also in another file of the calendar
// and, for a changed occurrence, "/RID=<slot>".
QString identifierFor(const QString& calendarId, const QString& uid, std::optional<Date> slot, bool slotIsDate,
                      const QString& fileTag = {});
struct ParsedIdentifier {
    QString calendarId;
    QString uid;
    QString fileTag;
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
// Whether the calendar still holds anything but time zones (events, to-dos, journals...).
bool holdsItems(Component* calendar);
// Drops the extra occurrences (RDATE) at or after `slot`, or before it.
void dropExtraSlots(Component* event, Date slot, bool before);

} // namespace tev::ics
