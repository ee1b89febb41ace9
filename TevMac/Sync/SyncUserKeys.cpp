#include "TevMac/Sync/SyncUserKeys.h"

#include "Platform/Foundation/UserDefaults.h"

namespace tev {

QString SyncUserKeys::key(const QString& prefix) const
{
    const std::optional<Uuid> id = profileId ? profileId() : std::nullopt;
    return prefix + (id ? id->uuidString() : QStringLiteral("_unattributed"));
}

void SyncUserKeys::removeAll(const QString& prefix) const
{
    for (const QString& key : defaults->keys(prefix))
        defaults->removeObject(key);
}

} // namespace tev
