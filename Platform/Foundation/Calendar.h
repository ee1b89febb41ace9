#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/DateInterval.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

namespace tev {

enum class CalendarComponent {
    era,
    year,
    month,
    day,
    hour,
    minute,
    second,
    nanosecond,
    weekday,        // 1 = Sunday ... 7 = Saturday
    weekdayOrdinal, // the n-th such weekday of the month (1 = the first)
    weekOfMonth,
    weekOfYear,
    yearForWeekOfYear,
};

// Broken-down calendar fields; an absent field is "not given".
struct DateComponents {
    std::optional<int> era{};
    std::optional<int> year{};
    std::optional<int> month{};
    std::optional<int> day{};
    std::optional<int> hour{};
    std::optional<int> minute{};
    std::optional<int> second{};
    std::optional<int> nanosecond{};
    std::optional<int> weekday{};
    std::optional<int> weekdayOrdinal{};
    std::optional<int> weekOfMonth{};
    std::optional<int> weekOfYear{};
    std::optional<int> yearForWeekOfYear{};

    std::optional<int> value(CalendarComponent component) const;
    void setValue(CalendarComponent component, std::optional<int> value);
    bool operator==(const DateComponents&) const = default;
};

// A half-open range of component values [lowerBound, upperBound), e.g. days 1..<32 of January.
struct CalendarRange {
    int lowerBound = 0;
    int upperBound = 0;
    int count() const { return upperBound - lowerBound; }
    bool operator==(const CalendarRange&) const = default;
};

// The Gregorian calendar in a time zone and locale, with a settable first weekday.
//
// Wall-time policy: a wall time that a daylight-saving change skips resolves to the next valid
// time (the instant of the change); a wall time that occurs twice resolves to the first.
// A cheap value: copies share state until one is changed. Every query is safe from any thread.
class Calendar {
public:
    enum class MatchingPolicy {
        nextTime, // a skipped wall time matches the first instant after the gap
        strict,   // only real wall times match; the search goes on past a gap
    };
    enum class RepeatedTimePolicy { first, last };
    enum class SearchDirection { forward, backward };

    // The current calendar (a copy of Calendar::current()).
    Calendar();
    Calendar(const TimeZone& timeZone, const Locale& locale);
    // The Gregorian calendar of the current zone and locale, first weekday and minimum days
    // from the locale. Kept while zone and locale stay the same.
    static Calendar current();

    TimeZone timeZone() const;
    void setTimeZone(const TimeZone& timeZone);
    Locale locale() const;
    // Also resets first weekday and minimum days to the new locale's.
    void setLocale(const Locale& locale);
    int firstWeekday() const; // 1 = Sunday ... 7 = Saturday
    void setFirstWeekday(int weekday); // values outside 1...7 are ignored
    int minimumDaysInFirstWeek() const;
    void setMinimumDaysInFirstWeek(int days); // clamped to 1...7

    // ---- Components ---------------------------------------------------------
    int component(CalendarComponent component, Date date) const;
    // Every component of `date` in this calendar's zone.
    DateComponents dateComponents(Date date) const;
    // Only the named components, the rest left absent.
    DateComponents dateComponents(std::initializer_list<CalendarComponent> components, Date date) const;
    DateComponents dateComponents(std::span<const CalendarComponent> components, Date date) const;
    // The instant the given components name (absent fields take their lowest value: January,
    // day 1, 00:00:00; a weekday with weekOfYear/yearForWeekOfYear selects within that week).
    // An absent year is year 1, as the platform has it. Out-of-range fields roll over (month 13
    // = January of the next year). Nothing when the result cannot be represented.
    std::optional<Date> date(const DateComponents& components) const;
    // A date from year/month/day and an optional time of day.
    std::optional<Date> date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) const;

    // ---- Days ---------------------------------------------------------------
    // The first instant of the day that holds `date` (not always 00:00 where midnight is skipped).
    Date startOfDay(Date date) const;
    bool isDate(Date date, Date inSameDayAs) const;
    bool isDateInToday(Date date) const; // today by Clock::current()
    bool isDateInTomorrow(Date date) const;
    bool isDateInYesterday(Date date) const;
    // Saturday or Sunday.
    bool isDateInWeekend(Date date) const;
    // -1, 0 or 1 as `a` lies before, in the same, or after the unit of `b` (year, month, day,
    // hour, minute, second, weekOfYear).
    int compare(Date a, Date b, CalendarComponent granularity) const;
    bool isDate(Date a, Date b, CalendarComponent equalToGranularity) const
    {
        return compare(a, b, equalToGranularity) == 0;
    }

    // ---- Arithmetic ---------------------------------------------------------
    // Adds `value` units. Days and larger keep the wall time across daylight-saving changes
    // (a wall time that no longer exists moves to the next valid time); months and years clamp
    // the day to the month's length (Jan 31 + 1 month = Feb 28/29). Hours and smaller add
    // elapsed time. With `wrapping`, only that component changes and larger ones stay put.
    std::optional<Date> date(CalendarComponent component, int value, Date to, bool wrapping = false) const;
    // Adds every given field, largest first (a weekday field counts as days).
    std::optional<Date> date(const DateComponents& byAdding, Date to) const;
    // Sets the time of day on the day of `of` (a skipped wall time gives the next valid time).
    // Nothing for an out-of-range field.
    std::optional<Date> date(int bySettingHour, int minute, int second, Date of) const;

    // The difference between two dates in the named components, largest first, counted in
    // calendar units: days are civil days (a 23-hour DST day still counts 1 between equal wall
    // times), months and years whole calendar months. Negative when `to` precedes `from`.
    // Weekday fields are left absent; every other named component is counted.
    DateComponents dateComponents(std::initializer_list<CalendarComponent> components, Date from, Date to) const;
    // Civil days between the days holding `from` and `to` (start of day to start of day).
    int numberOfDaysBetween(Date from, Date to) const;

    // ---- Units --------------------------------------------------------------
    // The unit (day, weekOfYear/weekOfMonth, month, year, hour, minute) holding `date`:
    // start and length. Weeks start on firstWeekday.
    std::optional<DateInterval> dateInterval(CalendarComponent component, Date date) const;
    // The values `smaller` takes inside the `larger` unit holding `date` (day in month: 1..<29 to
    // 1..<32; day in year; weekOfMonth in month; hour in day; month in year). Nothing for other pairs.
    std::optional<CalendarRange> range(CalendarComponent smaller, CalendarComponent larger, Date date) const;
    // The 1-based position of `smaller` within `larger` (day in weekOfYear counts from firstWeekday;
    // day in month; day in year; weekday in month; weekOfYear in year; month in year; hour in day).
    // Nothing for other pairs.
    std::optional<int> ordinality(CalendarComponent smaller, CalendarComponent larger, Date date) const;

    // The next instant strictly after (forward) or before (backward) `after` whose fields match
    // the given ones. Supported fields: month, day, weekday, weekdayOrdinal, hour, minute, second
    // (and year as a filter); other fields are ignored. Unspecified time fields below the smallest
    // given one are 0; a bare date match (no time fields) gives the start of the day. Nothing for
    // out-of-range fields or when no match lies within about ten years of `after`.
    std::optional<Date> nextDate(Date after, const DateComponents& matching,
                                 MatchingPolicy policy = MatchingPolicy::nextTime,
                                 RepeatedTimePolicy repeated = RepeatedTimePolicy::first,
                                 SearchDirection direction = SearchDirection::forward) const;

    // ---- Symbols (in the calendar's locale) --------------------------------
    // Seven names, Sunday first.
    QStringList weekdaySymbols() const;
    QStringList shortWeekdaySymbols() const;
    QStringList veryShortWeekdaySymbols() const;
    QStringList standaloneWeekdaySymbols() const;
    QStringList shortStandaloneWeekdaySymbols() const;
    QStringList veryShortStandaloneWeekdaySymbols() const;
    // Twelve names, January first.
    QStringList monthSymbols() const;
    QStringList shortMonthSymbols() const;
    QStringList standaloneMonthSymbols() const;
    QStringList shortStandaloneMonthSymbols() const;
    QString amSymbol() const;
    QString pmSymbol() const;

    bool operator==(const Calendar& other) const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace tev
