#include "TevMac/Models/CalendarEvent.h"

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

namespace tev {

QString CalendarEvent::timeRangeText() const
{
    if (isAllDay)
        return ModelText::localized(QStringLiteral("All Day"));
    return ModelText::format(QStringLiteral("%@ – %@"), {shortTimeLabel(startDate), shortTimeLabel(endDate)});
}

QString CalendarEvent::timeLabel() const
{
    if (!isAllDay)
        return shortTimeLabel(startDate);
    const double span = endDate.secondsSince(startDate);
    const auto days = static_cast<std::int64_t>(span / 86400.0);
    // A span of one day and a little more reads as one day.
    if (span <= 86401.0 || days < 2)
        return ModelText::localized(QStringLiteral("All Day"));
    return ModelText::plural(QStringLiteral("All Day · %lld days"), days);
}

QString CalendarEvent::timeLabel(Date day) const
{
    if (isAllDay)
        return timeLabel();
    const Calendar calendar = Calendar::current();
    const Date dayStart = calendar.startOfDay(day);
    if (startDate < dayStart) {
        if (const auto next = calendar.date(CalendarComponent::day, 1, dayStart)) {
            if (endDate >= *next)
                return ModelText::localized(QStringLiteral("All Day"));
            return ModelText::format(QStringLiteral("Until %@"), {shortTimeLabel(endDate)});
        }
    }
    return shortTimeLabel(startDate);
}

QString CalendarEvent::deleteConfirmationTitle() const
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return ModelText::localized(QStringLiteral("Delete Event?"));
    return ModelText::format(QStringLiteral("Delete “%@”?"), {trimmed});
}

QString CalendarEvent::deleteConfirmationMessage(const QString& calendarTitle)
{
    const QString trimmed = calendarTitle.trimmed();
    if (trimmed.isEmpty())
        return ModelText::localized(QStringLiteral("This event will be permanently deleted."));
    return ModelText::format(QStringLiteral("It will be deleted from your %@ calendar."), {trimmed});
}

} // namespace tev
