#include "Platform/Calendar/IcsEvent.h"

#include "Platform/Foundation/TimeZone.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <libical/ical.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <numeric>
#include <set>

namespace tev::ics {

namespace {

// Repeating series are cut off here so that a rule without end cannot run away.
constexpr int maxOccurrencesPerRead = 200000;
// One walk of a rule tries at most this many candidate times, whatever the read has left.
constexpr qint64 maxCandidatesPerWalk = 2'000'000;
// Lines longer than this are folded before parsing (the parser's cost grows with the square
// of a line's length; folding is undone by every reader).
constexpr qsizetype longLine = 4096;
constexpr qsizetype foldedChunk = 1024;
// A time zone of a file: its observances, and the extra dates they list, all together.
constexpr int maxZoneObservances = 64;
constexpr int maxZoneDates = 2000;

thread_local ReadWork* t_readWork = nullptr;

// The names of the system's zone lists (the zone table and the time zone database's names,
// links such as "US/Eastern" included); a TZID is looked up among the zones only by one of
// these, never as a path.
const QSet<QByteArray>& systemZoneNames()
{
    static const QSet<QByteArray> names = [] {
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"));
        QSet<QByteArray> out;
        icalarray* zones = icaltimezone_get_builtin_timezones();
        for (size_t i = 0; zones && i < zones->num_elements; ++i)
            if (const char* location = icaltimezone_get_location(
                    static_cast<icaltimezone*>(icalarray_element_at(zones, i))))
                out.insert(QByteArray(location));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::StringEnumeration> ids(icu::TimeZone::createEnumeration(status));
        for (const char* id = ids && U_SUCCESS(status) ? ids->next(nullptr, status) : nullptr; id && U_SUCCESS(status);
             id = ids->next(nullptr, status))
            if (plainName.match(QString::fromLatin1(id)).hasMatch())
                out.insert(QByteArray(id));
        return out;
    }();
    return names;
}

icaltimezone* systemZone(const char* name)
{
    if (!name || !systemZoneNames().contains(QByteArray(name)))
        return nullptr;
    return icaltimezone_get_builtin_timezone(name);
}

icaltimezone* utcZone() { return icaltimezone_get_utc_timezone(); }

thread_local icaltimezone* t_pinnedZone = nullptr;

icaltimezone* lookUpLocalZone();

// The zone of the person's clock, for all-day and floating times.
icaltimezone* localZone() { return t_pinnedZone ? t_pinnedZone : lookUpLocalZone(); }

icaltimezone* lookUpLocalZone()
{
    thread_local QString cachedId;
    thread_local icaltimezone* cachedZone = nullptr;
    const QString id = TimeZone::current().identifier();
    if (cachedZone && id == cachedId)
        return cachedZone;
    icaltimezone* zone = nullptr;
    if (!id.isEmpty() && id != QLatin1String("UTC") && id != QLatin1String("GMT"))
        zone = systemZone(id.toUtf8().constData());
    cachedId = id;
    cachedZone = zone ? zone : utcZone();
    return cachedZone;
}

const icaltimezone* zoneOf(const icaltimetype& t)
{
    if (t.is_date || !t.zone)
        return localZone();
    return t.zone;
}

Date toDate(const icaltimetype& t)
{
    return Date::fromSecondsSince1970(double(icaltime_as_timet_with_zone(t, zoneOf(t))));
}

icaltimetype fromDate(Date date, const icaltimezone* zone, bool isDate)
{
    const auto seconds = time_t(std::floor(date.secondsSince1970()));
    icaltimetype t = icaltime_from_timet_with_zone(seconds, isDate ? 1 : 0,
                                                   const_cast<icaltimezone*>(isDate ? localZone() : zone));
    if (isDate)
        t.zone = nullptr;
    return t;
}

std::int64_t wholeSeconds(Date date) { return date.wholeSecondsSince1970(); }

bool isTextKind(icalproperty_kind kind) { return kind != ICAL_URL_PROPERTY; }

std::optional<QString> textProperty(Component* c, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return std::nullopt;
    const icalvalue* value = icalproperty_get_value(p);
    const char* text = nullptr;
    if (value && icalvalue_isa(value) == ICAL_TEXT_VALUE)
        text = icalvalue_get_text(value);
    else if (value && icalvalue_isa(value) == ICAL_URI_VALUE)
        text = icalvalue_get_uri(value);
    else
        text = icalproperty_get_value_as_string(p);
    return QString::fromUtf8(text ? text : "");
}

void setTextProperty(Component* c, icalproperty_kind kind, const std::optional<QString>& text)
{
    while (icalproperty* p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
    if (!text)
        return;
    const QByteArray utf8 = text->toUtf8();
    icalproperty* p = icalproperty_new(kind);
    icalproperty_set_value(p, isTextKind(kind) ? icalvalue_new_text(utf8.constData()) : icalvalue_new_uri(utf8.constData()));
    icalcomponent_add_property(c, p);
}

void removeProperties(Component* c, icalproperty_kind kind)
{
    while (icalproperty* p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

// The TZID parameter text of the master's start, so that written times keep the file's zone.
QByteArray tzidOf(Component* c, icalproperty_kind kind = ICAL_DTSTART_PROPERTY)
{
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return {};
    icalparameter* tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    return tz ? QByteArray(icalparameter_get_tzid(tz)) : QByteArray();
}

icalproperty* newTimeProperty(icalproperty_kind kind, const icaltimetype& t)
{
    switch (kind) {
    case ICAL_DTSTART_PROPERTY: return icalproperty_new_dtstart(t);
    case ICAL_DTEND_PROPERTY: return icalproperty_new_dtend(t);
    case ICAL_RECURRENCEID_PROPERTY: return icalproperty_new_recurrenceid(t);
    case ICAL_EXDATE_PROPERTY: return icalproperty_new_exdate(t);
    default: return nullptr;
    }
}

void addTimeProperty(Component* c, icalproperty_kind kind, const icaltimetype& t, const QByteArray& tzid)
{
    icaltimetype value = t;
    if (!tzid.isEmpty() && !t.is_date)
        value.zone = nullptr; // written as wall time with the TZID parameter
    icalproperty* p = newTimeProperty(kind, value);
    if (!tzid.isEmpty() && !t.is_date)
        icalproperty_set_parameter(p, icalparameter_new_tzid(tzid.constData()));
    icalcomponent_add_property(c, p);
}

void setTimeProperty(Component* c, icalproperty_kind kind, const icaltimetype& t, const QByteArray& tzid)
{
    removeProperties(c, kind);
    addTimeProperty(c, kind, t, tzid);
}

// The zone and TZID text that times written into this event use: the zone its start names,
// else UTC.
struct WriteZone {
    const icaltimezone* zone;
    QByteArray tzid;
};
WriteZone writeZoneOf(Component* c)
{
    if (!icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY))
        return {utcZone(), {}};
    const icaltimetype start = icalcomponent_get_dtstart(c);
    const QByteArray tzid = tzidOf(c);
    if (!tzid.isEmpty() && start.zone && !start.is_date)
        return {start.zone, tzid};
    return {utcZone(), {}};
}

Component* topOf(Component* c)
{
    Component* parent = icalcomponent_get_parent(c);
    return parent ? parent : c;
}

// The instant a time property names, with its TZID looked up in the file, then among the
// zones libical knows.
std::optional<Date> zonedTimeOf(Component* calendar, icalproperty* p, icaltimetype t)
{
    if (icaltime_is_null_time(t))
        return std::nullopt;
    if (icalparameter* tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
        const char* tzid = icalparameter_get_tzid(tz);
        icaltimezone* zone = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
        if (!zone)
            zone = systemZone(tzid);
        t.zone = zone;
    }
    return toDate(t);
}

std::optional<Date> exdateOf(Component* calendar, icalproperty* p)
{
    return zonedTimeOf(calendar, p, icalproperty_get_exdate(p));
}

bool declinedBy(Component* c, const QStringList& owners)
{
    if (owners.isEmpty())
        return false;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ATTENDEE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ATTENDEE_PROPERTY)) {
        QString address = QString::fromUtf8(icalproperty_get_attendee(p)).trimmed().toLower();
        if (address.startsWith(QLatin1String("mailto:")))
            address = address.mid(7);
        if (!owners.contains(address))
            continue;
        icalparameter* status = icalproperty_get_first_parameter(p, ICAL_PARTSTAT_PARAMETER);
        return status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED;
    }
    return false;
}

std::vector<CalendarAttendee> attendeesOf(Component* c)
{
    std::vector<CalendarAttendee> attendees;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ATTENDEE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ATTENDEE_PROPERTY)) {
        CalendarAttendee attendee;
        attendee.url = QString::fromUtf8(icalproperty_get_attendee(p)).trimmed();
        if (icalparameter* cn = icalproperty_get_first_parameter(p, ICAL_CN_PARAMETER))
            attendee.name = QString::fromUtf8(icalparameter_get_cn(cn));
        attendees.push_back(std::move(attendee));
    }
    return attendees;
}

std::vector<int> alarmsOf(Component* c)
{
    std::vector<int> offsets;
    for (Component* a = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(c, ICAL_VALARM_COMPONENT)) {
        icalproperty* trigger = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        if (icaltime_is_null_time(value.time))
            offsets.push_back(icaldurationtype_as_int(value.duration));
    }
    return offsets;
}

// Alarms at a fixed date, or tied to a place (a proximity trigger), which `alarmsOf` leaves out.
int otherAlarmsOf(Component* c)
{
    int count = 0;
    for (Component* a = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(c, ICAL_VALARM_COMPONENT)) {
        icalproperty* trigger = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        bool byPlace = false;
        for (icalproperty* x = icalcomponent_get_first_property(a, ICAL_X_PROPERTY); x;
             x = icalcomponent_get_next_property(a, ICAL_X_PROPERTY)) {
            const char* name = icalproperty_get_x_name(x);
            if (name && (qstricmp(name, "X-APPLE-PROXIMITY") == 0 || qstricmp(name, "X-APPLE-STRUCTURED-LOCATION") == 0))
                byPlace = true;
        }
        if (byPlace || (trigger && !icaltime_is_null_time(icalproperty_get_trigger(trigger).time)))
            ++count;
    }
    return count;
}

std::optional<QString> ruleTextOf(Component* master)
{
    icalproperty* p = master ? icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY) : nullptr;
    if (!p)
        return std::nullopt;
    struct icalrecurrencetype rule = icalproperty_get_rrule(p);
    char* text = icalrecurrencetype_as_string_r(&rule);
    QString result = QString::fromUtf8(text ? text : "");
    icalmemory_free_buffer(text);
    return result;
}

bool overlaps(Date start, Date end, Date from, Date to)
{
    if (!(end > start))
        return start >= from && start < to;
    return start < to && end > from;
}

std::pair<Date, Date> timesOf(Component* c)
{
    const icaltimetype start = icalcomponent_get_dtstart(c);
    const Date startDate = toDate(start);
    const icaltimetype end = icalcomponent_get_dtend(c);
    if (icaltime_is_null_time(end))
        return {startDate, start.is_date ? startDate.addingSeconds(86400) : startDate};
    return {startDate, toDate(end)};
}

std::optional<Date> ridOf(Component* c)
{
    icalproperty* p = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    if (!p)
        return std::nullopt;
    return zonedTimeOf(topOf(c), p, icalproperty_get_recurrenceid(p));
}

bool ridIsDate(Component* c) { return icalcomponent_get_recurrenceid(c).is_date != 0; }

std::set<std::int64_t> exclusionsOf(const Series& series)
{
    std::set<std::int64_t> out;
    Component* calendar = topOf(series.master);
    for (icalproperty* p = icalcomponent_get_first_property(series.master, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(series.master, ICAL_EXDATE_PROPERTY))
        if (auto date = exdateOf(calendar, p))
            out.insert(wholeSeconds(*date));
    return out;
}

std::vector<int> byValues(const short* array, int size)
{
    std::vector<int> out;
    for (int i = 0; i < size && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        out.push_back(array[i]);
    return out;
}

// Why a rule cannot be walked within the bounds (empty when it can), and the most candidate
// times that lie between two of its occurrences. The recurrence library tries candidates one
// step of the frequency at a time until one passes every part of the rule, so a rule that
// never matches, or matches seldom at a fine frequency, would keep it busy for ever. Rules
// finer than a day may limit only the weekday and the time of day; their weekday pattern is
// walked here once to find the widest gap. Coarser rules are checked for parts that can never
// match together.
QString ruleProblemOf(const struct icalrecurrencetype& r, const icaltimetype& start, qint64* gap)
{
    *gap = 1;
    const auto seconds = byValues(r.by_second, ICAL_BY_SECOND_SIZE);
    const auto minutes = byValues(r.by_minute, ICAL_BY_MINUTE_SIZE);
    const auto hours = byValues(r.by_hour, ICAL_BY_HOUR_SIZE);
    const auto days = byValues(r.by_day, ICAL_BY_DAY_SIZE);
    const auto monthDays = byValues(r.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const auto yearDays = byValues(r.by_year_day, ICAL_BY_YEARDAY_SIZE);
    const auto weeks = byValues(r.by_week_no, ICAL_BY_WEEKNO_SIZE);
    const auto months = byValues(r.by_month, ICAL_BY_MONTH_SIZE);
    const auto positions = byValues(r.by_set_pos, ICAL_BY_SETPOS_SIZE);
    const QString never = QStringLiteral("a repeating event whose rule can never match");
    auto outside = [](const std::vector<int>& values, int low, int high) {
        return std::any_of(values.begin(), values.end(), [&](int v) { return v < low || v > high; });
    };
    auto outsideSigned = [](const std::vector<int>& values, int high) {
        return std::any_of(values.begin(), values.end(), [&](int v) { return v == 0 || v < -high || v > high; });
    };
    if (outside(seconds, 0, 59) || outside(minutes, 0, 59) || outside(hours, 0, 23) || outside(months, 1, 12)
        || outsideSigned(monthDays, 31) || outsideSigned(yearDays, 366) || outsideSigned(weeks, 53))
        return never;
    const int interval = std::max<int>(1, r.interval);
    if (r.freq == ICAL_SECONDLY_RECURRENCE || r.freq == ICAL_MINUTELY_RECURRENCE || r.freq == ICAL_HOURLY_RECURRENCE) {
        if (!monthDays.empty() || !yearDays.empty() || !weeks.empty() || !months.empty() || !positions.empty())
            return QStringLiteral("a repeating event whose rule is too costly to follow");
        const qint64 unit = r.freq == ICAL_SECONDLY_RECURRENCE ? 1 : r.freq == ICAL_MINUTELY_RECURRENCE ? 60 : 3600;
        const qint64 step = unit * interval;
        const qint64 perDay = std::max<qint64>(1, 86400 / step);
        qint64 weekdayGap = 0;
        if (!days.empty()) {
            bool wanted[8] = {};
            for (int d : days) {
                if (icalrecurrencetype_day_position(short(d)) != 0)
                    return QStringLiteral("a repeating event whose rule is too costly to follow");
                wanted[icalrecurrencetype_day_day_of_week(short(d))] = true;
            }
            // The candidates' places in the week repeat after `period` steps.
            constexpr qint64 week = 7 * 86400;
            const qint64 period = week / std::gcd(step % week == 0 ? week : step % week, week);
            const qint64 first = (icaltime_day_of_week(start) - 1) * 86400 + start.hour * 3600 + start.minute * 60
                                 + start.second;
            qint64 lastHit = -1, firstHit = -1;
            for (qint64 k = 0; k < period; ++k) {
                const qint64 at = (first + (k * (step % week)) % week) % week;
                if (!wanted[1 + at / 86400])
                    continue;
                if (firstHit < 0)
                    firstHit = k;
                else
                    weekdayGap = std::max(weekdayGap, k - lastHit);
                lastHit = k;
            }
            if (firstHit < 0)
                return never;
            weekdayGap = std::max(weekdayGap, period - lastHit + firstHit);
        }
        // A day's worth of candidates covers any time-of-day limit.
        *gap = weekdayGap + (seconds.empty() && minutes.empty() && hours.empty() ? 1 : perDay);
        return {};
    }
    if (!months.empty() && !monthDays.empty()) {
        static constexpr int longest[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool any = false;
        for (int m : months)
            for (int d : monthDays)
                any = any || std::abs(d) <= longest[m];
        if (!any)
            return never;
    }
    if (r.freq == ICAL_DAILY_RECURRENCE && interval % 7 == 0 && !days.empty() && monthDays.empty()
        && yearDays.empty() && months.empty()) {
        const int weekday = icaltime_day_of_week(start);
        if (std::none_of(days.begin(), days.end(),
                         [&](int d) { return icalrecurrencetype_day_day_of_week(short(d)) == weekday; }))
            return never;
    }
    return {};
}

// Walks the master's rule from its start, or from near `from` when the rule has no count.
// False when the walk stopped before the rule ended: the rule is beyond the bounds, the read's
// work ran out, or the walk reached its own cap.
template <class Visit>
bool walkRule(const Series& series, std::optional<Date> from, Visit visit)
{
    icalproperty* p = icalcomponent_get_first_property(series.master, ICAL_RRULE_PROPERTY);
    if (!p)
        return true;
    if (!series.ruleProblem.isEmpty())
        return false;
    const icaltimetype start = icalcomponent_get_dtstart(series.master);
    struct icalrecurrencetype rule = icalproperty_get_rrule(p);
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    if (!it)
        return true;
    if (from && rule.count == 0) {
        const Date jump = from->addingSeconds(-series.length - 2 * 86400.0);
        if (jump > series.start) {
            icaltimetype jumpTime = fromDate(jump, zoneOf(start), start.is_date);
            jumpTime.zone = start.zone;
            icalrecur_iterator_set_start(it, jumpTime);
        }
    }
    const qint64 gap = std::max<qint64>(1, series.candidateGap);
    const qint64 cap = std::min<qint64>(maxOccurrencesPerRead, std::max<qint64>(1, maxCandidatesPerWalk / gap));
    bool complete = false;
    for (qint64 walked = 0; walked < cap; ++walked) {
        if (t_readWork && !t_readWork->charge(gap))
            break;
        icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t)) {
            complete = true;
            break;
        }
        t.zone = start.zone;
        t.is_date = start.is_date;
        if (!visit(toDate(t))) {
            complete = true;
            break;
        }
    }
    icalrecur_iterator_free(it);
    return complete;
}

// The extra occurrences (RDATE) of an event, in order.
std::vector<Date> extraSlotsOf(Component* master)
{
    std::vector<Date> out;
    Component* calendar = topOf(master);
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        const struct icaldatetimeperiodtype value = icalproperty_get_rdate(p);
        const icaltimetype t = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        if (auto date = zonedTimeOf(calendar, p, t))
            out.push_back(*date);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

LocalZoneScope::LocalZoneScope() : m_previous(t_pinnedZone) { t_pinnedZone = lookUpLocalZone(); }

ReadWork::ReadWork(qint64 limit) : m_limit(limit), m_previous(t_readWork) { t_readWork = this; }

ReadWork::~ReadWork() { t_readWork = m_previous; }

bool ReadWork::charge(qint64 candidates)
{
    m_spent += candidates;
    const bool outerLeft = !m_previous || m_previous->charge(candidates);
    return !exhausted() && outerLeft;
}

ReadWork* ReadWork::current() { return t_readWork; }

LocalZoneScope::~LocalZoneScope() { t_pinnedZone = static_cast<icaltimezone*>(m_previous); }

QString identifierFor(const QString& calendarId, const QString& uid, std::optional<Date> slot, bool slotIsDate,
                      const QString& fileTag)
{
    QString id = calendarId + QLatin1Char('/') + uid;
    if (!fileTag.isEmpty())
        id += QStringLiteral("/FILE=") + fileTag;
    if (!slot)
        return id;
    const icaltimetype t = slotIsDate ? fromDate(*slot, localZone(), true) : fromDate(*slot, utcZone(), false);
    return id + QStringLiteral("/RID=") + QString::fromUtf8(icaltime_as_ical_string(t));
}

std::optional<ParsedIdentifier> parseIdentifier(const QString& identifier)
{
    const qsizetype slash = identifier.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return std::nullopt;
    ParsedIdentifier parsed;
    parsed.calendarId = identifier.left(slash);
    QString rest = identifier.mid(slash + 1);
    const qsizetype rid = rest.lastIndexOf(QStringLiteral("/RID="));
    if (rid >= 0) {
        parsed.rid = rest.mid(rid + 5);
        rest.truncate(rid);
    }
    const qsizetype file = rest.lastIndexOf(QStringLiteral("/FILE="));
    if (file >= 0) {
        parsed.fileTag = rest.mid(file + 6);
        rest.truncate(file);
    }
    if (rest.isEmpty())
        return std::nullopt;
    parsed.uid = rest;
    return parsed;
}

namespace {

bool startsWithNoCase(const char* line, qsizetype length, const char* prefix)
{
    const qsizetype n = qsizetype(std::strlen(prefix));
    return length >= n && qstrnicmp(line, prefix, n) == 0;
}

// One pass over the text before the parser sees it: refuses nesting beyond the bound, counts
// the components the text opens, and folds very long lines.
struct PreparedText {
    QByteArray text;
    qint64 opened = 0;
    QString problem;
};

PreparedText prepareText(const QByteArray& raw)
{
    PreparedText out;
    out.text.reserve(raw.size() + raw.size() / 256 + 16);
    int depth = 0;
    qsizetype at = 0;
    while (at < raw.size()) {
        qsizetype end = raw.indexOf('\n', at);
        const qsizetype next = end < 0 ? raw.size() : end + 1;
        if (end < 0)
            end = raw.size();
        qsizetype length = end - at;
        if (length > 0 && raw[at + length - 1] == '\r')
            --length;
        const char* line = raw.constData() + at;
        if (startsWithNoCase(line, length, "BEGIN:")) {
            ++out.opened;
            if (++depth > maxNesting) {
                out.problem = QStringLiteral("nested deeper than a calendar can be");
                return out;
            }
        } else if (startsWithNoCase(line, length, "END:")) {
            depth = std::max(0, depth - 1);
        }
        if (length <= longLine) {
            out.text.append(line, length);
        } else {
            for (qsizetype chunk = 0; chunk < length; chunk += foldedChunk) {
                if (chunk > 0)
                    out.text.append("\r\n ", 3);
                out.text.append(line + chunk, std::min(foldedChunk, length - chunk));
            }
        }
        out.text.append("\r\n", 2);
        at = next;
    }
    return out;
}

// The components a rewrite would write: the parser keeps some it does not know in its tree
// but never writes them out.
qint64 componentsWritten(Component* c)
{
    char* text = icalcomponent_as_ical_string_r(c);
    qint64 count = 0;
    for (const char* at = text; at && *at;) {
        if (qstrnicmp(at, "BEGIN:", 6) == 0)
            ++count;
        const char* end = std::strchr(at, '\n');
        at = end ? end + 1 : nullptr;
    }
    icalmemory_free_buffer(text);
    return count;
}

// Time zones whose observances repeat more often than yearly, or list too many dates, would
// keep the library expanding them for ever.
QString zoneProblemOf(Component* calendar, QSet<QByteArray>* defined)
{
    for (Component* zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        if (icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY))
            if (const char* text = icalproperty_get_tzid(id))
                defined->insert(QByteArray(text));
        int observances = 0;
        int dates = 0;
        for (Component* o = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); o;
             o = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
            if (++observances > maxZoneObservances)
                return QStringLiteral("a time zone with too many changes");
            for (icalproperty* rule = icalcomponent_get_first_property(o, ICAL_RRULE_PROPERTY); rule;
                 rule = icalcomponent_get_next_property(o, ICAL_RRULE_PROPERTY))
                if (icalproperty_get_rrule(rule).freq != ICAL_YEARLY_RECURRENCE)
                    return QStringLiteral("a time zone whose changes repeat more often than yearly");
            dates += icalcomponent_count_properties(o, ICAL_RDATE_PROPERTY);
            if (dates > maxZoneDates)
                return QStringLiteral("a time zone with too many changes");
        }
    }
    return {};
}

// Takes every TZID the file neither defines nor finds in the system's zone list off its
// property, so that nothing ever looks it up (the library would take it for a file name).
// Answers the first such name.
QByteArray dropUnknownZones(Component* c, const QSet<QByteArray>& defined)
{
    QByteArray first;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        icalparameter* tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
        if (!tz)
            continue;
        const QByteArray name(icalparameter_get_tzid(tz) ? icalparameter_get_tzid(tz) : "");
        if (defined.contains(name) || systemZoneNames().contains(name))
            continue;
        icalproperty_remove_parameter_by_kind(p, ICAL_TZID_PARAMETER);
        if (first.isEmpty())
            first = name.isEmpty() ? QByteArray("(empty)") : name;
    }
    for (Component* inner = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); inner;
         inner = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        const QByteArray found = dropUnknownZones(inner, defined);
        if (first.isEmpty())
            first = found;
    }
    return first;
}

} // namespace

Component* parseCalendar(const QByteArray& text, QString* reason, QString* notWhole)
{
    if (text.size() > maxFileBytes) {
        *reason = QStringLiteral("larger than %1 MB").arg(maxFileBytes / (1024 * 1024));
        return nullptr;
    }
    const PreparedText prepared = prepareText(text);
    if (!prepared.problem.isEmpty()) {
        *reason = prepared.problem;
        return nullptr;
    }
    Component* c = icalparser_parse_string(prepared.text.constData());
    if (!c) {
        *reason = QStringLiteral("not iCalendar text");
        return nullptr;
    }
    if (icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT) {
        icalcomponent_free(c);
        *reason = QStringLiteral("no calendar object");
        return nullptr;
    }
    QSet<QByteArray> defined;
    if (const QString problem = zoneProblemOf(c, &defined); !problem.isEmpty()) {
        icalcomponent_free(c);
        *reason = problem;
        return nullptr;
    }
    const QByteArray unknownZone = dropUnknownZones(c, defined);
    if (notWhole) {
        notWhole->clear();
        if (componentsWritten(c) < prepared.opened)
            *notWhole = QStringLiteral("holds parts the planner cannot keep");
        else if (!unknownZone.isEmpty())
            *notWhole = QStringLiteral("names the time zone %1, which is not known here").arg(QString::fromUtf8(unknownZone));
    }
    return c;
}

QByteArray serialise(Component* calendar)
{
    char* text = icalcomponent_as_ical_string_r(calendar);
    QByteArray out(text ? text : "");
    icalmemory_free_buffer(text);
    return out;
}

void freeComponent(Component* component)
{
    if (component)
        icalcomponent_free(component);
}

bool hasParseErrors(Component* calendar) { return icalcomponent_count_errors(calendar) > 0; }

bool holdsItems(Component* calendar)
{
    for (Component* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
        if (icalcomponent_isa(c) != ICAL_VTIMEZONE_COMPONENT)
            return true;
    return false;
}

std::vector<Series> seriesOf(Component* calendar)
{
    std::vector<Series> out;
    QHash<QString, size_t> indexOfUid;
    for (Component* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const char* uid = icalcomponent_get_uid(c);
        if (!uid || !*uid || !icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY))
            continue; // cannot be named; left as it is in the file
        const QString key = QString::fromUtf8(uid);
        auto index = indexOfUid.constFind(key);
        if (index == indexOfUid.cend()) {
            index = indexOfUid.insert(key, out.size());
            out.push_back(Series(key, nullptr));
        }
        Series& series = out[*index];
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            series.overrides.push_back(c);
        else if (!series.master)
            series.master = c;
    }
    for (Series& s : out) {
        if (!s.master)
            continue;
        const auto [start, end] = timesOf(s.master);
        s.start = start;
        s.length = std::max(0.0, end.secondsSince(start));
        s.isAllDay = icalcomponent_get_dtstart(s.master).is_date != 0;
        s.extraSlots = extraSlotsOf(s.master);
        icalproperty* rule = icalcomponent_get_first_property(s.master, ICAL_RRULE_PROPERTY);
        s.isRecurring = rule != nullptr || !s.extraSlots.empty();
        Date last = s.start;
        if (!s.extraSlots.empty())
            last = std::max(last, s.extraSlots.back());
        if (!rule) {
            s.lastEnd = std::max(end, last.addingSeconds(s.length));
            continue;
        }
        const struct icalrecurrencetype r = icalproperty_get_rrule(rule);
        s.ruleProblem = ruleProblemOf(r, icalcomponent_get_dtstart(s.master), &s.candidateGap);
        if (s.ruleProblem.isEmpty() && (r.count > 0 || !icaltime_is_null_time(r.until))) {
            const bool complete = walkRule(s, std::nullopt, [&](Date occurrence) {
                last = std::max(last, occurrence);
                return true;
            });
            // A walk cut short leaves the series open: reads then walk near the days they ask for.
            if (complete)
                s.lastEnd = last.addingSeconds(s.length);
        }
    }
    return out;
}

namespace {
CalendarStoreEvent describe(const Series& series, Component* c, Date start, Date end, std::optional<Date> slot,
                            const ExpandContext& context);

CalendarStoreEvent eventOf(const Series& series, Component* c, Date start, Date end, std::optional<Date> slot,
                           const ExpandContext& context)
{
    if (c != series.master)
        return describe(series, c, start, end, slot, context);
    if (!series.masterPrototype || series.masterPrototype->calendarId != context.calendarId
        || series.prototypeTag != context.fileTag) {
        series.masterPrototype = describe(series, c, start, end, slot, context);
        series.prototypeTag = context.fileTag;
    }
    CalendarStoreEvent e = *series.masterPrototype;
    e.start = start;
    e.end = end;
    e.occurrenceDate = slot.value_or(start);
    return e;
}

CalendarStoreEvent describe(const Series& series, Component* c, Date start, Date end, std::optional<Date> slot,
                            const ExpandContext& context)
{
    CalendarStoreEvent e;
    const bool detached = c != series.master;
    e.identifier = identifierFor(context.calendarId, series.uid, detached ? slot : std::nullopt,
                                 detached && ridIsDate(c), context.fileTag);
    const auto summary = textProperty(c, ICAL_SUMMARY_PROPERTY);
    e.hasTitle = summary.has_value();
    e.title = summary.value_or(QString());
    e.start = start;
    e.end = end;
    e.isAllDay = icalcomponent_get_dtstart(c).is_date != 0;
    e.externalIdentifier = series.uid;
    e.isDetached = detached;
    e.calendarId = context.calendarId;
    e.location = textProperty(c, ICAL_LOCATION_PROPERTY);
    e.url = textProperty(c, ICAL_URL_PROPERTY);
    e.notes = textProperty(c, ICAL_DESCRIPTION_PROPERTY);
    e.isRecurring = series.isRecurring;
    e.isDeclined = declinedBy(c, context.ownerAddresses);
    e.occurrenceDate = slot.value_or(start);
    e.alarmOffsets = alarmsOf(c);
    e.otherAlarmCount = otherAlarmsOf(c);
    e.attendees = attendeesOf(c);
    e.recurrenceRule = ruleTextOf(series.master);
    return e;
}

void expandOverrides(const Series& series, Date from, Date to, const ExpandContext& context,
                     const std::set<std::int64_t>& excluded, std::vector<CalendarStoreEvent>& out)
{
    for (Component* o : series.overrides) {
        const auto slot = ridOf(o);
        if (!slot || excluded.count(wholeSeconds(*slot)))
            continue;
        const auto [start, end] = timesOf(o);
        if (overlaps(start, end, from, to))
            out.push_back(eventOf(series, o, start, end, slot, context));
    }
}
} // namespace

QString expand(const Series& series, Date from, Date to, const ExpandContext& context,
               std::vector<CalendarStoreEvent>& out)
{
    if (!series.master) {
        expandOverrides(series, from, to, context, {}, out);
        return {};
    }
    if (!series.isRecurring) {
        const Date end = series.start.addingSeconds(series.length);
        if (overlaps(series.start, end, from, to))
            out.push_back(eventOf(series, series.master, series.start, end, std::nullopt, context));
        return {};
    }
    if (!series.excludedSlots) {
        series.excludedSlots = exclusionsOf(series);
        series.changedSlots.emplace();
        for (Component* o : series.overrides)
            if (auto slot = ridOf(o))
                series.changedSlots->insert(wholeSeconds(*slot));
    }
    const std::set<std::int64_t>& excluded = *series.excludedSlots;
    const std::set<std::int64_t>& changed = *series.changedSlots;
    // One series may fill a day only so far; a rule that repeats every second or minute is no
    // plan to show.
    const double days = std::max(1.0, std::ceil(to.secondsSince(from) / 86400.0));
    const qint64 most = qint64(days * maxOccurrencesPerSeriesPerDay);
    const size_t before = out.size();
    std::set<std::int64_t> produced;
    bool tooMany = false;
    auto take = [&](Date occurrence) {
        const std::int64_t key = wholeSeconds(occurrence);
        const Date end = occurrence.addingSeconds(series.length);
        if (excluded.count(key) || changed.count(key) || !overlaps(occurrence, end, from, to) || !produced.insert(key).second)
            return;
        if (qint64(out.size() - before) >= most) {
            tooMany = true;
            return;
        }
        out.push_back(eventOf(series, series.master, occurrence, end, occurrence, context));
    };
    const bool mayReach = series.start < to && (!series.lastEnd || *series.lastEnd > from || series.length == 0);
    if (mayReach && icalcomponent_get_first_property(series.master, ICAL_RRULE_PROPERTY)) {
        const bool complete = walkRule(series, from, [&](Date occurrence) {
            if (occurrence >= to || tooMany)
                return false;
            take(occurrence);
            return true;
        });
        if (!complete && !tooMany) {
            out.resize(before);
            if (!series.ruleProblem.isEmpty())
                return series.ruleProblem;
            return QStringLiteral("a repeating event that takes too long to follow");
        }
    } else if (mayReach) {
        take(series.start); // without a rule the start is the first occurrence
    }
    for (const Date slot : series.extraSlots)
        take(slot);
    if (tooMany) {
        out.resize(before);
        return QStringLiteral("a repeating event that repeats more often than a day can show");
    }
    expandOverrides(series, from, to, context, excluded, out);
    return {};
}

std::optional<CalendarStoreEvent> occurrenceOf(const Series& series, const std::optional<QString>& rid,
                                               const ExpandContext& context)
{
    if (rid) {
        const QString wanted = identifierFor(context.calendarId, series.uid, std::nullopt, false, context.fileTag)
                               + QStringLiteral("/RID=") + *rid;
        for (Component* o : series.overrides) {
            const auto slot = ridOf(o);
            if (!slot || identifierFor(context.calendarId, series.uid, slot, ridIsDate(o), context.fileTag) != wanted)
                continue;
            const auto [start, end] = timesOf(o);
            return eventOf(series, o, start, end, slot, context);
        }
        return std::nullopt;
    }
    if (!series.master)
        return std::nullopt;
    std::optional<Date> first;
    const std::set<std::int64_t> excluded = series.isRecurring ? exclusionsOf(series) : std::set<std::int64_t>{};
    if (series.isRecurring) {
        if (icalcomponent_get_first_property(series.master, ICAL_RRULE_PROPERTY)) {
            walkRule(series, std::nullopt, [&](Date occurrence) {
                if (excluded.count(wholeSeconds(occurrence)))
                    return true;
                first = occurrence;
                return false;
            });
        } else if (!excluded.count(wholeSeconds(series.start))) {
            first = series.start;
        }
        for (const Date slot : series.extraSlots)
            if (!excluded.count(wholeSeconds(slot)) && (!first || slot < *first))
                first = slot;
    }
    const Date start = first.value_or(series.start);
    return eventOf(series, series.master, start, start.addingSeconds(series.length),
                   series.isRecurring ? std::optional<Date>(start) : std::nullopt, context);
}

// ---- Writes -------------------------------------------------------------------------------

namespace {
void stampChange(Component* c)
{
    const icaltimetype now = icaltime_current_time_with_zone(utcZone());
    removeProperties(c, ICAL_DTSTAMP_PROPERTY);
    icalcomponent_add_property(c, icalproperty_new_dtstamp(now));
    removeProperties(c, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(c, icalproperty_new_lastmodified(now));
    int sequence = 0;
    if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_SEQUENCE_PROPERTY))
        sequence = icalproperty_get_sequence(p);
    removeProperties(c, ICAL_SEQUENCE_PROPERTY);
    icalcomponent_add_property(c, icalproperty_new_sequence(sequence + 1));
}

void setAlarms(Component* c, const std::vector<int>& offsets)
{
    while (Component* a = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT)) {
        icalcomponent_remove_component(c, a);
        icalcomponent_free(a);
    }
    for (int offset : offsets) {
        Component* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        struct icaltriggertype trigger = icaltriggertype_from_int(offset);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_description("Reminder"));
        icalcomponent_add_component(c, alarm);
    }
}

void removeOverrideAt(Series& series, Component* calendar, Date slot)
{
    for (auto it = series.overrides.begin(); it != series.overrides.end();) {
        const auto rid = ridOf(*it);
        if (rid && wholeSeconds(*rid) == wholeSeconds(slot)) {
            icalcomponent_remove_component(calendar, *it);
            icalcomponent_free(*it);
            it = series.overrides.erase(it);
        } else {
            ++it;
        }
    }
}
} // namespace

QString applyFields(Series& series, Component* calendar, Component* event, const CalendarEventFields& fields,
                    bool writesRule)
{
    Q_UNUSED(series);
    Q_UNUSED(calendar);
    if (fields.end < fields.start)
        return QStringLiteral("the event ends before it starts");
    std::optional<struct icalrecurrencetype> rule;
    if (writesRule && fields.recurrenceRule) {
        rule = icalrecurrencetype_from_string(fields.recurrenceRule->toUtf8().constData());
        if (rule->freq == ICAL_NO_RECURRENCE)
            return QStringLiteral("the repeat rule is not valid");
    }
    const WriteZone zone = writeZoneOf(event);
    removeProperties(event, ICAL_DURATION_PROPERTY);
    if (fields.isAllDay) {
        const icaltimetype start = fromDate(fields.start, nullptr, true);
        icaltimetype end = fromDate(fields.end, nullptr, true);
        if (icaltime_compare_date_only(end, start) <= 0) {
            end = start;
            icaltime_adjust(&end, 1, 0, 0, 0);
        }
        setTimeProperty(event, ICAL_DTSTART_PROPERTY, start, {});
        setTimeProperty(event, ICAL_DTEND_PROPERTY, end, {});
    } else {
        setTimeProperty(event, ICAL_DTSTART_PROPERTY, fromDate(fields.start, zone.zone, false), zone.tzid);
        setTimeProperty(event, ICAL_DTEND_PROPERTY, fromDate(fields.end, zone.zone, false), zone.tzid);
    }
    setTextProperty(event, ICAL_SUMMARY_PROPERTY, fields.title);
    setTextProperty(event, ICAL_LOCATION_PROPERTY, fields.location);
    setTextProperty(event, ICAL_URL_PROPERTY, fields.url);
    setTextProperty(event, ICAL_DESCRIPTION_PROPERTY, fields.notes);
    if (fields.replacesAlarms)
        setAlarms(event, fields.alarmOffsets);
    if (writesRule) {
        removeProperties(event, ICAL_RRULE_PROPERTY);
        if (rule)
            icalcomponent_add_property(event, icalproperty_new_rrule(*rule));
        else
            removeProperties(event, ICAL_EXDATE_PROPERTY);
    }
    stampChange(event);
    return {};
}

Component* newCalendarWithEvent(const QString& uid, const CalendarEventFields& fields, QString* error)
{
    Component* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Tev//Planner//EN"));
    Component* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_component(calendar, event);
    Series series(uid, event);
    // A new event has no alarms of its own to keep.
    CalendarEventFields written = fields;
    written.replacesAlarms = true;
    *error = applyFields(series, calendar, event, written, true);
    if (!error->isEmpty()) {
        icalcomponent_free(calendar);
        return nullptr;
    }
    return calendar;
}

Component* overrideFor(Series& series, Component* calendar, Date slot)
{
    for (Component* o : series.overrides)
        if (auto rid = ridOf(o); rid && wholeSeconds(*rid) == wholeSeconds(slot))
            return o;
    Component* copy = icalcomponent_new_clone(series.master);
    for (auto kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY, ICAL_EXRULE_PROPERTY})
        removeProperties(copy, kind);
    const icaltimetype start = icalcomponent_get_dtstart(series.master);
    const QByteArray tzid = tzidOf(series.master);
    icaltimetype rid = fromDate(slot, start.is_date ? nullptr : zoneOf(start), start.is_date);
    setTimeProperty(copy, ICAL_RECURRENCEID_PROPERTY, rid, tzid);
    icalcomponent_add_component(calendar, copy);
    series.overrides.push_back(copy);
    return copy;
}

void excludeSlot(Series& series, Component* calendar, Date slot)
{
    removeOverrideAt(series, calendar, slot);
    const icaltimetype start = icalcomponent_get_dtstart(series.master);
    addTimeProperty(series.master, ICAL_EXDATE_PROPERTY,
                    fromDate(slot, start.is_date ? nullptr : zoneOf(start), start.is_date), tzidOf(series.master));
    stampChange(series.master);
}

void dropExtraSlots(Component* event, Date slot, bool before)
{
    Component* calendar = topOf(event);
    std::vector<icalproperty*> dropped;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const struct icaldatetimeperiodtype value = icalproperty_get_rdate(p);
        const icaltimetype t = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        if (auto date = zonedTimeOf(calendar, p, t); date && ((*date < slot) == before))
            dropped.push_back(p);
    }
    for (icalproperty* p : dropped) {
        icalcomponent_remove_property(event, p);
        icalproperty_free(p);
    }
}

void endBefore(Series& series, Component* calendar, Date slot)
{
    dropExtraSlots(series.master, slot, false);
    if (icalproperty* p = icalcomponent_get_first_property(series.master, ICAL_RRULE_PROPERTY)) {
        const icaltimetype start = icalcomponent_get_dtstart(series.master);
        struct icalrecurrencetype rule = icalproperty_get_rrule(p);
        rule.count = 0;
        rule.until = start.is_date ? fromDate(slot.addingSeconds(-86400), nullptr, true)
                                   : fromDate(slot.addingSeconds(-1), utcZone(), false);
        icalproperty_set_rrule(p, rule);
    }
    Component* top = calendar;
    std::vector<icalproperty*> late;
    for (icalproperty* x = icalcomponent_get_first_property(series.master, ICAL_EXDATE_PROPERTY); x;
         x = icalcomponent_get_next_property(series.master, ICAL_EXDATE_PROPERTY))
        if (auto date = exdateOf(top, x); date && *date >= slot)
            late.push_back(x);
    for (icalproperty* x : late) {
        icalcomponent_remove_property(series.master, x);
        icalproperty_free(x);
    }
    for (auto it = series.overrides.begin(); it != series.overrides.end();) {
        const auto rid = ridOf(*it);
        if (rid && *rid >= slot) {
            icalcomponent_remove_component(calendar, *it);
            icalcomponent_free(*it);
            it = series.overrides.erase(it);
        } else {
            ++it;
        }
    }
    stampChange(series.master);
}

void removeSeries(Series& series, Component* calendar)
{
    for (Component* o : series.overrides) {
        icalcomponent_remove_component(calendar, o);
        icalcomponent_free(o);
    }
    series.overrides.clear();
    if (series.master) {
        icalcomponent_remove_component(calendar, series.master);
        icalcomponent_free(series.master);
        series.master = nullptr;
    }
}

Component* copyAsNewSeries(const Series& series, const QString& uid)
{
    Component* copy = icalcomponent_new_clone(series.master);
    removeProperties(copy, ICAL_UID_PROPERTY);
    icalcomponent_add_property(copy, icalproperty_new_uid(uid.toUtf8().constData()));
    removeProperties(copy, ICAL_EXDATE_PROPERTY);
    removeProperties(copy, ICAL_SEQUENCE_PROPERTY);
    return copy;
}

int occurrencesBefore(const Series& series, Date slot)
{
    int count = 0;
    if (!icalcomponent_get_first_property(series.master, ICAL_RRULE_PROPERTY)) {
        count = series.start < slot ? 1 : 0;
        for (const Date extra : series.extraSlots)
            if (extra < slot && extra != series.start)
                ++count;
        return count;
    }
    walkRule(series, std::nullopt, [&](Date occurrence) {
        if (occurrence >= slot)
            return false;
        ++count;
        return true;
    });
    return count;
}

} // namespace tev::ics
