#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/NoteFiling.h"
#include "TevMac/Models/NoteFolder.h"
#include "TevMac/Models/NoteListItem.h"
#include "TevMac/RichText/RichTextDocument.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/CoreDataModels.h"
#include "Platform/Foundation/Result.h"
#include "TevMac/Models/Note.h"
#include "TevMac/Store/NoteConflict.h"
#include "TevMac/Store/NoteSyncedBaseline.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tev {

// A document read from stored bytes: absent bytes give the empty document; bytes that do not
// decode give the empty document and `unreadable`.
struct DecodedNoteDocument {
    RichTextDocument document;
    bool unreadable = false;
};
DecodedNoteDocument decodeNoteDocumentOrEmpty(const std::optional<QByteArray>& bytes);

// Clamps to the 16-bit pin-order column.
qint16 clampedPinOrder(qint64 order);

// A value copy of a note row's columns.
struct NoteRowSnapshot {
    std::optional<Uuid> id;
    std::optional<QString> title;
    std::optional<QByteArray> documentJSON;
    bool isArchived = false;
    bool isPinned = false;
    qint64 pinOrder = 0;
    std::optional<Date> createdAt;
    std::optional<Date> lastModified;
    std::optional<Date> deletedAt;
    bool isLocked = false;
    std::optional<QByteArray> groceryJSON;
    std::optional<Uuid> folderId;
    std::optional<Date> folderSetAt;

    NoteRowSnapshot() = default;
    explicit NoteRowSnapshot(const CDNote& row);
    bool operator==(const NoteRowSnapshot&) const = default;

    struct Converted {
        Note note;
        bool unreadable = false; // the stored document did not decode (placeholder given)
    };
    // The one conversion of a note row into a Note.
    Converted toNote() const;
};

// The stored grocery bytes of a list (dates as seconds since 1970).
QByteArray encodedGrocery(const GroceryDocument& list);
// Fingerprint of a note value, its document and list encoded as the row stores them.
QString noteContentFingerprint(const Note& note);
// The baseline entry that a note value stands for.
NoteSyncedBaseline::Entry baselineEntry(const Note& note);
// "<title> (Conflicted copy)", or "Conflicted copy" for an untitled note.
QString conflictedCopyTitle(const QString& title);

// Whether a clean local grocery list stays when the pulled version arrives as a document:
// none, or the kept local items and whether the pulled words need a conflicted copy.
struct KeptGroceryList {
    std::vector<GroceryItem> items;
    bool needsCopy = false;
};
std::optional<KeptGroceryList> keepLocalListOverPulledDocument(const std::optional<std::vector<GroceryItem>>& localItems,
                                                               const Note& pulled, Date now);

// What a landing of a pulled note wrote, and whether the row is to be booked as dirty.
struct NoteConflictLanding {
    Note note;
    bool keptDirty = false;
};

// The note and note-folder operations of the store: folder rows and their sync writes, folder
// re-identification, note rows, lists, lock and trash, batch edits, document storage and the
// per-profile synced baseline kept in step by every save.
//
// Main thread only, on the manager's view context. Failed fetches read as no rows.
//
// One repository per store, owned by the app's services: it holds the note versions and
// baseline entries staged for the next save, which the save hooks installed there hand on.
class NoteRepository {
public:
    explicit NoteRepository(CoreDataManager& manager);
    NoteRepository(const NoteRepository&) = delete;
    NoteRepository& operator=(const NoteRepository&) = delete;

    CoreDataManager& manager() const { return m_manager; }
    StoreContext& context() const { return m_manager.viewContext(); }

    // The profile's baseline, with this repository's staged entries.
    NoteSyncedBaseline::Location baselineLocation();

    // ---- Folder rows ----
    using FolderMap = std::map<Uuid, Row<CDNoteFolder>>;
    enum class FolderCascadeAction { archive = 0, unarchive = 1, moveToTrash = 2, restore = 3, deletePermanently = 4 };

    Result<std::vector<Row<CDNoteFolder>>> dirtyNoteFolderRows();
    Result<std::vector<Row<CDNoteFolder>>> pendingNoteFolderDeletes();
    bool purgeNoteFolder(const Uuid& id, bool deferSave);
    // Fails with the store's error; null only when there is no such row.
    Result<Row<CDNoteFolder>> noteFolderRow(const Uuid& id);
    static Row<CDNoteFolder> preferredFolderRow(const std::vector<Row<CDNoteFolder>>& rows);
    Result<FolderMap> fetchNoteFolders();
    static std::vector<NoteFolder> folderValues(const FolderMap& map);
    Result<std::vector<Row<CDNote>>> notesInFolders(const std::vector<Uuid>& folderIds);

    static NoteFolder toNoteFolder(const CDNoteFolder& row);
    static void apply(CDNoteFolder& row, const NoteFolder& folder);
    static std::optional<NoteFiling> parentFiling(const CDNoteFolder& row);
    static void setParentFiling(CDNoteFolder& row, const std::optional<NoteFiling>& filing);

    void insertNoteFolderRow(const NoteFolder& folder);
    // Archives, unarchives, trashes, restores or deletes a folder with what shows inside it.
    // Whether a row changed (false when nothing applied or the rows could not be read).
    bool applyFolderCascade(FolderCascadeAction action, const Uuid& folderId);
    // False when the move is refused or changes nothing.
    bool moveFolder(const Uuid& folderId, const std::optional<Uuid>& intoFolder, bool settleLoop);
    std::optional<NoteFolder> renameFolder(const Uuid& id, const QString& name);
    void pinFolder(const Uuid& id, qint64 order);
    void unpinFolder(const Uuid& id);
    bool moveNote(const Uuid& noteId, const std::optional<Uuid>& folderId);
    void deleteTrashedFolders(const std::vector<Uuid>& noteIds, const std::vector<Uuid>& folderIds);
    int purgeTrashedFolders(int olderThanDays);
    // Fails, writing nothing, when the row cannot be looked up.
    Result<void> upsertNoteFolder(const NoteFolder& pulled, qint64 serverVersion, bool deferSave);
    void mergeCloudFolder(const NoteFolder& pulled);

    // ---- Folder re-identification ----
    static inline const QString reidentificationKeyPrefix = QStringLiteral("TevNoteFolderReidentifications");
    void recordFolderReidentification(const Uuid& oldId, const Uuid& newId);
    QHash<Uuid, Uuid> folderReidentifications();
    void clearFolderReidentifications();
    static qint64 folderReidentificationGeneration();
    std::optional<Uuid> currentFolderId(const Uuid& id);
    std::optional<NoteFiling> followingReidentification(const std::optional<NoteFiling>& filing);
    std::vector<Row<CDNote>> notesFiled(const Uuid& folderId);
    std::pair<QSet<Uuid>, QSet<Uuid>> idsFiled(const QSet<Uuid>& folderIds);
    void refileNotes(const Uuid& fromFolder, const Uuid& toFolder);
    void reparentFolders(const Uuid& fromFolder, const Uuid& toFolder);
    void refileNoteAfterFolderReidentification(CDNote& row);
    void reparentFolderAfterReidentification(CDNoteFolder& row);

    // ---- Note rows ----
    Result<qint64> noteCount();
    Result<std::vector<Row<CDNote>>> dirtyNoteRows();
    Result<std::vector<Row<CDNote>>> pendingNoteDeletes();
    bool purgeNote(const Uuid& id, bool deferSave);
    // Fail with the store's error; null only when there is no such row.
    Result<Row<CDNote>> noteRowIncludingDeleted(const Uuid& id);
    Result<Row<CDNote>> noteRow(const Uuid& id);
    static std::optional<NoteFiling> folderFiling(const CDNote& row);
    static void setFolderFiling(CDNote& row, const std::optional<NoteFiling>& filing);

    // ---- Lists, lock, trash and purge ----
    struct WidgetNoteTitle {
        Uuid id;
        QString title;
        bool isPinned = false;
        qint64 pinOrder = 0;
        bool operator==(const WidgetNoteTitle&) const = default;
    };
    // Each read fails with the store's error, never answering an empty list for it.
    Result<std::vector<NoteListItem>> noteListItems(bool archived);
    Result<std::vector<NoteListItem>> trashedNoteListItems();
    Result<QSet<Uuid>> groceryNoteIds(std::optional<bool> archived);
    Result<std::vector<WidgetNoteTitle>> widgetNoteTitles();
    Result<QHash<Uuid, QString>> noteSearchTexts();
    Result<std::vector<Row<CDNote>>> activeNoteRowsByTitle();
    Result<std::vector<Row<CDNote>>> archivedNoteRowsByTitle();
    // The live note's document (the empty one when there is no live note).
    Result<DecodedNoteDocument> noteDocument(const Uuid& id);
    void setNoteLocked(const Uuid& id, bool locked);
    void moveNoteToTrash(const Uuid& id);
    int purgeTrashedNotes(int olderThanDays);
    int deleteNotes(const std::vector<Uuid>& ids);
    void softDeleteTrashedNotes(const std::vector<Uuid>& ids);

    // ---- Batch state changes (each returns the ids of the rows it edited) ----
    QSet<Uuid> pinNotes(const QHash<Uuid, qint64>& orders, Date at);
    QSet<Uuid> unpinNotes(const std::vector<Uuid>& ids, Date at);
    QSet<Uuid> archiveNotes(const std::vector<Uuid>& ids, Date at);
    QSet<Uuid> unarchiveNotes(const std::vector<Uuid>& ids, Date at);
    QSet<Uuid> trashNotes(const QHash<Uuid, Date>& deletionDates, Date at);
    QSet<Uuid> restoreNotes(const std::vector<Uuid>& ids, Date at);
    static void tombstoneNoteRows(const std::vector<Row<CDNote>>& rows);

    // ---- Document storage ----
    // Decodes the row's document; an unreadable one is reported once per version and build.
    DecodedNoteDocument noteDocument(const CDNote& row);
    bool isEmptyNoteRow(const CDNote& row);
    void reportUndecodableNoteDocumentIfNeeded(const CDNote& row);
    // Writes documentJSON and plainText; a document that cannot be encoded changes nothing,
    // posts "Tev.documentSerializationFailed" and returns false.
    static bool storeDocument(CDNote& row, const RichTextDocument& document);

    // Own-write versions staged for the sync commit's ledger, handed over after the next save.
    const QHash<Uuid, qint64>& stagedOwnWriteVersions() const { return m_stagedOwnWriteVersions; }
    void stageOwnWriteVersion(qint64 version, const Uuid& noteId);
    // Baseline entries staged by the pull for the next save.
    const QHash<Uuid, NoteSyncedBaseline::Entry>& stagedBaselineEntries() const { return m_stagedBaseline; }
    void stageBaselineEntry(const Uuid& noteId, const NoteSyncedBaseline::Entry& entry);
    void flushStagedNoteWrites();
    // The sync commit's own-write ledger and its once-per-version report gate. Without a gate
    // an unreadable document is reported once per note, version and session.
    void setOwnWriteLedgerSink(std::function<void(const QHash<Uuid, qint64>&)> sink);
    void setUndecodableReportGate(std::function<bool(const Uuid& id, qint64 serverVersion)> gate);

    // ---- Synced baseline ----
    bool noteDiffersFromSyncedBaseline(const CDNote& row);
    // Runs inside every save with changes: records the baseline of rows turning dirty,
    // drops it for rows left clean or deleted, and folds in the staged entries.
    void noteChangesWillSave();

    // ---- Note values ----
    // A local edit into an existing row (soft-deleted rows are revived). Fails, writing
    // nothing, when the document cannot be encoded; else the row's plainText after the save.
    Result<std::optional<QString>> saveNoteFromLocal(CDNote& row, const Note& note, SaveOrigin origin);
    // The notes store's save of an edited note into its live row: title, list state, lock, the
    // note's clock and the content (already encoded bytes and text when given), then a save.
    // Leaves createdAt, deletedAt and the filing alone. Fails, writing and saving nothing,
    // when the document cannot be encoded.
    struct PreparedNoteContent {
        QByteArray documentJSON;
        QString plainText;
    };
    bool writeNoteEdit(CDNote& row, const Note& note, const std::optional<PreparedNoteContent>& prepared, SaveOrigin origin);
    // A new dirty row (no save). Fails, inserting nothing, when the document cannot be encoded.
    Result<Row<CDNote>> insertNoteRow(const Note& note);
    // Saves the row's unsynced words as a new note before the cloud version takes the row.
    bool forkConflictedCopy(const Uuid& noteId, bool groceryListsOnly);

    // ---- Applying pulled notes ----
    struct LandingContext {
        Row<CDNote> row;
        Note local;
        bool decodeFailed = false;
        std::optional<NoteSyncedBaseline::Entry> baseline;
        NoteConflict::Outcome outcome = NoteConflict::Outcome::bothWrote;
    };
    // Fails, writing nothing, when the row cannot be looked up.
    Result<void> upsertNote(const Note& pulled, qint64 serverVersion, bool deferSave, bool recordBaseline);
    std::optional<LandingContext> prepareNoteLanding(const Uuid& id, const Note& pulled, qint64 serverVersion);
    std::optional<NoteConflictLanding> landPulledNote(const Uuid& id, const Note& pulled, qint64 serverVersion,
                                                      std::optional<Date> serverUpdatedAt, Date now, bool deferSave);
    std::optional<Note> applyPulledNoteKeepingLocalState(const Note& pulled, qint64 serverVersion,
                                                         std::optional<Date> serverUpdatedAt, Date now, bool deferSave);
    bool writeLandedNote(const Note& note, qint64 serverVersion, const std::optional<Note>& pulled);
    void mergeNoteFiling(const Note& pulled);
    void reviveTombstonedNote(const Uuid& id, const Note& pulled, Date serverUpdatedAt);

    // ---- Grocery-list notes meeting pulled versions ----
    static std::optional<Note> mergeGroceryNoteVersions(const Note& here, const Note& there, std::optional<Date> hereModifiedAt,
                                                        std::optional<Date> serverUpdatedAt,
                                                        const std::optional<NoteSyncedBaseline::Entry>& baseline, Date now);
    std::optional<Note> mergePulledGroceryNote(const Uuid& id, const Note& pulled, qint64 serverVersion,
                                               std::optional<Date> serverUpdatedAt);
    struct KeptListLanding {
        Note note;
        bool mintedCopy = false;
    };
    std::optional<KeptListLanding> landPulledNoteKeepingGroceryList(const Note& pulled, qint64 serverVersion, bool deferSave);

private:
    // Writes the grocery bytes (none: no list) and the list's text as plainText.
    static void storeGroceryJSON(CDNote& row, const std::optional<QByteArray>& groceryJSON);
    static NoteSyncedBaseline::Entry baselineEntry(const CDNote& row);
    // Writes documentJSON, groceryJSON and plainText from a note; false when the document
    // could not be encoded (the stored document and text then stay as they were).
    bool storeContent(CDNote& row, const Note& note);
    static Date purgeCutoff(int olderThanDays, Date now);
    QString perUserKeySuffix();
    std::optional<NoteSyncedBaseline::Entry> storedBaselineEntry(const Uuid& id);
    void writeNoteFields(CDNote& row, const Note& note, qint64 serverVersion);
    QSet<Uuid> batchEdit(const std::vector<Uuid>& ids, Date at, const std::function<void(CDNote&)>& edit);
    // A filing read from its two columns: none without a set time, the set time in whole seconds.
    static std::optional<NoteFiling> storedFiling(const std::optional<Uuid>& folderId, const std::optional<Date>& set);

    CoreDataManager& m_manager;
    QHash<Uuid, qint64> m_stagedOwnWriteVersions;
    QHash<Uuid, NoteSyncedBaseline::Entry> m_stagedBaseline;
    std::function<void(const QHash<Uuid, qint64>&)> m_ownWriteLedgerSink;
    std::function<bool(const Uuid&, qint64)> m_undecodableReportGate;
    QSet<QString> m_reportedUndecodable;
};

} // namespace tev
