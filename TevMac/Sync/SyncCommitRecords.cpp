#include "TevMac/Sync/SyncCommitRecords.h"

namespace tev {

qint64 CommitRetryLedger::recordStrike(Strike strike, const Uuid& entityId, qint32 baseVersion, Date now)
{
    Entry entry;
    entry.baseVersion = baseVersion;
    if (auto it = entries.find(entityId); it != entries.end() && it->second.baseVersion == baseVersion
        && now.secondsSince2001() - it->second.lastStrikeAt.secondsSince2001() < cooldown)
        entry = it->second;
    entry.lastStrikeAt = now;
    const qint64 count = strike == Strike::blobMissing ? ++entry.blobMissing : ++entry.conflicts;
    entries[entityId] = entry;
    return count;
}

bool CommitRetryLedger::isCapped(const Uuid& entityId, qint32 serverVersion, Date now) const
{
    const auto it = entries.find(entityId);
    if (it == entries.end())
        return false;
    const Entry& entry = it->second;
    return entry.baseVersion == serverVersion
        && now.secondsSince2001() - entry.lastStrikeAt.secondsSince2001() < cooldown
        && std::max(entry.conflicts, entry.blobMissing) >= cap;
}

bool CommitRetryLedger::holdTooLarge(const Uuid& entityId, std::optional<Date> lastModified)
{
    const TooLargeHold hold{lastModified};
    if (auto it = tooLarge.find(entityId); it != tooLarge.end() && it->second == hold)
        return false;
    tooLarge[entityId] = hold;
    return true;
}

bool CommitRetryLedger::isHeldTooLarge(const Uuid& entityId, std::optional<Date> lastModified, bool isDeletion) const
{
    if (isDeletion)
        return false;
    const auto it = tooLarge.find(entityId);
    return it != tooLarge.end() && it->second.lastModified == lastModified;
}

void CommitRetryLedger::forget(const Uuid& entityId)
{
    entries.erase(entityId);
    tooLarge.erase(entityId);
}

} // namespace tev
