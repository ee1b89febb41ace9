#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tev {

// The locale's pattern for a date-format template ("yMMMMd" -> "MMMM d, y" in en_US,
// "d. MMMM y" in de_DE), through ICU's pattern generator. Empty when ICU cannot make one.
QString dateFormatFromTemplate(const QString& formatTemplate, const Locale& locale);

// Writes and reads dates with a fixed pattern, a localised template or a date/time style,
// in a locale, time zone and Gregorian calendar (all default to the current ones when the
// formatter is made). Safe to share between threads: formatting and parsing take a lock, so a
// cache of formatters may hand one formatter to several threads.
class DateFormatter {
public:
    enum class Style { none, shortStyle, mediumStyle, longStyle, fullStyle };
    // How a leading month or weekday name is capitalised.
    enum class Context { unknown, standalone, listItem, beginningOfSentence, middleOfSentence };

    DateFormatter();
    // A formatter with a fixed pattern ("EEE, dd MMM yyyy HH:mm:ss 'GMT'").
    static DateFormatter withFormat(const QString& pattern, const Locale& locale, const TimeZone& timeZone);
    // A formatter with the locale's pattern for a template ("yMMMMd", "jmm", "EEEE").
    static DateFormatter withTemplate(const QString& formatTemplate, const Locale& locale, const TimeZone& timeZone);
    static DateFormatter withStyles(Style dateStyle, Style timeStyle, const Locale& locale, const TimeZone& timeZone);

    // Setters rebuild the underlying formatter; make the formatter once and reuse it.
    void setLocale(const Locale& locale);
    void setTimeZone(const TimeZone& timeZone);
    // Zone and locale of the calendar are not taken over; only its first weekday and
    // minimum days in the first week (which week patterns such as "w" use).
    void setCalendar(const Calendar& calendar);
    void setDateFormat(const QString& pattern);
    void setLocalizedDateFormatFromTemplate(const QString& formatTemplate);
    // Replaces any pattern with the locale's style pattern.
    void setDateStyle(Style style);
    void setTimeStyle(Style style);
    void setFormattingContext(Context context);
    // Lenient parsing (default off): when off, fields must be in range and the text must
    // follow the pattern.
    void setLenient(bool lenient);
    // Fields that a parsed text does not give come from this date (in the formatter's zone);
    // without one they are those of 1970-01-01 00:00.
    void setDefaultDate(std::optional<Date> date);

    Locale locale() const;
    TimeZone timeZone() const;
    // The pattern in use (for styles and templates, the one the locale gave).
    QString dateFormat() const;

    QString string(Date date) const;
    // Reads the whole text; nothing when any of it is left over or it does not parse.
    std::optional<Date> date(const QString& text) const;
    // Reads from the start of the text; `parsedLength` gets the UTF-16 length read.
    std::optional<Date> date(const QString& text, qsizetype* parsedLength) const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

// A date range written the locale's way ("Jan 3 – 5, 2027") for a template such as "MMMd"
// or "yMMMd", "jm"; dates in `timeZone`.
QString formatDateInterval(Date start, Date end, const QString& formatTemplate, const Locale& locale,
                           const TimeZone& timeZone);

// The locale's word for a day relative to today: -1 "yesterday", 0 "today", 1 "tomorrow"
// (lower case as the locale writes it in running text; some locales also name -2 and 2).
// Nothing when the locale has no word for that offset.
std::optional<QString> relativeDayName(int dayOffset, const Locale& locale);
// The locale's name for a weekday (1 = Sunday ... 7) of the last, this or the next week:
// "last Friday", "this Friday", "next Friday" in English. Nothing for a weekday outside 1...7.
enum class RelativeWeek { last, current, next };
std::optional<QString> relativeWeekdayName(int weekday, RelativeWeek week, const Locale& locale);

// ---- Lists ------------------------------------------------------------------
enum class ListFormatType { andList, orList, unitList };
// Joins items the locale's way: "A", "A and B", "A, B, and C" (en_US), "A, B und C" (de_DE).
QString formatList(const QStringList& items, const Locale& locale, ListFormatType type = ListFormatType::andList);

// ---- Measures ---------------------------------------------------------------
enum class MeasureUnit { second, minute, hour, day, week, month, year, byte, kilobyte, megabyte, gigabyte };
enum class MeasureWidth { wide, shortWidth, narrow, numeric };
// "3 hours", "3 hr", "3h" (en_US) for a value and unit.
QString formatMeasure(double value, MeasureUnit unit, const Locale& locale, MeasureWidth width = MeasureWidth::wide);
// A duration split into the given units, largest first, dropping zero parts (at least one
// part is kept): 5400 s with {hour, minute} -> "1 hour, 30 minutes". Seconds are rounded down
// to the smallest unit given.
QString formatDuration(double seconds, std::initializer_list<MeasureUnit> units, const Locale& locale,
                       MeasureWidth width = MeasureWidth::wide);

// ---- Plurals ----------------------------------------------------------------
enum class PluralCategory { zero, one, two, few, many, other };
// The locale's plural category for a count (en: 1 -> one, else other; ar has all six).
PluralCategory pluralCategory(double count, const Locale& locale);
QString pluralCategoryName(PluralCategory category); // "zero", "one", ... "other"

// The forms of one plural text; a form left empty falls back to `other`.
struct PluralForms {
    QString zero{};
    QString one{};
    QString two{};
    QString few{};
    QString many{};
    QString other{};

    const QString& form(PluralCategory category) const;
};
// The form for `count` in `locale`.
const QString& selectPlural(const PluralForms& forms, double count, const Locale& locale);

} // namespace tev
