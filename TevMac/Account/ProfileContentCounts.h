#pragma once

#include "BackendClient/ProfileRecords.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"

#include <optional>

namespace tev {

class CoreDataManager;
class UserDefaults;

// Six counters of what the person has done in the planner, sent with the profile's drain
// when they differ from what was last sent for the account.
struct ProfileContentCounts {
    qint64 todosCompleted = 0;
    qint64 eventsCompleted = 0;
    qint64 habitCheckins = 0;
    qint64 goalsCompleted = 0;
    qint64 notes = 0;
    qint64 journalEntries = 0;

    bool operator==(const ProfileContentCounts&) const = default;

    static inline const QString syncedPrefix = QStringLiteral("TevProfileContentCountsSynced.");

    // From the store, or why a count failed (a failed count is never sent as 0).
    static Result<ProfileContentCounts> current(CoreDataManager& store);
    static std::optional<ProfileContentCounts> lastSynced(const std::optional<Uuid>& userId, const UserDefaults& defaults);
    void recordSynced(const std::optional<Uuid>& userId, UserDefaults& defaults) const;
    static void forgetAllSynced(UserDefaults& defaults);
    void apply(UserProfilePatchRequest& patch) const;
};

} // namespace tev
