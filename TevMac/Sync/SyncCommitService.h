#pragma once

#include "BackendClient/SyncCommitRecords.h"
#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Crypto/SecureBytes.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Store/StoreObject.h"
#include "TevMac/Store/FailedReads.h"
#include "TevMac/Sync/CommitLedgers.h"
#include "TevMac/Sync/NoteOwnWriteLedger.h"
#include "TevMac/Sync/SyncCommitError.h"
#include "TevMac/Sync/SyncCommitRecords.h"
#include "TevMac/Sync/SyncCommitTelemetry.h"
#include "TevMac/Sync/SyncCommitTransport.h"
#include "TevMac/Sync/SyncUserKeys.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

class CDGoal;
class CDHabit;
class CDJournalEntry;
class CDNoteFolder;
class CDTodo;
class CoreDataManager;
class GoalRepository;
class HabitRepository;
class JournalEntryRepository;
class NoteEditorPresence;
class NoteRepository;
class SyncPullLink;
class SyncSessionSource;
class TodoStore;
struct ServerDocumentForms;

// The stores whose dirty rows the commit sends and whose rows its answers settle.
struct SyncCommitStores {
    CoreDataManager& manager;
    GoalRepository& goals;
    HabitRepository& habits;
    TodoStore& todos;
    NoteRepository& notes;
    JournalEntryRepository& journal;
};

// The commit track of sync: collects the dirty rows of the six document kinds, builds and
// encrypts their documents, uploads the blobs, commits their versions in batches and
// applies the server's answer to the local store. One cycle runs at a time; a second
// caller joins it. Main thread only; encryption and hashing run on worker threads.
class SyncCommitService : public QObject {
    Q_OBJECT
public:
    // The private report named event() below would hide QObject's event handler.
    using QObject::event;
    struct Config {
        qsizetype batchSize = 100;
        int blobUploadConcurrency = 8;
        // Encryptions of one batch in flight at once: enough to keep the cores busy without
        // holding every plaintext and ciphertext of the batch in memory together.
        int prepareConcurrency = 4;
        qint64 maxRetriesPerEntity = 3;
        double retryCapCooldown = 600.0;
    };

    struct CycleResult {
        bool committedAny = false;
        bool wantsRetryLap = false; // rows wait for something this cycle produced
        bool operator==(const CycleResult&) const = default;
    };

    struct Dependencies {
        SyncCommitStores stores;
        SyncUserKeys keys;
        SyncSessionSource* session = nullptr; // required
        SyncCommitTransport transport;
        SyncPullLink* pull = nullptr;          // none: pulls count as failed, nothing is quarantined
        NoteEditorPresence* editors = nullptr; // none: no note is open
        std::shared_ptr<SyncCommitTelemetry> telemetry; // none: the crash reporter
        SyncTooLargeEntities* tooLarge = nullptr;          // required
        UndecodableDocumentReports* reports = nullptr;     // required
        Config config;
    };

    explicit SyncCommitService(Dependencies dependencies, QObject* parent = nullptr);
    ~SyncCommitService() override;

    const Config& config() const { return m_config; }
    void setTransport(SyncCommitTransport transport) { m_transport = std::move(transport); }
    void setSession(SyncSessionSource* session) { m_session = session; }
    void setPullLink(SyncPullLink* pull) { m_pull = pull; }
    void setEditorPresence(NoteEditorPresence* editors) { m_editors = editors; }
    void setTelemetry(std::shared_ptr<SyncCommitTelemetry> telemetry) { m_telemetry = std::move(telemetry); }

    // ---- Cycle ----
    QCoro::Task<CommitResult<CycleResult>> commitIfNeeded();
    // Stops the running cycle at its next step and waits for it to end.
    QCoro::Task<> cancelInFlightCycle();
    // Sign-out: the running cycle stopped, ledgers, holds, cached commit ids, the note
    // own-write ledger, the undecodable-document reports and the synced note baselines gone.
    QCoro::Task<> reset();
    quint64 generation() const { return m_generation; }

    // ---- Stages (public for tests) ----
    // The rows to send, or why a queue could not be read (nothing is sent then).
    Result<std::vector<PendingCommitEntity>> collectPending(bool dropsUnacknowledgedTombstones,
                                                            std::vector<Uuid>& seriesHabitsWaitFor);
    // Deletions and rows synced before first, then creates grouped by kind.
    static std::vector<std::vector<PendingCommitEntity>> commitGroups(const std::vector<PendingCommitEntity>& pending,
                                                                      qsizetype batchSize);
    QCoro::Task<CommitResult<BatchOutcome>> commitBatch(std::vector<PendingCommitEntity> group);
    // Builds, encrypts and hashes one document; pure, safe on any thread.
    static CommitResult<PrepareOutcome> prepareLive(const LiveCommitInput& input, QByteArrayView key);
    static bool exceedsSizeCeiling(const PreparedLive& prepared);
    static std::optional<QString> uploadIsolationCode(const BackendError& error);
    static bool ownWriteMissed(const SyncEntityKind& kind, bool isDeleted, qint64 sentVersion,
                               const SyncCommitResult::Outcome& result);

    // ---- Documents ----
    Result<QByteArray> goalPlaintext(const CDGoal& row) const;
    Result<QByteArray> habitPlaintext(const CDHabit& row) const;
    Result<QByteArray> todoPlaintext(const CDTodo& row) const;
    // Fails with "undecodable_stored_document" when the stored document cannot be read.
    Result<QByteArray> journalEntryPlaintext(const CDJournalEntry& row) const;
    Result<QByteArray> noteFolderPlaintext(const CDNoteFolder& row) const;
    using KnownForms = std::function<std::optional<ServerDocumentForms>(const QByteArray&)>;
    // The freshly encoded document with the kept server document's unmodelled members
    // carried back in; never fails.
    static QByteArray carryRawJSON(const std::optional<QByteArray>& raw, const QByteArray& encoded,
                                   const KnownForms& known);

    // ---- Outcome application (no saves) ----
    enum class CommitRowSettlement { cleared, rowDeleted, editedMidCycle, preservedForStaleReplay, rowMissing };
    // The row of a kind with `id` (null when there is none), or why it could not be read.
    Result<Row<StoreObject>> readRowIncludingDeleted(const SyncEntityKind& kind, const Uuid& id);
    // Null for a row that is gone or cannot be read.
    Row<StoreObject> rowIncludingDeleted(const SyncEntityKind& kind, const Uuid& id);
    CommitRowSettlement settleCommittedRow(StoreObject& row, qint32 committedVersion,
                                           std::optional<Date> capturedLastModified, bool preserveNeedsSync);
    CommitRowSettlement applyCommittedLive(const SyncEntityKind& kind, const Uuid& id, qint32 committedVersion,
                                           std::optional<Date> capturedLastModified, bool preserveNeedsSync,
                                           const std::optional<TodoSentQuietFields>& sentQuietFields);
    bool settleAcknowledgedTombstone(const SyncEntityKind& kind, const Uuid& id);
    void reidentifyRestoredRow(StoreObject& row, const SyncEntityKind& kind, const Uuid& oldId);
    void deleteRowsResolvedAsDeleted(const SyncEntityKind& kind, const Uuid& id);

    // ---- Ledgers ----
    const CommitRetryLedger& retryLedger() const { return m_retryLedger; }
    CommitRetryLedger& retryLedger() { return m_retryLedger; }
    const CycleUploadLedger& cycleUploads() const { return m_cycleUploads; }
    NoteOwnWriteLedger ownWrites() const { return NoteOwnWriteLedger(m_keys); }
    // The most documents that were being prepared at once, over the service's life.
    int peakPreparationsInFlight() const { return m_peakPreparations; }
    void recordNoteOwnWrite(const NoteOwnWrite& write) { ownWrites().record(write); }

private:
    struct BatchState;
    QCoro::Task<CommitResult<CycleResult>> runCycle(CancellationToken token);
    QCoro::Task<CommitResult<CycleResult>> runCycleBody(CancellationToken token, quint64 cycleGeneration);
    QCoro::Task<bool> pullForced(CancellationToken token);
    bool stillCurrent(const CancellationToken& token, quint64 cycleGeneration) const;
    QCoro::Task<std::optional<SyncCommitFailure>> prepareAll(BatchState& state, std::vector<LiveCommitInput> inputs,
                                                             std::shared_ptr<const SecureBytes> key);
    QCoro::Task<std::optional<SyncCommitFailure>> uploadAll(BatchState& state, std::vector<PreparedLive> uploads);
    void dispatchResults(BatchState& state, const SyncCommitResponse& response);
    void settleCommitted(BatchState& state, const PendingCommitEntity& pending, bool landed);
    bool heldBlobIsAnotherDevices(const BatchState& state, const PendingCommitEntity& pending) const;
    void settleAnotherDevicesBlob(BatchState& state, const PendingCommitEntity& pending, qint64 serverVersion);
    void settleServerRowMissing(BatchState& state, const PendingCommitEntity& pending);
    void reportBuildFailure(const PlaintextBuildFailure& failure);
    bool quarantineHolds(StoreObject& row, const SyncEntityKind& kind, bool isDeletion, qint32& serverVersion,
                         bool& changed);
    bool followsFullPull() const;
    // A new id, version 0, dirty and live: the row goes out next as a new document.
    Uuid remintRow(StoreObject& row, const SyncEntityKind& kind, const Uuid& oldId);

    // Reports (nothing reaches the crash reporter under unit tests).
    void breadcrumb(CrashLevel level, const QString& category, const QString& message, const QVariantMap& data);
    void event(CrashLevel level, const QString& message, const QMap<QString, QString>& tags,
               const QVariantMap& extras);
    void reportCommitSkipped(const QString& reason);
    void reportLostWriteAvoided(const StoreObject& row, std::optional<Date> captured, std::optional<Date> current);
    void reportEntity(CrashLevel level, const QString& category, const QString& message, const Uuid& id,
                      const QString& kind, const QVariantMap& more = {});

    SyncCommitStores m_stores;
    SyncUserKeys m_keys;
    SyncSessionSource* m_session;
    SyncCommitTransport m_transport;
    SyncPullLink* m_pull;
    NoteEditorPresence* m_editors;
    std::shared_ptr<SyncCommitTelemetry> m_telemetry;
    SyncTooLargeEntities* m_tooLarge;
    UndecodableDocumentReports* m_reports;
    Config m_config;

    std::optional<SharedTask<CommitResult<CycleResult>>> m_currentTask;
    std::shared_ptr<detail::WakeState> m_currentDone;
    quint64 m_generation = 0;
    CancellationToken m_cycleToken; // the running cycle's; cancelling it stops the batch's network calls
    CommitRetryLedger m_retryLedger;
    FailedReads m_failedReads;
    int m_preparations = 0;
    int m_peakPreparations = 0;
    CycleUploadLedger m_cycleUploads;
};

} // namespace tev
