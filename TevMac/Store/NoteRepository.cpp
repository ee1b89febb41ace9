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

using repository::valuesOf;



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

NoteSyncedBaseline::Location NoteRepository::baselineLocation()
{
    auto profile = m_manager.cachedUserProfile();
    return {&m_manager.defaults(), profile ? profile->id() : std::nullopt, &m_stagedBaseline};
}

// ---- Note rows ----

Result<qint64> NoteRepository::noteCount()
{
    return repository::countOf(context(), CDNote::fetchRequest().where(live() && Predicate::isNull(kDeletedAt)));
}

Result<std::vector<Row<CDNote>>> NoteRepository::dirtyNoteRows()
{
    return repository::dirtyRows<CDNote>(context());
}

Result<std::vector<Row<CDNote>>> NoteRepository::pendingNoteDeletes()
{
    return repository::pendingDeletes<CDNote>(context());
}

bool NoteRepository::purgeNote(const Uuid& id, bool deferSave)
{
    return repository::purgeRowsWithId<CDNote>(m_manager, id, deferSave);
}

Result<Row<CDNote>> NoteRepository::noteRowIncludingDeleted(const Uuid& id)
{
    return repository::documentRow<CDNote>(context(), id, true);
}

Result<Row<CDNote>> NoteRepository::noteRow(const Uuid& id)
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

Result<std::vector<NoteListItem>> NoteRepository::noteListItems(bool archived)
{
    const Date now = nowDate();
    const auto grocery = groceryNoteIds(archived);
    if (!grocery)
        return grocery.error();
    std::vector<NoteListItem> items;
    const auto rows = valuesOf(context(), CDNote::fetchRequest()
                                              .where(live() && Predicate::equals(kArchived, archived) && Predicate::isNull(kDeletedAt))
                                              .properties(listProperties()));
    if (!rows)
        return rows.error();
    items.reserve(rows.value().size());
    for (const auto& v : rows.value()) {
        auto item = listItem(v, now);
        if (!item)
            continue;
        item->isArchived = archived;
        item->isGrocery = grocery.value().contains(item->id);
        items.push_back(std::move(*item));
    }
    return items;
}

Result<std::vector<NoteListItem>> NoteRepository::trashedNoteListItems()
{
    const Date now = nowDate();
    const auto grocery = groceryNoteIds(std::nullopt);
    if (!grocery)
        return grocery.error();
    QStringList keys = listProperties();
    keys << kDeletedAt;
    const auto rows = valuesOf(context(), CDNote::fetchRequest()
                                              .where(live() && Predicate::isNotNull(kDeletedAt))
                                              .sortedBy(kDeletedAt, false)
                                              .properties(keys));
    if (!rows)
        return rows.error();
    std::vector<NoteListItem> items;
    for (const auto& v : rows.value()) {
        auto item = listItem(v, now);
        if (!item)
            continue;
        item->isArchived = v.value(kArchived).toBool().value_or(false);
        item->deletedAt = v.value(kDeletedAt).toDate();
        item->isPinned = false; // the trash shows no pins
        item->pinOrder = 0;
        item->isGrocery = grocery.value().contains(item->id);
        items.push_back(std::move(*item));
    }
    return items;
}

Result<QSet<Uuid>> NoteRepository::groceryNoteIds(std::optional<bool> archived)
{
    Predicate where = Predicate::isNotNull(QStringLiteral("groceryJSON")) && live();
    where = archived ? (where && Predicate::equals(kArchived, *archived) && Predicate::isNull(kDeletedAt))
                     : (where && Predicate::isNotNull(kDeletedAt));
    const auto rows = valuesOf(context(), CDNote::fetchRequest().where(where).properties({kId}));
    if (!rows)
        return rows.error();
    QSet<Uuid> ids;
    for (const auto& v : rows.value()) {
        if (auto id = v.value(kId).toUuid())
            ids.insert(*id);
    }
    return ids;
}

Result<std::vector<NoteRepository::WidgetNoteTitle>> NoteRepository::widgetNoteTitles()
{
    const auto rows = valuesOf(context(), CDNote::fetchRequest()
                                              .where(live() && Predicate::equals(kArchived, false) && Predicate::isNull(kDeletedAt))
                                              .properties({kId, QStringLiteral("title"), QStringLiteral("isPinned"),
                                                           QStringLiteral("pinOrder")}));
    if (!rows)
        return rows.error();
    std::vector<WidgetNoteTitle> titles;
    for (const auto& v : rows.value()) {
        const auto id = v.value(kId).toUuid();
        if (!id)
            continue;
        titles.push_back({*id, v.value(u"title").toString().value_or(QString()), v.value(u"isPinned").toBool().value_or(false),
                          qint16(v.value(u"pinOrder").toInteger().value_or(0))});
    }
    return titles;
}

Result<QHash<Uuid, QString>> NoteRepository::noteSearchTexts()
{
    const auto rows = valuesOf(context(), CDNote::fetchRequest()
                                              .where(live() && Predicate::isNull(kDeletedAt))
                                              .properties({kId, QStringLiteral("title"), QStringLiteral("plainText")}));
    if (!rows)
        return rows.error();
    QHash<Uuid, QString> texts;
    for (const auto& v : rows.value()) {
        const auto id = v.value(kId).toUuid();
        if (!id)
            continue;
        texts.insert(*id, v.value(u"title").toString().value_or(QString()) + QLatin1Char(' ')
                              + v.value(u"plainText").toString().value_or(QString()));
    }
    return texts;
}

namespace {

Result<std::vector<Row<CDNote>>> sortedByTitle(Result<std::vector<Row<CDNote>>> fetched)
{
    if (!fetched)
        return fetched;
    std::vector<Row<CDNote>> rows = std::move(fetched).value();
    std::stable_sort(rows.begin(), rows.end(), [](const Row<CDNote>& a, const Row<CDNote>& b) {
        return localizedStandardCompare(a->title().value_or(QString()), b->title().value_or(QString())) < 0;
    });
    return rows;
}

} // namespace

Result<std::vector<Row<CDNote>>> NoteRepository::activeNoteRowsByTitle()
{
    return sortedByTitle(rowsOf<CDNote>(
        context(), CDNote::fetchRequest().where(live() && Predicate::equals(kArchived, false) && Predicate::isNull(kDeletedAt))));
}

Result<std::vector<Row<CDNote>>> NoteRepository::archivedNoteRowsByTitle()
{
    return sortedByTitle(rowsOf<CDNote>(
        context(), CDNote::fetchRequest().where(live() && Predicate::equals(kArchived, true) && Predicate::isNull(kDeletedAt))));
}

Result<DecodedNoteDocument> NoteRepository::noteDocument(const Uuid& id)
{
    const auto found = noteRow(id);
    if (!found)
        return found.error();
    if (!found.value())
        return DecodedNoteDocument{RichTextDocument::empty(), false};
    return noteDocument(*found.value());
}

void NoteRepository::setNoteLocked(const Uuid& id, bool locked)
{
    auto row = noteRow(id).valueOr(nullptr);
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
    auto row = noteRow(id).valueOr(nullptr);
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
                                                                              && Predicate::less(kDeletedAt, cutoff)))
                          .valueOr({}); // an unread trash purges nothing now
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
    const auto rows = rowsOf<CDNote>(context(), CDNote::fetchRequest().where(Predicate::in(kId, ids) && live())).valueOr({});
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
                                                                              && Predicate::isNotNull(kDeletedAt)))
                          .valueOr({}));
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
    const bool report = m_undecodableReportGate ? m_undecodableReportGate(*id, row.serverVersion()) : [&] {
        const QString key = QStringLiteral("decode.%1@%2").arg(id->uuidString()).arg(row.serverVersion());
        if (m_reportedUndecodable.contains(key))
            return false;
        m_reportedUndecodable.insert(key);
        return true;
    }();
    if (!report)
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

void NoteRepository::stageOwnWriteVersion(qint64 version, const Uuid& noteId)
{
    auto& map = m_stagedOwnWriteVersions;
    auto it = map.find(noteId);
    if (it == map.end())
        map.insert(noteId, version);
    else
        *it = std::max(*it, version);
}

void NoteRepository::stageBaselineEntry(const Uuid& noteId, const NoteSyncedBaseline::Entry& entry)
{
    m_stagedBaseline.insert(noteId, entry);
}

void NoteRepository::flushStagedNoteWrites()
{
    m_stagedBaseline.clear();
    if (m_stagedOwnWriteVersions.isEmpty())
        return;
    const QHash<Uuid, qint64> taken = std::exchange(m_stagedOwnWriteVersions, {});
    if (m_ownWriteLedgerSink)
        m_ownWriteLedgerSink(taken);
}

void NoteRepository::setOwnWriteLedgerSink(std::function<void(const QHash<Uuid, qint64>&)> sink)
{
    m_ownWriteLedgerSink = std::move(sink);
}

void NoteRepository::setUndecodableReportGate(std::function<bool(const Uuid&, qint64)> gate)
{
    m_undecodableReportGate = std::move(gate);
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
    const auto& staged = m_stagedBaseline;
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
