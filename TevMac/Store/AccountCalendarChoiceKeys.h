#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Store/AccountCalendarChoice.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tev {

class UserDefaults;

// The per-account entries of the calendar for new events in user defaults, and the portable
// choice as the profile carries it. Keys name the account by its lower-case UUID text.
namespace AccountCalendarChoiceKeys {

QString plainDefaultKey();                     // "preferredDefaultCalendarId"
QString accountDefaultKey(const Uuid& account); // "preferredDefaultCalendarId." + account

QByteArray encode(const AccountCalendarChoice& choice);
// Both keys must be present and be strings.
std::optional<AccountCalendarChoice> decode(const QByteArray& json);

std::optional<AccountCalendarChoice> stored(const std::optional<Uuid>& account, const UserDefaults& defaults);
void store(const AccountCalendarChoice& choice, const std::optional<Uuid>& account, UserDefaults& defaults);
bool hasSeenWire(const QString& wire, const Uuid& account, const UserDefaults& defaults);
void forgetSeenWires(UserDefaults& defaults);
// The choice of a profile's "default_calendar" value: Base64 of the sync payload of its JSON;
// none when any step fails or the title is empty.
std::optional<AccountCalendarChoice> decrypt(const QString& wire, const Uuid& account, QByteArrayView key);
bool hasStoredDefaultCalendar(const Uuid& account, const UserDefaults& defaults);
// Copies the previous account's identifier and choice to a new account that has neither.
void carryDefaultCalendar(const std::optional<Uuid>& from, const std::optional<Uuid>& to, UserDefaults& defaults);

} // namespace AccountCalendarChoiceKeys
} // namespace tev
