#include "TevMac/Sync/SyncCommitService.h"

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Store/Predicate.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Sync/NoteEditorPresence.h"
#include "TevMac/Sync/SyncPullLink.h"
#include "TevMac/Sync/SyncSessionSource.h"

#include <QSet>

#include <map>

namespace tev {

SyncCommitService::SyncCommitService(Dependencies d, QObject* parent)
    : QObject(parent),
      m_stores(d.stores),
      m_keys(std::move(d.keys)),
      m_session(d.session),
      m_transport(std::move(d.transport)),
      m_pull(d.pull),
      m_editors(d.editors),
      m_telemetry(d.telemetry ? std::move(d.telemetry) : std::make_shared<CrashReporterCommitTelemetry>()),
      m_tooLarge(d.tooLarge),
      m_reports(d.reports),
      m_config(d.config)
{
    m_retryLedger.cap = m_config.maxRetriesPerEntity;
    m_retryLedger.cooldown = m_config.retryCapCooldown;
}

SyncCommitService::~SyncCommitService()
{
    if (m_currentTask)
        m_currentTask->cancel();
}

// ---- Cycle -------------------------------------------------------------------------------

QCoro::Task<CommitResult<SyncCommitService::CycleResult>> SyncCommitService::commitIfNeeded()
{
    if (!m_currentTask) {
        m_currentDone = std::make_shared<detail::WakeState>();
        m_currentTask = SharedTask<CommitResult<CycleResult>>::start(
            [this](CancellationToken token) { return runCycle(token); });
    }
    const SharedTask<CommitResult<CycleResult>> task = *m_currentTask;
    auto joining = task.join();
    Result<CommitResult<CycleResult>> outcome = co_await std::move(joining);
    if (m_currentTask && m_currentTask->isFinished() && m_currentTask->token() == task.token())
        m_currentTask.reset();
    if (!outcome)
        co_return SyncCommitFailure::cancelled();
    co_return std::move(outcome).value();
}

QCoro::Task<CommitResult<SyncCommitService::CycleResult>> SyncCommitService::runCycle(CancellationToken token)
{
    const std::shared_ptr<detail::WakeState> done = m_currentDone;
    auto body = runCycleBody(token, m_generation);
    CommitResult<CycleResult> result = co_await std::move(body);
    if (done)
        done->fire();
    co_return result;
}

QCoro::Task<> SyncCommitService::cancelInFlightCycle()
{
    ++m_generation;
    if (!m_currentTask)
        co_return;
    const SharedTask<CommitResult<CycleResult>> task = *m_currentTask;
    const std::shared_ptr<detail::WakeState> done = m_currentDone;
    m_currentTask.reset();
    task.cancel();
    if (done)
        co_await detail::WakeAwaiter(done);
}

QCoro::Task<> SyncCommitService::reset()
{
    auto cancelling = cancelInFlightCycle();
    co_await std::move(cancelling);
    m_retryLedger.entries.clear();
    m_retryLedger.tooLarge.clear();
    m_cycleUploads.uploads.clear();
    m_tooLarge->clearAll();
    CachedCommitId::clearAll(m_keys);
    ownWrites().clearAll();
    m_reports->clearAll(m_keys);
    NoteSyncedBaseline::clearAll(*m_keys.defaults);
}

bool SyncCommitService::stillCurrent(const CancellationToken& token, quint64 cycleGeneration) const
{
    return !token.isCancelled() && m_generation == cycleGeneration;
}

QCoro::Task<bool> SyncCommitService::pullForced(CancellationToken token)
{
    if (!m_pull)
        co_return false;
    auto first = m_pull->runPull(true, token);
    Result<bool> ran = co_await std::move(first);
    if (ran && !ran.value()) {
        // It only joined a pull that was already running, which may predate our rows.
        auto second = m_pull->runPull(true, token);
        ran = co_await std::move(second);
    }
    co_return ran.ok();
}

QCoro::Task<CommitResult<SyncCommitService::CycleResult>> SyncCommitService::runCycleBody(CancellationToken token,
                                                                                               quint64 cycleGeneration)
{
    m_cycleUploads.uploads.clear();
    m_cycleToken = token;
    if (!m_session || !m_session->isSignedIn())
        co_return SyncCommitError::notSignedIn();
    if (!m_session->hasMEK()) {
        reportCommitSkipped(QStringLiteral("missing_mek"));
        co_return CycleResult{};
    }

    m_tooLarge->prune([this](const Uuid& id, const SyncEntityKind& kind) {
        // A hold whose row cannot be read stays: only a row gone or sent lets it go.
        const auto read = readRowIncludingDeleted(kind, id);
        if (!read)
            return true;
        const auto& row = read.value();
        return row && row->value(u"needsSync").toBool().value_or(false);
    });

    const Predicate unacknowledgedTombstone = Predicate::equals(QStringLiteral("markedAsDeleted"), true)
        && Predicate::equals(QStringLiteral("needsSync"), true) && Predicate::equals(QStringLiteral("serverVersion"), 0);
    bool dropsUnacknowledgedTombstones = true;
    if (m_stores.manager.anyRow(unacknowledgedTombstone, false)) {
        auto pulling = pullForced(token);
        dropsUnacknowledgedTombstones = co_await std::move(pulling);
        if (!stillCurrent(token, cycleGeneration))
            co_return SyncCommitFailure::cancelled();
        if (dropsUnacknowledgedTombstones && m_stores.todos.repairRepeatSeries(true))
            NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
    }

    std::vector<Uuid> seriesHabitsWaitFor;
    Result<std::vector<PendingCommitEntity>> collectedRead = collectPending(dropsUnacknowledgedTombstones, seriesHabitsWaitFor);
    if (!m_failedReads.check(QStringLiteral("sync.pendingRows"), collectedRead))
        co_return SyncCommitError::storeReadFailed(collectedRead.error().message);
    std::vector<PendingCommitEntity> collected = std::move(collectedRead).value();
    std::vector<PendingCommitEntity> pending;
    QSet<Uuid> seen;
    for (auto& entity : collected)
        if (!seen.contains(entity.entityId)) {
            seen.insert(entity.entityId);
            pending.push_back(std::move(entity));
        }
    if (const qint64 dropped = qint64(collected.size() - pending.size()); dropped > 0)
        DayOrderStore::reportDayListDuplicateKeyFolded(dropped, QStringLiteral("sync_commit_pending"));
    if (pending.empty()) {
        reportCommitSkipped(QStringLiteral("nothing_pending"));
        co_return CycleResult{};
    }

    BatchOutcome totals;
    CycleResult result;
    for (auto& group : commitGroups(pending, m_config.batchSize)) {
        if (!stillCurrent(token, cycleGeneration))
            co_return SyncCommitFailure::cancelled();
        auto committing = commitBatch(std::move(group));
        CommitResult<BatchOutcome> outcome = co_await std::move(committing);
        if (!outcome)
            co_return outcome.failure();
        const BatchOutcome& b = outcome.value();
        totals.okCount += b.okCount;
        totals.conflictCount += b.conflictCount;
        totals.blobMissingCount += b.blobMissingCount;
        totals.unknownCount += b.unknownCount;
        totals.uploadIsolatedCount += b.uploadIsolatedCount;
        totals.staleReplayCount += b.staleReplayCount;
        totals.restoredRemintCount += b.restoredRemintCount;
        result.committedAny = result.committedAny || b.okCount > 0;
        for (const auto& [id, ahead] : b.serverAhead)
            totals.serverAhead[id] = ahead;
    }

    breadcrumb(CrashLevel::Info, QStringLiteral("sync.commit"), QStringLiteral("commitIfNeeded completed"),
               {{QStringLiteral("ok"), totals.okCount},
                {QStringLiteral("conflict"), totals.conflictCount},
                {QStringLiteral("blobMissing"), totals.blobMissingCount},
                {QStringLiteral("unknown"), totals.unknownCount},
                {QStringLiteral("uploadIsolated"), totals.uploadIsolatedCount},
                {QStringLiteral("staleReplay"), totals.staleReplayCount},
                {QStringLiteral("restoredRemint"), totals.restoredRemintCount}});

    bool skipSeriesCheck = false;
    if (result.committedAny || !totals.serverAhead.empty()) {
        auto pulling = pullForced(token);
        // A follow-up pull that fails leaves the result as it is.
        if (co_await std::move(pulling)) {
            if (m_stores.todos.repairRepeatSeries(false))
                NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
            for (const auto& [id, ahead] : totals.serverAhead) {
                const auto row = rowIncludingDeleted(ahead.kind, id);
                if (!row)
                    continue;
                const EntitySyncState state{
                    qint32(row->value(u"serverVersion").toInteger().value_or(ahead.base)),
                    row->value(u"needsSync").toBool().value_or(false)};
                if (state.needsSync && state.serverVersion != ahead.base)
                    result.wantsRetryLap = true;
            }
            skipSeriesCheck = result.wantsRetryLap;
        }
    }
    if (!skipSeriesCheck) {
        for (const Uuid& series : seriesHabitsWaitFor) {
            // A series to-do that cannot be read asks for no extra lap; the habit stays dirty
            // and goes with the next cycle.
            const auto todo = m_stores.todos.todoRowIncludingDeleted(series).valueOr(nullptr);
            if (todo && todo->serverVersion() > 0)
                result.wantsRetryLap = true;
        }
    }
    co_return result;
}

std::vector<std::vector<PendingCommitEntity>> SyncCommitService::commitGroups(
    const std::vector<PendingCommitEntity>& pending, qsizetype batchSize)
{
    Q_ASSERT(batchSize > 0);
    std::vector<std::vector<PendingCommitEntity>> groups;
    auto chunk = [&](const std::vector<PendingCommitEntity>& list) {
        for (std::size_t i = 0; i < list.size(); i += std::size_t(batchSize))
            groups.emplace_back(list.begin() + qsizetype(i),
                                list.begin() + qsizetype(std::min(list.size(), i + std::size_t(batchSize))));
    };
    std::vector<PendingCommitEntity> updates;
    std::vector<QString> kindOrder;
    std::map<QString, std::vector<PendingCommitEntity>> creates;
    for (const auto& entity : pending) {
        if (entity.isDeleted || entity.serverVersion != 0) {
            updates.push_back(entity);
            continue;
        }
        const QString kind = entity.kind.rawValue();
        if (!creates.contains(kind))
            kindOrder.push_back(kind);
        creates[kind].push_back(entity);
    }
    chunk(updates);
    for (const QString& kind : kindOrder)
        chunk(creates[kind]);
    return groups;
}

// ---- Reports --------------------------------------------------------------------------

void SyncCommitService::breadcrumb(CrashLevel level, const QString& category, const QString& message,
                                   const QVariantMap& data)
{
    m_telemetry->breadcrumb(level, category, message, data);
}

void SyncCommitService::event(CrashLevel level, const QString& message, const QMap<QString, QString>& tags,
                              const QVariantMap& extras)
{
    m_telemetry->event(level, message, tags, extras);
}

void SyncCommitService::reportCommitSkipped(const QString& reason)
{
    breadcrumb(CrashLevel::Info, QStringLiteral("sync.commit"), QStringLiteral("commitIfNeeded skipped"),
               {{QStringLiteral("reason"), reason}});
}

void SyncCommitService::reportEntity(CrashLevel level, const QString& category, const QString& message,
                                     const Uuid& id, const QString& kind, const QVariantMap& more)
{
    QVariantMap data = more;
    data.insert(QStringLiteral("entityId"), id.uuidString());
    data.insert(QStringLiteral("kind"), kind);
    breadcrumb(level, category, message, data);
}

void SyncCommitService::reportLostWriteAvoided(const StoreObject& row, std::optional<Date> captured,
                                               std::optional<Date> current)
{
    auto text = [](std::optional<Date> date) {
        return date ? date->toQDateTime().toUTC().toString(Qt::ISODate) : QStringLiteral("nil");
    };
    const auto id = row.value(u"id").toUuid();
    breadcrumb(CrashLevel::Info, QStringLiteral("sync.commit"),
               QStringLiteral("D4-P0-3 lost-write race avoided: user edited mid-cycle; preserving needsSync=true"),
               {{QStringLiteral("entityId"), id ? id->uuidString() : QStringLiteral("unknown")},
                {QStringLiteral("captured"), text(captured)},
                {QStringLiteral("current"), text(current)}});
}

} // namespace tev
