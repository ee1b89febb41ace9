#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tev {

class UserDefaults;
struct UserProfileResponse;

// The planner settings that follow the account from Mac to Mac; the raw value is the wire key.
enum class AccountPreference { separatesEvents, weekStart, lateCheckoutHour, eventAlertTimed, eventAlertAllDay, defaultCalendar };
inline size_t qHash(AccountPreference preference, size_t seed = 0) { return ::qHash(int(preference), seed); }

namespace AccountPreferences {
const QList<AccountPreference>& allCases();
QString rawValue(AccountPreference preference);
// Exact and case-sensitive.
std::optional<AccountPreference> fromRawValue(const QString& text);
} // namespace AccountPreferences

// The per-account bookkeeping: which settings this Mac still owes an account's server profile
// (pending) and which came over from a replaced anonymous account (carried). Keys end in the
// account's upper-case id; sets are stored as sorted arrays of raw values. Without a user id
// every read is empty and every write does nothing.
namespace AccountPreferencePending {

inline const QString pendingPrefix = QStringLiteral("TevAccountPreferencesPending.");
inline const QString carriedPrefix = QStringLiteral("TevAccountPreferencesCarried.");
inline const QString deviceBackfillKey = QStringLiteral("TevAccountPreferencesBackfilled");
inline const QString eventBackfillKey = QStringLiteral("TevEventPreferencesBackfilled");

using Set = QSet<AccountPreference>;

// The server's view of the six settings, as a profile reply carries them.
struct ServerPreferences {
    std::optional<bool> separatesEvents;
    std::optional<QString> weekStart;
    std::optional<qint64> lateCheckoutHour;
    std::optional<QString> eventAlertTimed;
    std::optional<QString> eventAlertAllDay;
    std::optional<QString> defaultCalendar;

    static ServerPreferences from(const UserProfileResponse* profile);
    Set presentKeys() const;
};

Set pending(const std::optional<Uuid>& userId, const UserDefaults& defaults);
void savePending(const Set& keys, const std::optional<Uuid>& userId, UserDefaults& defaults);
void clearPending(const Set& keys, const std::optional<Uuid>& userId, UserDefaults& defaults);
// The second account takes the union of both pending sets; the first's key goes.
void movePending(const std::optional<Uuid>& from, const std::optional<Uuid>& to, UserDefaults& defaults);
// The keys to carry away from an outgoing account: its pending set, with the present keys of
// the profile service's server snapshot when that snapshot is the outgoing account's.
Set carrySet(const std::optional<Uuid>& leaving, const std::optional<Uuid>& snapshotId,
             const ServerPreferences& snapshot, const UserDefaults& defaults);
void saveCarried(const Set& keys, const std::optional<Uuid>& userId, UserDefaults& defaults);
Set takeCarried(const std::optional<Uuid>& userId, UserDefaults& defaults);
Set missingOnServer(const Set& keys, const ServerPreferences& server);
void removeAll(UserDefaults& defaults);

// One-time backfills of values set before this bookkeeping existed. `shared` is the app-group
// suite (separate-events and late-checkout settings live there).
void backfillDeviceSettings(const std::optional<Uuid>& userId, UserDefaults& defaults, const UserDefaults& shared);
void backfillEventSettings(const std::optional<Uuid>& userId, UserDefaults& defaults);

} // namespace AccountPreferencePending
} // namespace tev
