#include "TevMac/Sync/PullLocalLookups.h"

#include <limits>

namespace tev {

QString PullLocalLookups::storeKind(const SyncEntityKind& kind)
{
    switch (kind.value()) {
    case SyncEntityKind::Case::note: return QStringLiteral("note");
    case SyncEntityKind::Case::journalEntry: return QStringLiteral("journalEntry");
    case SyncEntityKind::Case::goal: return QStringLiteral("goal");
    case SyncEntityKind::Case::todo: return QStringLiteral("todo");
    case SyncEntityKind::Case::habit: return QStringLiteral("habit");
    case SyncEntityKind::Case::noteFolder: return QStringLiteral("noteFolder");
    case SyncEntityKind::Case::unknown: break;
    }
    return {};
}

PullLocalLookups::KindMaps* PullLocalLookups::mapsFor(const SyncEntityKind& kind)
{
    const QString name = storeKind(kind);
    return name.isEmpty() ? nullptr : &m_kinds[name];
}

const PullLocalLookups::KindMaps* PullLocalLookups::mapsFor(const SyncEntityKind& kind) const
{
    const auto it = m_kinds.constFind(storeKind(kind));
    return it == m_kinds.constEnd() ? nullptr : &*it;
}

void PullLocalLookups::loadForPage(const QList<SyncEntityRow>& rows)
{
    QHash<QString, std::vector<Uuid>> gathered;
    for (const auto& row : rows) {
        const QString name = storeKind(row.entityType);
        if (name.isEmpty() || m_kinds.value(name).known.contains(row.entityId))
            continue;
        auto& ids = gathered[name];
        if (std::find(ids.begin(), ids.end(), row.entityId) == ids.end())
            ids.push_back(row.entityId);
    }
    for (auto it = gathered.begin(); it != gathered.end(); ++it) {
        ++m_queries;
        const LocalSyncMetadataMaps found = m_manager.localSyncMetadata(it.key(), it.value(), m_memoizeRows);
        KindMaps& maps = m_kinds[it.key()];
        for (auto f = found.live.begin(); f != found.live.end(); ++f)
            maps.maps.live.insert(f.key(), f.value());
        for (auto f = found.softDeleted.begin(); f != found.softDeleted.end(); ++f)
            maps.maps.softDeleted.insert(f.key(), f.value());
        for (const Uuid& id : it.value())
            maps.known.insert(id);
    }
}

PullLocalLookups::Facts PullLocalLookups::metadata(const SyncEntityRow& row) const
{
    const KindMaps* maps = mapsFor(row.entityType);
    if (!maps)
        return {};
    Facts facts;
    if (const auto it = maps->maps.live.constFind(row.entityId); it != maps->maps.live.constEnd())
        facts.live = *it;
    if (const auto it = maps->maps.softDeleted.constFind(row.entityId); it != maps->maps.softDeleted.constEnd())
        facts.tombstone = *it;
    return facts;
}

void PullLocalLookups::recordLive(const SyncEntityRow& row, Date lastModified, bool needsSync)
{
    KindMaps* maps = mapsFor(row.entityType);
    if (!maps)
        return;
    maps->maps.live.insert(row.entityId, LocalSyncMetadata{lastModified, qint32(row.version), needsSync, false});
    maps->maps.softDeleted.remove(row.entityId);
    maps->known.insert(row.entityId);
}

void PullLocalLookups::recordApplied(const SyncEntityRow& row)
{
    KindMaps* maps = mapsFor(row.entityType);
    if (!maps)
        return;
    if (auto it = maps->maps.live.find(row.entityId); it != maps->maps.live.end())
        it->serverVersion = qint32(row.version);
    else if (auto t = maps->maps.softDeleted.find(row.entityId); t != maps->maps.softDeleted.end())
        t->serverVersion = qint32(row.version);
    maps->known.insert(row.entityId);
}

void PullLocalLookups::forget(const SyncEntityRow& row)
{
    KindMaps* maps = mapsFor(row.entityType);
    if (!maps)
        return;
    maps->maps.live.remove(row.entityId);
    maps->maps.softDeleted.remove(row.entityId);
    maps->known.insert(row.entityId);
}

} // namespace tev
