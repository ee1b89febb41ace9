#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TombstoneResurrect.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Models/NoteFolderTree.h"
#include "TevMac/Store/RepositoryRows.h"

namespace tev {

namespace {

using repository::kId;
using repository::kDeleted;
using repository::kNeedsSync;
using repository::nowDate;


using repository::rowsOf;


// The object id's URI text, the last tie-break between duplicate rows.
QString objectURI(const CDNoteFolder& row)
{
    return QStringLiteral("x-coredata:///CDNoteFolder/p%1").arg(row.rowId());
}

bool isPreferred(const CDNoteFolder& candidate, const CDNoteFolder& current)
{
    if (candidate.serverVersion() != current.serverVersion())
        return candidate.serverVersion() > current.serverVersion();
    const Date a = candidate.lastModified().value_or(Date::distantPast());
    const Date b = current.lastModified().value_or(Date::distantPast());
    if (a != b)
        return a > b;
    return objectURI(candidate) > objectURI(current);
}

// Process-wide cache of the current user's re-identification map.
struct ReidentificationCache {
    std::optional<QString> suffix;
    QHash<Uuid, Uuid> map;
    qint64 generation = 0;
};

ReidentificationCache& reidCache()
{
    static ReidentificationCache cache;
    return cache;
}

void raiseGeneration()
{
    auto& g = reidCache().generation;
    if (g == std::numeric_limits<qint64>::max())
        qFatal("folder re-identification generation overflowed");
    ++g;
}

} // namespace

qint16 clampedPinOrder(qint64 order)
{
    return qint16(std::clamp<qint64>(order, -32768, 32767));
}

// ---- Folder rows ----

Result<std::vector<Row<CDNoteFolder>>> NoteRepository::dirtyNoteFolderRows()
{
    return repository::dirtyRows<CDNoteFolder>(context());
}

Result<std::vector<Row<CDNoteFolder>>> NoteRepository::pendingNoteFolderDeletes()
{
    return repository::pendingDeletes<CDNoteFolder>(context());
}

bool NoteRepository::purgeNoteFolder(const Uuid& id, bool deferSave)
{
    return repository::purgeRowsWithId<CDNoteFolder>(m_manager, id, deferSave);
}

Result<Row<CDNoteFolder>> NoteRepository::noteFolderRow(const Uuid& id)
{
    const auto rows = rowsOf<CDNoteFolder>(context(), CDNoteFolder::fetchRequest().where(Predicate::equals(kId, id)));
    if (!rows)
        return rows.error();
    return preferredFolderRow(rows.value());
}

Row<CDNoteFolder> NoteRepository::preferredFolderRow(const std::vector<Row<CDNoteFolder>>& rows)
{
    Row<CDNoteFolder> best;
    for (const auto& row : rows) {
        if (!best || isPreferred(*row, *best))
            best = row;
    }
    return best;
}

Result<NoteRepository::FolderMap> NoteRepository::fetchNoteFolders()
{
    const auto rows = rowsOf<CDNoteFolder>(context(), CDNoteFolder::fetchRequest());
    if (!rows)
        return rows.error();
    FolderMap map;
    for (const auto& row : rows.value()) {
        const auto id = row->id();
        if (!id)
            continue;
        auto it = map.find(*id);
        if (it == map.end())
            map.emplace(*id, row);
        else if (isPreferred(*row, *it->second))
            it->second = row;
    }
    std::erase_if(map, [](const auto& entry) { return entry.second->markedAsDeleted(); });
    return map;
}

std::vector<NoteFolder> NoteRepository::folderValues(const FolderMap& map)
{
    std::vector<NoteFolder> values;
    values.reserve(map.size());
    for (const auto& [id, row] : map)
        values.push_back(toNoteFolder(*row));
    return values;
}

Result<std::vector<Row<CDNote>>> NoteRepository::notesInFolders(const std::vector<Uuid>& folderIds)
{
    return rowsOf<CDNote>(context(), CDNote::fetchRequest().where(Predicate::in(QStringLiteral("folderId"), folderIds)
                                                                   && Predicate::equals(kDeleted, false)));
}

NoteFolder NoteRepository::toNoteFolder(const CDNoteFolder& row)
{
    const Date modified = row.lastModified().value_or(row.createdAt().value_or(nowDate()));
    auto setTime = [&](std::optional<Date> d) { return d.value_or(modified).roundedDownToSecond(); };
    NoteFolder f;
    f.id = row.id().value_or(Uuid());
    f.name = row.name().value_or(QString());
    f.isPinned = row.isPinned();
    f.pinOrder = row.pinOrder();
    f.isArchived = row.isArchived();
    f.deletedAt = row.deletedAt();
    f.createdAt = row.createdAt().value_or(modified);
    f.lastModified = modified;
    f.nameSet = setTime(row.nameSetAt());
    f.pinSet = setTime(row.pinSetAt());
    f.stateSet = setTime(row.stateSetAt());
    f.parent = parentFiling(row);
    return f;
}

void NoteRepository::apply(CDNoteFolder& row, const NoteFolder& f)
{
    row.setName(f.name);
    row.setIsPinned(f.isPinned);
    row.setPinOrder(clampedPinOrder(f.pinOrder));
    row.setIsArchived(f.isArchived);
    row.setDeletedAt(f.deletedAt);
    row.setCreatedAt(f.createdAt);
    row.setLastModified(f.lastModified);
    row.setNameSetAt(f.nameSet);
    row.setPinSetAt(f.pinSet);
    row.setStateSetAt(f.stateSet);
    setParentFiling(row, f.parent);
}

std::optional<NoteFiling> NoteRepository::parentFiling(const CDNoteFolder& row)
{
    return storedFiling(row.parentId(), row.parentSetAt());
}

void NoteRepository::setParentFiling(CDNoteFolder& row, const std::optional<NoteFiling>& filing)
{
    row.setParentId(filing ? filing->folderId : std::nullopt);
    row.setParentSetAt(filing ? std::optional<Date>(filing->set) : std::nullopt);
}

void NoteRepository::insertNoteFolderRow(const NoteFolder& folder)
{
    auto row = context().insert<CDNoteFolder>();
    row->setId(folder.id);
    apply(*row, folder);
    row->setNeedsSync(true);
    row->setMarkedAsDeleted(false);
    m_manager.save(SaveOrigin::local);
}

std::optional<NoteFolder> NoteRepository::renameFolder(const Uuid& id, const QString& name)
{
    auto row = noteFolderRow(id).valueOr(nullptr);
    if (!row || row->markedAsDeleted())
        return std::nullopt;
    const Date now = nowDate();
    row->setName(name);
    row->setNameSetAt(bumpedSetTime(row->nameSetAt(), now));
    row->setLastModified(now);
    row->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
    return toNoteFolder(*row);
}

void NoteRepository::pinFolder(const Uuid& id, qint64 order)
{
    auto row = noteFolderRow(id).valueOr(nullptr);
    if (!row || row->markedAsDeleted())
        return;
    const Date now = nowDate();
    row->setIsPinned(true);
    row->setPinOrder(clampedPinOrder(order));
    row->setPinSetAt(bumpedSetTime(row->pinSetAt(), now));
    row->setLastModified(now);
    row->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
}

void NoteRepository::unpinFolder(const Uuid& id)
{
    auto row = noteFolderRow(id).valueOr(nullptr);
    if (!row || row->markedAsDeleted())
        return;
    const Date now = nowDate();
    row->setIsPinned(false);
    row->setPinOrder(0);
    row->setPinSetAt(bumpedSetTime(row->pinSetAt(), now));
    row->setLastModified(now);
    row->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
}

bool NoteRepository::applyFolderCascade(FolderCascadeAction action, const Uuid& folderId)
{
    // Half a cascade (the folders without their notes) is worse than none: any failed read stops it.
    const auto folders = fetchNoteFolders();
    if (!folders || !folders.value().count(folderId))
        return false;
    const FolderMap& map = folders.value();
    const NoteFolderTree tree(folderValues(map));
    std::vector<Uuid> subtree;
    for (const Uuid& id : tree.subtree(folderId))
        subtree.push_back(id);
    const auto notesRead = notesInFolders(subtree);
    if (!notesRead)
        return false;
    const auto& noteRows = notesRead.value();
    std::vector<NoteFolderCascade::NoteFacts> facts;
    for (const auto& row : noteRows) {
        if (auto id = row->id())
            facts.push_back({*id, row->folderId(), row->isArchived(), row->deletedAt(), row->isLocked()});
    }
    const auto change = NoteFolderCascade::Change(int(action));
    const auto plan = NoteFolderCascade::reach(change, folderId, tree, facts);
    if (plan.folders.isEmpty())
        return false;
    const Date now = nowDate();
    const Date floorNow = now.roundedDownToSecond();
    for (const Uuid& id : plan.folders) {
        auto it = map.find(id);
        if (it == map.end())
            continue;
        CDNoteFolder& row = *it->second;
        if (action == FolderCascadeAction::deletePermanently) {
            row.setMarkedAsDeleted(true);
            row.setLastModified(now);
        } else {
            apply(row, NoteFolderCascade::changedFolder(toNoteFolder(row), change, now, floorNow));
        }
        row.setNeedsSync(true);
    }
    for (const auto& row : noteRows) {
        const auto id = row->id();
        if (!id || !plan.notes.contains(*id))
            continue;
        switch (action) {
        case FolderCascadeAction::deletePermanently:
            row->setMarkedAsDeleted(true);
            break;
        case FolderCascadeAction::archive:
            row->setIsArchived(true);
            row->setIsPinned(false);
            row->setPinOrder(0);
            break;
        case FolderCascadeAction::unarchive:
            row->setIsArchived(false);
            break;
        case FolderCascadeAction::moveToTrash:
            row->setDeletedAt(floorNow);
            row->setIsPinned(false);
            row->setPinOrder(0);
            break;
        case FolderCascadeAction::restore:
            row->setDeletedAt(std::nullopt);
            break;
        }
        row->setLastModified(now);
        row->setNeedsSync(true);
    }
    m_manager.save(SaveOrigin::local);
    return true;
}

bool NoteRepository::moveFolder(const Uuid& folderId, const std::optional<Uuid>& intoFolder, bool settleLoop)
{
    const Date now = nowDate();
    const auto folders = fetchNoteFolders();
    if (!folders)
        return false;
    const FolderMap& map = folders.value();
    const NoteFolderTree tree(folderValues(map));
    const auto planned = tree.moveWrites(folderId, intoFolder, now, settleLoop);
    const auto* writes = std::get_if<NoteFolderTree::MoveWrites>(&planned);
    if (!writes)
        return false;
    for (auto it = writes->begin(); it != writes->end(); ++it) {
        auto row = map.find(it.key());
        if (row == map.end())
            continue;
        setParentFiling(*row->second, it.value());
        row->second->setLastModified(now);
        row->second->setNeedsSync(true);
    }
    m_manager.save(SaveOrigin::local);
    return true;
}

bool NoteRepository::moveNote(const Uuid& noteId, const std::optional<Uuid>& folderId)
{
    auto note = noteRow(noteId).valueOr(nullptr);
    if (!note)
        return false;
    if (folderId) {
        auto folder = noteFolderRow(*folderId).valueOr(nullptr);
        if (!folder || folder->markedAsDeleted() || folder->deletedAt() || folder->isArchived())
            return false;
    }
    if (note->folderId() == folderId && note->folderSetAt())
        return false;
    const Date now = nowDate();
    const auto current = folderFiling(*note);
    setFolderFiling(*note, NoteFiling{folderId, bumpedSetTime(current ? std::optional<Date>(current->set) : std::nullopt, now)});
    note->setLastModified(now);
    note->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
    return true;
}

void NoteRepository::deleteTrashedFolders(const std::vector<Uuid>& noteIds, const std::vector<Uuid>& folderIds)
{
    softDeleteTrashedNotes(noteIds);
    const Date now = nowDate();
    const FolderMap map = fetchNoteFolders().valueOr({}); // unread folders stay for the next emptying
    for (const Uuid& id : QSet<Uuid>(folderIds.begin(), folderIds.end())) {
        auto it = map.find(id);
        if (it == map.end() || !it->second->deletedAt())
            continue;
        it->second->setMarkedAsDeleted(true);
        it->second->setLastModified(now);
        it->second->setNeedsSync(true);
    }
    m_manager.save(SaveOrigin::local);
}

Date NoteRepository::purgeCutoff(int olderThanDays, Date now)
{
    DateComponents minus;
    minus.day = -olderThanDays;
    return Calendar::current().date(minus, now).value_or(Date::distantPast());
}

int NoteRepository::purgeTrashedFolders(int olderThanDays)
{
    const Date cutoff = purgeCutoff(olderThanDays, nowDate());
    const auto rows = rowsOf<CDNoteFolder>(
        context(), CDNoteFolder::fetchRequest().where(Predicate::equals(kDeleted, false) && Predicate::isNotNull(QStringLiteral("deletedAt"))
                                                      && Predicate::less(QStringLiteral("deletedAt"), cutoff)))
                          .valueOr({}); // an unread trash purges nothing now
    if (rows.empty())
        return 0;
    for (const auto& row : rows) {
        row->setMarkedAsDeleted(true);
        row->setNeedsSync(true);
    }
    m_manager.save(SaveOrigin::local);
    return int(rows.size());
}

Result<void> NoteRepository::upsertNoteFolder(const NoteFolder& pulled, qint64 serverVersion, bool deferSave)
{
    const auto found = noteFolderRow(pulled.id);
    if (!found)
        return found.error();
    auto row = found.value();
    NoteFolder result = pulled;
    if (row) {
        const bool wasDeleted = row->markedAsDeleted();
        if (wasDeleted) {
            row->setMarkedAsDeleted(false);
            reportTombstoneResurrect(QStringLiteral("note_folder"), pulled.id, qint32(serverVersion));
        }
        const NoteFolder local = toNoteFolder(*row);
        if (row->needsSync() && !wasDeleted)
            result = local.merged(pulled);
        result.parent = NoteFiling::latest(local.parent, pulled.parent);
    } else {
        row = context().insert<CDNoteFolder>();
        row->setId(pulled.id);
        row->setMarkedAsDeleted(false);
    }
    apply(*row, result);
    row->setNeedsSync(!result.hasSameFields(pulled));
    row->setServerVersion(qint32(serverVersion));
    if (!deferSave)
        m_manager.save(SaveOrigin::cloud);
    return {};
}

void NoteRepository::mergeCloudFolder(const NoteFolder& pulled)
{
    auto row = noteFolderRow(pulled.id).valueOr(nullptr);
    if (!row || row->markedAsDeleted())
        return;
    const NoteFolder local = toNoteFolder(*row);
    const NoteFolder merged = local.merged(pulled);
    if (merged.hasSameFields(local))
        return;
    apply(*row, merged);
    row->setNeedsSync(true);
}

// ---- Folder re-identification ----

QString NoteRepository::perUserKeySuffix()
{
    auto profile = m_manager.cachedUserProfile();
    const auto id = profile ? profile->id() : std::nullopt;
    return id ? id->uuidString() : QStringLiteral("_unattributed");
}

QHash<Uuid, Uuid> NoteRepository::folderReidentifications()
{
    const QString suffix = perUserKeySuffix();
    auto& cache = reidCache();
    if (cache.suffix == suffix)
        return cache.map;
    QHash<Uuid, Uuid> map;
    const auto stored = m_manager.defaults().dictionary(reidentificationKeyPrefix + QLatin1Char('.') + suffix);
    if (stored) {
        bool allStrings = true;
        for (auto it = stored->begin(); it != stored->end(); ++it)
            allStrings = allStrings && it.value().typeId() == QMetaType::QString;
        if (allStrings) {
            for (auto it = stored->begin(); it != stored->end(); ++it) {
                const auto from = Uuid::fromString(it.key());
                const auto to = Uuid::fromString(it.value().toString());
                if (from && to)
                    map.insert(*from, *to);
            }
        }
    }
    cache.suffix = suffix;
    cache.map = map;
    return map;
}

void NoteRepository::recordFolderReidentification(const Uuid& oldId, const Uuid& newId)
{
    QHash<Uuid, Uuid> map = folderReidentifications();
    map.insert(oldId, newId);
    auto& cache = reidCache();
    cache.map = map;
    raiseGeneration();
    QVariantMap stored;
    for (auto it = map.begin(); it != map.end(); ++it)
        stored.insert(it.key().uuidString(), it.value().uuidString());
    m_manager.defaults().set(reidentificationKeyPrefix + QLatin1Char('.') + *cache.suffix, stored);
}

void NoteRepository::clearFolderReidentifications()
{
    auto& cache = reidCache();
    cache.suffix.reset();
    cache.map.clear();
    raiseGeneration();
    for (const QString& key : m_manager.defaults().keys(reidentificationKeyPrefix))
        m_manager.defaults().removeObject(key);
}

qint64 NoteRepository::folderReidentificationGeneration()
{
    return reidCache().generation;
}

std::optional<Uuid> NoteRepository::currentFolderId(const Uuid& id)
{
    const QHash<Uuid, Uuid> map = folderReidentifications();
    auto it = map.constFind(id);
    if (it == map.constEnd())
        return std::nullopt;
    QSet<Uuid> visited{id};
    Uuid current = *it;
    visited.insert(current);
    while (true) {
        auto next = map.constFind(current);
        if (next == map.constEnd() || visited.contains(*next))
            return current;
        current = *next;
        visited.insert(current);
    }
}

std::optional<NoteFiling> NoteRepository::followingReidentification(const std::optional<NoteFiling>& filing)
{
    if (!filing || !filing->folderId)
        return filing;
    const auto newer = currentFolderId(*filing->folderId);
    if (!newer)
        return filing;
    return NoteFiling{newer, filing->set.roundedDownToSecond().addingSeconds(1)};
}

std::vector<Row<CDNote>> NoteRepository::notesFiled(const Uuid& folderId)
{
    // Re-identification refiles what it can read; the rest is refiled when it is next pulled.
    return rowsOf<CDNote>(context(), CDNote::fetchRequest().where(Predicate::equals(QStringLiteral("folderId"), folderId)
                                                                   && Predicate::equals(kDeleted, false)))
        .valueOr({});
}

std::pair<QSet<Uuid>, QSet<Uuid>> NoteRepository::idsFiled(const QSet<Uuid>& folderIds)
{
    if (folderIds.isEmpty())
        return {};
    const std::vector<Uuid> ids(folderIds.begin(), folderIds.end());
    QSet<Uuid> notes;
    QSet<Uuid> folders;
    for (const auto& row :
         rowsOf<CDNote>(context(), CDNote::fetchRequest().where(Predicate::in(QStringLiteral("folderId"), ids))).valueOr({})) {
        if (auto id = row->id())
            notes.insert(*id);
    }
    for (const auto& row :
         rowsOf<CDNoteFolder>(context(), CDNoteFolder::fetchRequest().where(Predicate::in(QStringLiteral("parentId"), ids)))
             .valueOr({})) {
        if (auto id = row->id())
            folders.insert(*id);
    }
    return {notes, folders};
}

void NoteRepository::refileNotes(const Uuid& fromFolder, const Uuid& toFolder)
{
    const Date now = nowDate();
    for (const auto& row : notesFiled(fromFolder)) {
        const auto set = row->folderSetAt();
        if (!set)
            continue;
        if (row->documentJSON() && decodeNoteDocumentOrEmpty(row->documentJSON()).unreadable)
            continue;
        row->setFolderId(toFolder);
        row->setFolderSetAt(set->roundedDownToSecond().addingSeconds(1));
        row->setLastModified(now);
        row->setNeedsSync(true);
    }
}

void NoteRepository::reparentFolders(const Uuid& fromFolder, const Uuid& toFolder)
{
    const Date now = nowDate();
    const auto rows = rowsOf<CDNoteFolder>(context(), CDNoteFolder::fetchRequest().where(
                                                          Predicate::equals(QStringLiteral("parentId"), fromFolder)
                                                          && Predicate::equals(kDeleted, false)))
                          .valueOr({});
    for (const auto& row : rows) {
        const auto set = row->parentSetAt();
        if (!set)
            continue;
        row->setParentId(toFolder);
        row->setParentSetAt(set->roundedDownToSecond().addingSeconds(1));
        row->setLastModified(now);
        row->setNeedsSync(true);
    }
}

void NoteRepository::refileNoteAfterFolderReidentification(CDNote& row)
{
    const auto current = folderFiling(row);
    if (row.markedAsDeleted() || !current)
        return;
    const auto followed = followingReidentification(current);
    if (followed == current)
        return;
    if (row.documentJSON() && decodeNoteDocumentOrEmpty(row.documentJSON()).unreadable)
        return;
    setFolderFiling(row, followed);
    row.setLastModified(nowDate());
    row.setNeedsSync(true);
}

void NoteRepository::reparentFolderAfterReidentification(CDNoteFolder& row)
{
    const auto current = parentFiling(row);
    if (row.markedAsDeleted() || !current)
        return;
    const auto followed = followingReidentification(current);
    if (followed == current)
        return;
    setParentFiling(row, followed);
    row.setLastModified(nowDate());
    row.setNeedsSync(true);
}

} // namespace tev
