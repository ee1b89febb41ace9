#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QString>

#include <functional>
#include <optional>

namespace tev {

class UserDefaults;

// Per-user settings keys of the sync engines: a prefix ending in "." followed by the local
// profile's id (upper case) or "_unattributed". Sign-out removes every key of a prefix,
// whoever it belongs to.
struct SyncUserKeys {
    UserDefaults* defaults = nullptr;
    std::function<std::optional<Uuid>()> profileId;

    QString key(const QString& prefix) const;
    void removeAll(const QString& prefix) const;
};

} // namespace tev
