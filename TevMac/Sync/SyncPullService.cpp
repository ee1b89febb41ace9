#include "TevMac/Sync/SyncPullService.h"

#include "BackendClient/BackendClient.h"
#include "Platform/Async/RunDetached.h"
#include "Platform/Async/Wake.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Notes/NotesStore.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Sync/SyncSessionSource.h"

#include <QPointer>

#include <deque>

namespace tev {

namespace pull_service {

Error pullCancelledError()
{
    return cancelledError();
}

bool isCancellation(const Error& error)
{
    return error.code == cancelledError().code;
}

// The blob bytes the downloads of a chunk may have on their way at once. A download takes
// its row's limit before it starts and gives it back with its result; one larger than the
// whole budget runs alone. Waiters are served in order. Main thread.
class ByteBudget {
public:
    explicit ByteBudget(qint64 total) : m_total(std::max<qint64>(1, total)), m_free(m_total) { }

    // Takes the bytes at once when nobody waits and they fit.
    bool tryTake(qint64 bytes)
    {
        if (!m_waiting.empty() || !fits(bytes))
            return false;
        m_free -= bytes;
        return true;
    }

    // Waits in line until the bytes are granted; for bytes `tryTake` could not take.
    QCoro::Task<> waitFor(qint64 bytes)
    {
        auto wake = std::make_shared<detail::WakeState>();
        m_waiting.push_back({bytes, wake});
        co_await detail::WakeAwaiter(wake); // granted: the bytes are already taken
    }

    void release(qint64 bytes)
    {
        m_free += bytes;
        while (!m_waiting.empty() && fits(m_waiting.front().first)) {
            auto [wanted, wake] = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_free -= wanted;
            wake->fire();
        }
    }

private:
    bool fits(qint64 bytes) const { return bytes <= m_free || m_free == m_total; }

    qint64 m_total;
    qint64 m_free;
    std::deque<std::pair<qint64, std::shared_ptr<detail::WakeState>>> m_waiting;
};

// Holds the rows a page's lookups read in the view context's id memo until the page is done.
class PageRowsHold {
public:
    explicit PageRowsHold(StoreContext& context) : m_context(&context) { }
    ~PageRowsHold()
    {
        if (m_context)
            m_context->forgetIdMemo();
    }
    PageRowsHold(const PageRowsHold&) = delete;
    PageRowsHold& operator=(const PageRowsHold&) = delete;

private:
    QPointer<StoreContext> m_context;
};

} // namespace pull_service

SyncPullService::SyncPullService(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_telemetry(m_deps.telemetry ? m_deps.telemetry : std::make_shared<CrashReporterCommitTelemetry>()),
      m_build(CoreDataManager::currentBuildStamp())
{
}

void SyncPullService::breadcrumb(CrashLevel level, const QString& message, const QVariantMap& data) const
{
    m_telemetry->breadcrumb(level, QStringLiteral("sync.pull"), message, data);
}

SyncPullService::~SyncPullService()
{
    if (m_current)
        m_current->cancel();
}

// ---- Starting or joining ----

QCoro::Task<Result<bool>> SyncPullService::runPull(bool, CancellationToken caller)
{
    QPointer<SyncPullService> self(this);
    if (m_current) {
        const auto joined = *m_current;
        auto waiting = joined.join(caller);
        Result<bool> outcome = co_await std::move(waiting);
        if (!self)
            co_return cancelledError();
        if (!outcome)
            co_return outcome.error();
        co_return outcome.value() ? Result<bool>(false) : Result<bool>(Error{m_lastErrorCode, m_lastErrorMessage});
    }
    auto task = SharedTask<bool>::start([this](CancellationToken token) { return pullBody(token); });
    m_current = task;
    const auto callback = caller.onCancel([task] { task.cancel(); });
    auto waiting = task.join();
    Result<bool> outcome = co_await std::move(waiting);
    caller.removeCallback(callback);
    if (!self)
        co_return cancelledError();
    if (m_current && m_current->token() == task.token())
        m_current.reset();
    if (!outcome)
        co_return outcome.error();
    if (!outcome.value())
        co_return Error{m_lastErrorCode, m_lastErrorMessage};
    co_return true;
}

QCoro::Task<bool> SyncPullService::pullBody(CancellationToken token)
{
    const quint64 generation = m_pullGeneration;
    const auto fail = [this](const Error& error) {
        m_lastErrorCode = error.code;
        m_lastErrorMessage = error.message;
        return false;
    };
    if (!m_deps.session || !m_deps.session->isSignedIn() || !m_deps.client)
        co_return fail(Error{QStringLiteral("not_signed_in"), QStringLiteral("Not signed in")});
    if (!m_deps.session->hasMEK()) {
        // An account without synced content here: nothing to pull.
        breadcrumb(CrashLevel::Info, QStringLiteral("pullIfNeeded skipped"), {{QStringLiteral("reason"), QStringLiteral("missing_mek")}});
        co_return true;
    }
    rewindsAtStart();
    // Read here rather than on a worker: the session source belongs to the main thread and
    // may be gone by the time a worker would run.
    std::optional<SecureBytes> mek = m_deps.session->loadMEK();
    if (!mek)
        co_return fail(Error{QStringLiteral("missing_mek"), QStringLiteral("Encryption key missing")});
    const auto key = std::make_shared<const SecureBytes>(std::move(*mek));

    const int stashAtStart = m_deps.notes ? m_deps.notes->remoteChangeStashCount() : 0;
    m_deps.progress->begin();
    m_walkIsPartial = true;
    m_counters = Counters{};
    auto walking = walk(token, generation, key);
    std::optional<Error> error = co_await std::move(walking);
    if (token.isCancelled())
        co_return false;
    if (error) {
        concludeWithError(stashAtStart, generation);
        co_return fail(*error);
    }
    breadcrumb(CrashLevel::Info, QStringLiteral("pullIfNeeded completed"),
               {{QStringLiteral("pageCount"), m_counters.pages},
                {QStringLiteral("liveRows"), m_counters.liveRows},
                {QStringLiteral("tombstoneRows"), m_counters.tombstoneRows},
                {QStringLiteral("unknownTypeRows"), m_counters.unknownRows},
                {QStringLiteral("finalCursor"),
                 m_deps.stores.manager.userProfile() ? m_deps.stores.manager.userProfile()->syncCursor() : qint64(0)}});
    m_lastClean = Date::now();
    m_cleanEpoch = m_resumeEpoch;
    m_walkIsPartial = false;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncPullConcludedCleanly));
    emit pullConcludedCleanly();
    if (m_counters.applied > 0)
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
    m_deps.progress->end();
    if (m_counters.applied == 0)
        concludeWithError(stashAtStart, generation);
    co_return true;
}

void SyncPullService::concludeWithError(int stashAtStart, quint64 generation)
{
    m_deps.progress->end();
    // Open note editors pick up the remote versions the notes store stashed meanwhile.
    if (generation == m_pullGeneration && m_deps.notes && m_deps.notes->remoteChangeStashCount() != stashAtStart
        && m_deps.notes->remoteChangeStashCount() > 0)
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
}

// ---- The walk ----

QCoro::Task<std::optional<Error>> SyncPullService::walk(CancellationToken token, quint64 generation,
                                                        std::shared_ptr<const SecureBytes> key)
{
    CoreDataManager& manager = m_deps.stores.manager;
    const PullQuarantineLedger::Entries ledgerAtStart = ledger().load();
    PullLocalLookups lookups(manager, true);
    qint64 cursor = manager.userProfile() ? manager.userProfile()->syncCursor() : 0;
    int stalledPages = 0;
    int pagesThisPull = 0;
    while (true) {
        if (token.isCancelled() || generation != m_pullGeneration)
            co_return pull_service::pullCancelledError();
        if (pagesThisPull >= std::max(1, m_deps.config.maxPagesPerPull)) {
            // A feed that never says it is done: this pull stops here, unfinished, and the
            // next one goes on from the saved cursor.
            reportFeedFault(QStringLiteral("page_limit"), QStringLiteral("Pull stopped after its page limit"),
                            {{QStringLiteral("pages"), pagesThisPull}, {QStringLiteral("cursor"), cursor}});
            co_return Error{QStringLiteral("pull_page_limit"),
                            QStringLiteral("The change feed had more pages than one pull takes")};
        }
        auto request = m_deps.client->pullSync(cursor, m_deps.config.pullPageSize, token);
        BackendResult<SyncPullResponse> page = co_await std::move(request);
        if (token.isCancelled())
            co_return pull_service::pullCancelledError();
        if (!page) {
            if (page.error().is(BackendError::Case::cancelled))
                co_return pull_service::pullCancelledError();
            co_return Error{page.error().caseName(),
                            page.error().localizedDescription().value_or(page.error().caseName())};
        }
        ++m_counters.pages;
        ++pagesThisPull;
        // The cursor moves to the greatest sequence of the page. A sequence outside what a
        // cursor can be refuses the whole page before anything of it is applied.
        std::optional<qint64> greatest;
        for (const auto& row : page->entities) {
            if (row.sequence < 0 || row.sequence > maxFeedSequence) {
                reportFeedFault(QStringLiteral("invalid_sequence"), QStringLiteral("Pulled page refused: a sequence out of range"),
                                {{QStringLiteral("sequence"), row.sequence}, {QStringLiteral("cursor"), cursor}});
                co_return Error{QStringLiteral("invalid_cursor"),
                                QStringLiteral("The change feed sent a sequence that cannot be a cursor")};
            }
            greatest = std::max(greatest.value_or(row.sequence), row.sequence);
        }
        // A page whose rows do not lie past the cursor moves nothing forward: like an empty
        // page it is a stall, and its rows (already pulled, or out of order) are not applied.
        if (!greatest || *greatest <= cursor) {
            if (!page->hasMore)
                break;
            if (++stalledPages >= 2) {
                // A feed that keeps promising more without moving on would hold the pull on
                // one cursor for ever: end this walk unfinished and let the next sync ask again.
                reportFeedFault(QStringLiteral("stalled"), QStringLiteral("Change feed stalled"),
                                {{QStringLiteral("cursor"), cursor},
                                 {QStringLiteral("rows"), int(page->entities.size())}});
                co_return Error{QStringLiteral("feed_stalled"), QStringLiteral("The change feed did not move on")};
            }
            continue;
        }
        stalledPages = 0;
        if (!m_deps.progress->total() && page->total && *page->total > 0)
            m_deps.progress->setTotal(int(std::min<qint64>(*page->total, std::numeric_limits<int>::max())));
        const Partition parts = partitionPage(page->entities);
        // The page's local rows are read once and kept while the page is applied; the whole
        // page is saved once, with the cursor past it. The pull does not save a page that
        // fails: the cursor stays before it and the next pull takes the page again.
        const pull_service::PageRowsHold pageRows(manager.viewContext());
        lookups.loadForPage(parts.live);
        m_counters.liveRows += int(parts.live.size());
        m_counters.tombstoneRows += int(parts.tombstones.size());
        m_counters.unknownRows += int(parts.unknownKinds.size());
        const int deleted = applyTombstones(parts.tombstones, lookups);
        m_counters.applied += deleted;
        if (deleted > 0)
            ++m_appliedGeneration;
        m_deps.progress->advance(int(parts.tombstones.size()));
        auto processing = processLiveRows(parts.live, lookups, ledgerAtStart, key, token);
        std::optional<Error> failed = co_await std::move(processing);
        if (token.isCancelled())
            co_return pull_service::pullCancelledError();
        if (failed)
            co_return failed;
        for (const auto& row : parts.unknownKinds)
            breadcrumb(CrashLevel::Warning, QStringLiteral("Unrecognized entity_type — row skipped"),
                       {{QStringLiteral("entityId"), row.entityId.uuidString()},
                        {QStringLiteral("entityType"), row.entityType.rawValue()},
                        {QStringLiteral("sequence"), row.sequence}});
        m_deps.progress->advance(int(parts.unknownKinds.size()));
        cursor = *greatest;
        if (auto profile = manager.userProfile())
            profile->setSyncCursor(cursor);
        saveStore();
        if (!page->hasMore)
            break;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Error>> SyncPullService::processLiveRows(const QList<SyncEntityRow>& rows,
                                                                   PullLocalLookups& lookups,
                                                                   const PullQuarantineLedger::Entries& ledgerAtStart,
                                                                   std::shared_ptr<const SecureBytes> key,
                                                                   CancellationToken token)
{
    if (rows.isEmpty())
        co_return std::nullopt;
    int skipped = 0;
    QList<SyncEntityRow> acknowledge, fetch;
    for (const auto& row : rows) {
        if (PullQuarantineLedger::skips(ledgerAtStart, row, m_build)) {
            ++skipped;
            continue;
        }
        switch (resolvePullRoute(row, lookups)) {
        case PullRowRoute::skipAlreadyHave: ++skipped; break;
        case PullRowRoute::acknowledgeOnly: acknowledge.push_back(row); break;
        case PullRowRoute::fetchAndApply: fetch.push_back(row); break;
        }
    }
    m_deps.progress->advance(skipped);
    if (skipped > 0 || !acknowledge.isEmpty())
        breadcrumb(CrashLevel::Info, QStringLiteral("live row routing"),
                   {{QStringLiteral("skippedAlreadyHave"), skipped},
                    {QStringLiteral("acknowledgeOnly"), int(acknowledge.size())},
                    {QStringLiteral("fetchAndApply"), int(fetch.size())}});
    if (!acknowledge.isEmpty()) {
        const PullQuarantineLedger quarantine = ledger();
        for (const auto& row : acknowledge) {
            m_deps.stores.manager.setServerVersion(qint32(row.version), row.entityId,
                                                   CoreDataManager::entityForSyncKind(PullLocalLookups::storeKind(row.entityType)),
                                                   true);
            lookups.recordApplied(row);
            quarantine.release(row.entityId);
        }
        ++m_appliedGeneration;
        m_deps.progress->advance(int(acknowledge.size()));
    }
    const int chunkSize = std::max(1, m_deps.config.downloadConcurrency);
    for (qsizetype start = 0; start < fetch.size(); start += chunkSize) {
        const QList<SyncEntityRow> chunk = fetch.mid(start, chunkSize);
        std::vector<std::pair<SyncEntityRow, PullRowError>> failures;
        // The downloads of the chunk start at once as far as the byte budget lets them;
        // results land as they arrive.
        pull_service::ByteBudget budget(m_deps.config.downloadBytesInFlight);
        auto one = [&](SyncEntityRow row) -> QCoro::Task<> {
            const qint64 bytes = blobByteLimit(row);
            if (!budget.tryTake(bytes)) {
                auto admitted = budget.waitFor(bytes);
                co_await std::move(admitted);
            }
            // A cancelled pull wakes its waiters as the downloads ahead of them end; by then
            // the service and its client may be gone, so none of them starts a download.
            if (token.isCancelled()) {
                budget.release(bytes);
                co_return;
            }
            auto preparing = prepareRow(*m_deps.client, row, key, token);
            std::variant<PreparedPull, PullRowError> result = co_await std::move(preparing);
            budget.release(bytes);
            if (token.isCancelled())
                co_return;
            m_deps.progress->tick();
            if (auto* error = std::get_if<PullRowError>(&result)) {
                failures.emplace_back(row, *error);
                co_return;
            }
            const auto& prepared = std::get<PreparedPull>(result);
            if (auto failed = applyPulledRow(row, prepared, lookups)) {
                // The local store could not be read: no strike against the row, and the page
                // is pulled again.
                failures.emplace_back(row, PullRowError{PullRowError::Stage::transport, *failed, false, false});
                co_return;
            }
            writeKept(row, prepared.kept);
        };
        std::vector<QCoro::Task<>> running;
        running.reserve(std::size_t(chunk.size()));
        for (const auto& row : chunk)
            running.push_back(one(row));
        for (auto& task : running)
            co_await std::move(task);
        if (token.isCancelled())
            co_return pull_service::pullCancelledError();
        m_counters.applied += int(chunk.size());
        if (qsizetype(failures.size()) < chunk.size())
            ++m_appliedGeneration;
        if (!failures.empty()) {
            if (auto error = processChunkFailures(failures, chunk.size()))
                co_return error;
        }
        m_deps.progress->advance(int(chunk.size()));
    }
    co_return std::nullopt;
}

std::optional<Error> SyncPullService::processChunkFailures(
    const std::vector<std::pair<SyncEntityRow, PullRowError>>& failures, qsizetype chunkSize)
{
    std::vector<PullRowFailure> records;
    for (const auto& [row, error] : failures)
        records.push_back(PullRowFailure::of(row, error));
    const PullQuarantineLedger store = ledger();
    PullQuarantineLedger::Entries entries = store.load();
    const PullQuarantineLedger::Entries before = entries;
    const auto verdict = PullQuarantineLedger::recordFailures(entries, records, chunkSize, m_build);
    if (entries != before)
        store.save(entries);
    reportChunkFailures(failures, verdict, chunkSize);
    if (!verdict.stillBlocking)
        return std::nullopt;
    std::optional<Error> first;
    for (const auto& [row, error] : failures) {
        const bool quarantined = std::any_of(verdict.quarantined.begin(), verdict.quarantined.end(),
                                             [&id = row.entityId](const PullRowFailure& f) { return f.entityId == id; });
        if (quarantined)
            continue;
        if (error.cancelled)
            return pull_service::pullCancelledError();
        if (!first)
            first = error.error;
    }
    return first ? first : std::optional<Error>(Error{QStringLiteral("pull_row_failed"), QStringLiteral("A row failed")});
}

void SyncPullService::reportChunkFailures(const std::vector<std::pair<SyncEntityRow, PullRowError>>& failures,
                                          const PullQuarantineLedger::ChunkVerdict& verdict, qsizetype chunkSize) const
{
    const auto isQuarantined = [&](const Uuid& id) {
        return std::any_of(verdict.quarantined.begin(), verdict.quarantined.end(),
                           [&](const PullRowFailure& f) { return f.entityId == id; });
    };
    const QString count = QString::number(PullQuarantineLedger::quarantineStrikes);
    for (const auto& [row, error] : failures) {
        if (!isQuarantined(row.entityId))
            continue;
        const QString id = row.entityId.uuidString();
        m_telemetry->capture(CrashLevel::Warning, error.error.message, {QStringLiteral("sync_pull_quarantined"), id},
                             {{QStringLiteral("entityId"), id}, {QStringLiteral("failureCount"), count}});
        breadcrumb(CrashLevel::Warning,
                   QStringLiteral("Row quarantined after %1 consecutive failures — skipped until a newer version or a new build")
                       .arg(count),
                   {{QStringLiteral("entityId"), id}, {QStringLiteral("failureCount"), count}});
    }
    if (verdict.chunkWide)
        breadcrumb(CrashLevel::Error,
                   QStringLiteral("Every row of a chunk failed to decrypt — treated as a key problem, no quarantine strikes"),
                   {{QStringLiteral("rows"), int(chunkSize)}});
    if (!verdict.stillBlocking)
        return;
    // Only the first still-failing row that failed in decryption or decoding is reported.
    for (const auto& [row, error] : failures) {
        if (isQuarantined(row.entityId) || error.stage == PullRowError::Stage::transport)
            continue;
        const bool decode = error.stage == PullRowError::Stage::decode;
        const QString kind = decode ? row.entityType.rawValue() : QStringLiteral("<unknown_at_decrypt_stage>");
        const QString stage = decode ? QStringLiteral("decode") : QStringLiteral("decrypt");
        const QString id = row.entityId.uuidString();
        breadcrumb(CrashLevel::Error, QStringLiteral("Stuck row blocking pull cycle"),
                   {{QStringLiteral("entityId"), id},
                    {QStringLiteral("kind"), kind},
                    {QStringLiteral("stage"), stage},
                    {QStringLiteral("errorType"), error.error.code},
                    {QStringLiteral("errorDescription"), error.error.message}});
        m_telemetry->capture(CrashLevel::Error, error.error.message, {QStringLiteral("sync_pull_stuck_row"), kind, stage},
                             {{QStringLiteral("entityId"), id},
                              {QStringLiteral("entityKind"), kind},
                              {QStringLiteral("stage"), stage}});
        break;
    }
}

void SyncPullService::writeKept(const SyncEntityRow& row, const std::optional<CoreDataManager::KeptBlob>& kept)
{
    if (!m_deps.commit)
        return;
    if (auto object = m_deps.commit->rowIncludingDeleted(row.entityType, row.entityId))
        CoreDataManager::updateKeptBlob(*object, kept);
}

// ---- Rewinds, sign-out, the commit's questions ----

void SyncPullService::reportFeedFault(const QString& kind, const QString& message, const QVariantMap& data)
{
    breadcrumb(CrashLevel::Warning, message, data);
    // One report per kind and process: a server that misbehaves keeps doing so every lap.
    if (m_reportedFeedFaults.contains(kind))
        return;
    m_reportedFeedFaults.insert(kind);
    m_telemetry->capture(CrashLevel::Warning, message, {QStringLiteral("sync_pull_feed"), kind}, data);
}

void SyncPullService::rewindsAtStart()
{
    CoreDataManager& manager = m_deps.stores.manager;
    auto profile = manager.userProfile();
    if (!profile)
        return;
    if (profile->syncCursor() < 0 || profile->syncCursor() > maxFeedSequence) {
        // No pull could start from such a cursor: the feed is walked again from its start,
        // and the route decision skips what the store already holds.
        breadcrumb(CrashLevel::Warning, QStringLiteral("Stored cursor out of range — pulling the feed from its start"),
                   {{QStringLiteral("fromCursor"), profile->syncCursor()}});
        profile->setSyncCursor(0);
        saveStore();
    }
    const PullQuarantineLedger store = ledger();
    PullQuarantineLedger::Entries entries = store.load();
    const PullQuarantineLedger::Entries before = entries;
    if (const auto target = PullQuarantineLedger::rewindTargetForNewBuild(entries, m_build, profile->syncCursor())) {
        breadcrumb(CrashLevel::Info,
                   QStringLiteral("New build — rewinding the cursor to retry rows an older build quarantined"),
                   {{QStringLiteral("fromCursor"), profile->syncCursor()}, {QStringLiteral("toCursor"), *target}});
        profile->setSyncCursor(*target);
        saveStore();
    }
    if (entries != before)
        store.save(entries);
    const QString key = m_deps.keys.key(knownKindsPrefix);
    if (m_deps.keys.defaults->integer(key) < currentKnownKindsGeneration) {
        if (profile->syncCursor() > 0) {
            breadcrumb(CrashLevel::Info,
                       QStringLiteral("Build learned a new entity kind — rewinding the cursor to pull rows an older build skipped"),
                       {{QStringLiteral("fromCursor"), profile->syncCursor()},
                        {QStringLiteral("generation"), int(currentKnownKindsGeneration)}});
            profile->setSyncCursor(0);
            saveStore();
        }
        m_deps.keys.defaults->set(key, currentKnownKindsGeneration);
    }
}

QCoro::Task<> SyncPullService::cancelCurrentPull()
{
    ++m_pullGeneration;
    auto task = std::move(m_current);
    m_current.reset();
    if (!task)
        co_return;
    task->cancel();
    auto waiting = task->join();
    (void)co_await std::move(waiting);
}

QCoro::Task<> SyncPullService::resetForSignOut()
{
    auto cancelling = cancelCurrentPull();
    co_await std::move(cancelling);
    m_lastClean.reset();
    m_cleanEpoch.reset();
    m_walkIsPartial = false;
    if (auto profile = m_deps.stores.manager.userProfile()) {
        profile->setSyncCursor(0);
        m_deps.stores.manager.save(SaveOrigin::local);
    }
    ledger().removeAllStored();
    m_deps.keys.removeAll(knownKindsPrefix);
    m_deps.stores.notes.clearFolderReidentifications();
}

std::optional<SyncPullLink::QuarantineEntry> SyncPullService::quarantineEntry(const Uuid& entityId)
{
    const auto entries = ledger().load();
    const auto it = entries.constFind(entityId.uuidString());
    if (it == entries.constEnd())
        return std::nullopt;
    return QuarantineEntry{it->version, it->serverUpdatedAt, it->strikes, it->build};
}

void SyncPullService::forgetQuarantine(const Uuid& entityId)
{
    ledger().release(entityId);
}

} // namespace tev
