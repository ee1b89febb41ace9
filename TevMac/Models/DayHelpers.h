#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tev {


// ---- Planner settings shared with the widgets ---------------------------------------------

// "TevSeparateEventsFromTodos" of the shared defaults, read once and then kept.
bool separatesEventsFromTodos();
// Writes, replaces the kept flag and posts "TevDayPlanLayoutChanged", only when it changes.
void setSeparatesEventsFromTodos(bool separate);

// 2 when "TevWeekStart" of the app's defaults is exactly "monday" (or, when absent, "weekStart"
// of the shared defaults is), else 1.
int firstWeekday();
// A Sunday-first list of seven names turned to begin on `firstWeekday` (1 = Sunday).
QStringList weekdaysStartingAt(const QStringList& sundayFirst, int firstWeekday);

// ---- Open-day windows ---------------------------------------------------------------------

// The eight days from the open day on (the open day is yesterday while the hour of `now` is
// below `boundaryHour`).
std::vector<Date> eventProjectionDays(Date now, const Calendar& calendar, int boundaryHour);
// The days from the open day through today plus seven: eight dates, nine while the open day
// is yesterday.
std::vector<Date> todoProjectionDays(Date now, const Calendar& calendar, int boundaryHour);

// ---- Day arithmetic -----------------------------------------------------------------------

// 0...1: how far `to` lies into the day-long span running since the last whole day after `from`.
double partialDayFraction(Date from, Date to, const Calendar& calendar);
// True for an absent or empty list, else whether the date's weekday (1 = Sunday) is listed.
bool isScheduled(const std::optional<std::vector<int>>& weekdays, Date date, const Calendar& calendar);

// ---- Formatting ---------------------------------------------------------------------------

// The cached formatter of a key, locale (with its hour cycle) and zone, built on first use.
// Formatters are safe to share between threads.
DateFormatter cachedDateFormatter(const QString& key, const Locale& locale, const TimeZone& timeZone,
                                  const std::function<void(DateFormatter&)>& configure);
DateFormatter cachedTemplateDateFormatter(const QString& key, const Locale& locale, const TimeZone& timeZone,
                                          const QString& formatTemplate);
DateFormatter cachedFixedDateFormatter(const QString& key, const Locale& locale, const TimeZone& timeZone,
                                       const QString& format);

// The date in the current locale and zone, by the locale's pattern for the template.
QString localizedDateString(Date date, const QString& formatTemplate);
// The date in the current locale and zone, in the fixed format.
QString fixedFormatDateString(Date date, const QString& format);
// 9am, 9:30am on 12-hour locales; the locale's hour and minute otherwise.
QString shortTimeLabel(Date date, const Locale& locale, const TimeZone& timeZone);
QString shortTimeLabel(Date date);
// The label of a whole hour (0...23) as shortTimeLabel prints it.
QString hourLabel(int hour, const Locale& locale);
// Goal and countdown month labels: "Jan", "Sept", "March"; empty outside 1...12.
QString shortMonthLabel(int month);
// The first letter of a name in upper case; "#" when it starts with something else; "?" when blank.
QString monogramInitial(const QString& name);

} // namespace tev
