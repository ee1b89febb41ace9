#include "TevMac/Account/AccountPreferenceValues.h"

#include "BackendClient/ProfileRecords.h"

#include <cmath>

namespace tev {

bool AccountPreferenceValues::hasSameValue(const AccountPreferenceValues& other, AccountPreference key) const
{
    switch (key) {
    case AccountPreference::separatesEvents: return separatesEvents == other.separatesEvents;
    case AccountPreference::weekStart: return weekStart == other.weekStart;
    case AccountPreference::lateCheckoutHour: return lateCheckoutHour == other.lateCheckoutHour;
    case AccountPreference::eventAlertTimed: return eventAlertTimed == other.eventAlertTimed;
    case AccountPreference::eventAlertAllDay: return eventAlertAllDay == other.eventAlertAllDay;
    case AccountPreference::defaultCalendar: return defaultCalendar == other.defaultCalendar;
    }
    return false;
}

QString AccountPreferenceValues::alertPreferenceString(const std::optional<double>& offset)
{
    if (!offset)
        return QStringLiteral("none");
    return QString::number(qint64(std::llround(*offset)));
}

void AccountPreferenceValues::apply(const AccountPreferencePending::Set& keys, const std::optional<QString>& calendarWire,
                                    UserProfilePatchRequest& patch) const
{
    if (keys.contains(AccountPreference::separatesEvents))
        patch.separatesEvents = separatesEvents;
    if (keys.contains(AccountPreference::weekStart))
        patch.weekStart = WeekStarts::rawValue(weekStart);
    if (keys.contains(AccountPreference::lateCheckoutHour))
        patch.lateCheckoutHour = lateCheckoutHour;
    if (keys.contains(AccountPreference::eventAlertTimed))
        patch.eventAlertTimed = alertPreferenceString(eventAlertTimed);
    if (keys.contains(AccountPreference::eventAlertAllDay))
        patch.eventAlertAllDay = alertPreferenceString(eventAlertAllDay);
    if (keys.contains(AccountPreference::defaultCalendar))
        patch.defaultCalendar = calendarWire;
}

bool AccountPreferenceUpdate::isEmpty() const
{
    return !separatesEvents && !weekStart && !lateCheckoutHour && !eventAlertTimed && !eventAlertAllDay;
}

AccountPreferenceUpdate AccountPreferenceUpdate::decide(const AccountPreferenceValues& device,
                                                        const AccountPreferencePending::Set& pending,
                                                        const AccountPreferencePending::ServerPreferences& server,
                                                        const AlertReader& readAlert)
{
    AccountPreferenceUpdate update;
    if (!pending.contains(AccountPreference::separatesEvents) && server.separatesEvents
        && *server.separatesEvents != device.separatesEvents)
        update.separatesEvents = *server.separatesEvents;
    if (!pending.contains(AccountPreference::weekStart) && server.weekStart) {
        const std::optional<WeekStart> weekStart = WeekStarts::fromRawValue(*server.weekStart);
        if (weekStart && *weekStart != device.weekStart)
            update.weekStart = *weekStart;
    }
    if (!pending.contains(AccountPreference::lateCheckoutHour) && server.lateCheckoutHour) {
        const qint64 hour = *server.lateCheckoutHour;
        if ((hour == 0 || hour == 2 || hour == 4 || hour == 5) && hour != device.lateCheckoutHour)
            update.lateCheckoutHour = int(hour);
    }
    const auto alert = [&](AccountPreference key, const std::optional<QString>& text, bool allDay,
                           const std::optional<double>& current, std::optional<std::optional<double>>& out) {
        if (pending.contains(key) || !text || !readAlert)
            return;
        const std::optional<std::optional<double>> read = readAlert(*text, allDay);
        if (read && *read != current)
            out = *read;
    };
    alert(AccountPreference::eventAlertTimed, server.eventAlertTimed, false, device.eventAlertTimed, update.eventAlertTimed);
    alert(AccountPreference::eventAlertAllDay, server.eventAlertAllDay, true, device.eventAlertAllDay,
          update.eventAlertAllDay);
    return update;
}

} // namespace tev
