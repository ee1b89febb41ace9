#include "TevMac/Store/NoteRepository.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/TextFolding.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"
#include "TevMac/Store/NoteGrocery.h"
#include "TevMac/Store/RepositoryRows.h"

#include <algorithm>

namespace tev {

namespace {

using repository::kId;
using repository::kDeleted;
using repository::kNeedsSync;
using repository::live;
using repository::nowDate;

const QString kDeletedAt = QStringLiteral("deletedAt");
const QString kArchived = QStringLiteral("isArchived");

using repository::rowsOf;

std::vector<FetchedValues> valuesOf(StoreContext& context, const FetchRequest& request)
{
    auto rows = context.fetchValues(request);
    return rows ? std::move(rows).value() : std::vector<FetchedValues>();
}



const QStringList& listProperties()
{
    static const QStringList keys{kId,
                                  QStringLiteral("title"),
                                  QStringLiteral("isPinned"),
                                  QStringLiteral("pinOrder"),
                                  kArchived,
                                  QStringLiteral("isLocked"),
                                  QStringLiteral("createdAt"),
                                  QStringLiteral("lastModified"),
                                  QStringLiteral("folderId")};
    return keys;
}

std::optional<NoteListItem> listItem(const FetchedValues& v, Date now)
{
    const auto id = v.value(kId).toUuid();
    if (!id)
        return std::nullopt;
    NoteListItem item;
    item.id = *id;
    item.title = v.value(u"title").toString().value_or(QString());
    item.isPinned = v.value(u"isPinned").toBool().value_or(false);
    item.pinOrder = qint16(v.value(u"pinOrder").toInteger().value_or(0));
    item.isLocked = v.value(u"isLocked").toBool().value_or(false);
    item.createdAt = v.value(u"createdAt").toDate().value_or(now);
    item.lastModified = v.value(u"lastModified").toDate().value_or(now);
    item.folderId = v.value(u"folderId").toUuid();
    return item;
}

std::function<bool(const Uuid&, qint64)>& reportGate()
{
    // Without the sync commit's ledger, once per note, version and process.
    static std::function<bool(const Uuid&, qint64)> gate = [](const Uuid& id, qint64 version) {
        static QSet<QString> seen;
        const QString key = QStringLiteral("decode.%1@%2").arg(id.uuidString()).arg(version);
        if (seen.contains(key))
            return false;
        seen.insert(key);
        return true;
    };
    return gate;
}

std::function<void(const QHash<Uuid, qint64>&)>& ownWriteSink()
{
    static std::function<void(const QHash<Uuid, qint64>&)> sink;
    return sink;
}

} // namespace

DecodedNoteDocument decodeNoteDocumentOrEmpty(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return {RichTextDocument::empty(), false};
    auto decoded = RichTextDocumentSerializer::decode(*bytes);
    if (!decoded)
        return {RichTextDocument::empty(), true};
    return {std::move(decoded).value(), false};
}

NoteRepository::NoteRepository(CoreDataManager& manager) : m_manager(manager) {}

void NoteRepository::installSaveHooks()
{
    CoreDataManager::SaveHooks hooks = m_manager.saveHooks();
    hooks.noteChangesWillSave = [this] { noteChangesWillSave(); };
    hooks.flushStagedNoteWrites = [this] { flushStagedNoteWrites(); };
    m_manager.setSaveHooks(std::move(hooks));
}

NoteSyncedBaseline::Location NoteRepository::baselineLocation() const
{
    auto profile = m_manager.cachedUserProfile();
    return {&m_manager.defaults(), profile ? profile->id() : std::nullopt};
}

void NoteRepository::reportTombstoneResurrect(const QString& entityKind, const Uuid& id, qint64 cloudVersion)
{
    if (isRunningUnitTests())
        return;
    Breadcrumb crumb;
    crumb.level = CrashLevel::Warning;
    crumb.category = QStringLiteral("sync.pull");
    crumb.message = QStringLiteral("Pulled document overruled a local soft delete");
    crumb.data = {{QStringLiteral("entity_kind"), entityKind},
                  {QStringLiteral("entity_id"), id.uuidString()},
                  {QStringLiteral("cloud_version"), cloudVersion}};
    CrashReporter::shared().addBreadcrumb(std::move(crumb));
}

// ---- Note rows ----

qint64 NoteRepository::noteCount()
{
    auto count = context().count(CDNote::fetchRequest().where(live() && Predicate::isNull(kDeletedAt)));
    return count ? count.value() : 0;
}

std::vector<Row<CDNote>> NoteRepository::dirtyNoteRows()
{
    return rowsOf<CDNote>(context(), CDNote::fetchRequest().where(Predicate::equals(kNeedsSync, true) && live()));
}

std::vector<Row<CDNote>> NoteRepository::pendingNoteDeletes()
{
    return rowsOf<CDNote>(context(), CDNote::fetchRequest().where(Predicate::equals(kNeedsSync, true) && Predicate::equals(kDeleted, true)));
}

bool NoteRepository::purgeNote(const Uuid& id, bool deferSave)
{
    const auto deleted = repository::deleteRowsWithId<CDNote>(context(), id);
    if (!deleted)
        return false;
    if (!deferSave)
        m_manager.save(SaveOrigin::local);
    return *deleted > 0;
}

Row<CDNote> NoteRepository::noteRowIncludingDeleted(const Uuid& id)
{
    return repository::documentRow<CDNote>(context(), id, true);
}

Row<CDNote> NoteRepository::noteRow(const Uuid& id)
{
    return repository::documentRow<CDNote>(context(), id, false);
}

std::optional<NoteFiling> NoteRepository::storedFiling(const std::optional<Uuid>& folderId, const std::optional<Date>& set)
{
    if (!set)
        return std::nullopt;
    return NoteFiling{folderId, set->roundedDownToSecond()};
}

std::optional<NoteFiling> NoteRepository::folderFiling(const CDNote& row)
{
    return storedFiling(row.folderId(), row.folderSetAt());
}

void NoteRepository::setFolderFiling(CDNote& row, const std::optional<NoteFiling>& filing)
{
    row.setFolderId(filing ? filing->folderId : std::nullopt);
    row.setFolderSetAt(filing ? std::optional<Date>(filing->set) : std::nullopt);
}

// ---- Lists ----

std::vector<NoteListItem> NoteRepository::noteListItems(bool archived)
{
    const Date now = nowDate();
    const QSet<Uuid> grocery = groceryNoteIds(archived);
    std::vector<NoteListItem> items;
    const auto rows = valuesOf(context(), CDNote::fetchRequest()
                                              .where(live() && Predicate::equals(kArchived, archived) && Predicate::isNull(kDeletedAt))
                                              .properties(listProperties()));
    items.reserve(rows.size());
    for (const auto& v : rows) {
        auto item = listItem(v, now);
        if (!item)
            continue;
        item->isArchived = archived;
        item->isGrocery = grocery.contains(item->id);
        items.push_back(std::move(*item));
    }
    return items;
}

std::vector<NoteListItem> NoteRepository::trashedNoteListItems()
{
    const Date now = nowDate();
    const QSet<Uuid> grocery = groceryNoteIds(std::nullopt);
    QStringList keys = listProperties();
    keys << kDeletedAt;
    std::vector<NoteListItem> items;
    for (const auto& v : valuesOf(context(), CDNote::fetchRequest()
                                                 .where(live() && Predicate::isNotNull(kDeletedAt))
                                                 .sortedBy(kDeletedAt, false)
                                                 .properties(keys))) {
        auto item = listItem(v, now);
        if (!item)
            continue;
        item->isArchived = v.value(kArchived).toBool().value_or(false);
        item->deletedAt = v.value(kDeletedAt).toDate();
        item->isPinned = false; // the trash shows no pins
        item->pinOrder = 0;
        item->isGrocery = grocery.contains(item->id);
        items.push_back(std::move(*item));
    }
    return items;
}

QSet<Uuid> NoteRepository::groceryNoteIds(std::optional<bool> archived)
{
    Predicate where = Predicate::isNotNull(QStringLiteral("groceryJSON")) && live();
    where = archived ? (where && Predicate::equals(kArchived, *archived) && Predicate::isNull(kDeletedAt))
                     : (where && Predicate::isNotNull(kDeletedAt));
    QSet<Uuid> ids;
    for (const auto& v : valuesOf(context(), CDNote::fetchRequest().where(where).properties({kId}))) {
        if (auto id = v.value(kId).toUuid())
            ids.insert(*id);
    }
    return ids;
}

std::vector<NoteRepository::WidgetNoteTitle> NoteRepository::widgetNoteTitles()
{
    std::vector<WidgetNoteTitle> titles;
    for (const auto& v : valuesOf(context(), CDNote::fetchRequest()
                                                 .where(live() && Predicate::equals(kArchived, false) && Predicate::isNull(kDeletedAt))
                                                 .properties({kId, QStringLiteral("title"), QStringLiteral("isPinned"),
                                                              QStringLiteral("pinOrder")}))) {
        const auto id = v.value(kId).toUuid();
        if (!id)
            continue;
        titles.push_back({*id, v.value(u"title").toString().value_or(QString()), v.value(u"isPinned").toBool().value_or(false),
                          qint16(v.value(u"pinOrder").toInteger().value_or(0))});
    }
    return titles;
}

QHash<Uuid, QString> NoteRepository::noteSearchTexts()
{
    QHash<Uuid, QString> texts;
    for (const auto& v : valuesOf(context(), CDNote::fetchRequest()
                                                 .where(live() && Predicate::isNull(kDeletedAt))
                                                 .properties({kId, QStringLiteral("title"), QStringLiteral("plainText")}))) {
        const auto id = v.value(kId).toUuid();
        if (!id)
            continue;
        texts.insert(*id, v.value(u"title").toString().value_or(QString()) + QLatin1Char(' ')
                              + v.value(u"plainText").toString().value_or(QString()));
    }
    return texts;
}

namespace {

std::vector<Row<CDNote>> sortedByTitle(std::vector<Row<CDNote>> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row<CDNote>& a, const Row<CDNote>& b) {
        return localizedStandardCompare(a->title().value_or(QString()), b->title().value_or(QString())) < 0;
    });
    return rows;
}

} // namespace

std::vector<Row<CDNote>> NoteRepository::activeNoteRowsByTitle()
{
    return sortedByTitle(rowsOf<CDNote>(
        context(), CDNote::fetchRequest().where(live() && Predicate::equals(kArchived, false) && Predicate::isNull(kDeletedAt))));
}

std::vector<Row<CDNote>> NoteRepository::archivedNoteRowsByTitle()
{
    return sortedByTitle(rowsOf<CDNote>(
        context(), CDNote::fetchRequest().where(live() && Predicate::equals(kArchived, true) && Predicate::isNull(kDeletedAt))));
}

DecodedNoteDocument NoteRepository::noteDocument(const Uuid& id)
{
    auto row = noteRow(id);
    if (!row)
        return {RichTextDocument::empty(), false};
    return noteDocument(*row);
}

void NoteRepository::setNoteLocked(const Uuid& id, bool locked)
{
    auto row = noteRow(id);
    if (!row)
        return;
    row->setIsLocked(locked);
    if (locked) {
        row->setPlainText(QString());
    } else if (auto text = groceryPlainText(row->groceryJSON())) {
        row->setPlainText(*text);
    } else {
        row->setPlainText(noteDocument(*row).document.plainText());
    }
    row->setLastModified(nowDate());
    row->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
}

void NoteRepository::moveNoteToTrash(const Uuid& id)
{
    auto row = noteRow(id);
    if (!row)
        return;
    const Date now = nowDate();
    row->setDeletedAt(now);
    row->setIsPinned(false);
    row->setPinOrder(0);
    row->setLastModified(now);
    row->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
}

int NoteRepository::purgeTrashedNotes(int olderThanDays)
{
    const Date cutoff = purgeCutoff(olderThanDays, nowDate());
    const auto rows = rowsOf<CDNote>(context(), CDNote::fetchRequest().where(live() && Predicate::isNotNull(kDeletedAt)
                                                                              && Predicate::less(kDeletedAt, cutoff)));
    if (rows.empty())
        return 0;
    for (const auto& row : rows) {
        row->setMarkedAsDeleted(true);
        row->setNeedsSync(true);
    }
    m_manager.save(SaveOrigin::local);
    return int(rows.size());
}

int NoteRepository::deleteNotes(const std::vector<Uuid>& ids)
{
    if (ids.empty())
        return 0;
    const auto rows = rowsOf<CDNote>(context(), CDNote::fetchRequest().where(Predicate::in(kId, ids) && live()));
    if (rows.empty())
        return 0;
    tombstoneNoteRows(rows);
    m_manager.save(SaveOrigin::local);
    return int(rows.size());
}

void NoteRepository::softDeleteTrashedNotes(const std::vector<Uuid>& ids)
{
    if (ids.empty())
        return;
    tombstoneNoteRows(rowsOf<CDNote>(context(), CDNote::fetchRequest().where(Predicate::in(kId, ids) && live()
                                                                              && Predicate::isNotNull(kDeletedAt))));
}

// ---- Batch state changes ----

QSet<Uuid> NoteRepository::batchEdit(const std::vector<Uuid>& ids, Date at, const std::function<void(CDNote&)>& edit)
{
    if (ids.empty())
        return {};
    auto rows = context().fetch<CDNote>(CDNote::fetchRequest().where(Predicate::in(kId, ids) && live()));
    if (!rows || rows.value().empty())
        return {};
    QSet<Uuid> touched;
    for (const auto& row : rows.value()) {
        edit(*row);
        row->setLastModified(at);
        row->setNeedsSync(true);
        if (auto id = row->id())
            touched.insert(*id);
    }
    m_manager.save(SaveOrigin::local);
    return touched;
}

QSet<Uuid> NoteRepository::pinNotes(const QHash<Uuid, qint64>& orders, Date at)
{
    const std::vector<Uuid> ids(orders.keyBegin(), orders.keyEnd());
    return batchEdit(ids, at, [&](CDNote& row) {
        row.setIsPinned(true);
        row.setPinOrder(clampedPinOrder(orders.value(*row.id())));
    });
}

QSet<Uuid> NoteRepository::unpinNotes(const std::vector<Uuid>& ids, Date at)
{
    return batchEdit(ids, at, [](CDNote& row) {
        row.setIsPinned(false);
        row.setPinOrder(0);
    });
}

QSet<Uuid> NoteRepository::archiveNotes(const std::vector<Uuid>& ids, Date at)
{
    return batchEdit(ids, at, [](CDNote& row) {
        row.setIsArchived(true);
        row.setIsPinned(false);
        row.setPinOrder(0);
    });
}

QSet<Uuid> NoteRepository::unarchiveNotes(const std::vector<Uuid>& ids, Date at)
{
    return batchEdit(ids, at, [](CDNote& row) { row.setIsArchived(false); });
}

QSet<Uuid> NoteRepository::trashNotes(const QHash<Uuid, Date>& deletionDates, Date at)
{
    const std::vector<Uuid> ids(deletionDates.keyBegin(), deletionDates.keyEnd());
    return batchEdit(ids, at, [&](CDNote& row) {
        row.setDeletedAt(deletionDates.value(*row.id()));
        row.setIsPinned(false);
        row.setPinOrder(0);
    });
}

QSet<Uuid> NoteRepository::restoreNotes(const std::vector<Uuid>& ids, Date at)
{
    return batchEdit(ids, at, [](CDNote& row) { row.setDeletedAt(std::nullopt); });
}

void NoteRepository::tombstoneNoteRows(const std::vector<Row<CDNote>>& rows)
{
    const Date now = nowDate();
    for (const auto& row : rows) {
        row->setMarkedAsDeleted(true);
        row->setNeedsSync(true);
        row->setLastModified(now);
    }
}

// ---- Document storage ----

DecodedNoteDocument NoteRepository::noteDocument(const CDNote& row)
{
    auto decoded = decodeNoteDocumentOrEmpty(row.documentJSON());
    if (decoded.unreadable)
        reportUndecodableNoteDocumentIfNeeded(row);
    return decoded;
}

bool NoteRepository::isEmptyNoteRow(const CDNote& row)
{
    if (!row.title().value_or(QString()).trimmed().isEmpty())
        return false;
    if (auto count = groceryItemCount(row.groceryJSON()))
        return *count == 0;
    const auto decoded = decodeNoteDocumentOrEmpty(row.documentJSON());
    if (decoded.unreadable)
        return false;
    return !decoded.document.hasContent();
}

void NoteRepository::reportUndecodableNoteDocumentIfNeeded(const CDNote& row)
{
    const auto id = row.id();
    if (!id)
        return;
    if (!reportGate()(*id, row.serverVersion()))
        return;
    if (isRunningUnitTests())
        return;
    QString kind = QStringLiteral("unknown");
    if (const auto bytes = row.documentJSON()) {
        auto decoded = RichTextDocumentSerializer::decode(*bytes);
        if (!decoded)
            kind = decoded.error().message.isEmpty() ? kind : decoded.error().message;
    }
    CrashEvent event;
    event.level = CrashLevel::Error;
    event.message = QStringLiteral("Note documentJSON decode failed — opened empty");
    event.tags = {{QStringLiteral("tev_note_id"), id->uuidString()}, {QStringLiteral("tev_decode_error"), kind}};
    event.fingerprint = {QStringLiteral("note-document-decode-failed")};
    CrashReporter::shared().capture(std::move(event));
}

bool NoteRepository::storeDocument(CDNote& row, const RichTextDocument& document)
{
    const auto bytes = RichTextDocumentSerializer::encode(document);
    if (!bytes) {
        NotificationCenter::defaultCenter().post(RichTextDocumentSerializer::documentSerializationFailedNotification);
        return false;
    }
    row.setDocumentJSON(*bytes);
    row.setPlainText(row.isLocked() ? QString() : document.plainText());
    return true;
}

void NoteRepository::storeGroceryJSON(CDNote& row, const std::optional<QByteArray>& groceryJSON)
{
    row.setGroceryJSON(groceryJSON);
    if (!groceryJSON)
        return;
    row.setPlainText(row.isLocked() ? QString() : groceryPlainText(groceryJSON).value_or(QString()));
}

QHash<Uuid, qint64>& NoteRepository::stagedOwnWriteVersions()
{
    static QHash<Uuid, qint64> map;
    return map;
}

void NoteRepository::stageOwnWriteVersion(qint64 version, const Uuid& noteId)
{
    auto& map = stagedOwnWriteVersions();
    auto it = map.find(noteId);
    if (it == map.end())
        map.insert(noteId, version);
    else
        *it = std::max(*it, version);
}

void NoteRepository::flushStagedNoteWrites()
{
    NoteSyncedBaseline::staged().clear();
    auto& versions = stagedOwnWriteVersions();
    if (versions.isEmpty())
        return;
    const QHash<Uuid, qint64> taken = std::exchange(versions, {});
    if (ownWriteSink())
        ownWriteSink()(taken);
}

void NoteRepository::setOwnWriteLedgerSink(std::function<void(const QHash<Uuid, qint64>&)> sink)
{
    ownWriteSink() = std::move(sink);
}

void NoteRepository::setUndecodableReportGate(std::function<bool(const Uuid&, qint64)> gate)
{
    reportGate() = std::move(gate);
}

// ---- Synced baseline ----

NoteSyncedBaseline::Entry NoteRepository::baselineEntry(const CDNote& row)
{
    NoteSyncedBaseline::Entry e;
    e.words = noteContentFingerprint(row.title(), row.documentJSON(), row.groceryJSON());
    e.wasTrashed = row.deletedAt().has_value();
    e.trashedAt = row.deletedAt();
    e.pinned = row.isPinned();
    e.pinOrder = row.pinOrder();
    e.archived = row.isArchived();
    e.onList = groceryOnListMap(row.groceryJSON());
    return e;
}

bool NoteRepository::noteDiffersFromSyncedBaseline(const CDNote& row)
{
    const auto id = row.id();
    if (!id || !row.needsSync() || row.markedAsDeleted() || row.deletedAt() || row.serverVersion() <= 0)
        return false;
    const QString words = noteContentFingerprint(row.title(), row.documentJSON(), row.groceryJSON());
    const NoteSyncedBaseline stored = NoteSyncedBaseline::load(baselineLocation());
    auto it = stored.entries.constFind(*id);
    if (it == stored.entries.constEnd() || it->words != words)
        return true;
    return it->wasTrashed;
}

void NoteRepository::noteChangesWillSave()
{
    StoreContext& ctx = context();
    QHash<Uuid, NoteSyncedBaseline::Entry> collected;
    QSet<Uuid> cleared;
    QSet<Uuid> cleanInserts;
    const QString noteEntity = CDNote::entityName();
    for (const auto& object : ctx.updatedObjects()) {
        if (object->entityName() != noteEntity)
            continue;
        const auto& row = static_cast<const CDNote&>(*object);
        const auto id = row.id();
        if (!id)
            continue;
        if (!row.needsSync()) {
            cleared.insert(*id);
            continue;
        }
        const auto committedDirty = object->committedValue(u"needsSync");
        if (committedDirty.toBool() != std::optional<bool>(false))
            continue;
        const auto title = object->committedValue(u"title").toString();
        const auto document = object->committedValue(u"documentJSON").toData();
        const auto grocery = object->committedValue(u"groceryJSON").toData();
        NoteSyncedBaseline::Entry e;
        e.words = noteContentFingerprint(title, document, grocery);
        e.trashedAt = object->committedValue(u"deletedAt").toDate();
        e.wasTrashed = e.trashedAt.has_value();
        e.pinned = object->committedValue(u"isPinned").toBool();
        e.pinOrder = object->committedValue(u"pinOrder").toInteger();
        e.archived = object->committedValue(u"isArchived").toBool();
        e.onList = groceryOnListMap(grocery);
        collected.insert(*id, e);
    }
    for (const auto& object : ctx.deletedObjects()) {
        if (object->entityName() != noteEntity)
            continue;
        if (auto id = static_cast<const CDNote&>(*object).id())
            cleared.insert(*id);
    }
    for (const auto& object : ctx.insertedObjects()) {
        if (object->entityName() != noteEntity)
            continue;
        const auto& row = static_cast<const CDNote&>(*object);
        if (!row.needsSync() && row.id())
            cleanInserts.insert(*row.id());
    }
    const auto& staged = NoteSyncedBaseline::staged();
    for (auto it = staged.begin(); it != staged.end(); ++it) {
        if (!cleared.contains(it.key()) && !cleanInserts.contains(it.key()))
            collected.insert(it.key(), it.value());
    }
    if (collected.isEmpty() && cleared.isEmpty())
        return;
    const auto location = baselineLocation();
    const NoteSyncedBaseline loaded = NoteSyncedBaseline::load(location);
    NoteSyncedBaseline changed = loaded;
    NoteSyncedBaseline::apply(changed, cleared, collected);
    NoteSyncedBaseline::write(location, loaded, changed);
}

} // namespace tev
