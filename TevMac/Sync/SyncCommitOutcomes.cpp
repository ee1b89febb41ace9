#include "TevMac/Sync/SyncCommitService.h"

#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/RepositoryRows.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Sync/NoteEditorPresence.h"

namespace tev {

namespace commit_outcomes {

// The kind's case name as reports spell it.
QString kindCaseName(const SyncEntityKind& kind)
{
    switch (kind.value()) {
    case SyncEntityKind::Case::note: return QStringLiteral("note");
    case SyncEntityKind::Case::journalEntry: return QStringLiteral("journalEntry");
    case SyncEntityKind::Case::goal: return QStringLiteral("goal");
    case SyncEntityKind::Case::todo: return QStringLiteral("todo");
    case SyncEntityKind::Case::habit: return QStringLiteral("habit");
    case SyncEntityKind::Case::noteFolder: return QStringLiteral("noteFolder");
    case SyncEntityKind::Case::unknown: break;
    }
    return QStringLiteral("unknown(\"") + kind.rawValue() + QStringLiteral("\")");
}

} // namespace commit_outcomes

namespace {
template <class T>
Result<Row<StoreObject>> asObjectRow(Result<Row<T>> read)
{
    if (!read)
        return read.error();
    return Row<StoreObject>(read.value());
}
} // namespace

Result<Row<StoreObject>> SyncCommitService::readRowIncludingDeleted(const SyncEntityKind& kind, const Uuid& id)
{
    switch (kind.value()) {
    case SyncEntityKind::Case::note: return asObjectRow(m_stores.notes.noteRowIncludingDeleted(id));
    case SyncEntityKind::Case::journalEntry: return asObjectRow(m_stores.journal.journalEntryRowIncludingDeleted(id));
    case SyncEntityKind::Case::goal: return asObjectRow(m_stores.goals.goalRowIncludingDeleted(id));
    case SyncEntityKind::Case::todo: return asObjectRow(m_stores.todos.todoRowIncludingDeleted(id));
    case SyncEntityKind::Case::habit: return asObjectRow(m_stores.habits.habitRowIncludingDeleted(id));
    case SyncEntityKind::Case::noteFolder: return asObjectRow(m_stores.notes.noteFolderRow(id));
    case SyncEntityKind::Case::unknown: break;
    }
    return Row<StoreObject>();
}

// Null for a row that is gone or cannot be read: the commit then settles nothing, and the
// pull's writes look the row up again and refuse a failed read.
Row<StoreObject> SyncCommitService::rowIncludingDeleted(const SyncEntityKind& kind, const Uuid& id)
{
    return readRowIncludingDeleted(kind, id).valueOr(nullptr);
}

SyncCommitService::CommitRowSettlement SyncCommitService::settleCommittedRow(StoreObject& row, qint32 committedVersion,
                                                                             std::optional<Date> capturedLastModified,
                                                                             bool preserveNeedsSync)
{
    row.setValue(u"serverVersion", StoreValue(qint64(committedVersion)));
    const bool deleted = row.value(u"markedAsDeleted").toBool().value_or(false);
    const std::optional<Date> current = row.value(u"lastModified").toDate();
    if (deleted)
        return CommitRowSettlement::rowDeleted;
    if (preserveNeedsSync)
        return CommitRowSettlement::preservedForStaleReplay;
    if (capturedLastModified && current && *capturedLastModified == *current) {
        row.setValue(u"needsSync", StoreValue(false));
        return CommitRowSettlement::cleared;
    }
    // Edited while the cycle ran: the edit goes out at the next version.
    reportLostWriteAvoided(row, capturedLastModified, current);
    return CommitRowSettlement::editedMidCycle;
}

SyncCommitService::CommitRowSettlement SyncCommitService::applyCommittedLive(
    const SyncEntityKind& kind, const Uuid& id, qint32 committedVersion, std::optional<Date> capturedLastModified,
    bool preserveNeedsSync, const std::optional<TodoSentQuietFields>& sentQuietFields)
{
    const Row<StoreObject> row = rowIncludingDeleted(kind, id);
    if (!row)
        return CommitRowSettlement::rowMissing;
    const CommitRowSettlement settlement = settleCommittedRow(*row, committedVersion, capturedLastModified,
                                                              preserveNeedsSync);
    if (kind.value() != SyncEntityKind::Case::todo)
        return settlement;
    auto& todo = static_cast<CDTodo&>(*row);
    if (settlement == CommitRowSettlement::cleared) {
        todo.setQuietTitleBase(std::nullopt);
        todo.setQuietOrderBase(std::nullopt);
    } else if (settlement == CommitRowSettlement::editedMidCycle && sentQuietFields) {
        // The values the server now holds, where the row has moved on from them.
        const bool titleMoved = todo.title().value_or(QString()) != sentQuietFields->title;
        todo.setQuietTitleBase(titleMoved ? std::optional<QString>(sentQuietFields->title) : std::nullopt);
        const bool orderMoved = todo.sortOrder() != sentQuietFields->sortOrder;
        todo.setQuietOrderBase(orderMoved ? std::optional<qint64>(sentQuietFields->sortOrder) : std::nullopt);
    }
    return settlement;
}

bool SyncCommitService::settleAcknowledgedTombstone(const SyncEntityKind& kind, const Uuid& id)
{
    const Row<StoreObject> row = rowIncludingDeleted(kind, id);
    if (!row)
        return false;
    if (row->value(u"markedAsDeleted").toBool() == std::optional<bool>(false)) {
        // Restored while its tombstone was in flight: it comes back as a new document.
        reidentifyRestoredRow(*row, kind, id);
        return true;
    }
    if (kind.value() == SyncEntityKind::Case::habit)
        m_stores.habits.purgeHabitRow(std::static_pointer_cast<CDHabit>(row), true);
    else
        m_stores.manager.viewContext().deleteObject(row);
    return false;
}

void SyncCommitService::reidentifyRestoredRow(StoreObject& row, const SyncEntityKind& kind, const Uuid& oldId)
{
    const Uuid newId = remintRow(row, kind, oldId);
    event(CrashLevel::Info, QStringLiteral("Sync commit tombstone acked for a restored row — re-identified"),
          {{QStringLiteral("tev.fingerprint"), QStringLiteral("sync_commit_tombstone_restore_remint")}},
          {{QStringLiteral("entityKind"), commit_outcomes::kindCaseName(kind)},
           {QStringLiteral("oldEntityId"), oldId.uuidString()},
           {QStringLiteral("newEntityId"), newId.uuidString()}});
}

Uuid SyncCommitService::remintRow(StoreObject& row, const SyncEntityKind& kind, const Uuid& oldId)
{
    const Uuid newId = Uuid::create();
    row.setValue(u"id", StoreValue(newId));
    row.setValue(u"serverVersion", StoreValue(qint64(0)));
    row.setValue(u"needsSync", StoreValue(true));
    row.setValue(u"markedAsDeleted", StoreValue(false));
    row.setValue(u"lastModified", StoreValue(repository::nowDate()));
    if (kind.value() == SyncEntityKind::Case::noteFolder) {
        m_stores.notes.recordFolderReidentification(oldId, newId);
        m_stores.notes.refileNotes(oldId, newId);
        m_stores.notes.reparentFolders(oldId, newId);
        m_stores.notes.reparentFolderAfterReidentification(static_cast<CDNoteFolder&>(row));
    } else if (kind.value() == SyncEntityKind::Case::habit) {
        HabitCompletionRepository(m_stores.manager).reassignHabitCompletions(oldId, newId);
    } else if (kind.value() == SyncEntityKind::Case::note) {
        m_stores.notes.refileNoteAfterFolderReidentification(static_cast<CDNote&>(row));
    }
    return newId;
}

void SyncCommitService::deleteRowsResolvedAsDeleted(const SyncEntityKind& kind, const Uuid& id)
{
    // The server no longer has a document this device committed before, while the row holds
    // edits the server never saw. Those edits are kept as a new document: a conflicted copy
    // for a note (whether or not an editor shows it), the row itself under a new id for the
    // other kinds.
    switch (kind.value()) {
    case SyncEntityKind::Case::note:
        if (m_editors)
            m_editors->noteRemovedBySync(id);
        m_stores.notes.forkConflictedCopy(id, false);
        repository::deleteRowsWithId<CDNote>(m_stores.manager.viewContext(), id);
        return;
    case SyncEntityKind::Case::todo: {
        // A row that cannot be read is left as it is: its edits stay marked for the next commit.
        const auto reidentified = m_stores.todos.reidentifyTodoIfNeeded(id);
        if (!reidentified || reidentified.value())
            return;
        break;
    }
    case SyncEntityKind::Case::unknown:
        return;
    default:
        break;
    }
    if (const Row<StoreObject> row = rowIncludingDeleted(kind, id);
        row && !row->value(u"markedAsDeleted").toBool().value_or(false))
        remintRow(*row, kind, id);
}

} // namespace tev
