#pragma once

#include "TevMac/Account/AccountPreferenceValues.h"

#include <functional>

namespace tev {

class UserDefaults;

// Where this device keeps the account preferences, and how a server's values are written to
// it. The default calendar lives with the calendar area, which hands its choice in.
namespace AccountPreferenceDevice {

inline const QString timedAlertKey = QStringLiteral("TevEventDefaultAlert.timed");
inline const QString allDayAlertKey = QStringLiteral("TevEventDefaultAlert.allDay");

// The stored default alert of one kind: seconds as a number, or none (no alert).
std::optional<double> storedAlert(const UserDefaults& defaults, bool allDay);

// The device's values now: the separate-events flag and late-checkout hour through their
// process-wide copies, the week start and the two alerts from `defaults`, the calendar
// choice from `calendarChoice` (unset: none).
AccountPreferenceValues current(const UserDefaults& defaults,
                                const std::function<std::optional<AccountCalendarChoice>()>& calendarChoice = {});

// Writes an update to the device in a fixed order (separate events, week start, late-checkout
// hour, timed alert, all-day alert); a changed layout setting asks `refreshWidgets` once,
// alerts alone do not. An empty update writes nothing.
void apply(const AccountPreferenceUpdate& update, UserDefaults& defaults, const std::function<void()>& refreshWidgets);

} // namespace AccountPreferenceDevice
} // namespace tev
