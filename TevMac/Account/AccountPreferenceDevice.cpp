#include "TevMac/Account/AccountPreferenceDevice.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <cmath>

namespace tev::AccountPreferenceDevice {

std::optional<double> storedAlert(const UserDefaults& defaults, bool allDay)
{
    const QVariant value = defaults.object(allDay ? allDayAlertKey : timedAlertKey);
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    if (!value.isValid() || !ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

AccountPreferenceValues current(const UserDefaults& defaults,
                                const std::function<std::optional<AccountCalendarChoice>()>& calendarChoice)
{
    AccountPreferenceValues values;
    values.separatesEvents = separatesEventsFromTodos();
    values.weekStart = WeekStarts::read(defaults);
    values.lateCheckoutHour = cachedLateCheckoutHour();
    values.eventAlertTimed = storedAlert(defaults, false);
    values.eventAlertAllDay = storedAlert(defaults, true);
    if (calendarChoice)
        values.defaultCalendar = calendarChoice();
    return values;
}

namespace {

void writeAlert(UserDefaults& defaults, const QString& key, const std::optional<double>& offset)
{
    if (offset)
        defaults.set(key, *offset);
    else
        defaults.removeObject(key);
}

} // namespace

void apply(const AccountPreferenceUpdate& update, UserDefaults& defaults, const std::function<void()>& refreshWidgets)
{
    if (update.isEmpty())
        return;
    if (update.separatesEvents)
        setSeparatesEventsFromTodos(*update.separatesEvents);
    if (update.weekStart)
        defaults.set(QString::fromLatin1(WeekStarts::defaultsKey), WeekStarts::rawValue(*update.weekStart));
    if (update.lateCheckoutHour)
        setLateCheckoutHour(*update.lateCheckoutHour);
    if (update.eventAlertTimed)
        writeAlert(defaults, timedAlertKey, *update.eventAlertTimed);
    if (update.eventAlertAllDay)
        writeAlert(defaults, allDayAlertKey, *update.eventAlertAllDay);
    const bool layoutChanged = update.separatesEvents || update.weekStart || update.lateCheckoutHour;
    if (layoutChanged && refreshWidgets)
        refreshWidgets();
}

} // namespace tev::AccountPreferenceDevice
