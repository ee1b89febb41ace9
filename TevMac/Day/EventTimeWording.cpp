#include "TevMac/Day/EventTimeWording.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

#include <QStringList>
#include <cstdint>

namespace tev {

QString eventTimeText(const CalendarEvent& event, Date day)
{
    if (event.isAllDay)
        return allDayEventText(event);
    const Calendar calendar = Calendar::current();
    const Date dayStart = calendar.startOfDay(day);
    if (event.startDate < dayStart) {
        if (const std::optional<Date> next = calendar.date(CalendarComponent::day, 1, dayStart);
            next && event.endDate >= *next)
            return ModelText::localized(QStringLiteral("All day"));
    }
    return event.timeLabel(day);
}

QString eventTimeRangeText(const CalendarEvent& event)
{
    if (event.isAllDay)
        return allDayEventText(event);
    Date last = event.endDate.addingSeconds(-1);
    if (last < event.startDate)
        last = event.startDate;
    const Calendar calendar = Calendar::current();
    if (calendar.isDate(last, event.startDate))
        return event.timeRangeText();
    const Locale locale = Locale::current();
    const TimeZone zone = TimeZone::current();
    const auto part = [&](Date date) {
        return localizedDateString(date, QStringLiteral("EEEMMMd")) + QStringLiteral(" · ")
               + shortTimeLabel(date, locale, zone);
    };
    return ModelText::format(QStringLiteral("%@ – %@"), {part(event.startDate), part(event.endDate)});
}

QString allDayEventText(const CalendarEvent& event)
{
    const double span = event.endDate.secondsSince(event.startDate);
    if (span <= 86401.0 || !event.isAllDay)
        return allDayEventSpanText(1);
    const auto days = static_cast<std::int64_t>(span / 86400.0);
    return allDayEventSpanText(days < 2 ? 1 : int(days));
}

QString allDayEventSpanText(int days)
{
    if (days < 2)
        return ModelText::localized(QStringLiteral("All day"));
    return ModelText::plural(QStringLiteral("All day · %lld days"), days);
}

std::optional<ClockReading> timeFieldClock(const QString& text)
{
    const Calendar calendar = Calendar::current();
    return readClockTime(text, Locale::current().uses12HourClock(), calendar.amSymbol(), calendar.pmSymbol());
}

namespace {

QString clockTrimmedBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from);
}

bool clockAllAsciiDigits(const QString& part)
{
    for (const QChar c : part)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

std::optional<ClockReading> readClockTime(const QString& text, bool twelveHourClock, const QString& amSymbol,
                                          const QString& pmSymbol)
{
    QString t = text.toLower().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t == u"noon" || t == u"midday")
        return ClockReading { 12, 0, false };
    if (t == u"midnight")
        return ClockReading { 0, 0, false };

    enum class Half { none, am, pm };
    Half half = Half::none;
    const std::pair<QString, Half> markers[] = {
        { pmSymbol.toLower(), Half::pm }, { amSymbol.toLower(), Half::am }, { QStringLiteral("p.m."), Half::pm },
        { QStringLiteral("a.m."), Half::am }, { QStringLiteral("pm"), Half::pm }, { QStringLiteral("am"), Half::am },
        { QStringLiteral("p"), Half::pm }, { QStringLiteral("a"), Half::am },
    };
    for (const auto& [marker, which] : markers) {
        if (!marker.isEmpty() && t.endsWith(marker)) {
            half = which;
            t = clockTrimmedBlanks(t.left(t.size() - marker.size()));
            break;
        }
    }

    QStringList parts;
    QString current;
    for (const QChar c : t) {
        if (c == u':' || c == u'.' || c == u'h' || c == u' ') {
            if (!current.isEmpty())
                parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        parts.append(current);
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    for (const QString& part : parts)
        if (!clockAllAsciiDigits(part))
            return std::nullopt;

    int hour = 0;
    int minute = 0;
    if (parts.size() == 2) {
        if (parts[0].size() > 2 || parts[1].size() != 2)
            return std::nullopt;
        hour = parts[0].toInt();
        minute = parts[1].toInt();
    } else if (parts[0].size() == 3 || parts[0].size() == 4) {
        hour = parts[0].left(parts[0].size() - 2).toInt();
        minute = parts[0].right(2).toInt();
    } else if (parts[0].size() <= 2) {
        hour = parts[0].toInt();
    } else {
        return std::nullopt;
    }
    if (minute > 59)
        return std::nullopt;

    if (half != Half::none) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        if (half == Half::am)
            hour = hour == 12 ? 0 : hour;
        else
            hour = hour == 12 ? 12 : hour + 12;
        return ClockReading { hour, minute, false };
    }
    if (hour > 23)
        return std::nullopt;
    if (!twelveHourClock || hour == 0 || hour >= 13)
        return ClockReading { hour, minute, false };
    return ClockReading { hour <= 7 ? hour + 12 : hour, minute, true };
}

} // namespace tev
