#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Note.h"
#include "TevMac/Models/NoteFolder.h"
#include "TevMac/Models/NoteFolderTree.h"
#include "TevMac/Models/NoteListItem.h"
#include "TevMac/Notes/NoteSearchText.h"
#include "TevMac/Notes/NotesShelfRow.h"
#include "TevMac/Store/FailedReads.h"
#include "TevMac/Store/NoteRepository.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

class EncryptionManager;

// The one in-memory picture of the notes and note folders of the local store: four ordered
// lists of note rows, the folders and their tree, the search index, and the registry of notes
// open in editors with the pulled versions and sync deletions that concern them. Every change
// to a note's list state goes through it; it writes rows through the note repository and
// keeps its lists in step without refetching.
//
// Observable: each list has a change signal that fires only when the list is written with a
// different value (in-place edits always fire). A save that changes only a note's
// modification time leaves the lists alone and records the date in `laggingLastModified`.
//
// Owned by the app's services; main thread only.
class NotesStore : public QObject {
    Q_OBJECT
public:
    using Shelf = NoteFolderTree::Shelf;
    enum class List { pinned, notes, archived, trashed };

    struct SearchEntry {
        QString raw;
        QString folded;
        bool operator==(const SearchEntry&) const = default;
    };
    struct Key {
        QString title;
        bool isLocked = false;
        Date lastModified;
        bool operator==(const Key&) const = default;
    };
    // A pulled version of a note open in an editor, waiting for it.
    struct OpenNoteRemoteChange {
        Note note;
        qint32 serverVersion = 0;
    };
    using PreparedDocument = NoteRepository::PreparedNoteContent;
    // What a row action moved: ids in request order, and the pin orders and deletion dates
    // involved (meaning per action).
    struct MoveResult {
        std::vector<Uuid> ids;
        QHash<Uuid, qint64> pinOrders;
        QHash<Uuid, Date> deletionDates;
        bool isEmpty() const { return ids.empty() && pinOrders.isEmpty() && deletionDates.isEmpty(); }
    };
    struct CascadeReach {
        QSet<Uuid> folders;
        QSet<Uuid> notes;
        QSet<Uuid> lockedNotes;
    };

    // What the store asks of its neighbours; the app's services install them. Each may be
    // empty (nothing is asked).
    struct Hooks {
        std::function<void()> widgetUpdate;
        // (copied note, copy): recorded with the conflict notices.
        std::function<void(const Uuid& original, const Uuid& copy)> conflictCopy;
        // The app lock keeps a note the person just locked readable for them.
        std::function<void(const Uuid& note)> markNoteUnlocked;
        // A sync pull has concluded cleanly since the last wake.
        std::function<bool()> pullConcludedCleanly;
    };

    NotesStore(NoteRepository& repository, EncryptionManager* encryption, QObject* parent = nullptr);
    ~NotesStore() override;

    // The app services' store. Reaching for it before they exist is a wiring error.
    static NotesStore& shared();
    static bool hasShared();
    static void setShared(NotesStore* store);

    NoteRepository& repository() const { return m_repository; }
    CoreDataManager& manager() const { return m_repository.manager(); }
    // The key holder of this Mac; may be null (no account services).
    EncryptionManager* encryption() const { return m_encryption; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks& hooks() const { return m_hooks; }

    // ---- Observable state ----
    const std::vector<NoteListItem>& pinnedNotes() const { return m_pinnedNotes; }
    const std::vector<NoteListItem>& notes() const { return m_notes; }
    const std::vector<NoteListItem>& archivedNotes() const { return m_archivedNotes; }
    const std::vector<NoteListItem>& trashedNotes() const { return m_trashedNotes; }
    const std::vector<NoteFolder>& folders() const { return m_folders; }
    const NoteFolderTree& folderTree() const { return m_folderTree; }
    const QHash<Uuid, Date>& laggingLastModified() const { return m_laggingLastModified; }
    const std::optional<QHash<Uuid, SearchEntry>>& searchIndex() const { return m_searchIndex; }
    void dropSearchIndex() { m_searchIndex.reset(); }
    int remoteChangeStashCount() const { return m_remoteChangeStashCount; }

    // Writes with the store's rules: equal lists are stored without a signal; the three
    // shelved lists and the tree always empty the folder-count cache.
    void setPinnedNotes(std::vector<NoteListItem> rows);
    void setNotes(std::vector<NoteListItem> rows);
    void setArchivedNotes(std::vector<NoteListItem> rows);
    void setTrashedNotes(std::vector<NoteListItem> rows);
    void setFolders(std::vector<NoteFolder> folders);
    void setFolderTree(NoteFolderTree tree);
    void setLaggingLastModified(QHash<Uuid, Date> dates);

    // ---- Loading ----
    // Refetches everything; purges Recently Deleted after 30 days when the purge gate opens.
    // When a read fails every list stays as it was (the failure is reported once per cause).
    void reload();
    bool lastReloadFailed() const { return m_lastReloadFailed; }
    std::optional<NoteListItem> archivedItem(const Uuid& id) const;
    std::optional<NoteListItem> activeItem(const Uuid& id) const;
    std::optional<NoteListItem> pinnedItem(const Uuid& id) const;
    NoteListItem withLaggingLastModified(NoteListItem row) const;
    std::vector<NoteListItem> withLaggingLastModified(const std::vector<NoteListItem>& rows) const;
    static QHash<Uuid, Key> searchKeys(const std::vector<NoteListItem>& rows);
    // Cached per-shelf counts of the notes under each folder.
    QHash<Uuid, qint64> folderNoteCounts(Shelf shelf);

    // ---- Row order and list edits ----
    static bool precedesInPinnedOrder(const NoteListItem& a, const NoteListItem& b);
    static void sortByTitle(std::vector<NoteListItem>& rows);
    static void sortByPinnedOrder(std::vector<NoteListItem>& rows);
    static qsizetype titleInsertionIndex(const QString& title, const std::vector<NoteListItem>& rows);
    static void placeRowByTitle(const NoteListItem& row, std::vector<NoteListItem>& rows);
    void removeRow(const Uuid& id, List list);
    void replaceRow(qsizetype index, const NoteListItem& row, List list);
    void upsertRow(const NoteListItem& row, List list);
    static std::pair<std::vector<NoteListItem>, QHash<Uuid, NoteListItem>> splitRows(const std::vector<NoteListItem>& rows,
                                                                                       const QSet<Uuid>& removing);
    static std::vector<Uuid> uniqueIds(const std::vector<Uuid>& ids);
    static std::optional<QHash<Uuid, qint64>> assignPinOrders(const std::vector<Uuid>& ids,
                                                              const QHash<Uuid, qint64>& preferred,
                                                              const std::vector<qint64>& inUse);
    void renumberPins();
    void setLockedInRows(const Uuid& id, bool locked);

    // ---- Creating, saving and open notes ----
    // Both answer whether the words reached the row: a document that cannot be encoded writes
    // nothing (the row keeps its words and clock) and leaves the lists alone.
    bool createNote(const Note& note, bool suppressSync, bool recordCreation, std::optional<double> seconds);
    bool save(const Note& note, bool suppressSync, Row<CDNote> row = {},
              const std::optional<PreparedDocument>& prepared = std::nullopt);
    void saveConflictCopy(const Note& note);
    bool convertToGroceryList(const Uuid& id);

    void registerOpenEditor(const Uuid& id);
    void unregisterOpenEditor(const Uuid& id);
    bool isOpenInEditor(const Uuid& id) const;
    int openEditorCount(const Uuid& id) const { return m_openEditorCounts.value(id, 0); }
    // Sync's entries: a pulled version of an open note waits here for its editor; a note that
    // sync removes while open is marked when it held unsynced words.
    void stashRemoteChange(const Uuid& id, const Note& note, qint32 serverVersion);
    std::optional<OpenNoteRemoteChange> takeRemoteChange(const Uuid& id);
    void noteRemovedBySync(const Uuid& id);
    bool takeDeletedWhileDirty(const Uuid& id);
    // Whether the person deleted the note for good on this Mac while an editor had it open (a
    // terminal mark: its editors finish without rescuing their words into a new note).
    bool wasDeletedLocally(const Uuid& id) const { return m_deletedLocally.contains(id); }

    // Editors made before the last discard write nothing more (sign-out, another planner).
    qint64 editorEpoch() const { return m_editorEpoch; }
    void discardOpenEditors();
    // The store now shows another planner (account or profile): open editors are discarded
    // and the lists refetched.
    void plannerChanged();

    // ---- Pin, archive, Recently Deleted and restore (batch row actions) ----
    MoveResult pin(const std::vector<Uuid>& ids, const QHash<Uuid, qint64>& preferredOrders = {});
    MoveResult unpin(const std::vector<Uuid>& ids);
    MoveResult archive(const std::vector<Uuid>& ids);
    MoveResult unarchive(const std::vector<Uuid>& ids);
    MoveResult moveToRecentlyDeleted(const std::vector<Uuid>& ids, const QHash<Uuid, Date>& preferredDates = {});
    MoveResult restore(const std::vector<Uuid>& ids);

    // ---- Deleting and lock listeners ----
    void moveNoteToRecentlyDeleted(const Uuid& id);
    void deletePermanently(const Uuid& id);
    void deleteSelectedPermanently(const std::vector<Uuid>& ids);
    void emptyRecentlyDeleted();
    void addLockListener(const Uuid& noteId, const Uuid& token, std::function<void(bool)> listener);
    void removeLockListener(const Uuid& noteId, const Uuid& token);
    void notifyLockListeners(const Uuid& noteId, bool isLocked);
    bool hasLockListeners(const Uuid& noteId) const { return m_lockListeners.contains(noteId); }

    // ---- Search ----
    static QStringList searchTerms(const QString& query) { return NoteSearchText::searchTerms(query); }
    std::vector<NoteListItem> search(const QString& query, const std::vector<NoteListItem>& rows);
    const QHash<Uuid, SearchEntry>& loadedSearchIndex();
    std::optional<NoteMatchContext> matchContext(const NoteListItem& row, const QString& query);

    // ---- Folders ----
    NoteFolder createFolder(const QString& name, const std::optional<Uuid>& parent);
    bool renameFolder(const Uuid& id, const QString& name);
    void pinFolder(const Uuid& id);
    CascadeReach cascadeReach(NoteFolderCascade::Change change, const Uuid& folder) const;
    QString analyticsKind(const Uuid& noteId) const;

    // ---- Shelves ----
    static QHash<Uuid, qint64> folderNoteCounts(const std::vector<NoteListItem>& notes, const NoteFolderTree& tree,
                                                Shelf shelf);
    static NotesShelfListing activeShelfListing(const std::vector<NoteListItem>& pinned,
                                                const std::vector<NoteListItem>& notes, const NoteFolderTree& tree,
                                                const QHash<Uuid, qint64>& counts, const std::optional<Uuid>& folder);
    static NotesShelfListing archivedShelfListing(const std::vector<NoteListItem>& notes, const NoteFolderTree& tree,
                                                  const QHash<Uuid, qint64>& counts, const std::optional<Uuid>& folder);
    static NotesShelfListing searchShelfListing(const std::vector<NoteListItem>& pinned,
                                                const std::vector<NoteListItem>& notes, const NoteFolderTree& tree,
                                                const QHash<Uuid, qint64>& counts, const QString& query, Shelf shelf,
                                                const std::optional<Uuid>& folder);
    static NotesShelfListing recentlyDeletedListing(const std::vector<NoteListItem>& notes, const NoteFolderTree& tree);
    static std::vector<NotesShelfRow> searchNoteRows(const std::vector<NoteListItem>& notes,
                                                     const std::optional<Uuid>& folder, Shelf shelf,
                                                     const NoteFolderTree& tree, QHash<Uuid, std::vector<Uuid>>& paths);

signals:
    void pinnedNotesChanged();
    void notesChanged();
    void archivedNotesChanged();
    void trashedNotesChanged();
    void foldersChanged();
    void folderTreeChanged();
    void laggingLastModifiedChanged();

private:
    std::vector<NoteListItem>& listRef(List list);
    void writeList(List list, std::vector<NoteListItem> rows, bool always);
    bool purgeGateOpen();
    void writeSearchEntry(const Uuid& id, const QString& title, const std::optional<QString>& plainText);
    void removeSearchEntry(const Uuid& id);
    void askWidgetsToUpdate();
    // The batch row actions' shared skeleton.
    struct BatchMove;
    MoveResult runBatchMove(const BatchMove& move, const std::vector<Uuid>& ids);
    std::vector<NoteFolderCascade::NoteFacts> noteFacts() const;

    NoteRepository& m_repository;
    EncryptionManager* m_encryption;
    Hooks m_hooks;
    FailedReads m_failedReads;
    bool m_lastReloadFailed = false;

    std::vector<NoteListItem> m_pinnedNotes;
    std::vector<NoteListItem> m_notes;
    std::vector<NoteListItem> m_archivedNotes;
    std::vector<NoteListItem> m_trashedNotes;
    std::vector<NoteFolder> m_folders;
    NoteFolderTree m_folderTree;
    std::optional<QHash<Uuid, qint64>> m_folderCounts[2]; // active, archived
    std::optional<QHash<Uuid, SearchEntry>> m_searchIndex;
    QHash<Uuid, Date> m_laggingLastModified;
    QHash<Uuid, int> m_openEditorCounts;
    QHash<Uuid, QHash<Uuid, std::function<void(bool)>>> m_lockListeners;
    QHash<Uuid, OpenNoteRemoteChange> m_pendingRemoteChanges;
    int m_remoteChangeStashCount = 0;
    QSet<Uuid> m_deletedWhileDirty;
    QSet<Uuid> m_deletedLocally;
    qint64 m_editorEpoch = 0;
};

} // namespace tev
