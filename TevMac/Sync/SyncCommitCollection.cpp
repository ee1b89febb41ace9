#include "TevMac/Sync/SyncCommitService.h"

#include "BackendClient/BackendDateParser.h"
#include "BackendClient/RawJSONMerge.h"
#include "Platform/Foundation/Json.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/JournalEntry.h"
#include "TevMac/Models/NoteFolder.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/GoalHabitRowValues.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/KeptBlobBackfill.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/RepositoryRows.h"
#include "TevMac/Store/TodoRowValues.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Sync/SyncPullLink.h"

namespace tev {

namespace commit_collection {

const QString undecodableCode = QStringLiteral("undecodable_stored_document");

template <class T>
Result<QByteArray> encodeDocument(const T& value)
{
    Result<QJsonObject> object = value.toJson(BackendDateParser::encodingStrategy);
    if (!object)
        return object.error();
    return Json::encode(object.value());
}

// The value's document with the kept server document's unmodelled members carried back.
template <class T>
Result<QByteArray> documentPlaintext(const T& value, const std::optional<QByteArray>& blobRaw)
{
    auto encoded = encodeDocument(value);
    if (!encoded)
        return encoded.error();
    return SyncCommitService::carryRawJSON(blobRaw, encoded.value(), serverDocumentForms<T>);
}

// One kind's share of the collection.
struct KindWalk {
    SyncEntityKind kind;
    std::vector<Row<StoreObject>> live;
    std::vector<Row<StoreObject>> deletes;
    std::function<bool(const Uuid&)> purge;
    // None for notes, whose document is built during preparation.
    std::function<Result<QByteArray>(StoreObject&)> plaintext;
};

// The rows of a queue read as store objects; a failed read keeps its first error in `unread`
// (the collection then fails) and gives no rows.
template <class T>
std::vector<Row<StoreObject>> asObjects(Result<std::vector<Row<T>>> rows, std::optional<Error>& unread)
{
    if (!rows) {
        if (!unread)
            unread = rows.error();
        return {};
    }
    return std::vector<Row<StoreObject>>(rows.value().begin(), rows.value().end());
}

} // namespace commit_collection

QByteArray SyncCommitService::carryRawJSON(const std::optional<QByteArray>& raw, const QByteArray& encoded,
                                           const KnownForms& known)
{
    if (!raw || raw->isEmpty())
        return encoded;
    const std::optional<ServerDocumentForms> forms = known(*raw);
    if (!forms)
        return encoded;
    auto fresh = JSONValue::parse(encoded);
    if (!fresh)
        return encoded;
    const JSONValue merged = mergeRawJSON(forms->raw, forms->known, fresh.value());
    if (merged == fresh.value())
        return encoded;
    auto bytes = merged.serialized();
    return bytes ? bytes.value() : encoded;
}

Result<QByteArray> SyncCommitService::goalPlaintext(const CDGoal& row) const
{
    return commit_collection::documentPlaintext(repository::goalValue(row), row.blobRawJSON());
}

Result<QByteArray> SyncCommitService::habitPlaintext(const CDHabit& row) const
{
    return commit_collection::documentPlaintext(repository::habitValue(row), row.blobRawJSON());
}

Result<QByteArray> SyncCommitService::todoPlaintext(const CDTodo& row) const
{
    return commit_collection::documentPlaintext(TodoStore::todoValue(row), row.blobRawJSON());
}

Result<QByteArray> SyncCommitService::journalEntryPlaintext(const CDJournalEntry& row) const
{
    const auto [entry, unreadable] = m_stores.journal.toJournalEntry(row);
    if (unreadable)
        return Error{commit_collection::undecodableCode, SyncCommitError::undecodableStoredDocument().errorDescription()};
    return commit_collection::documentPlaintext(entry, row.blobRawJSON());
}

Result<QByteArray> SyncCommitService::noteFolderPlaintext(const CDNoteFolder& row) const
{
    return commit_collection::documentPlaintext(NoteRepository::toNoteFolder(row), row.blobRawJSON());
}

bool SyncCommitService::quarantineHolds(StoreObject& row, const SyncEntityKind& kind, bool isDeletion,
                                        qint32& serverVersion, bool& changed)
{
    if (!m_pull)
        return false;
    const auto id = row.value(u"id").toUuid();
    const auto entry = m_pull->quarantineEntry(*id);
    if (!entry || entry->strikes < 3 || entry->build != CoreDataManager::currentBuildStamp()
        || entry->version <= serverVersion)
        return false;
    const std::optional<Date> modified = row.value(u"lastModified").toDate();
    const bool noteDeletion = isDeletion && kind.value() == SyncEntityKind::Case::note;
    if (noteDeletion || !modified || entry->serverUpdatedAt > *modified) {
        reportEntity(CrashLevel::Info, QStringLiteral("sync.commit.quarantineHold"),
                     QStringLiteral("commit held — the server's newer version is quarantined on this build"), *id,
                     kind.rawValue());
        return true;
    }
    // The local edit is newer than the version this build cannot read: commit over it.
    row.setValue(u"serverVersion", StoreValue(qint64(entry->version)));
    m_pull->forgetQuarantine(*id);
    changed = true;
    event(CrashLevel::Warning,
          QStringLiteral("Sync commit superseded a quarantined server version with a newer local edit"),
          {{QStringLiteral("tev.fingerprint"), QStringLiteral("sync_commit_quarantine_supersede")}},
          {{QStringLiteral("entityId"), id->uuidString()},
           {QStringLiteral("entityKind"), kind.rawValue()},
           {QStringLiteral("supersededVersion"), entry->version}});
    serverVersion = qint32(entry->version);
    return false;
}

Result<std::vector<PendingCommitEntity>> SyncCommitService::collectPending(bool dropsUnacknowledgedTombstones,
                                                                           std::vector<Uuid>& seriesHabitsWaitFor)
{
    m_stores.manager.backfillBlobExtrasIfNewBuild();
    StoreContext& context = m_stores.manager.viewContext();
    const Date now = repository::nowDate();
    bool storeChanged = false;
    std::vector<Uuid> waits;

    std::optional<Error> unread;
    std::vector<commit_collection::KindWalk> walks;
    walks.push_back({SyncEntityKind::Case::goal, commit_collection::asObjects(m_stores.goals.dirtyGoalRows(), unread),
                     commit_collection::asObjects(m_stores.goals.pendingGoalDeletes(), unread),
                     [&context](const Uuid& id) { return repository::deleteRowsWithId<CDGoal>(context, id).value_or(0) > 0; },
                     [this](StoreObject& row) { return goalPlaintext(static_cast<CDGoal&>(row)); }});
    walks.push_back({SyncEntityKind::Case::habit, commit_collection::asObjects(m_stores.habits.dirtyHabitRows(), unread),
                     commit_collection::asObjects(m_stores.habits.pendingHabitDeletes(), unread),
                     [this](const Uuid& id) { return m_stores.habits.purgeHabit(id, true); },
                     [this](StoreObject& row) { return habitPlaintext(static_cast<CDHabit&>(row)); }});
    walks.push_back({SyncEntityKind::Case::todo, commit_collection::asObjects(m_stores.todos.dirtyTodoRows(), unread),
                     commit_collection::asObjects(m_stores.todos.pendingTodoDeletes(), unread),
                     [this](const Uuid& id) { return m_stores.todos.purgeTodo(id, true); },
                     [this](StoreObject& row) { return todoPlaintext(static_cast<CDTodo&>(row)); }});
    walks.push_back({SyncEntityKind::Case::note, commit_collection::asObjects(m_stores.notes.dirtyNoteRows(), unread),
                     commit_collection::asObjects(m_stores.notes.pendingNoteDeletes(), unread),
                     [this](const Uuid& id) { return m_stores.notes.purgeNote(id, true); }, nullptr});
    walks.push_back({SyncEntityKind::Case::journalEntry, commit_collection::asObjects(m_stores.journal.dirtyJournalEntryRows(), unread),
                     commit_collection::asObjects(m_stores.journal.pendingJournalEntryDeletes(), unread),
                     [this](const Uuid& id) { return m_stores.journal.purgeJournalEntry(id, true); },
                     [this](StoreObject& row) { return journalEntryPlaintext(static_cast<CDJournalEntry&>(row)); }});
    walks.push_back({SyncEntityKind::Case::noteFolder, commit_collection::asObjects(m_stores.notes.dirtyNoteFolderRows(), unread),
                     commit_collection::asObjects(m_stores.notes.pendingNoteFolderDeletes(), unread),
                     [this](const Uuid& id) { return m_stores.notes.purgeNoteFolder(id, true); },
                     [this](StoreObject& row) { return noteFolderPlaintext(static_cast<CDNoteFolder&>(row)); }});

    // A queue that cannot be read is not an empty one: nothing is sent, the cycle fails and
    // the rows stay marked for the next.
    if (unread)
        return *unread;

    std::vector<PendingCommitEntity> pending;
    for (const commit_collection::KindWalk& walk : walks) {
        if (unread)
            break;
        for (const auto& row : walk.live) {
            const auto id = row->value(u"id").toUuid();
            if (!id)
                continue;
            if (walk.kind.value() == SyncEntityKind::Case::habit) {
                if (const auto series = static_cast<CDHabit&>(*row).calendarSeries()) {
                    const auto found = m_stores.todos.todoRowIncludingDeleted(*series);
                    if (!found) {
                        // The habit may not go before its to-do; unread, it cannot be told.
                        unread = found.error();
                        break;
                    }
                    const auto& todo = found.value();
                    if (todo && !todo->markedAsDeleted() && todo->serverVersion() == 0) {
                        waits.push_back(*series);
                        continue;
                    }
                }
            }
            qint32 serverVersion = qint32(row->value(u"serverVersion").toInteger().value_or(0));
            if (quarantineHolds(*row, walk.kind, false, serverVersion, storeChanged))
                continue;
            if (m_retryLedger.isCapped(*id, serverVersion, now))
                continue;
            const std::optional<Date> lastModified = row->value(u"lastModified").toDate();
            if (m_retryLedger.isHeldTooLarge(*id, lastModified, false))
                continue;
            PendingCommitEntity entity{walk.kind, *id, serverVersion, false, std::nullopt, lastModified, std::nullopt};
            if (walk.plaintext) {
                Result<QByteArray> document = walk.plaintext(*row);
                if (!document) {
                    reportBuildFailure({*id, walk.kind, serverVersion, document.error().code == commit_collection::undecodableCode,
                                        QStringLiteral("Error"), document.error().message});
                    continue;
                }
                entity.plaintext = CommitPlaintext(std::move(document).value());
            } else {
                const CDNote& note = static_cast<const CDNote&>(*row);
                entity.plaintext = CommitPlaintext(NoteCommitSource{NoteRowSnapshot(note), note.blobRawJSON()});
            }
            if (walk.kind.value() == SyncEntityKind::Case::todo) {
                const CDTodo& todo = static_cast<const CDTodo&>(*row);
                if (todo.repeatSeries())
                    entity.sentQuietFields = TodoSentQuietFields{todo.title().value_or(QString()), todo.sortOrder()};
            }
            pending.push_back(std::move(entity));
        }
        if (unread)
            break;
        for (const auto& row : walk.deletes) {
            const auto id = row->value(u"id").toUuid();
            if (!id)
                continue;
            qint32 serverVersion = qint32(row->value(u"serverVersion").toInteger().value_or(0));
            if (serverVersion < 1) {
                // The server never had it: nothing to tell, once a pull has shown no copy there.
                if (dropsUnacknowledgedTombstones && walk.purge(*id))
                    storeChanged = true;
                continue;
            }
            if (quarantineHolds(*row, walk.kind, true, serverVersion, storeChanged))
                continue;
            if (m_retryLedger.isCapped(*id, serverVersion, now))
                continue;
            pending.push_back({walk.kind, *id, serverVersion, true, std::nullopt, std::nullopt, std::nullopt});
        }
    }
    if (storeChanged)
        m_stores.manager.save(SaveOrigin::cloud);
    if (unread)
        return *unread;
    seriesHabitsWaitFor = std::move(waits);
    return pending;
}

} // namespace tev
