#include "TevMac/Sync/SyncCommitService.h"

#include "BackendClient/BackendDateParser.h"
#include "Platform/Async/RunDetached.h"
#include "Platform/Crypto/Digest.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Models/Note.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/KeptBlobBackfill.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/RepositoryRows.h"
#include "TevMac/Sync/SyncPullLink.h"
#include "TevMac/Sync/SyncSessionSource.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace tev {

struct SyncCommitService::BatchState {
    quint64 generation = 0;
    CancellationToken uploadToken;
    std::vector<PendingCommitEntity> batch;
    std::vector<PreparedLive> prepared; // completion order
    std::vector<PlaintextBuildFailure> failures;
    std::map<Uuid, PreparedLive> preparedById;
    QSet<Uuid> notStoredIds;
    QHash<Uuid, Date> serverDateById;
    QHash<Uuid, qint64> heldSizeById;
    QSet<Uuid> isolatedIds;
    std::vector<std::pair<Uuid, QString>> isolated;
    BatchOutcome outcome;
    // Result dispatch.
    std::map<Uuid, PendingCommitEntity> pendingById;
    std::optional<NoteOwnWriteLedger::Entries> ownWriteEntries;
    QHash<Uuid, qint64> missedOwnWrites;
    QHash<Uuid, qint64> landedNoteVersions;
    // Own writes of the upload step, recorded together when it ends: one write of the
    // settings per batch instead of one per note.
    std::vector<NoteOwnWrite> ownWritesMade;

    void noteNotStored(const Uuid& id, const std::optional<Date>& serverDate, const std::optional<qint64>& heldSize)
    {
        notStoredIds.insert(id);
        if (serverDate)
            serverDateById.insert(id, *serverDate);
        else
            serverDateById.remove(id);
        if (heldSize)
            heldSizeById.insert(id, *heldSize);
        else
            heldSizeById.remove(id);
    }
};

namespace commit_batch {

const QString tooLargeCode = QStringLiteral("blob_too_large");
const QString versionKeyConflictCode = QStringLiteral("version_key_conflict");

PlaintextBuildFailure buildFailure(const LiveCommitInput& input, bool undecodable, const Error& error)
{
    return {input.entityId, input.kind, input.serverVersion, undecodable, QStringLiteral("Error"), error.message};
}

} // namespace commit_batch

// ---- Preparation --------------------------------------------------------------------------

CommitResult<PrepareOutcome> SyncCommitService::prepareLive(const LiveCommitInput& input, QByteArrayView key)
{
    QByteArray plaintext;
    if (const auto* finished = std::get_if<QByteArray>(&input.plaintext)) {
        plaintext = *finished;
    } else {
        const auto& source = std::get<NoteCommitSource>(input.plaintext);
        const NoteRowSnapshot::Converted converted = source.snapshot.toNote();
        if (converted.unreadable)
            return PrepareOutcome(commit_batch::buildFailure(
                input, true,
                Error{QStringLiteral("undecodable_stored_document"),
                      SyncCommitError::undecodableStoredDocument().errorDescription()}));
        auto encoded = Json::encode(converted.note.toJson(BackendDateParser::encodingStrategy));
        if (!encoded)
            return PrepareOutcome(commit_batch::buildFailure(input, false, encoded.error()));
        plaintext = carryRawJSON(source.blobRaw, encoded.value(), serverDocumentForms<Note>);
    }

    auto encrypted = EncryptionManager::encryptForSync(plaintext, key, input.entityId, input.kind.rawValue(),
                                                       input.nextVersion);
    if (!encrypted)
        return SyncCommitError::encryptFailed(input.entityId, encrypted.error().message);

    PreparedLive prepared;
    prepared.entityId = input.entityId;
    prepared.kind = input.kind;
    prepared.nextVersion = input.nextVersion;
    prepared.encryptedBytes = std::move(encrypted).value();
    prepared.contentSHA256Hex = QString::fromLatin1(Sha256::hash(prepared.encryptedBytes).toHex());
    prepared.serverVersion = input.serverVersion;
    if (input.kind.value() == SyncEntityKind::Case::note) {
        auto object = Json::decodeObject(plaintext);
        if (object) {
            auto note = Note::fromJson(object.value(), BackendDateParser::encodingStrategy);
            if (note) {
                prepared.noteFingerprint = NoteOwnWriteLedger::fingerprint(note.value());
                prepared.noteSyncedBaseline = baselineEntry(note.value());
            }
        }
    }
    return PrepareOutcome(std::move(prepared));
}

bool SyncCommitService::exceedsSizeCeiling(const PreparedLive& prepared)
{
    if (prepared.kind.isUnknown())
        return false;
    return prepared.encryptedBytes.size() > prepared.kind.blobCeiling();
}

std::optional<QString> SyncCommitService::uploadIsolationCode(const BackendError& error)
{
    switch (error.kind()) {
    case BackendError::Case::contentIntegrityFailed:
        return QStringLiteral("content_integrity_failed");
    case BackendError::Case::blobTooLarge:
        return commit_batch::tooLargeCode;
    case BackendError::Case::syncConflict:
        if (error.envelope() && error.envelope()->code == commit_batch::versionKeyConflictCode)
            return commit_batch::versionKeyConflictCode;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool SyncCommitService::ownWriteMissed(const SyncEntityKind& kind, bool isDeleted, qint64 sentVersion,
                                       const SyncCommitResult::Outcome& result)
{
    if (kind.value() != SyncEntityKind::Case::note || isDeleted)
        return false;
    if (std::holds_alternative<SyncCommitResult::BlobMissing>(result))
        return true;
    const auto* conflict = std::get_if<SyncCommitResult::Conflict>(&result);
    if (!conflict)
        return false;
    if (!conflict->serverVersion || *conflict->serverVersion < sentVersion)
        return true;
    return *conflict->serverVersion == sentVersion
        && (!conflict->serverObjectKey || conflict->serverObjectKey->isEmpty());
}

bool SyncCommitService::followsFullPull() const
{
    if (!m_pull)
        return false;
    const auto concluded = m_pull->lastCleanPullConclusionAt();
    if (!concluded)
        return false;
    const double age = repository::nowDate().secondsSince2001() - concluded->secondsSince2001();
    return age >= 0 && age <= 6912000;
}

void SyncCommitService::reportBuildFailure(const PlaintextBuildFailure& failure)
{
    if (failure.undecodableStoredDocument
        && !m_reports->shouldReport(m_keys, failure.entityId, QStringLiteral("commit"), failure.serverVersion,
                                    CoreDataManager::currentBuildStamp()))
        return;
    breadcrumb(CrashLevel::Warning, QStringLiteral("sync.commit"),
               QStringLiteral("Encode failed; entity stays dirty for next cycle"),
               {{QStringLiteral("entityId"), failure.entityId.uuidString()},
                {QStringLiteral("kind"), failure.kind.rawValue()},
                {QStringLiteral("errorType"), failure.undecodableStoredDocument ? QStringLiteral("SyncCommitError")
                                                                                : failure.errorType},
                {QStringLiteral("errorDescription"), failure.errorDescription}});
    const SyncCommitError error = SyncCommitError::encodeFailed(failure.entityId, failure.kind, failure.errorDescription);
    event(CrashLevel::Warning, error.errorDescription(), {},
          {{QStringLiteral("entityId"), failure.entityId.uuidString()},
           {QStringLiteral("entityKind"), failure.kind.rawValue()}});
}

QCoro::Task<std::optional<SyncCommitFailure>> SyncCommitService::prepareAll(BatchState& state,
                                                                            std::vector<LiveCommitInput> inputs,
                                                                            std::shared_ptr<const SecureBytes> key)
{
    // A few workers share the inputs: each encryption holds a plaintext and a ciphertext,
    // so a batch of large documents never holds them all at once.
    std::size_t next = 0;
    std::optional<SyncCommitFailure> failed;
    auto worker = [&]() -> QCoro::Task<> {
        while (!failed && next < inputs.size()) {
            const LiveCommitInput input = inputs[next++];
            auto work = [input, key]() { return prepareLive(input, key->view()); };
            m_peakPreparations = std::max(m_peakPreparations, ++m_preparations);
            auto running = runDetached(std::move(work));
            CommitResult<PrepareOutcome> outcome = co_await std::move(running);
            --m_preparations;
            if (!outcome) {
                if (!failed)
                    failed = outcome.failure();
                co_return;
            }
            if (const auto* prepared = std::get_if<PreparedLive>(&outcome.value()))
                state.prepared.push_back(*prepared);
            else
                state.failures.push_back(std::get<PlaintextBuildFailure>(outcome.value()));
        }
    };
    std::vector<QCoro::Task<>> workers;
    const int count = int(std::min<std::size_t>(std::size_t(std::max(1, m_config.prepareConcurrency)), inputs.size()));
    for (int i = 0; i < count; ++i)
        workers.push_back(worker());
    for (auto& running : workers)
        co_await std::move(running);
    co_return failed;
}

QCoro::Task<std::optional<SyncCommitFailure>> SyncCommitService::uploadAll(BatchState& state,
                                                                           std::vector<PreparedLive> uploads)
{
    std::size_t next = 0;
    std::optional<SyncCommitFailure> failed;
    auto worker = [&]() -> QCoro::Task<> {
        while (!failed && next < uploads.size()) {
            const PreparedLive prepared = uploads[next++];
            auto uploading = m_transport.uploadSyncBlob(prepared, state.uploadToken);
            BackendResult<SyncBlobUpload> answer = co_await std::move(uploading);
            if (failed)
                co_return;
            if (!answer) {
                if (const auto code = uploadIsolationCode(answer.error())) {
                    state.isolatedIds.insert(prepared.entityId);
                    state.isolated.emplace_back(prepared.entityId, *code);
                    continue;
                }
                failed = SyncCommitFailure(answer.error());
                state.uploadToken.cancel(); // the other uploads of the batch stop
                co_return;
            }
            const SyncBlobUpload& upload = answer.value();
            if (!upload.storedOnServer)
                state.noteNotStored(prepared.entityId, upload.serverDate, upload.heldContentSize);
            if (m_generation != state.generation || !state.preparedById.contains(prepared.entityId))
                continue;
            m_cycleUploads.uploads[{prepared.entityId, prepared.nextVersion}] = {
                prepared, upload.storedOnServer, upload.serverDate, upload.heldContentSize};
            if (upload.storedOnServer && prepared.kind.value() == SyncEntityKind::Case::note && prepared.noteFingerprint)
                state.ownWritesMade.push_back({prepared.entityId, prepared.nextVersion, *prepared.noteFingerprint,
                                               upload.serverDate, prepared.noteSyncedBaseline, followsFullPull()});
        }
    };
    std::vector<QCoro::Task<>> workers;
    const int count = int(std::min<std::size_t>(std::size_t(std::max(1, m_config.blobUploadConcurrency)), uploads.size()));
    for (int i = 0; i < count; ++i)
        workers.push_back(worker());
    for (auto& running : workers)
        co_await std::move(running);
    ownWrites().record(state.ownWritesMade);
    co_return failed;
}

// ---- The batch --------------------------------------------------------------------------

QCoro::Task<CommitResult<BatchOutcome>> SyncCommitService::commitBatch(std::vector<PendingCommitEntity> group)
{
    BatchState state;
    state.generation = m_generation;
    const CancellationToken cycleToken = m_cycleToken;
    const CancellationToken uploadToken = state.uploadToken;
    const auto link = cycleToken.onCancel([uploadToken] { uploadToken.cancel(); });
    struct Unlink {
        CancellationToken token;
        CancellationToken::CallbackId id;
        ~Unlink() { token.removeCallback(id); }
    } unlink{cycleToken, link};

    SyncSessionSource* session = m_session;
    auto loadKey = [session]() -> std::optional<SecureBytes> { return session ? session->loadMEK() : std::nullopt; };
    auto loading = runDetached(std::move(loadKey));
    std::optional<SecureBytes> mek = co_await std::move(loading);
    if (!mek || mek->isEmpty())
        co_return SyncCommitError::encryptFailed(group.empty() ? Uuid::create() : group.front().entityId,
                                                 QStringLiteral("mekNotFound"));
    const auto key = std::make_shared<const SecureBytes>(std::move(*mek));

    std::vector<LiveCommitInput> inputs;
    std::vector<PreparedLive> reused;
    for (const auto& entity : group) {
        if (entity.isDeleted || !entity.plaintext)
            continue;
        const auto found = m_cycleUploads.uploads.find({entity.entityId, entity.nextVersion()});
        if (found == m_cycleUploads.uploads.end()) {
            inputs.push_back({entity.entityId, entity.kind, entity.nextVersion(), entity.serverVersion, *entity.plaintext});
            continue;
        }
        reused.push_back(found->second.prepared);
        if (!found->second.storedOnServer)
            state.noteNotStored(entity.entityId, found->second.serverDate, found->second.heldContentSize);
    }

    auto preparing = prepareAll(state, std::move(inputs), key);
    if (auto failed = co_await std::move(preparing))
        co_return *failed;

    QSet<Uuid> failedIds;
    for (const auto& failure : state.failures) {
        failedIds.insert(failure.entityId);
        reportBuildFailure(failure);
    }
    for (auto& entity : group)
        if (!failedIds.contains(entity.entityId))
            state.batch.push_back(std::move(entity));
    if (state.batch.empty())
        co_return BatchOutcome{};
    for (const auto& p : state.prepared)
        state.preparedById[p.entityId] = p;
    for (const auto& p : reused)
        state.preparedById[p.entityId] = p;

    // The same batch sent again within a day reuses its commit id, so a commit whose
    // answer was lost is not applied twice.
    const Date now = repository::nowDate();
    const QString fingerprint = CachedCommitId::batchFingerprint(state.batch);
    Uuid commitId;
    if (const auto cached = CachedCommitId::load(m_keys);
        cached && cached->fingerprint == fingerprint && cached->expiresAt > now) {
        commitId = cached->commitId;
        breadcrumb(CrashLevel::Info, QStringLiteral("sync.commit"),
                   QStringLiteral("D4-P2-17 commitId cache hit — reusing prior id for retry"),
                   {{QStringLiteral("fingerprint"), fingerprint},
                    {QStringLiteral("commitId"), commitId.uuidString()},
                    {QStringLiteral("batchSize"), QString::number(state.batch.size())}});
    } else {
        commitId = Uuid::create();
        CachedCommitId::save(m_keys, {commitId, fingerprint, Date::fromSecondsSince2001(now.secondsSince2001() + 86400)});
    }

    std::vector<PreparedLive> uploads;
    for (const auto& p : state.prepared) {
        if (exceedsSizeCeiling(p)) {
            state.isolatedIds.insert(p.entityId);
            state.isolated.emplace_back(p.entityId, commit_batch::tooLargeCode);
        } else {
            uploads.push_back(p);
        }
    }

    auto uploading = uploadAll(state, std::move(uploads));
    if (auto failed = co_await std::move(uploading))
        co_return *failed;

    std::map<Uuid, std::optional<Date>> capturedById;
    for (const auto& entity : state.batch)
        if (entity.capturedLastModified)
            capturedById[entity.entityId] = entity.capturedLastModified;
    for (const auto& [id, code] : state.isolated) {
        const auto found = state.preparedById.find(id);
        const QString kind = found != state.preparedById.end() ? found->second.kind.rawValue() : QStringLiteral("unknown");
        reportEntity(CrashLevel::Info, QStringLiteral("sync.commit.uploadIsolated"),
                     QStringLiteral("commit blob upload isolated"), id, kind, {{QStringLiteral("code"), code}});
        if (found == state.preparedById.end())
            continue;
        const PreparedLive& prepared = found->second;
        if (code == commit_batch::tooLargeCode) {
            const auto captured = capturedById.contains(id) ? capturedById[id] : std::nullopt;
            if (m_retryLedger.holdTooLarge(id, captured))
                event(CrashLevel::Warning,
                      QStringLiteral("Sync commit blob too large — entity held until its content changes"),
                      {{QStringLiteral("tev.fingerprint"), QStringLiteral("sync_commit_blob_too_large")},
                       {QStringLiteral("kind"), prepared.kind.rawValue()}},
                      {{QStringLiteral("encryptedBytes"), qint64(prepared.encryptedBytes.size())},
                       {QStringLiteral("ceiling"), prepared.kind.isUnknown() ? 0 : prepared.kind.blobCeiling()}});
            m_tooLarge->mark(id, prepared.kind);
        } else if (code == commit_batch::versionKeyConflictCode) {
            m_retryLedger.recordStrike(CommitRetryLedger::Strike::conflict, id, prepared.serverVersion, now);
            state.outcome.serverAhead[id] = {prepared.kind, prepared.serverVersion};
        } else {
            m_retryLedger.recordStrike(CommitRetryLedger::Strike::blobMissing, id, prepared.serverVersion, now);
        }
    }

    SyncCommitRequest request;
    request.commitId = commitId;
    for (const auto& entity : state.batch) {
        if (entity.isDeleted) {
            request.entities.append(SyncCommitRequest::Entity::tombstone(
                {entity.kind, entity.entityId, entity.nextVersion(), entity.serverVersion, std::nullopt}));
            continue;
        }
        if (state.isolatedIds.contains(entity.entityId))
            continue;
        const PreparedLive& prepared = state.preparedById.at(entity.entityId);
        qint64 contentSize = prepared.encryptedBytes.size();
        if (state.notStoredIds.contains(entity.entityId) && state.heldSizeById.contains(entity.entityId))
            contentSize = state.heldSizeById.value(entity.entityId);
        request.entities.append(SyncCommitRequest::Entity::live(
            {entity.kind, entity.entityId, entity.nextVersion(), entity.serverVersion, contentSize,
             JSONValue::fromObject({})}));
    }
    if (request.entities.isEmpty()) {
        state.outcome.uploadIsolatedCount = qint64(state.isolated.size());
        co_return state.outcome;
    }
    auto committing = m_transport.commit(std::move(request), state.uploadToken);
    BackendResult<SyncCommitResponse> response = co_await std::move(committing);
    if (!response)
        co_return response.error();
    dispatchResults(state, response.value());
    co_return state.outcome;
}

// ---- Result dispatch ---------------------------------------------------------------------

void SyncCommitService::dispatchResults(BatchState& state, const SyncCommitResponse& response)
{
    for (const auto& entity : state.batch)
        state.pendingById[entity.entityId] = entity;
    if (!state.notStoredIds.isEmpty())
        state.ownWriteEntries = ownWrites().loadIfStored();
    const Date now = repository::nowDate();

    for (const SyncCommitResult& result : response.results) {
        const auto found = state.pendingById.find(result.entityId);
        if (found == state.pendingById.end())
            continue; // an answer for a row outside this batch
        const PendingCommitEntity& pending = found->second;
        const qint64 sent = pending.nextVersion();
        const QString kind = pending.kind.rawValue();
        if (ownWriteMissed(pending.kind, pending.isDeleted, sent, result.outcome))
            state.missedOwnWrites.insert(pending.entityId, sent);

        if (std::holds_alternative<SyncCommitResult::Ok>(result.outcome)) {
            if (heldBlobIsAnotherDevices(state, pending))
                settleAnotherDevicesBlob(state, pending, sent);
            else
                settleCommitted(state, pending, false);
        } else if (const auto* unknown = std::get_if<SyncCommitResult::Unknown>(&result.outcome)) {
            state.outcome.unknownCount += 1;
            const QVariantMap data{{QStringLiteral("entityId"), pending.entityId.uuidString()},
                                   {QStringLiteral("kind"), kind},
                                   {QStringLiteral("rawStatus"), unknown->status}};
            breadcrumb(CrashLevel::Warning, QStringLiteral("sync.commit.unknown"),
                       QStringLiteral("commit row unknown status"), data);
            event(CrashLevel::Warning, QStringLiteral("Sync commit returned unknown status"), {}, data);
        } else if (std::holds_alternative<SyncCommitResult::BlobMissing>(result.outcome)) {
            state.outcome.blobMissingCount += 1;
            const qint64 strikes = m_retryLedger.recordStrike(CommitRetryLedger::Strike::blobMissing,
                                                              pending.entityId, pending.serverVersion, now);
            const bool atCap = strikes >= m_config.maxRetriesPerEntity;
            breadcrumb(atCap ? CrashLevel::Warning : CrashLevel::Info, QStringLiteral("sync.commit.blobMissing"),
                       QStringLiteral("commit row blob_missing"),
                       {{QStringLiteral("entityId"), pending.entityId.uuidString()},
                        {QStringLiteral("kind"), kind},
                        {QStringLiteral("retryCount"), strikes},
                        {QStringLiteral("atRetryCap"), atCap}});
            if (atCap)
                event(CrashLevel::Warning, QStringLiteral("Sync commit blob_missing at retry cap"), {},
                      {{QStringLiteral("entityId"), pending.entityId.uuidString()}, {QStringLiteral("kind"), kind}});
        } else {
            const auto& conflict = std::get<SyncCommitResult::Conflict>(result.outcome);
            if (!pending.isDeleted && conflict.serverVersion == sent && conflict.serverObjectKey
                && !conflict.serverObjectKey->isEmpty()) {
                if (heldBlobIsAnotherDevices(state, pending))
                    settleAnotherDevicesBlob(state, pending, sent);
                else
                    settleCommitted(state, pending, true);
            } else if (!conflict.serverVersion && pending.serverVersion >= 1) {
                settleServerRowMissing(state, pending);
            } else {
                state.outcome.conflictCount += 1;
                const qint64 strikes = m_retryLedger.recordStrike(CommitRetryLedger::Strike::conflict,
                                                                  pending.entityId, pending.serverVersion, now);
                state.outcome.serverAhead[pending.entityId] = {pending.kind, pending.serverVersion};
                const bool atCap = strikes >= m_config.maxRetriesPerEntity;
                const QVariant serverVersion = conflict.serverVersion ? QVariant(*conflict.serverVersion) : QVariant();
                breadcrumb(atCap ? CrashLevel::Warning : CrashLevel::Info, QStringLiteral("sync.commit.conflict"),
                           QStringLiteral("commit row conflict"),
                           {{QStringLiteral("entityId"), pending.entityId.uuidString()},
                            {QStringLiteral("kind"), kind},
                            {QStringLiteral("triedVersion"), sent},
                            {QStringLiteral("serverVersion"), serverVersion},
                            {QStringLiteral("retryCount"), strikes},
                            {QStringLiteral("atRetryCap"), atCap}});
                if (atCap)
                    event(CrashLevel::Warning, QStringLiteral("Sync commit conflict at retry cap"), {},
                          {{QStringLiteral("entityId"), pending.entityId.uuidString()},
                           {QStringLiteral("kind"), kind},
                           {QStringLiteral("triedVersion"), sent},
                           {QStringLiteral("serverVersion"), serverVersion}});
            }
        }
    }

    ownWrites().remove(state.missedOwnWrites);
    for (auto it = state.landedNoteVersions.begin(); it != state.landedNoteVersions.end(); ++it)
        m_stores.notes.stageOwnWriteVersion(it.value(), it.key());
    if (state.outcome.okCount > 0 || state.outcome.serverRowMissingCount > 0)
        m_stores.manager.save(SaveOrigin::local);
    if (state.outcome.droppedLiveEditCount > 0)
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
    state.outcome.uploadIsolatedCount = qint64(state.isolated.size());
    if (state.outcome.staleReplayCount > 0)
        event(CrashLevel::Warning, QStringLiteral("Sync commit stale-blob replay detected — commit-ok preserved needsSync"),
              {{QStringLiteral("tev.fingerprint"), QStringLiteral("sync_commit_stale_blob_replay")}},
              {{QStringLiteral("staleReplayCount"), state.outcome.staleReplayCount}});
    if (state.outcome.uploadIsolatedCount > 0)
        CachedCommitId::clearAll(m_keys);
}

void SyncCommitService::settleCommitted(BatchState& state, const PendingCommitEntity& pending, bool landed)
{
    const Uuid& id = pending.entityId;
    const qint64 sent = pending.nextVersion();
    const bool isNote = pending.kind.value() == SyncEntityKind::Case::note;
    state.outcome.okCount += 1;
    m_retryLedger.forget(id);
    m_tooLarge->clear(id);
    if (isNote)
        state.landedNoteVersions[id] = std::max(state.landedNoteVersions.value(id, 0), sent);
    if (pending.isDeleted) {
        if (settleAcknowledgedTombstone(pending.kind, id))
            state.outcome.restoredRemintCount += 1;
        return;
    }
    const bool stale = state.notStoredIds.contains(id);
    const QVariantMap data{{QStringLiteral("entityId"), id.uuidString()},
                           {QStringLiteral("kind"), pending.kind.rawValue()},
                           {QStringLiteral("committedVersion"), sent}};
    if (stale) {
        state.outcome.staleReplayCount += 1;
        breadcrumb(CrashLevel::Warning, QStringLiteral("sync.commit.staleReplay"),
                   QStringLiteral("commit ok at a discarded-upload version — needsSync preserved; re-commits at next version"),
                   data);
    }
    if (landed)
        breadcrumb(CrashLevel::Info, QStringLiteral("sync.commit.landedResend"),
                   QStringLiteral("commit conflict at the version sent, holding this device's blob: landed on an earlier attempt"),
                   data);

    // The server kept a blob it already held; when that blob is this device's own write of
    // the same content, the commit is as good as ours.
    std::optional<NoteOwnWriteLedger::Entry> ownEntry;
    bool recognised = false;
    if (stale && state.ownWriteEntries) {
        const std::optional<Date> near = state.serverDateById.contains(id)
            ? std::optional<Date>(state.serverDateById.value(id)) : std::nullopt;
        ownEntry = NoteOwnWriteLedger::recentEntry(id, sent, near, *state.ownWriteEntries);
        const auto prepared = state.preparedById.find(id);
        recognised = ownEntry && prepared != state.preparedById.end() && prepared->second.noteFingerprint
            && *prepared->second.noteFingerprint == ownEntry->fingerprint;
    }
    const CommitRowSettlement settlement = applyCommittedLive(pending.kind, id, qint32(sent),
                                                              pending.capturedLastModified, stale && !recognised,
                                                              pending.sentQuietFields);
    if (!isNote)
        return;
    std::optional<NoteSyncedBaseline::Entry> baseline;
    if (settlement == CommitRowSettlement::editedMidCycle) {
        if (const auto prepared = state.preparedById.find(id); prepared != state.preparedById.end())
            baseline = prepared->second.noteSyncedBaseline;
    } else if (settlement == CommitRowSettlement::preservedForStaleReplay) {
        if (ownEntry && ownEntry->synced) {
            baseline = ownEntry->synced;
        } else {
            const NoteSyncedBaseline stored = NoteSyncedBaseline::load(m_stores.notes.baselineLocation());
            if (const auto it = stored.entries.find(id); it != stored.entries.end()) {
                NoteSyncedBaseline::Entry kept;
                kept.words = it->words;
                kept.wasTrashed = it->wasTrashed;
                kept.trashedAt = it->trashedAt;
                baseline = kept;
            }
        }
    }
    if (baseline)
        m_stores.notes.stageBaselineEntry(id, *baseline);
}

bool SyncCommitService::heldBlobIsAnotherDevices(const BatchState& state, const PendingCommitEntity& pending) const
{
    // The server kept a blob it already held under the version sent. When this device never
    // stored a note blob under that version, the blob is another device's: taking the version
    // as the note's base would let the next commit replace words this device never saw.
    if (pending.isDeleted || pending.kind.value() != SyncEntityKind::Case::note
        || !state.notStoredIds.contains(pending.entityId))
        return false;
    return !state.ownWriteEntries
        || !NoteOwnWriteLedger::holdsVersion(pending.entityId, pending.nextVersion(), *state.ownWriteEntries);
}

void SyncCommitService::settleAnotherDevicesBlob(BatchState& state, const PendingCommitEntity& pending,
                                                 qint64 serverVersion)
{
    // A conflict in all but name: the row keeps its base and its edit, and the pull that
    // follows lands the other device's version against it (a conflicted copy for a note).
    state.outcome.conflictCount += 1;
    state.outcome.serverAhead[pending.entityId] = {pending.kind, pending.serverVersion};
    breadcrumb(CrashLevel::Warning, QStringLiteral("sync.commit.conflict"),
               QStringLiteral("commit at the version sent kept another device's blob — row stays dirty for the pull"),
               {{QStringLiteral("entityId"), pending.entityId.uuidString()},
                {QStringLiteral("kind"), pending.kind.rawValue()},
                {QStringLiteral("triedVersion"), pending.nextVersion()},
                {QStringLiteral("serverVersion"), serverVersion}});
}

void SyncCommitService::settleServerRowMissing(BatchState& state, const PendingCommitEntity& pending)
{
    const Uuid& id = pending.entityId;
    state.outcome.serverRowMissingCount += 1;
    m_retryLedger.forget(id);
    if (pending.kind.value() == SyncEntityKind::Case::note)
        state.landedNoteVersions[id] = std::numeric_limits<qint64>::max();
    if (m_pull)
        m_pull->forgetQuarantine(id);
    m_tooLarge->clear(id);
    if (pending.isDeleted) {
        if (settleAcknowledgedTombstone(pending.kind, id))
            state.outcome.restoredRemintCount += 1;
    } else {
        deleteRowsResolvedAsDeleted(pending.kind, id);
        state.outcome.droppedLiveEditCount += 1;
    }
    event(CrashLevel::Info, QStringLiteral("Sync commit conflict with no server row — resolved as deleted"),
          {{QStringLiteral("tev.fingerprint"), QStringLiteral("sync_commit_server_row_missing")},
           {QStringLiteral("kind"), pending.kind.rawValue()}},
          {{QStringLiteral("wasTombstone"), pending.isDeleted}, {QStringLiteral("baseVersion"), pending.serverVersion}});
}

} // namespace tev
