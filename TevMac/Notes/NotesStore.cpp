#include "TevMac/Notes/NotesStore.h"

#include "Platform/Foundation/Clock.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Store/StoreWiring.h"

#include <algorithm>

namespace tev {

namespace {

NotesStore*& sharedNotesStore()
{
    static NotesStore* store = nullptr;
    return store;
}

constexpr int notesPurgeDays = 30;

} // namespace

NotesStore& NotesStore::shared()
{
    if (!sharedNotesStore()) {
        reportMissingWiring(QStringLiteral("NotesStore::shared before the app's services were built"));
        qFatal("NotesStore::shared() used before the app's services were built");
    }
    return *sharedNotesStore();
}

bool NotesStore::hasShared()
{
    return sharedNotesStore() != nullptr;
}

void NotesStore::setShared(NotesStore* store)
{
    sharedNotesStore() = store;
}

NotesStore::NotesStore(NoteRepository& repository, EncryptionManager* encryption, QObject* parent)
    : QObject(parent), m_repository(repository), m_encryption(encryption), m_folderTree(std::vector<NoteFolder>{})
{
}

NotesStore::~NotesStore()
{
    if (sharedNotesStore() == this)
        sharedNotesStore() = nullptr;
}

// ---- Observable writes ----

std::vector<NoteListItem>& NotesStore::listRef(List list)
{
    switch (list) {
    case List::pinned: return m_pinnedNotes;
    case List::notes: return m_notes;
    case List::archived: return m_archivedNotes;
    case List::trashed: return m_trashedNotes;
    }
    return m_notes;
}

void NotesStore::writeList(List list, std::vector<NoteListItem> rows, bool always)
{
    std::vector<NoteListItem>& current = listRef(list);
    const bool changed = always || current != rows;
    current = std::move(rows);
    if (list != List::trashed) {
        m_folderCounts[0].reset();
        m_folderCounts[1].reset();
    }
    if (!changed)
        return;
    switch (list) {
    case List::pinned: emit pinnedNotesChanged(); break;
    case List::notes: emit notesChanged(); break;
    case List::archived: emit archivedNotesChanged(); break;
    case List::trashed: emit trashedNotesChanged(); break;
    }
}

void NotesStore::setPinnedNotes(std::vector<NoteListItem> rows)
{
    writeList(List::pinned, std::move(rows), false);
}

void NotesStore::setNotes(std::vector<NoteListItem> rows)
{
    writeList(List::notes, std::move(rows), false);
}

void NotesStore::setArchivedNotes(std::vector<NoteListItem> rows)
{
    writeList(List::archived, std::move(rows), false);
}

void NotesStore::setTrashedNotes(std::vector<NoteListItem> rows)
{
    writeList(List::trashed, std::move(rows), false);
}

void NotesStore::setFolders(std::vector<NoteFolder> folders)
{
    if (folders == m_folders)
        return;
    m_folders = std::move(folders);
    emit foldersChanged();
}

void NotesStore::setFolderTree(NoteFolderTree tree)
{
    m_folderCounts[0].reset();
    m_folderCounts[1].reset();
    if (tree == m_folderTree)
        return;
    m_folderTree = std::move(tree);
    emit folderTreeChanged();
}

void NotesStore::setLaggingLastModified(QHash<Uuid, Date> dates)
{
    if (dates == m_laggingLastModified)
        return;
    m_laggingLastModified = std::move(dates);
    emit laggingLastModifiedChanged();
}

// ---- Loading ----

bool NotesStore::purgeGateOpen()
{
    // Without a key on this Mac nothing of Recently Deleted can still be pending on another
    // device; with one, only a clean pull since the last wake says the trash is settled.
    if (m_encryption && !m_encryption->hasMEK() && m_encryption->probeMEKPresence() == EncryptionManager::MEKPresence::absent)
        return true;
    return m_hooks.pullConcludedCleanly && m_hooks.pullConcludedCleanly();
}

void NotesStore::reload()
{
    if (purgeGateOpen()) {
        m_repository.purgeTrashedNotes(notesPurgeDays);
        m_repository.purgeTrashedFolders(notesPurgeDays);
    }
    // The library is replaced only as a whole: a read that fails keeps every list as it is
    // (reported once per cause) until the next reload reads them all.
    auto liveRead = m_repository.noteListItems(false);
    auto archivedRead = m_repository.noteListItems(true);
    auto trashedRead = m_repository.trashedNoteListItems();
    auto foldersRead = m_repository.fetchNoteFolders();
    const bool allRead = m_failedReads.check(QStringLiteral("notes.noteListItems"), liveRead)
                         && m_failedReads.check(QStringLiteral("notes.archivedNoteListItems"), archivedRead)
                         && m_failedReads.check(QStringLiteral("notes.trashedNoteListItems"), trashedRead)
                         && m_failedReads.check(QStringLiteral("notes.fetchNoteFolders"), foldersRead);
    m_lastReloadFailed = !allRead;
    if (!allRead)
        return;
    std::vector<NoteListItem> pinned;
    std::vector<NoteListItem> active;
    for (NoteListItem& row : liveRead.value())
        (row.isPinned ? pinned : active).push_back(std::move(row));
    sortByPinnedOrder(pinned);
    sortByTitle(active);
    std::vector<NoteListItem> archived = std::move(archivedRead).value();
    sortByTitle(archived);
    std::vector<NoteListItem> trashed = std::move(trashedRead).value();
    std::vector<NoteFolder> folders = NoteRepository::folderValues(foldersRead.value());

    const auto laggedPinned = withLaggingLastModified(m_pinnedNotes);
    const auto laggedNotes = withLaggingLastModified(m_notes);
    const auto laggedArchived = withLaggingLastModified(m_archivedNotes);
    const auto laggedTrashed = withLaggingLastModified(m_trashedNotes);

    const auto joined = [](const std::vector<NoteListItem>& a, const std::vector<NoteListItem>& b,
                           const std::vector<NoteListItem>& c) {
        std::vector<NoteListItem> all(a);
        all.insert(all.end(), b.begin(), b.end());
        all.insert(all.end(), c.begin(), c.end());
        return all;
    };
    const bool keysChanged = searchKeys(joined(laggedPinned, laggedNotes, laggedArchived))
                             != searchKeys(joined(pinned, active, archived));

    if (pinned != laggedPinned)
        setPinnedNotes(pinned);
    if (active != laggedNotes)
        setNotes(active);
    if (archived != laggedArchived)
        setArchivedNotes(archived);
    if (trashed != laggedTrashed)
        setTrashedNotes(trashed);
    if (folders != m_folders) {
        setFolders(folders);
        setFolderTree(NoteFolderTree(folders));
    }

    QHash<Uuid, Date> lagging;
    const auto collect = [&lagging](const std::vector<NoteListItem>& shown, const std::vector<NoteListItem>& fresh) {
        if (shown.size() != fresh.size())
            return;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].id == fresh[i].id && shown[i].lastModified != fresh[i].lastModified)
                lagging.insert(fresh[i].id, fresh[i].lastModified);
        }
    };
    collect(m_pinnedNotes, pinned);
    collect(m_notes, active);
    collect(m_archivedNotes, archived);
    collect(m_trashedNotes, trashed);
    setLaggingLastModified(std::move(lagging));

    if (keysChanged)
        m_searchIndex.reset();
}

namespace {

std::optional<NoteListItem> notesStoreFirstWithId(const std::vector<NoteListItem>& rows, const Uuid& id)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&](const NoteListItem& r) { return r.id == id; });
    return it == rows.end() ? std::nullopt : std::optional(*it);
}

} // namespace

std::optional<NoteListItem> NotesStore::archivedItem(const Uuid& id) const
{
    return notesStoreFirstWithId(m_archivedNotes, id);
}

std::optional<NoteListItem> NotesStore::activeItem(const Uuid& id) const
{
    return notesStoreFirstWithId(m_notes, id);
}

std::optional<NoteListItem> NotesStore::pinnedItem(const Uuid& id) const
{
    return notesStoreFirstWithId(m_pinnedNotes, id);
}

NoteListItem NotesStore::withLaggingLastModified(NoteListItem row) const
{
    if (auto it = m_laggingLastModified.constFind(row.id); it != m_laggingLastModified.constEnd() && *it > row.lastModified)
        row.lastModified = *it;
    return row;
}

std::vector<NoteListItem> NotesStore::withLaggingLastModified(const std::vector<NoteListItem>& rows) const
{
    if (m_laggingLastModified.isEmpty())
        return rows;
    std::vector<NoteListItem> out;
    out.reserve(rows.size());
    for (const NoteListItem& row : rows)
        out.push_back(withLaggingLastModified(row));
    return out;
}

QHash<Uuid, NotesStore::Key> NotesStore::searchKeys(const std::vector<NoteListItem>& rows)
{
    QHash<Uuid, Key> keys;
    for (const NoteListItem& row : rows)
        keys.insert(row.id, Key{row.title, row.isLocked, row.lastModified});
    return keys;
}

QHash<Uuid, qint64> NotesStore::folderNoteCounts(Shelf shelf)
{
    auto& cached = m_folderCounts[shelf == Shelf::active ? 0 : 1];
    if (cached)
        return *cached;
    std::vector<NoteListItem> rows;
    if (shelf == Shelf::archived) {
        rows = m_archivedNotes;
    } else {
        rows = m_pinnedNotes;
        rows.insert(rows.end(), m_notes.begin(), m_notes.end());
    }
    cached = folderNoteCounts(rows, m_folderTree, shelf);
    return *cached;
}

void NotesStore::askWidgetsToUpdate()
{
    if (m_hooks.widgetUpdate)
        m_hooks.widgetUpdate();
}

// ---- Open editors ----

void NotesStore::discardOpenEditors()
{
    ++m_editorEpoch;
    m_openEditorCounts.clear();
    m_pendingRemoteChanges.clear();
    m_deletedWhileDirty.clear();
    m_deletedLocally.clear();
    m_lockListeners.clear();
}

void NotesStore::plannerChanged()
{
    discardOpenEditors();
    m_searchIndex.reset();
    reload();
}

} // namespace tev
