#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "Platform/Store/StoreContainer.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/StoreLoadRecovery.h"
#include "TevMac/Store/StoreSaveTrouble.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

class UserDefaults;

// Why the store is not open.
struct StoreLoadFailure {
    enum class Stage {
        moveAsideFailed,     // recovery chose to move the files, the move failed (moveError); files in place
        retryAfterMoveAside, // files moved to `quarantine`, and the fresh store failed too
        leftInPlace,         // files untouched (the verdict, or recovery not allowed)
        noStoreURL,          // no store file was configured
    };
    StoreError error;  // the load error (for retryAfterMoveAside: of the second load)
    Stage stage = Stage::leftInPlace;
    std::optional<StoreError> moveError;
    QString quarantine; // folder path, retryAfterMoveAside only
};

// The result of opening the store.
struct StoreLoadOutcome {
    enum class Kind { recovered, failed, loaded };
    Kind kind = Kind::loaded;
    QString quarantine;               // recovered: where the old files now are
    std::optional<StoreError> error;  // recovered: the load error that caused the move
    std::optional<StoreLoadFailure> failure; // failed

    static StoreLoadOutcome loaded() { return {}; }
    static StoreLoadOutcome recovered(QString quarantine, StoreError error)
    {
        StoreLoadOutcome o;
        o.kind = Kind::recovered;
        o.quarantine = std::move(quarantine);
        o.error = std::move(error);
        return o;
    }
    static StoreLoadOutcome failed(StoreLoadFailure failure)
    {
        StoreLoadOutcome o;
        o.kind = Kind::failed;
        o.failure = std::move(failure);
        return o;
    }
};

// Where a save's changes came from: an edit on this Mac (may ask for a sync), a local-only
// write held back from sync (drafts), or a write of the sync engines and their maintenance.
enum class SaveOrigin { local, localHeld, cloud };
QString telemetryText(SaveOrigin origin); // "local", "local_held", "cloud"

enum class SaveRecovery { none, mergedConflicts, setAsideInvalid, keptForRetry };
QString telemetryText(SaveRecovery recovery); // "none", "merged_conflicts", "set_aside_invalid", "kept_for_retry"

struct SaveResult {
    bool saved = false;
    SaveRecovery recovery = SaveRecovery::none;
    std::optional<StoreError> error; // the first attempt's error
    QStringList setAside;            // entity names of the objects held back, in order
};

// The sync facts of one local row (for routing a pulled document).
struct LocalSyncMetadata {
    Date lastModified;
    qint32 serverVersion = 0;
    bool needsSync = false;
    bool isInRepeatSeries = false;
    bool operator==(const LocalSyncMetadata&) const = default;
};

struct LocalSyncMetadataMaps {
    QHash<Uuid, LocalSyncMetadata> live;
    QHash<Uuid, LocalSyncMetadata> softDeleted;
};

// The one owner of the local store. Every feature and both sync engines read and write
// rows through it, on the main thread only. Store operations never throw: failed fetches
// give empty results, failed counts 0 (or as documented), and save failures are handled
// inside `save`.
//
// The app's services (TevMac/App/AppServices) build the one manager of a session, install
// its hooks and make it `shared()`; tests build their own services over a folder.
class CoreDataManager : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The folder that holds "Tev.sqlite"; none gives the standard location (a fresh
        // per-process temporary folder under unit tests).
        std::optional<QString> storeFolder;
        // The settings store; null gives appDefaults().
        UserDefaults* defaults = nullptr;
        // Replaces file operations of the move aside (tests).
        std::optional<StoreFileOperations> fileOperations;
    };

    // The manager of the app's services. Reaching for it before they exist is a wiring error.
    static CoreDataManager& shared();
    static bool hasShared();
    // Set by the app's services when they start (null when they end).
    static void setShared(CoreDataManager* manager);
    // The manager whose view context this is, or null.
    static CoreDataManager* owning(const StoreContext* context);

    explicit CoreDataManager(Options options);
    ~CoreDataManager() override;

    // ---- Container and loading ----
    // Builds the container and loads the store on first access; the same container after.
    StoreContainer& persistentContainer();
    StoreContext& viewContext() { return persistentContainer().viewContext(); }
    // Set while the store failed to load.
    const std::optional<StoreLoadFailure>& storeLoadFailure();
    // The store-unavailable screen's "try again".
    StoreLoadOutcome retryStoreLoad();
    PendingStoreRecoveryMarker& storeRecoveryMarker() { return m_storeRecoveryMarker; }
    // The folder a recovered store's files were moved to (read back from the marker), or
    // none when the name is not a quarantine folder name.
    std::optional<QString> quarantineFolderPath(const QString& folderName) const;

    static StoreLoadOutcome loadStore(StoreContainer& container, bool allowingRecovery, const StoreFileOperations& files,
                                      Date now, bool mayPruneQuarantine);
    static QString unitTestStoreFolder();
    static QString standardStoreFolder();
    // Whether an objects-did-change notice changed content (see localContentGeneration).
    static bool isContentChange(const StoreChangeSet& changes);

    qint64 localStoreGeneration() const { return m_localStoreGeneration; }
    qint64 eventStateGeneration() const { return m_eventStateGeneration; }
    qint64 localContentGeneration() const { return m_localContentGeneration; }
    void bumpEventStateGeneration();

    // ---- Saving ----
    // Saves the view context. True when there was nothing to save or everything was saved;
    // false when nothing was saved or rows had to be held back. Rows that fail validation
    // are held back with their changes kept (reported, tried again by the next save).
    bool save(SaveOrigin origin);
    bool touchesSyncedKinds() const;
    SaveResult saveRecovering(StoreContext& context);
    const std::optional<QString>& lastReportedKeptSaveFailure() const { return m_lastReportedKeptSaveFailure; }
    // How many save failures were reported (or would have been, under unit tests).
    int saveFailureReportCount() const { return m_saveFailureReports; }
    // Set while the open store refuses saves (a full disk, a file turned read-only, ...): from
    // a save that wrote nothing until one that goes through. The changes wait in the view
    // context meanwhile; `saveTroubleChanged` tells when this comes or goes.
    const std::optional<StoreSaveTrouble>& saveTrouble() const { return m_saveTrouble; }
    // Whether the view context holds changes that saves could not write: a quit now would
    // lose them.
    bool holdsUnwrittenChanges();

    // Hooks that the app's services install: the note bookkeeping that runs inside every save
    // (required: a save without it reports missing wiring) and the sync request after local edits.
    struct SaveHooks {
        std::function<void()> noteChangesWillSave;   // before every save with changes
        std::function<void()> flushStagedNoteWrites; // after a save (or one that found nothing)
        std::function<void()> noteLocalChange;       // a local save left synced rows dirty
    };
    void setSaveHooks(SaveHooks hooks) { m_saveHooks = std::move(hooks); }
    const SaveHooks& saveHooks() const { return m_saveHooks; }

    // Facts about the account for the store reports and for quarantine pruning.
    struct AccountFacts {
        bool hasMEK = false;         // an account's key is on this Mac
        bool hasCredentials = false; // backend credentials are stored
    };
    void setAccountFactsProvider(std::function<AccountFacts()> provider) { m_accountFacts = std::move(provider); }
    QMap<QString, QString> storeFailureTags(const StoreError& error) const;

    // ---- Profile and clearing ----
    Row<CDUserProfile> cachedUserProfile();
    Row<CDUserProfile> userProfile();
    // Deletes all content and resets the profile. False when any part failed.
    bool clearAllLocalData();
    // Live rows of every document kind, or why a count failed.
    Result<qint64> liveContentCount();
    // Soft-deleted rows already synced, by kind (a report only: a kind whose count fails is
    // left out).
    QMap<QString, qint64> settledTombstoneCount();
    bool resetProfileToFresh(CDUserProfile& profile);
    static void resetProfileFields(CDUserProfile& profile);

    // ---- Kept server-document extras ----
    struct KeptBlob {
        QByteArray raw;   // becomes blobRawJSON
        QByteArray known; // becomes blobRawKnownJSON
        bool operator==(const KeptBlob&) const = default;
    };
    // Writes the pair (or clears both); writes nothing when the row already holds it.
    static void updateKeptBlob(StoreObject& row, const std::optional<KeptBlob>& blob);

    // One kind's share of the back-fill: re-derives the kept pair of a row whose kept
    // document and known form are both present. None skips the row. `apply`, when set,
    // writes the newly known members into the row; the driver keeps the row's needsSync,
    // lastModified and serverVersion around it.
    struct KeptBlobRederivation {
        std::function<void()> apply;
        QByteArray knownNow;
        bool stillHasExtras = false;
    };
    using BlobRederive = std::function<std::optional<KeptBlobRederivation>(StoreObject& row, const QByteArray& raw, const QByteArray& known)>;
    // Registers the pass of an entity; the app's services register the six of
    // `blobBackfillEntities()`, which run in that order. A kind without a pass is reported as
    // missing wiring, skipped, and keeps the back-fill due for a later run.
    void setBlobBackfillPass(const QString& entityName, BlobRederive rederive);
    static const QStringList& blobBackfillEntities();
    void backfillBlobExtrasIfNewBuild();
    static inline const QString blobBackfillBuildKey = QStringLiteral("TevBlobExtrasBackfillBuild");
    static QString currentBuildStamp();

    // ---- Pending work and sync metadata ----
    qint64 unsyncedChangeCount(StoreContext& context);
    bool anyRow(const Predicate& predicate, bool countsErrorAsMatch);
    // `kind` is the sync kind text: "note", "journalEntry", "goal", "todo", "habit", "noteFolder".
    // With `memoizeRows` the rows themselves are read, still with one query, and stay in the
    // view context's id memo (`StoreContext::memoizeRowsWithIds`) for the lookups that follow.
    LocalSyncMetadataMaps localSyncMetadata(const QString& kind, const std::vector<Uuid>& ids, bool memoizeRows = false);
    static QString entityForSyncKind(const QString& kind);
    void setServerVersion(qint32 version, const Uuid& rowId, const QString& entityName, bool deferSave);
    // A live to-do of the series exists and the series' rule in force repeats. The rule
    // lookup is the to-do store's (`setSeriesRuleLookup`); without it the question cannot be
    // answered: missing wiring is reported and the answer is false.
    bool isLiveSeries(const Uuid& seriesId);
    // Whether a to-do row has the id or the series id, or why that could not be read.
    Result<bool> isSeriesIdTaken(const Uuid& id);
    // Whether the live to-do with this id belongs to a series whose rule in force repeats.
    void setSeriesRuleLookup(std::function<bool(const Uuid& todoId)> lookup) { m_seriesRuleLookup = std::move(lookup); }

    UserDefaults& defaults() const { return *m_defaults; }

signals:
    void saveTroubleChanged();

private:
    void setSaveTrouble(std::optional<StoreSaveTrouble> trouble);
    StoreLoadOutcome applyFirstLoad();
    void recordStoreLoadFailure(const StoreLoadFailure& failure);
    void storeOpened();
    void observeContentChanges(StoreContext& context);
    void reportStoreLoadFailure(const StoreLoadFailure& failure) const;
    void reportStoreRecovered(const QString& quarantine, const StoreError& error) const;
    void storeBreadcrumb(const QString& message, const std::optional<StoreError>& error) const;
    void reportSaveFailure(const StoreError& error, bool saved, SaveRecovery recovery, const QStringList& setAside,
                           SaveOrigin origin);
    bool mayPruneQuarantine() const;
    // Reports wiring that is missing, once per manager and kind; returns whether it is there.
    bool requireWiring(bool present, const QString& what);

    Options m_options;
    UserDefaults* m_defaults;
    qint64 m_localStoreGeneration = 0;
    qint64 m_eventStateGeneration = 0;
    qint64 m_localContentGeneration = 0;
    bool m_observingContent = false;
    std::unique_ptr<StoreContainer> m_container;
    std::optional<StoreLoadFailure> m_storeLoadFailure;
    PendingStoreRecoveryMarker m_storeRecoveryMarker;
    std::optional<std::pair<QString, StoreError>> m_quarantinedBeforeFreshStoreOpened;
    Row<CDUserProfile> m_cachedProfile;
    std::optional<QString> m_lastReportedKeptSaveFailure;
    std::optional<QString> m_lastReportedSetAside;
    int m_saveFailureReports = 0;
    std::optional<StoreSaveTrouble> m_saveTrouble;
    SaveHooks m_saveHooks;
    std::function<AccountFacts()> m_accountFacts;
    std::function<bool(const Uuid&)> m_seriesRuleLookup;
    QMap<QString, BlobRederive> m_blobPasses;
    QSet<QString> m_reportedMissingWiring;
};

} // namespace tev
