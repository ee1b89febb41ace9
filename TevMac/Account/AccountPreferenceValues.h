#pragma once

#include "TevMac/Account/AccountPreference.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Store/AccountCalendarChoice.h"

#include <functional>
#include <optional>

namespace tev {

struct UserProfilePatchRequest;

// The device's values of the account preferences.
struct AccountPreferenceValues {
    bool separatesEvents = false;
    WeekStart weekStart = WeekStart::sunday;
    int lateCheckoutHour = 5;
    std::optional<double> eventAlertTimed;   // seconds; none: no alert
    std::optional<double> eventAlertAllDay;
    std::optional<AccountCalendarChoice> defaultCalendar;

    bool operator==(const AccountPreferenceValues&) const = default;
    bool hasSameValue(const AccountPreferenceValues& other, AccountPreference key) const;

    // Writes the values of `keys` (only those) into a profile patch; the default calendar's
    // wire value is given, already encrypted.
    void apply(const AccountPreferencePending::Set& keys, const std::optional<QString>& calendarWire,
               UserProfilePatchRequest& patch) const;

    // "none", or the offset rounded to whole seconds.
    static QString alertPreferenceString(const std::optional<double>& offset);
};

// What a server profile changes on the device. An alert field holds nothing for "no change",
// and otherwise the new value (itself none for "no alert").
struct AccountPreferenceUpdate {
    std::optional<bool> separatesEvents;
    std::optional<WeekStart> weekStart;
    std::optional<int> lateCheckoutHour;
    std::optional<std::optional<double>> eventAlertTimed;
    std::optional<std::optional<double>> eventAlertAllDay;

    bool isEmpty() const;
    bool operator==(const AccountPreferenceUpdate&) const = default;

    // Reads an alert text of the server for one kind: none when rejected, else the offset
    // (itself none for "none"). The event editor owns the allowed choices.
    using AlertReader = std::function<std::optional<std::optional<double>>(const QString& text, bool allDay)>;

    // The server values that replace device values: never a pending key, never an invalid
    // value, only values that differ from the device's. The default calendar is not part of it.
    static AccountPreferenceUpdate decide(const AccountPreferenceValues& device, const AccountPreferencePending::Set& pending,
                                          const AccountPreferencePending::ServerPreferences& server,
                                          const AlertReader& readAlert);
};

} // namespace tev
