#include "TevMac/Day/MacEventTimes.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Day/EventTimeWording.h"
#include "TevMac/Models/DayHelpers.h"

namespace tev {

Date macTimeOnDay(Date day, int hour, int minute, int second, const Calendar& calendar)
{
    return calendar.date(hour, minute, second, day).value_or(calendar.startOfDay(day));
}

Date lastMomentOfDay(Date date, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(date);
    if (const std::optional<Date> next = calendar.date(CalendarComponent::day, 1, start))
        return next->addingSeconds(-1);
    return start.addingSeconds(-1);
}

std::optional<std::pair<Date, Date>> selectableDayRange(Date around, const Calendar& calendar)
{
    const std::optional<Date> lower = calendar.date(CalendarComponent::year, -1, around);
    const std::optional<Date> upper = calendar.date(CalendarComponent::year, 3, around);
    if (!lower || !upper)
        return std::nullopt;
    return std::make_pair(*lower, *upper);
}

Date shownEndDay(const MacEventDraft& draft, const Calendar& calendar)
{
    if (draft.end > draft.start && calendar.startOfDay(draft.end) == draft.end)
        return calendar.date(CalendarComponent::day, -1, draft.end).value_or(draft.end);
    return draft.end;
}

namespace {

struct EventTimesClock {
    int hour, minute, second;
};

EventTimesClock eventTimesClockOf(Date date, const Calendar& calendar)
{
    return { calendar.component(CalendarComponent::hour, date), calendar.component(CalendarComponent::minute, date),
             calendar.component(CalendarComponent::second, date) };
}

} // namespace

MacEventDraft settingEndTime(const MacEventDraft& draft, int hour, int minute, bool amPmGuessed, const Calendar& calendar)
{
    MacEventDraft result = draft;
    const Date s = draft.start;
    const Date d = shownEndDay(draft, calendar);
    const Date startDay = calendar.startOfDay(s);
    const std::optional<Date> nextDay = calendar.date(CalendarComponent::day, 1, startDay);
    if (amPmGuessed && (calendar.isDate(d, s) || (nextDay && calendar.isDate(d, *nextDay)))) {
        std::vector<Date> candidates { macTimeOnDay(startDay, hour, minute, 0, calendar),
                                       macTimeOnDay(startDay, (hour + 12) % 24, minute, 0, calendar) };
        if (nextDay) {
            candidates.push_back(macTimeOnDay(*nextDay, hour, minute, 0, calendar));
            candidates.push_back(macTimeOnDay(*nextDay, (hour + 12) % 24, minute, 0, calendar));
        }
        std::optional<Date> best;
        for (const Date candidate : candidates)
            if (candidate > s && (!best || candidate < *best))
                best = candidate;
        if (best) {
            result.end = *best;
            return result;
        }
    }
    const Date t = macTimeOnDay(d, hour, minute, 0, calendar);
    if (t > s) {
        result.end = t;
        return result;
    }
    const Date u = macTimeOnDay(s, hour, minute, 0, calendar);
    result.end = u > s ? u : calendar.date(CalendarComponent::day, 1, u).value_or(u);
    return result;
}

MacEventDraft movingStart(const MacEventDraft& draft, Date toDay, const Calendar& calendar)
{
    MacEventDraft result = draft;
    const EventTimesClock startClock = eventTimesClockOf(draft.start, calendar);
    const Date n = macTimeOnDay(toDay, startClock.hour, startClock.minute, startClock.second, calendar);
    if (draft.isAllDay) {
        const int k = calendar.numberOfDaysBetween(draft.start, n);
        const EventTimesClock endClock = eventTimesClockOf(draft.end, calendar);
        result.start = n;
        if (const std::optional<Date> endDay = calendar.date(CalendarComponent::day, k, calendar.startOfDay(draft.end)))
            result.end = macTimeOnDay(*endDay, endClock.hour, endClock.minute, endClock.second, calendar);
        return result;
    }
    result.start = n;
    result.end = n.addingSeconds(draft.end.secondsSince(draft.start));
    return result;
}

MacEventDraft movingEnd(const MacEventDraft& draft, Date toDay, const Calendar& calendar)
{
    MacEventDraft result = draft;
    const EventTimesClock endClock = eventTimesClockOf(draft.end, calendar);
    const Date n = macTimeOnDay(toDay, endClock.hour, endClock.minute, endClock.second, calendar);
    result.end = n;
    if (n < draft.start) {
        if (draft.isAllDay) {
            const int k = calendar.numberOfDaysBetween(draft.end, n);
            const EventTimesClock startClock = eventTimesClockOf(draft.start, calendar);
            if (const std::optional<Date> startDay
                = calendar.date(CalendarComponent::day, k, calendar.startOfDay(draft.start)))
                result.start = macTimeOnDay(*startDay, startClock.hour, startClock.minute, startClock.second, calendar);
        } else {
            result.start = n.addingSeconds(-draft.end.secondsSince(draft.start));
        }
    }
    return result;
}

namespace MacEventTimeFieldsRule {

QString shownTime(Date date)
{
    // The pop-up reads its times on every key; the formatter is kept per locale and zone.
    return cachedDateFormatter(QStringLiteral("MacEventShownTime"), Locale::current(), TimeZone::current(),
                               [](DateFormatter& formatter) {
                                   formatter.setDateStyle(DateFormatter::Style::none);
                                   formatter.setTimeStyle(DateFormatter::Style::shortStyle);
                               })
        .string(date);
}

Reading readTimes(const MacEventDraft& draft, const Texts& texts, const Calendar& calendar)
{
    if (draft.isAllDay)
        return Reading::of(draft);
    MacEventDraft result = draft;
    if (texts.start != shownTime(draft.start)) {
        const std::optional<ClockReading> start = timeFieldClock(texts.start);
        if (!start)
            return Reading::failing(Field::start);
        const double length = draft.end.secondsSince(draft.start);
        result.start = macTimeOnDay(draft.start, start->hour, start->minute, 0, calendar);
        result.end = result.start.addingSeconds(length);
    }
    if (texts.end != shownTime(draft.end)) {
        const std::optional<ClockReading> end = timeFieldClock(texts.end);
        if (!end)
            return Reading::failing(Field::end);
        result = settingEndTime(result, end->hour, end->minute, end->amPmGuessed, calendar);
    }
    return Reading::of(result);
}

} // namespace MacEventTimeFieldsRule

} // namespace tev
