#include "Platform/Calendar/IcsEvent.h"

#include "Platform/Foundation/TimeZone.h"

#include <QDateTime>
#include <QTimeZone>
#include <libical/ical.h>

#include <cmath>
#include <set>

namespace tev::ics {

namespace {

// Repeating series are cut off here so that a rule without end cannot run away.
constexpr int maxOccurrencesPerRead = 200000;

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
        zone = icaltimezone_get_builtin_timezone(id.toUtf8().constData());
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
            zone = icaltimezone_get_builtin_timezone(tzid);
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

// Walks the master's rule from its start, or from near `from` when the rule has no count.
template <class Visit>
void walkRule(const Series& series, std::optional<Date> from, Visit visit)
{
    icalproperty* p = icalcomponent_get_first_property(series.master, ICAL_RRULE_PROPERTY);
    if (!p)
        return;
    const icaltimetype start = icalcomponent_get_dtstart(series.master);
    struct icalrecurrencetype rule = icalproperty_get_rrule(p);
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    if (!it)
        return;
    if (from && rule.count == 0) {
        const Date jump = from->addingSeconds(-series.length - 2 * 86400.0);
        if (jump > series.start) {
            icaltimetype jumpTime = fromDate(jump, zoneOf(start), start.is_date);
            jumpTime.zone = start.zone;
            icalrecur_iterator_set_start(it, jumpTime);
        }
    }
    int guard = 0;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && guard < maxOccurrencesPerRead;
         t = icalrecur_iterator_next(it), ++guard) {
        t.zone = start.zone;
        t.is_date = start.is_date;
        if (!visit(toDate(t)))
            break;
    }
    icalrecur_iterator_free(it);
}

} // namespace

LocalZoneScope::LocalZoneScope() : m_previous(t_pinnedZone) { t_pinnedZone = lookUpLocalZone(); }

LocalZoneScope::~LocalZoneScope() { t_pinnedZone = static_cast<icaltimezone*>(m_previous); }

QString identifierFor(const QString& calendarId, const QString& uid, std::optional<Date> slot, bool slotIsDate)
{
    QString id = calendarId + QLatin1Char('/') + uid;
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
    if (rest.isEmpty())
        return std::nullopt;
    parsed.uid = rest;
    return parsed;
}

Component* parseCalendar(const QByteArray& text, QString* reason)
{
    Component* c = icalparser_parse_string(text.constData());
    if (!c) {
        *reason = QStringLiteral("not iCalendar text");
        return nullptr;
    }
    if (icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT) {
        icalcomponent_free(c);
        *reason = QStringLiteral("no calendar object");
        return nullptr;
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

int eventCount(Component* calendar) { return icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT); }

std::vector<Series> seriesOf(Component* calendar)
{
    std::vector<Series> out;
    for (Component* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const char* uid = icalcomponent_get_uid(c);
        if (!uid || !*uid || !icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY))
            continue; // cannot be named; left as it is in the file
        const QString key = QString::fromUtf8(uid);
        auto it = std::find_if(out.begin(), out.end(), [&](const Series& s) { return s.uid == key; });
        if (it == out.end()) {
            out.push_back(Series(key, nullptr));
            it = out.end() - 1;
        }
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            it->overrides.push_back(c);
        else if (!it->master)
            it->master = c;
    }
    for (Series& s : out) {
        if (!s.master)
            continue;
        const auto [start, end] = timesOf(s.master);
        s.start = start;
        s.length = std::max(0.0, end.secondsSince(start));
        s.isAllDay = icalcomponent_get_dtstart(s.master).is_date != 0;
        icalproperty* rule = icalcomponent_get_first_property(s.master, ICAL_RRULE_PROPERTY);
        s.isRecurring = rule != nullptr;
        if (!rule) {
            s.lastEnd = end;
        } else {
            const struct icalrecurrencetype r = icalproperty_get_rrule(rule);
            if (r.count > 0 || !icaltime_is_null_time(r.until)) {
                Date last = s.start;
                walkRule(s, std::nullopt, [&](Date occurrence) {
                    last = occurrence;
                    return true;
                });
                s.lastEnd = last.addingSeconds(s.length);
            }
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
    if (!series.masterPrototype || series.masterPrototype->calendarId != context.calendarId)
        series.masterPrototype = describe(series, c, start, end, slot, context);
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
                                 detached && ridIsDate(c));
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

void expand(const Series& series, Date from, Date to, const ExpandContext& context, std::vector<CalendarStoreEvent>& out)
{
    if (!series.master) {
        expandOverrides(series, from, to, context, {}, out);
        return;
    }
    if (!series.isRecurring) {
        const Date end = series.start.addingSeconds(series.length);
        if (overlaps(series.start, end, from, to))
            out.push_back(eventOf(series, series.master, series.start, end, std::nullopt, context));
        return;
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
    const bool mayReach = series.start < to && (!series.lastEnd || *series.lastEnd > from || series.length == 0);
    if (mayReach) {
        walkRule(series, from, [&](Date occurrence) {
            if (occurrence >= to)
                return false;
            const std::int64_t key = wholeSeconds(occurrence);
            const Date end = occurrence.addingSeconds(series.length);
            if (!excluded.count(key) && !changed.count(key) && overlaps(occurrence, end, from, to))
                out.push_back(eventOf(series, series.master, occurrence, end, occurrence, context));
            return true;
        });
    }
    expandOverrides(series, from, to, context, excluded, out);
}

std::optional<CalendarStoreEvent> occurrenceOf(const Series& series, const std::optional<QString>& rid,
                                               const ExpandContext& context)
{
    if (rid) {
        for (Component* o : series.overrides) {
            const auto slot = ridOf(o);
            if (!slot || identifierFor(context.calendarId, series.uid, slot, ridIsDate(o))
                             != identifierFor(context.calendarId, series.uid, std::nullopt, false)
                                    + QStringLiteral("/RID=") + *rid)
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
        walkRule(series, std::nullopt, [&](Date occurrence) {
            if (excluded.count(wholeSeconds(occurrence)))
                return true;
            first = occurrence;
            return false;
        });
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

void endBefore(Series& series, Component* calendar, Date slot)
{
    icalproperty* p = icalcomponent_get_first_property(series.master, ICAL_RRULE_PROPERTY);
    if (!p)
        return;
    const icaltimetype start = icalcomponent_get_dtstart(series.master);
    struct icalrecurrencetype rule = icalproperty_get_rrule(p);
    rule.count = 0;
    rule.until = start.is_date ? fromDate(slot.addingSeconds(-86400), nullptr, true)
                               : fromDate(slot.addingSeconds(-1), utcZone(), false);
    icalproperty_set_rrule(p, rule);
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
    walkRule(series, std::nullopt, [&](Date occurrence) {
        if (occurrence >= slot)
            return false;
        ++count;
        return true;
    });
    return count;
}

} // namespace tev::ics
