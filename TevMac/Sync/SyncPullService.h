#pragma once

#include "BackendClient/SyncPullRecords.h"
#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Crypto/SecureBytes.h"
#include "Platform/Store/StoreObject.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/JournalEntry.h"
#include "TevMac/Models/Note.h"
#include "TevMac/Models/NoteFolder.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Sync/PullLocalLookups.h"
#include "TevMac/Sync/PullQuarantineLedger.h"
#include "TevMac/Sync/SyncCommitService.h"
#include "TevMac/Sync/SyncPullLink.h"
#include "TevMac/Sync/SyncProgress.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tev {

class BackendClient;
class NotesStore;

// A pulled document decoded as the value of its kind, with the server's document kept when
// it holds members this build does not model.
struct PreparedPull {
    using Payload = std::variant<Goal, Habit, Todo, Note, JournalEntry, NoteFolder>;
    std::shared_ptr<const Payload> payload;
    std::optional<CoreDataManager::KeptBlob> kept;
};

enum class PullRowRoute : quint8 { skipAlreadyHave = 0, acknowledgeOnly = 1, fetchAndApply = 2 };

// The receiving side of sync: walks the account's change feed after the local cursor, page by
// page, and lands every changed document in the local store (last writer wins, merges,
// conflicted copies of notes written on two devices), moving the cursor past each page. A
// call while a pull runs joins it. Main thread; decryption and decoding on worker threads.
class SyncPullService : public QObject, public SyncPullLink {
    Q_OBJECT
public:
    struct Config {
        int pullPageSize = 500;
        int downloadConcurrency = 100;
        // Pages one pull takes at most; a longer feed goes on at the next pull.
        int maxPagesPerPull = 400;
        // Blob bytes that the downloads of a chunk may have on their way at once.
        qint64 downloadBytesInFlight = 64 * 1024 * 1024;
    };
    // The greatest sequence a cursor can hold: the largest integer every JSON peer reads
    // exactly. A page naming a greater or a negative one is refused.
    static constexpr qint64 maxFeedSequence = 9007199254740992LL; // 2^53
    struct Dependencies {
        SyncCommitStores stores;
        SyncUserKeys keys;
        SyncSessionSource* session = nullptr; // required
        BackendClient* client = nullptr;      // required to pull
        SyncCommitService* commit = nullptr;  // re-identifies rows a remote delete must not take
        NotesStore* notes = nullptr;          // none: no note is open, nothing is stashed
        SyncProgress* progress = nullptr;     // required
        Config config;
        std::shared_ptr<SyncCommitTelemetry> telemetry; // none: the crash reporter
    };

    // What one pull did, for tests and the benchmark.
    struct Counters {
        int pages = 0;
        int liveRows = 0;
        int tombstoneRows = 0;
        int unknownRows = 0;
        int applied = 0;
        int conflictsForked = 0;
    };

    explicit SyncPullService(Dependencies dependencies, QObject* parent = nullptr);
    ~SyncPullService() override;

    void setClient(BackendClient* client) { m_deps.client = client; }
    void setSession(SyncSessionSource* session) { m_deps.session = session; }
    void setNotesStore(NotesStore* notes) { m_deps.notes = notes; }
    void setBuildIdentity(QString build) { m_build = std::move(build); }
    void setTelemetry(std::shared_ptr<SyncCommitTelemetry> telemetry) { m_telemetry = std::move(telemetry); }
    const QString& buildIdentity() const { return m_build; }

    // ---- SyncPullLink ----
    // Under the caller's token: cancelling it cancels a pull this call started, and ends the
    // wait of a call that joined one (which then runs on for its other callers).
    QCoro::Task<Result<bool>> runPull(bool force, CancellationToken token = {}) override;
    std::optional<Date> lastCleanPullConclusionAt() const override { return m_lastClean; }
    std::optional<QuarantineEntry> quarantineEntry(const Uuid& entityId) override;
    void forgetQuarantine(const Uuid& entityId) override;

    // ---- State other parts read ----
    quint64 resumeEpoch() const { return m_resumeEpoch; }
    void raiseResumeEpoch() { ++m_resumeEpoch; }
    std::optional<quint64> cleanConclusionEpoch() const { return m_cleanEpoch; }
    bool walkIsPartial() const { return m_walkIsPartial; }
    quint64 appliedChangeGeneration() const { return m_appliedGeneration; }
    quint64 pullGeneration() const { return m_pullGeneration; }
    bool isRunning() const { return m_current.has_value(); }
    const Counters& lastCounters() const { return m_counters; }
    PullQuarantineLedger ledger() const { return PullQuarantineLedger(m_deps.keys); }
    static bool pullBaselineIsClean(std::optional<Date> lastClean, bool walkIsPartial)
    {
        return lastClean.has_value() && !walkIsPartial;
    }

    // ---- Sign-out ----
    QCoro::Task<> cancelCurrentPull();
    QCoro::Task<> resetForSignOut();

    // ---- Stages (public for tests) ----
    static inline const QString knownKindsPrefix = QStringLiteral("TevSyncKnownKindsGeneration.");
    static constexpr qint64 currentKnownKindsGeneration = 1;
    struct Partition {
        QList<SyncEntityRow> live, tombstones, unknownKinds;
    };
    static Partition partitionPage(const QList<SyncEntityRow>& rows);
    PullRowRoute resolvePullRoute(const SyncEntityRow& row, const PullLocalLookups& lookups) const;
    // The most bytes a row's blob download takes: the size the row announces (with a little
    // room), never more than its kind's ceiling.
    static constexpr qint64 blobEnvelopeSlack = 64;
    static qint64 blobByteLimit(const SyncEntityRow& row);
    // Downloads, decrypts and decodes one row; never throws.
    static QCoro::Task<std::variant<PreparedPull, PullRowError>> prepareRow(BackendClient& client, SyncEntityRow row,
                                                                           std::shared_ptr<const SecureBytes> key,
                                                                           CancellationToken token);
    static std::variant<PreparedPull, PullRowError> preparePlaintext(const QByteArray& blob, const SyncEntityRow& row,
                                                                     QByteArrayView key);
    // The local store's error when a row it had to read could not be read (nothing applied).
    std::optional<Error> applyPulledRow(const SyncEntityRow& row, const PreparedPull& prepared, PullLocalLookups& lookups);
    int applyTombstones(const QList<SyncEntityRow>& tombstones, PullLocalLookups& lookups);
    bool applyTombstone(const SyncEntityRow& row);

signals:
    void pullConcludedCleanly();

private:
    using PullError = Error;
    QCoro::Task<bool> pullBody(CancellationToken token);
    QCoro::Task<std::optional<PullError>> walk(CancellationToken token, quint64 generation,
                                              std::shared_ptr<const SecureBytes> key);
    QCoro::Task<std::optional<PullError>> processLiveRows(const QList<SyncEntityRow>& rows, PullLocalLookups& lookups,
                                                         const PullQuarantineLedger::Entries& ledgerAtStart,
                                                         std::shared_ptr<const SecureBytes> key,
                                                         CancellationToken token);
    std::optional<PullError> processChunkFailures(const std::vector<std::pair<SyncEntityRow, PullRowError>>& failures,
                                                  qsizetype chunkSize);
    std::optional<Error> applyNote(const SyncEntityRow& row, const Note& pulled, PullLocalLookups& lookups);
    void recordRowLive(const SyncEntityRow& row, PullLocalLookups& lookups, Date fallbackModified);
    void writeKept(const SyncEntityRow& row, const std::optional<CoreDataManager::KeptBlob>& kept);
    void rewindsAtStart();
    void reportFeedFault(const QString& kind, const QString& message, const QVariantMap& data);
    void concludeWithError(int stashAtStart, quint64 generation);
    void saveStore() { m_deps.stores.manager.save(SaveOrigin::cloud); }
    void breadcrumb(CrashLevel level, const QString& message, const QVariantMap& data) const;
    void reportLateDowngrade(const SyncEntityRow& row, Date localLastModified) const;
    void reportNote(const QString& message, const SyncEntityRow& row, QVariantMap data) const;
    void reportChunkFailures(const std::vector<std::pair<SyncEntityRow, PullRowError>>& failures,
                             const PullQuarantineLedger::ChunkVerdict& verdict, qsizetype chunkSize) const;

    Dependencies m_deps;
    std::shared_ptr<SyncCommitTelemetry> m_telemetry;
    QString m_build;
    std::optional<SharedTask<bool>> m_current;
    std::optional<Date> m_lastClean;
    quint64 m_resumeEpoch = 0;
    std::optional<quint64> m_cleanEpoch;
    bool m_walkIsPartial = false;
    quint64 m_appliedGeneration = 0;
    quint64 m_pullGeneration = 0;
    Counters m_counters;
    QString m_lastErrorCode;
    QString m_lastErrorMessage;
    QSet<QString> m_reportedFeedFaults;
};

} // namespace tev
