#include "Platform/Foundation/Iso8601.h"
#include "TevMac/Notes/NotesStore.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Sync/NoteOwnWriteLedger.h"
#include "TevMac/Sync/SyncPullService.h"

#include <cmath>

namespace tev {

namespace pull_apply {

struct LocalStamp {
    std::optional<Date> lastModified;
    bool needsSync = false;
    bool deleted = false;
};

std::optional<LocalStamp> stampOf(const Row<StoreObject>& row)
{
    if (!row)
        return std::nullopt;
    return LocalStamp{row->value(u"lastModified").toDate(), row->value(u"needsSync").toBool().value_or(false),
                      row->value(u"markedAsDeleted").toBool().value_or(false)};
}

} // namespace pull_apply

SyncPullService::Partition SyncPullService::partitionPage(const QList<SyncEntityRow>& rows)
{
    Partition parts;
    for (const auto& row : rows) {
        if (row.entityType.isUnknown())
            parts.unknownKinds.push_back(row);
        else if (row.deleted)
            parts.tombstones.push_back(row);
        else
            parts.live.push_back(row);
    }
    return parts;
}

PullRowRoute SyncPullService::resolvePullRoute(const SyncEntityRow& row, const PullLocalLookups& lookups) const
{
    const auto facts = lookups.metadata(row);
    if (facts.live) {
        if (row.version <= facts.live->serverVersion)
            return PullRowRoute::skipAlreadyHave;
        // A dirty row meets a newer version: two clocks far apart make last-writer-wins
        // guesswork, worth a trace.
        const double delta = row.serverUpdatedAt.secondsSince2001() - facts.live->lastModified.secondsSince2001();
        if (facts.live->needsSync && std::abs(delta) > 60.0)
            breadcrumb(CrashLevel::Warning, QStringLiteral("LWW resolver: cross-clock delta > 60s"),
                       {{QStringLiteral("entityId"), row.entityId.uuidString()},
                        {QStringLiteral("entityType"), row.entityType.rawValue()},
                        {QStringLiteral("deltaSeconds"), QString::asprintf("%.1f", std::abs(delta))},
                        {QStringLiteral("direction"), delta > 0 ? QStringLiteral("server_ahead") : QStringLiteral("server_behind")},
                        {QStringLiteral("version"), QString::number(row.version)}});
        return PullRowRoute::fetchAndApply;
    }
    if (facts.tombstone) {
        const auto& t = *facts.tombstone;
        if (row.version <= t.serverVersion)
            return PullRowRoute::skipAlreadyHave;
        if (row.entityType.value() == SyncEntityKind::Case::note || t.isInRepeatSeries)
            return PullRowRoute::fetchAndApply;
        return row.serverUpdatedAt > t.lastModified ? PullRowRoute::fetchAndApply : PullRowRoute::acknowledgeOnly;
    }
    return PullRowRoute::fetchAndApply;
}

void SyncPullService::recordRowLive(const SyncEntityRow& row, PullLocalLookups& lookups, Date fallbackModified)
{
    const auto stamp = pull_apply::stampOf(m_deps.commit ? m_deps.commit->rowIncludingDeleted(row.entityType, row.entityId)
                                                         : nullptr);
    if (stamp && stamp->needsSync)
        lookups.recordLive(row, stamp->lastModified.value_or(fallbackModified), true);
    else
        lookups.recordLive(row, stamp && stamp->lastModified ? *stamp->lastModified : fallbackModified, false);
}

std::optional<Error> SyncPullService::applyPulledRow(const SyncEntityRow& row, const PreparedPull& prepared,
                                                     PullLocalLookups& lookups)
{
    const SyncCommitStores& stores = m_deps.stores;
    const qint32 version = qint32(row.version);
    const PullQuarantineLedger quarantine = ledger();
    if (const auto* note = std::get_if<Note>(prepared.payload.get())) {
        if (auto failed = applyNote(row, *note, lookups))
            return failed;
        quarantine.release(row.entityId);
        return std::nullopt;
    }
    // A local row that cannot be read is never taken for a missing one: the row is not
    // applied and the page fails, to be pulled again.
    std::optional<Error> failed;
    const auto took = [&failed](Result<void> result) {
        if (!result)
            failed = result.error();
        return result.ok();
    };
    const auto stamp = pull_apply::stampOf(m_deps.commit ? m_deps.commit->rowIncludingDeleted(row.entityType, row.entityId)
                                                         : nullptr);
    // The person may have edited the row while its document downloaded: a dirty row whose
    // change is at least as new as the server's keeps its edit and adopts the version.
    const bool localNewer = stamp && stamp->lastModified && !(row.serverUpdatedAt > *stamp->lastModified);
    const bool acknowledge = stamp && stamp->needsSync && stamp->lastModified && localNewer;
    if (acknowledge)
        reportLateDowngrade(row, *stamp->lastModified);

    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Goal>) {
                const auto mergedRead = stores.goals.mergedGoalUpdates(value.id, value.updates);
                if (!mergedRead) {
                    failed = mergedRead.error();
                    return;
                }
                const auto& merged = mergedRead.value();
                if (acknowledge) {
                    stores.manager.setServerVersion(version, row.entityId, QStringLiteral("CDGoal"), true);
                    lookups.recordLive(row, *stamp->lastModified, true);
                    return;
                }
                Goal written = value;
                written.updates = merged;
                if (took(stores.goals.upsertGoal(written, version, true, merged != value.updates)))
                    lookups.recordLive(row, value.lastModified, merged != value.updates);
            } else if constexpr (std::is_same_v<T, Habit>) {
                if (acknowledge) {
                    stores.manager.setServerVersion(version, row.entityId, QStringLiteral("CDHabit"), true);
                    lookups.recordLive(row, *stamp->lastModified, true);
                    return;
                }
                auto notes = stores.habits.mergedHabitNotes(value.id, value.notes);
                auto slipDays = stores.habits.mergedSlipDays(value.id, value.slipDays);
                if (!notes || !slipDays) {
                    failed = !notes ? notes.error() : slipDays.error();
                    return;
                }
                Habit written = value;
                written.notes = std::move(notes).value();
                written.slipDays = std::move(slipDays).value();
                const bool notesDiffer = written.notes != value.notes;
                const bool slipsDiffer = written.slipDays != value.slipDays;
                if (took(stores.habits.upsertHabit(written, version, true, notesDiffer, slipsDiffer, false)))
                    lookups.recordLive(row, value.lastModified, notesDiffer || slipsDiffer);
            } else if constexpr (std::is_same_v<T, Todo>) {
                if (const auto setAside = stores.todos.setAsideCollidingTodo(value); !setAside) {
                    failed = setAside.error();
                    return;
                }
                if (acknowledge) {
                    if (!took(stores.todos.mergeQuietTitleAndOrder(value)))
                        return;
                    stores.manager.setServerVersion(version, row.entityId, QStringLiteral("CDTodo"), true);
                    if (!took(stores.todos.mergeCloudRepeatRule(value)))
                        return;
                    lookups.recordLive(row, *stamp->lastModified, true);
                    return;
                }
                if (took(stores.todos.upsertTodoFromCloud(value, version, true)))
                    recordRowLive(row, lookups, value.lastModified);
            } else if constexpr (std::is_same_v<T, JournalEntry>) {
                if (acknowledge) {
                    stores.manager.setServerVersion(version, row.entityId, QStringLiteral("CDJournalEntry"), true);
                    lookups.recordLive(row, *stamp->lastModified, true);
                    return;
                }
                if (took(stores.journal.upsertJournalEntry(value, version, true)))
                    lookups.recordLive(row, value.lastModified, false);
            } else if constexpr (std::is_same_v<T, NoteFolder>) {
                if (acknowledge) {
                    stores.manager.setServerVersion(version, row.entityId, QStringLiteral("CDNoteFolder"), true);
                    stores.notes.mergeCloudFolder(value);
                    lookups.recordLive(row, *stamp->lastModified, true);
                    return;
                }
                if (took(stores.notes.upsertNoteFolder(value, version, true)))
                    recordRowLive(row, lookups, value.lastModified);
            }
        },
        *prepared.payload);
    if (failed)
        return failed;
    quarantine.release(row.entityId);
    return std::nullopt;
}

void SyncPullService::reportLateDowngrade(const SyncEntityRow& row, Date localLastModified) const
{
    breadcrumb(CrashLevel::Info,
               QStringLiteral("D4-P0-3 late LWW downgrade: user edited during decrypt await; acknowledge-only"),
               {{QStringLiteral("entityId"), row.entityId.uuidString()},
                {QStringLiteral("entityType"), row.entityType.rawValue()},
                {QStringLiteral("version"), QString::number(row.version)},
                {QStringLiteral("serverUpdatedAt"), Iso8601::string(row.serverUpdatedAt)},
                {QStringLiteral("currentLocalLastModified"), Iso8601::string(localLastModified)}});
}

void SyncPullService::reportNote(const QString& message, const SyncEntityRow& row, QVariantMap data) const
{
    data.insert(QStringLiteral("entityId"), row.entityId.uuidString());
    data.insert(QStringLiteral("version"), QString::number(row.version));
    breadcrumb(CrashLevel::Info, message, data);
}

std::optional<Error> SyncPullService::applyNote(const SyncEntityRow& row, const Note& pulled, PullLocalLookups& lookups)
{
    NoteRepository& notes = m_deps.stores.notes;
    const qint32 version = qint32(row.version);
    const auto lookup = notes.noteRowIncludingDeleted(row.entityId);
    if (!lookup)
        return lookup.error();
    auto local = lookup.value();
    const auto handOver = [&](const Note& note) {
        if (m_deps.notes && m_deps.notes->isOpenInEditor(row.entityId))
            m_deps.notes->stashRemoteChange(row.entityId, note, version);
    };

    // A version this device sent itself, whose answer was lost while the person kept typing:
    // the local words stay, no conflicted copy.
    if (local && !local->markedAsDeleted() && local->needsSync() && local->serverVersion() < version) {
        const NoteOwnWriteLedger ownWrites(m_deps.keys);
        const auto verdict = NoteOwnWriteLedger::verdict(row.entityId, row.version, pulled, row.serverUpdatedAt,
                                                         std::nullopt, ownWrites.load());
        if (verdict.kind == NoteOwnWriteVerdict::Kind::ownWrite) {
            notes.stageOwnWriteVersion(row.version, row.entityId);
            const auto current = NoteOwnWriteLedger::fingerprint(NoteRowSnapshot(*local).toNote().note);
            if (current != NoteOwnWriteLedger::fingerprint(pulled)) {
                reportNote(QStringLiteral("Own note write recognized after a lost commit response; local edit kept, no conflict copy"),
                           row, {});
                local->setServerVersion(version);
                notes.mergeNoteFiling(pulled);
                lookups.recordLive(row, local->lastModified().value_or(row.serverUpdatedAt), true);
                return std::nullopt;
            }
        }
    }

    if (local && local->markedAsDeleted()) {
        if (version <= local->serverVersion()) {
            lookups.recordApplied(row);
            return std::nullopt;
        }
        // Deleted here, edited elsewhere: the newer version stands.
        if (local->needsSync())
            reportNote(QStringLiteral("Pending note delete met a newer version from another device; the version stands"),
                       row, {});
        if (auto upserted = notes.upsertNote(pulled, version, true, true); !upserted)
            return upserted.error();
        recordRowLive(row, lookups, pulled.lastModified);
        return std::nullopt;
    }

    if (local && local->needsSync() && local->serverVersion() < version) {
        if (local->groceryJSON() && pulled.grocery) {
            if (auto merged = notes.mergePulledGroceryNote(row.entityId, pulled, version, row.serverUpdatedAt)) {
                lookups.recordLive(row, merged->lastModified, true);
                handOver(*merged);
                return std::nullopt;
            }
        }
        if (auto landed = notes.landPulledNote(row.entityId, pulled, version, row.serverUpdatedAt, Date::now(), true)) {
            if (landed->keptDirty)
                lookups.recordLive(row, landed->note.lastModified, true);
            else
                recordRowLive(row, lookups, pulled.lastModified);
            handOver(landed->note);
            return std::nullopt;
        }
        const auto context = notes.prepareNoteLanding(row.entityId, pulled, version);
        if (context && context->outcome == NoteConflict::Outcome::bothWrote) {
            // Both devices wrote the words: the local words become a conflicted copy, saved
            // at once, and the pulled version takes the note.
            if (notes.forkConflictedCopy(row.entityId, false)) {
                saveStore();
                ++m_counters.conflictsForked;
                reportNote(QStringLiteral("Multi-device note conflict: forked local edit into a Conflicted copy; cloud wins original"),
                           row, {{QStringLiteral("serverUpdatedAt"), Iso8601::string(row.serverUpdatedAt)}});
            }
            auto kept = notes.applyPulledNoteKeepingLocalState(pulled, version, row.serverUpdatedAt, Date::now(), true);
            if (kept)
                lookups.recordLive(row, kept->lastModified, true);
            else
                recordRowLive(row, lookups, pulled.lastModified);
            handOver(kept ? *kept : pulled);
            return std::nullopt;
        }
    }

    if (local && local->needsSync() && local->lastModified() && !(row.serverUpdatedAt > *local->lastModified())) {
        reportLateDowngrade(row, *local->lastModified());
        local->setServerVersion(version);
        notes.mergeNoteFiling(pulled);
        lookups.recordLive(row, *local->lastModified(), true);
        return std::nullopt;
    }
    if (auto upserted = notes.upsertNote(pulled, version, true, true); !upserted)
        return upserted.error();
    recordRowLive(row, lookups, pulled.lastModified);
    handOver(pulled);
    return std::nullopt;
}

// ---- Tombstones ----

int SyncPullService::applyTombstones(const QList<SyncEntityRow>& tombstones, PullLocalLookups& lookups)
{
    // Saved with the rest of the page.
    int count = 0;
    for (const auto& row : tombstones) {
        if (applyTombstone(row))
            ++count;
        lookups.forget(row);
    }
    return count;
}

bool SyncPullService::applyTombstone(const SyncEntityRow& row)
{
    if (row.entityType.isUnknown())
        return false;
    const SyncCommitStores& stores = m_deps.stores;
    ledger().release(row.entityId);
    const auto kind = row.entityType.value();
    if (kind == SyncEntityKind::Case::note) {
        if (m_deps.notes)
            m_deps.notes->noteRemovedBySync(row.entityId);
        // Unsent words become a conflicted copy before the note goes.
        if (stores.notes.forkConflictedCopy(row.entityId, false))
            ++m_counters.conflictsForked;
        bool deleted = false;
        for (int i = 0; i < 8; ++i) {
            auto note = stores.notes.noteRowIncludingDeleted(row.entityId).valueOr(nullptr);
            if (!note || note->isDeleted())
                break;
            stores.manager.viewContext().deleteObject(note);
            deleted = true;
        }
        return deleted;
    }
    if (kind == SyncEntityKind::Case::habit)
        return stores.habits.purgeHabit(row.entityId, true);
    // A to-do that cannot be read here is not reidentified; the rows read below are deleted
    // only when they can be read.
    if (kind == SyncEntityKind::Case::todo && stores.todos.reidentifyTodoIfNeeded(row.entityId).valueOr(false))
        return true;
    if (!m_deps.commit)
        return false;
    bool deleted = false;
    for (int i = 0; i < 8; ++i) {
        auto object = m_deps.commit->rowIncludingDeleted(row.entityType, row.entityId);
        if (!object || object->isDeleted())
            break;
        const auto stamp = pull_apply::stampOf(object);
        if (stamp && stamp->needsSync && !stamp->deleted) {
            // Edits made here that the server never saw would go with the row: they stay, as
            // a new document under a new id.
            m_deps.commit->reidentifyRestoredRow(*object, row.entityType, row.entityId);
            return true;
        }
        stores.manager.viewContext().deleteObject(object);
        deleted = true;
    }
    return deleted;
}

} // namespace tev
