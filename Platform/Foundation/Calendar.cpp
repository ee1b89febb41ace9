#include "Platform/Foundation/Calendar.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/IcuSupport.h"

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace tev {

using icusupport::fromUDate;
using icusupport::fromUnicode;
using icusupport::toUDate;

namespace {

// Proleptic Gregorian civil dates <-> day numbers (days since 1970-01-01); used for walking
// days without asking ICU, which only turns (date, wall time) into instants.
std::int64_t calendarDaysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct CivilDay {
    int year;
    int month;
    int day;
};

CivilDay calendarCivilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(y + (m <= 2)), m, d};
}

int weekdayOfDays(std::int64_t days) // 1 = Sunday
{
    const std::int64_t w = (days % 7 + 7 + 4) % 7; // 1970-01-01 was a Thursday
    return static_cast<int>(w) + 1;
}

int calendarDaysInMonth(int year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return lengths[month - 1];
}

// Sub-millisecond share of an instant, which ICU's integer millisecond field drops.
double subMilliseconds(Date date)
{
    const double ms = toUDate(date);
    return ms - std::floor(ms);
}

Date addSubMilliseconds(double udate, double fraction)
{
    return fromUDate(udate + fraction);
}

UCalendarDateFields icuField(CalendarComponent component)
{
    switch (component) {
    case CalendarComponent::era: return UCAL_ERA;
    case CalendarComponent::year: return UCAL_YEAR;
    case CalendarComponent::month: return UCAL_MONTH;
    case CalendarComponent::day: return UCAL_DATE;
    case CalendarComponent::hour: return UCAL_HOUR_OF_DAY;
    case CalendarComponent::minute: return UCAL_MINUTE;
    case CalendarComponent::second: return UCAL_SECOND;
    case CalendarComponent::nanosecond: return UCAL_MILLISECOND;
    case CalendarComponent::weekday: return UCAL_DAY_OF_WEEK;
    case CalendarComponent::weekdayOrdinal: return UCAL_DAY_OF_WEEK_IN_MONTH;
    case CalendarComponent::weekOfMonth: return UCAL_WEEK_OF_MONTH;
    case CalendarComponent::weekOfYear: return UCAL_WEEK_OF_YEAR;
    case CalendarComponent::yearForWeekOfYear: return UCAL_YEAR_WOY;
    }
    return UCAL_DATE;
}

constexpr CalendarComponent allComponents[] = {
    CalendarComponent::era,         CalendarComponent::year,           CalendarComponent::month,
    CalendarComponent::day,         CalendarComponent::hour,           CalendarComponent::minute,
    CalendarComponent::second,      CalendarComponent::nanosecond,     CalendarComponent::weekday,
    CalendarComponent::weekdayOrdinal, CalendarComponent::weekOfMonth, CalendarComponent::weekOfYear,
    CalendarComponent::yearForWeekOfYear,
};

} // namespace

std::optional<int> DateComponents::value(CalendarComponent component) const
{
    switch (component) {
    case CalendarComponent::era: return era;
    case CalendarComponent::year: return year;
    case CalendarComponent::month: return month;
    case CalendarComponent::day: return day;
    case CalendarComponent::hour: return hour;
    case CalendarComponent::minute: return minute;
    case CalendarComponent::second: return second;
    case CalendarComponent::nanosecond: return nanosecond;
    case CalendarComponent::weekday: return weekday;
    case CalendarComponent::weekdayOrdinal: return weekdayOrdinal;
    case CalendarComponent::weekOfMonth: return weekOfMonth;
    case CalendarComponent::weekOfYear: return weekOfYear;
    case CalendarComponent::yearForWeekOfYear: return yearForWeekOfYear;
    }
    return std::nullopt;
}

void DateComponents::setValue(CalendarComponent component, std::optional<int> newValue)
{
    switch (component) {
    case CalendarComponent::era: era = newValue; break;
    case CalendarComponent::year: year = newValue; break;
    case CalendarComponent::month: month = newValue; break;
    case CalendarComponent::day: day = newValue; break;
    case CalendarComponent::hour: hour = newValue; break;
    case CalendarComponent::minute: minute = newValue; break;
    case CalendarComponent::second: second = newValue; break;
    case CalendarComponent::nanosecond: nanosecond = newValue; break;
    case CalendarComponent::weekday: weekday = newValue; break;
    case CalendarComponent::weekdayOrdinal: weekdayOrdinal = newValue; break;
    case CalendarComponent::weekOfMonth: weekOfMonth = newValue; break;
    case CalendarComponent::weekOfYear: weekOfYear = newValue; break;
    case CalendarComponent::yearForWeekOfYear: yearForWeekOfYear = newValue; break;
    }
}

// One ICU calendar per settings; copies of a Calendar share it, and every use holds `mutex`.
struct Calendar::Impl {
    TimeZone zone;
    Locale locale;
    int firstWeekday = 1;
    int minimumDays = 1;
    mutable std::mutex mutex;
    std::unique_ptr<icu::GregorianCalendar> calendar;

    Impl(TimeZone zone, Locale locale, int firstWeekday, int minimumDays)
        : zone(std::move(zone)), locale(std::move(locale)), firstWeekday(firstWeekday), minimumDays(minimumDays)
    {
        rebuild();
    }

    void rebuild()
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar = std::make_unique<icu::GregorianCalendar>(zone.createIcuTimeZone(),
                                                            icu::Locale(locale.icuName().c_str()), status);
        // Proleptic: no switch to the Julian calendar in 1582.
        calendar->setGregorianChange(-8.64e15, status);
        calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
        calendar->setMinimalDaysInFirstWeek(static_cast<uint8_t>(minimumDays));
        calendar->setLenient(true);
        calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    }

    // ---- helpers; the caller holds `mutex` ----------------------------------

    int get(UCalendarDateFields field, Date date) const
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(toUDate(date), status);
        const int value = calendar->get(field, status);
        return U_SUCCESS(status) ? value : 0;
    }

    // The civil day holding `date` as a day number since 1970-01-01.
    std::int64_t dayNumber(Date date) const
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(toUDate(date), status);
        const int year = calendar->get(UCAL_EXTENDED_YEAR, status);
        const int month = calendar->get(UCAL_MONTH, status) + 1;
        const int day = calendar->get(UCAL_DATE, status);
        return calendarDaysFromCivil(year, month, day);
    }

    // The instant of a wall time; out-of-range fields roll over. Skipped times resolve to the
    // next valid time, repeated ones by `repeated`.
    std::optional<double> instant(int year, int month, int day, int hour, int minute, int second,
                                  int millisecond = 0,
                                  UCalendarWallTimeOption repeated = UCAL_WALLTIME_FIRST) const
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar->clear();
        calendar->set(UCAL_EXTENDED_YEAR, year);
        calendar->set(UCAL_MONTH, month - 1);
        calendar->set(UCAL_DATE, day);
        calendar->set(UCAL_HOUR_OF_DAY, hour);
        calendar->set(UCAL_MINUTE, minute);
        calendar->set(UCAL_SECOND, second);
        calendar->set(UCAL_MILLISECOND, millisecond);
        if (repeated != UCAL_WALLTIME_FIRST)
            calendar->setRepeatedWallTimeOption(repeated);
        const double result = calendar->getTime(status);
        if (repeated != UCAL_WALLTIME_FIRST)
            calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        if (U_FAILURE(status))
            return std::nullopt;
        return result;
    }

    double startOfDayNumber(std::int64_t days) const
    {
        const CivilDay civil = calendarCivilFromDays(days);
        return instant(civil.year, civil.month, civil.day, 0, 0, 0).value_or(0);
    }

    Date startOfDay(Date date) const { return fromUDate(startOfDayNumber(dayNumber(date))); }

    std::optional<DateInterval> interval(CalendarComponent component, Date date) const
    {
        const std::int64_t days = dayNumber(date);
        const CivilDay civil = calendarCivilFromDays(days);
        auto span = [](double start, double end) {
            return DateInterval{fromUDate(start), (end - start) / 1000.0};
        };
        switch (component) {
        case CalendarComponent::day:
        case CalendarComponent::weekday:
            return span(startOfDayNumber(days), startOfDayNumber(days + 1));
        case CalendarComponent::weekOfYear:
        case CalendarComponent::weekOfMonth:
        case CalendarComponent::yearForWeekOfYear: {
            if (component == CalendarComponent::yearForWeekOfYear)
                break;
            const int offset = (weekdayOfDays(days) - firstWeekday + 7) % 7;
            return span(startOfDayNumber(days - offset), startOfDayNumber(days - offset + 7));
        }
        case CalendarComponent::month: {
            const std::int64_t first = days - (civil.day - 1);
            return span(startOfDayNumber(first), startOfDayNumber(first + calendarDaysInMonth(civil.year, civil.month)));
        }
        case CalendarComponent::year:
            return span(startOfDayNumber(calendarDaysFromCivil(civil.year, 1, 1)),
                        startOfDayNumber(calendarDaysFromCivil(civil.year + 1, 1, 1)));
        case CalendarComponent::hour:
        case CalendarComponent::minute:
        case CalendarComponent::second: {
            UErrorCode status = U_ZERO_ERROR;
            calendar->setTime(toUDate(date), status);
            const double intoSecond = toUDate(date) - std::floor(toUDate(date) / 1000.0) * 1000.0;
            double back = intoSecond;
            double length = 1000;
            if (component != CalendarComponent::second) {
                back += calendar->get(UCAL_SECOND, status) * 1000.0;
                length = 60'000;
            }
            if (component == CalendarComponent::hour) {
                back += calendar->get(UCAL_MINUTE, status) * 60'000.0;
                length = 3'600'000;
            }
            const double start = toUDate(date) - back;
            return span(start, start + length);
        }
        default:
            break;
        }
        return std::nullopt;
    }
};

Calendar::Calendar()
    : m_impl(current().m_impl) // copies share until one of them is changed
{
}

Calendar::Calendar(const TimeZone& timeZone, const Locale& locale)
    : m_impl(std::make_shared<Impl>(timeZone, locale, locale.firstWeekday(), locale.minimumDaysInFirstWeek()))
{
}

Calendar Calendar::current()
{
    // Building an ICU calendar and reading the locale's week data costs more than most queries;
    // keep the last one for as long as zone and locale stay the same.
    static std::mutex cacheMutex;
    static std::optional<Calendar> cached;
    const TimeZone zone = TimeZone::current();
    const Locale locale = Locale::current();
    std::lock_guard lock(cacheMutex);
    if (!cached || !(cached->m_impl->zone == zone) || !(cached->m_impl->locale == locale))
        cached = Calendar(zone, locale);
    return *cached;
}

TimeZone Calendar::timeZone() const
{
    return m_impl->zone;
}

void Calendar::setTimeZone(const TimeZone& timeZone)
{
    m_impl = std::make_shared<Impl>(timeZone, m_impl->locale, m_impl->firstWeekday, m_impl->minimumDays);
}

Locale Calendar::locale() const
{
    return m_impl->locale;
}

void Calendar::setLocale(const Locale& locale)
{
    m_impl = std::make_shared<Impl>(m_impl->zone, locale, locale.firstWeekday(), locale.minimumDaysInFirstWeek());
}

int Calendar::firstWeekday() const
{
    return m_impl->firstWeekday;
}

void Calendar::setFirstWeekday(int weekday)
{
    if (weekday < 1 || weekday > 7 || weekday == m_impl->firstWeekday)
        return;
    m_impl = std::make_shared<Impl>(m_impl->zone, m_impl->locale, weekday, m_impl->minimumDays);
}

int Calendar::minimumDaysInFirstWeek() const
{
    return m_impl->minimumDays;
}

void Calendar::setMinimumDaysInFirstWeek(int days)
{
    days = std::clamp(days, 1, 7);
    if (days == m_impl->minimumDays)
        return;
    m_impl = std::make_shared<Impl>(m_impl->zone, m_impl->locale, m_impl->firstWeekday, days);
}

bool Calendar::operator==(const Calendar& other) const
{
    return m_impl->zone == other.m_impl->zone && m_impl->locale == other.m_impl->locale
        && m_impl->firstWeekday == other.m_impl->firstWeekday && m_impl->minimumDays == other.m_impl->minimumDays;
}

// ---- Components ---------------------------------------------------------------

namespace {

// Reads components of the instant the ICU calendar holds.
int readComponent(icu::GregorianCalendar& calendar, CalendarComponent component, Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    int value = 0;
    switch (component) {
    case CalendarComponent::month:
        value = calendar.get(UCAL_MONTH, status) + 1;
        break;
    case CalendarComponent::nanosecond: {
        const double seconds = date.secondsSince1970();
        const double fraction = seconds - std::floor(seconds);
        return std::min(999'999'999, static_cast<int>(std::llround(fraction * 1e9)));
    }
    default:
        value = calendar.get(icuField(component), status);
        break;
    }
    return U_SUCCESS(status) ? value : 0;
}

} // namespace

int Calendar::component(CalendarComponent component, Date date) const
{
    std::lock_guard lock(m_impl->mutex);
    UErrorCode status = U_ZERO_ERROR;
    m_impl->calendar->setTime(toUDate(date), status);
    return readComponent(*m_impl->calendar, component, date);
}

DateComponents Calendar::dateComponents(Date date) const
{
    return dateComponents({std::begin(allComponents), std::end(allComponents)}, date);
}

DateComponents Calendar::dateComponents(std::initializer_list<CalendarComponent> components, Date date) const
{
    return dateComponents(std::span<const CalendarComponent>(components.begin(), components.size()), date);
}

DateComponents Calendar::dateComponents(std::span<const CalendarComponent> components, Date date) const
{
    DateComponents result;
    std::lock_guard lock(m_impl->mutex);
    UErrorCode status = U_ZERO_ERROR;
    m_impl->calendar->setTime(toUDate(date), status);
    for (CalendarComponent component : components)
        result.setValue(component, readComponent(*m_impl->calendar, component, date));
    return result;
}

std::optional<Date> Calendar::date(const DateComponents& c) const
{
    std::lock_guard lock(m_impl->mutex);
    icu::GregorianCalendar& cal = *m_impl->calendar;
    UErrorCode status = U_ZERO_ERROR;
    cal.clear();
    // Set from coarse to fine: ICU resolves competing fields by the most recent one.
    if (c.era)
        cal.set(UCAL_ERA, *c.era);
    if (c.yearForWeekOfYear && !c.year)
        cal.set(UCAL_YEAR_WOY, *c.yearForWeekOfYear);
    else
        cal.set(UCAL_YEAR, c.year.value_or(1));
    if (c.month)
        cal.set(UCAL_MONTH, *c.month - 1);
    if (c.weekOfYear)
        cal.set(UCAL_WEEK_OF_YEAR, *c.weekOfYear);
    if (c.weekOfMonth)
        cal.set(UCAL_WEEK_OF_MONTH, *c.weekOfMonth);
    if (c.weekdayOrdinal)
        cal.set(UCAL_DAY_OF_WEEK_IN_MONTH, *c.weekdayOrdinal);
    if (c.weekday)
        cal.set(UCAL_DAY_OF_WEEK, *c.weekday);
    if (c.day)
        cal.set(UCAL_DATE, *c.day);
    else if (!c.weekday && !c.weekOfYear && !c.weekOfMonth && !c.weekdayOrdinal)
        cal.set(UCAL_DATE, 1);
    cal.set(UCAL_HOUR_OF_DAY, c.hour.value_or(0));
    cal.set(UCAL_MINUTE, c.minute.value_or(0));
    cal.set(UCAL_SECOND, c.second.value_or(0));
    cal.set(UCAL_MILLISECOND, 0);
    const double udate = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(udate).addingSeconds(c.nanosecond.value_or(0) / 1e9);
}

std::optional<Date> Calendar::date(int year, int month, int day, int hour, int minute, int second) const
{
    std::lock_guard lock(m_impl->mutex);
    const auto udate = m_impl->instant(year, month, day, hour, minute, second);
    if (!udate)
        return std::nullopt;
    return fromUDate(*udate);
}

// ---- Days -----------------------------------------------------------------------

Date Calendar::startOfDay(Date date) const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->startOfDay(date);
}

bool Calendar::isDate(Date date, Date inSameDayAs) const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->dayNumber(date) == m_impl->dayNumber(inSameDayAs);
}

bool Calendar::isDateInToday(Date date) const
{
    return numberOfDaysBetween(Clock::current().now(), date) == 0;
}

bool Calendar::isDateInTomorrow(Date date) const
{
    return numberOfDaysBetween(Clock::current().now(), date) == 1;
}

bool Calendar::isDateInYesterday(Date date) const
{
    return numberOfDaysBetween(Clock::current().now(), date) == -1;
}

bool Calendar::isDateInWeekend(Date date) const
{
    const int weekday = component(CalendarComponent::weekday, date);
    return weekday == 1 || weekday == 7;
}

int Calendar::compare(Date a, Date b, CalendarComponent granularity) const
{
    std::lock_guard lock(m_impl->mutex);
    if (granularity == CalendarComponent::nanosecond)
        return a < b ? -1 : (b < a ? 1 : 0);
    const auto ia = m_impl->interval(granularity, a);
    const auto ib = m_impl->interval(granularity, b);
    const Date sa = ia ? ia->start : a;
    const Date sb = ib ? ib->start : b;
    return sa < sb ? -1 : (sb < sa ? 1 : 0);
}

// ---- Arithmetic -----------------------------------------------------------------

std::optional<Date> Calendar::date(CalendarComponent component, int value, Date to, bool wrapping) const
{
    if (!wrapping) {
        switch (component) {
        case CalendarComponent::hour:
            return to.addingSeconds(value * 3600.0);
        case CalendarComponent::minute:
            return to.addingSeconds(value * 60.0);
        case CalendarComponent::second:
            return to.addingSeconds(value);
        case CalendarComponent::nanosecond:
            return to.addingSeconds(value / 1e9);
        default:
            break;
        }
    }
    std::lock_guard lock(m_impl->mutex);
    icu::GregorianCalendar& cal = *m_impl->calendar;
    UErrorCode status = U_ZERO_ERROR;
    const double fraction = subMilliseconds(to);
    cal.setTime(std::floor(toUDate(to)), status);
    UCalendarDateFields field = icuField(component);
    int amount = value;
    if (component == CalendarComponent::weekday && !wrapping)
        field = UCAL_DATE;
    if (component == CalendarComponent::weekdayOrdinal && !wrapping)
        field = UCAL_WEEK_OF_YEAR;
    if (component == CalendarComponent::nanosecond) {
        if (value % 1'000'000 != 0)
            return std::nullopt;
        amount = value / 1'000'000;
    }
    if (wrapping)
        cal.roll(field, amount, status);
    else
        cal.add(field, amount, status);
    const double udate = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return addSubMilliseconds(udate, fraction);
}

std::optional<Date> Calendar::date(const DateComponents& byAdding, Date to) const
{
    static constexpr CalendarComponent order[] = {
        CalendarComponent::era,        CalendarComponent::year,          CalendarComponent::yearForWeekOfYear,
        CalendarComponent::month,      CalendarComponent::weekOfYear,    CalendarComponent::weekOfMonth,
        CalendarComponent::weekdayOrdinal, CalendarComponent::day,       CalendarComponent::weekday,
        CalendarComponent::hour,       CalendarComponent::minute,        CalendarComponent::second,
    };
    std::optional<Date> result = to;
    for (CalendarComponent component : order) {
        const auto value = byAdding.value(component);
        if (!value || *value == 0)
            continue;
        result = date(component, *value, *result);
        if (!result)
            return std::nullopt;
    }
    if (byAdding.nanosecond)
        result = result->addingSeconds(*byAdding.nanosecond / 1e9);
    return result;
}

std::optional<Date> Calendar::date(int bySettingHour, int minute, int second, Date of) const
{
    if (bySettingHour < 0 || bySettingHour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    std::lock_guard lock(m_impl->mutex);
    const CivilDay civil = calendarCivilFromDays(m_impl->dayNumber(of));
    const auto udate = m_impl->instant(civil.year, civil.month, civil.day, bySettingHour, minute, second);
    if (!udate)
        return std::nullopt;
    return fromUDate(*udate);
}

DateComponents Calendar::dateComponents(std::initializer_list<CalendarComponent> components, Date from, Date to) const
{
    static constexpr CalendarComponent order[] = {
        CalendarComponent::era,        CalendarComponent::year,       CalendarComponent::yearForWeekOfYear,
        CalendarComponent::month,      CalendarComponent::weekOfYear, CalendarComponent::weekOfMonth,
        CalendarComponent::day,        CalendarComponent::hour,       CalendarComponent::minute,
        CalendarComponent::second,
    };
    auto wanted = [&](CalendarComponent c) {
        return std::find(components.begin(), components.end(), c) != components.end();
    };
    DateComponents result;
    std::lock_guard lock(m_impl->mutex);
    icu::GregorianCalendar& cal = *m_impl->calendar;
    UErrorCode status = U_ZERO_ERROR;
    const double target = std::floor(toUDate(to));
    cal.setTime(std::floor(toUDate(from)), status);
    for (CalendarComponent component : order) {
        if (!wanted(component))
            continue;
        UCalendarDateFields field = icuField(component);
        if (component == CalendarComponent::weekOfMonth || component == CalendarComponent::yearForWeekOfYear)
            field = component == CalendarComponent::weekOfMonth ? UCAL_WEEK_OF_YEAR : UCAL_YEAR;
        const int difference = cal.fieldDifference(target, field, status);
        result.setValue(component, U_SUCCESS(status) ? difference : 0);
    }
    if (wanted(CalendarComponent::nanosecond)) {
        const double rest = (toUDate(to) - cal.getTime(status)) / 1000.0;
        result.nanosecond = static_cast<int>(std::llround(rest * 1e9));
    }
    return result;
}

int Calendar::numberOfDaysBetween(Date from, Date to) const
{
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(m_impl->dayNumber(to) - m_impl->dayNumber(from));
}

// ---- Units ------------------------------------------------------------------------

std::optional<DateInterval> Calendar::dateInterval(CalendarComponent component, Date date) const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->interval(component, date);
}

std::optional<CalendarRange> Calendar::range(CalendarComponent smaller, CalendarComponent larger, Date date) const
{
    using C = CalendarComponent;
    std::lock_guard lock(m_impl->mutex);
    const CivilDay civil = calendarCivilFromDays(m_impl->dayNumber(date));
    if (smaller == C::day && larger == C::month)
        return CalendarRange{1, calendarDaysInMonth(civil.year, civil.month) + 1};
    if (smaller == C::day && larger == C::year)
        return CalendarRange{1, 1 + static_cast<int>(calendarDaysFromCivil(civil.year + 1, 1, 1) - calendarDaysFromCivil(civil.year, 1, 1))};
    if (smaller == C::month && larger == C::year)
        return CalendarRange{1, 13};
    if (smaller == C::weekday && (larger == C::weekOfYear || larger == C::weekOfMonth))
        return CalendarRange{1, 8};
    if (smaller == C::hour && larger == C::day)
        return CalendarRange{0, 24};
    if (smaller == C::minute && larger == C::hour)
        return CalendarRange{0, 60};
    if (smaller == C::second && larger == C::minute)
        return CalendarRange{0, 60};
    if (smaller == C::weekOfMonth && larger == C::month) {
        const auto first = m_impl->instant(civil.year, civil.month, 1, 12, 0, 0);
        const auto last = m_impl->instant(civil.year, civil.month, calendarDaysInMonth(civil.year, civil.month), 12, 0, 0);
        if (!first || !last)
            return std::nullopt;
        const int low = m_impl->get(UCAL_WEEK_OF_MONTH, fromUDate(*first));
        const int high = m_impl->get(UCAL_WEEK_OF_MONTH, fromUDate(*last));
        return CalendarRange{low, high + 1};
    }
    return std::nullopt;
}

std::optional<int> Calendar::ordinality(CalendarComponent smaller, CalendarComponent larger, Date date) const
{
    using C = CalendarComponent;
    std::lock_guard lock(m_impl->mutex);
    const std::int64_t days = m_impl->dayNumber(date);
    const CivilDay civil = calendarCivilFromDays(days);
    if ((smaller == C::day || smaller == C::weekday) && (larger == C::weekOfYear || larger == C::weekOfMonth))
        return (weekdayOfDays(days) - m_impl->firstWeekday + 7) % 7 + 1;
    if (smaller == C::day && larger == C::month)
        return civil.day;
    if (smaller == C::day && larger == C::year)
        return static_cast<int>(days - calendarDaysFromCivil(civil.year, 1, 1)) + 1;
    if (smaller == C::month && larger == C::year)
        return civil.month;
    if (smaller == C::weekday && larger == C::month)
        return (civil.day - 1) / 7 + 1;
    if (smaller == C::weekOfYear && larger == C::year)
        return m_impl->get(UCAL_WEEK_OF_YEAR, date);
    if (smaller == C::hour && larger == C::day)
        return m_impl->get(UCAL_HOUR_OF_DAY, date) + 1;
    return std::nullopt;
}

std::optional<Date> Calendar::nextDate(Date after, const DateComponents& matching, MatchingPolicy policy,
                                       RepeatedTimePolicy repeated, SearchDirection direction) const
{
    // Wall times to try on a matching day, earliest first.
    struct WallTime {
        int hour;
        int minute;
        int second;
    };
    std::vector<WallTime> times;
    const bool anyTime = matching.hour || matching.minute || matching.second;
    if (anyTime) {
        const bool freeHours = !matching.hour;
        const bool freeMinutes = !matching.minute && matching.second;
        for (int h = freeHours ? 0 : *matching.hour; h <= (freeHours ? 23 : *matching.hour); ++h) {
            const int m0 = matching.minute.value_or(0);
            for (int m = freeMinutes ? 0 : m0; m <= (freeMinutes ? 59 : m0); ++m)
                times.push_back({h, m, matching.second.value_or(0)});
        }
        for (const WallTime& t : times) {
            if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
                return std::nullopt;
        }
    }
    if ((matching.month && (*matching.month < 1 || *matching.month > 12))
        || (matching.day && (*matching.day < 1 || *matching.day > 31))
        || (matching.weekday && (*matching.weekday < 1 || *matching.weekday > 7)))
        return std::nullopt;

    const bool forward = direction == SearchDirection::forward;
    const UCalendarWallTimeOption repeatedOption =
        repeated == RepeatedTimePolicy::first ? UCAL_WALLTIME_FIRST : UCAL_WALLTIME_LAST;
    constexpr int searchDays = 3700; // a little over ten years: long enough for 29 February

    std::lock_guard lock(m_impl->mutex);
    const std::int64_t startDay = m_impl->dayNumber(after);
    for (int step = 0; step <= searchDays; ++step) {
        const std::int64_t days = forward ? startDay + step : startDay - step;
        const CivilDay civil = calendarCivilFromDays(days);
        if ((matching.year && *matching.year != civil.year) || (matching.month && *matching.month != civil.month)
            || (matching.day && *matching.day != civil.day)
            || (matching.weekday && *matching.weekday != weekdayOfDays(days))
            || (matching.weekdayOrdinal && *matching.weekdayOrdinal != (civil.day - 1) / 7 + 1))
            continue;
        std::vector<double> candidates;
        if (!anyTime) {
            candidates.push_back(m_impl->startOfDayNumber(days));
        } else {
            for (const WallTime& t : times) {
                const auto udate = m_impl->instant(civil.year, civil.month, civil.day, t.hour, t.minute, t.second,
                                                   0, repeatedOption);
                if (!udate)
                    continue;
                if (policy == MatchingPolicy::strict) {
                    UErrorCode status = U_ZERO_ERROR;
                    m_impl->calendar->setTime(*udate, status);
                    if (m_impl->calendar->get(UCAL_HOUR_OF_DAY, status) != t.hour
                        || m_impl->calendar->get(UCAL_MINUTE, status) != t.minute
                        || m_impl->calendar->get(UCAL_SECOND, status) != t.second)
                        continue; // skipped by a daylight-saving change
                }
                candidates.push_back(*udate);
            }
        }
        const double limit = toUDate(after);
        if (forward) {
            for (double candidate : candidates) {
                if (candidate > limit)
                    return fromUDate(candidate);
            }
        } else {
            for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
                if (*it < limit)
                    return fromUDate(*it);
            }
        }
    }
    return std::nullopt;
}

// ---- Symbols ------------------------------------------------------------------------

namespace {

QStringList symbolList(const icu::UnicodeString* symbols, int count, int first)
{
    QStringList result;
    for (int i = first; i < count; ++i)
        result.append(fromUnicode(symbols[i]));
    return result;
}

// The locale's date symbols; none when ICU has no data for it.
std::unique_ptr<icu::DateFormatSymbols> dateSymbols(const Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    auto symbols = std::make_unique<icu::DateFormatSymbols>(icu::Locale(locale.icuName().c_str()), status);
    if (U_FAILURE(status))
        return nullptr;
    return symbols;
}

QStringList weekdays(const Locale& locale, icu::DateFormatSymbols::DtContextType context,
                     icu::DateFormatSymbols::DtWidthType width)
{
    const auto symbols = dateSymbols(locale);
    if (!symbols)
        return {};
    int32_t count = 0;
    const icu::UnicodeString* names = symbols->getWeekdays(count, context, width);
    return symbolList(names, count, 1); // ICU's list starts with an empty slot
}

QStringList months(const Locale& locale, icu::DateFormatSymbols::DtContextType context,
                   icu::DateFormatSymbols::DtWidthType width)
{
    const auto symbols = dateSymbols(locale);
    if (!symbols)
        return {};
    int32_t count = 0;
    const icu::UnicodeString* names = symbols->getMonths(count, context, width);
    return symbolList(names, std::min(count, 12), 0);
}

QString amPm(const Locale& locale, int index)
{
    const auto symbols = dateSymbols(locale);
    if (!symbols)
        return {};
    int32_t count = 0;
    const icu::UnicodeString* names = symbols->getAmPmStrings(count);
    return index < count ? fromUnicode(names[index]) : QString();
}

} // namespace

using Symbols = icu::DateFormatSymbols;

QStringList Calendar::weekdaySymbols() const { return weekdays(locale(), Symbols::FORMAT, Symbols::WIDE); }
QStringList Calendar::shortWeekdaySymbols() const { return weekdays(locale(), Symbols::FORMAT, Symbols::ABBREVIATED); }
QStringList Calendar::veryShortWeekdaySymbols() const { return weekdays(locale(), Symbols::FORMAT, Symbols::NARROW); }
QStringList Calendar::standaloneWeekdaySymbols() const { return weekdays(locale(), Symbols::STANDALONE, Symbols::WIDE); }
QStringList Calendar::shortStandaloneWeekdaySymbols() const
{
    return weekdays(locale(), Symbols::STANDALONE, Symbols::ABBREVIATED);
}
QStringList Calendar::veryShortStandaloneWeekdaySymbols() const
{
    return weekdays(locale(), Symbols::STANDALONE, Symbols::NARROW);
}
QStringList Calendar::monthSymbols() const { return months(locale(), Symbols::FORMAT, Symbols::WIDE); }
QStringList Calendar::shortMonthSymbols() const { return months(locale(), Symbols::FORMAT, Symbols::ABBREVIATED); }
QStringList Calendar::standaloneMonthSymbols() const { return months(locale(), Symbols::STANDALONE, Symbols::WIDE); }
QStringList Calendar::shortStandaloneMonthSymbols() const
{
    return months(locale(), Symbols::STANDALONE, Symbols::ABBREVIATED);
}
QString Calendar::amSymbol() const { return amPm(locale(), 0); }
QString Calendar::pmSymbol() const { return amPm(locale(), 1); }

} // namespace tev
