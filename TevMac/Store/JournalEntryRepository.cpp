#include "TevMac/Store/JournalEntryRepository.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"
#include "TevMac/Store/RepositoryRows.h"

#include <QSet>

namespace tev {

namespace {

using repository::kId;
using repository::kDeleted;
using repository::kNeedsSync;
using repository::live;

const QString kCreatedAt = QStringLiteral("createdAt");


} // namespace

void JournalEntryRepository::setUnreadableReportGate(std::function<bool(const Uuid&, qint64)> gate)
{
    m_unreadableGate = std::move(gate);
}

bool JournalEntryRepository::shouldReportUnreadable(const Uuid& id, qint64 serverVersion)
{
    if (m_unreadableGate)
        return m_unreadableGate(id, serverVersion);
    const auto key = qMakePair(id, serverVersion);
    if (m_reportedUnreadable.contains(key))
        return false;
    m_reportedUnreadable.insert(key);
    return true;
}

std::optional<JournalEntryListItem> journalListItem(const FetchedValues& values)
{
    const auto id = values.value(u"id").toUuid();
    if (!id)
        return std::nullopt;
    const Date now = Clock::current().now();
    JournalEntryListItem item;
    item.id = *id;
    item.date = values.value(u"date").toDate().value_or(now);
    item.createdAt = values.value(u"createdAt").toDate().value_or(now);
    item.lastModified = values.value(u"lastModified").toDate().value_or(now);
    item.plainText = values.value(u"plainText").toString().value_or(QString());
    item.promptKind = values.value(u"promptKind").toString();
    item.completedAt = values.value(u"completedAt").toDate();
    return item;
}

void reportUnreadableJournalDocument(const Uuid& id, const QString& reason)
{
    if (isRunningUnitTests())
        return;
    CrashEvent event;
    event.level = CrashLevel::Error;
    event.message = QStringLiteral("Journal documentJSON decode failed — opened empty");
    event.tags = {{QStringLiteral("tev_journal_id"), id.uuidString()}, {QStringLiteral("tev_decode_error"), reason}};
    event.fingerprint = {QStringLiteral("journal-document-decode-failed")};
    CrashReporter::shared().capture(std::move(event));
}

std::pair<RichTextDocument, bool> JournalEntryRepository::decodedDocument(const CDJournalEntry& row)
{
    const auto data = row.documentJSON();
    if (!data)
        return {RichTextDocument::empty(), false};
    RichTextDocumentSerializer::SerializationError detail;
    auto decoded = RichTextDocumentSerializer::decode(*data, &detail);
    if (decoded)
        return {std::move(decoded.value()), false};
    if (const auto id = row.id()) {
        if (shouldReportUnreadable(*id, row.serverVersion()) && !isRunningUnitTests())
            reportUnreadableJournalDocument(*id, detail.description());
    }
    return {RichTextDocument::empty(), true};
}

std::pair<JournalEntry, bool> JournalEntryRepository::toJournalEntry(const CDJournalEntry& row)
{
    auto [document, unreadable] = decodedDocument(row);
    const Date now = Clock::current().now();
    JournalEntry entry;
    entry.id = row.id().value_or(Uuid::create());
    entry.date = row.date().value_or(now);
    entry.document = std::move(document);
    entry.createdAt = row.createdAt().value_or(now);
    entry.lastModified = row.lastModified().value_or(now);
    entry.promptKind = row.promptKind();
    entry.completedAt = row.completedAt();
    return {std::move(entry), unreadable};
}

bool storeDocument(CDJournalEntry& row, const RichTextDocument& document)
{
    const auto data = RichTextDocumentSerializer::encode(document);
    if (!data) {
        NotificationCenter::defaultCenter().post(RichTextDocumentSerializer::documentSerializationFailedNotification);
        return false;
    }
    row.setDocumentJSON(*data);
    row.setPlainText(document.plainText());
    return true;
}

Result<std::vector<Row<CDJournalEntry>>> JournalEntryRepository::fetch(const FetchRequest& request)
{
    return repository::rowsOf<CDJournalEntry>(context(), request);
}

Result<qint64> JournalEntryRepository::journalEntryCount()
{
    return repository::countOf(context(), CDJournalEntry::fetchRequest().where(live()));
}

Result<std::vector<Row<CDJournalEntry>>> JournalEntryRepository::dirtyJournalEntryRows()
{
    return repository::dirtyRows<CDJournalEntry>(context());
}

Result<std::vector<Row<CDJournalEntry>>> JournalEntryRepository::pendingJournalEntryDeletes()
{
    return repository::pendingDeletes<CDJournalEntry>(context());
}

Result<Row<CDJournalEntry>> JournalEntryRepository::journalEntryRowIncludingDeleted(const Uuid& id)
{
    return repository::documentRow<CDJournalEntry>(context(), id, true);
}

Result<Row<CDJournalEntry>> JournalEntryRepository::journalEntryRow(const Uuid& id)
{
    return repository::documentRow<CDJournalEntry>(context(), id, false);
}

bool JournalEntryRepository::purgeJournalEntry(const Uuid& id, bool deferSave)
{
    return repository::purgeRowsWithId<CDJournalEntry>(m_manager, id, deferSave);
}

Result<void> JournalEntryRepository::upsertJournalEntry(const JournalEntry& fromCloud, qint32 serverVersion, bool deferSave)
{
    const auto pulled = repository::pulledRow<CDJournalEntry>(context(), QStringLiteral("journalEntry"), fromCloud.id,
                                                              fromCloud.createdAt, serverVersion);
    if (!pulled)
        return pulled.error();
    const auto& row = pulled->row;
    row->setDate(fromCloud.date);
    row->setLastModified(fromCloud.lastModified);
    row->setSchemaVersion(1);
    row->setPromptKind(fromCloud.promptKind);
    row->setCompletedAt(fromCloud.completedAt);
    row->setNeedsSync(false);
    row->setServerVersion(serverVersion);
    storeDocument(*row, fromCloud.document);
    if (!deferSave)
        m_manager.save(SaveOrigin::cloud);
    return {};
}

bool JournalEntryRepository::insertJournalEntry(const JournalEntry& entry, bool holdSyncRequest)
{
    // Encode first: a row must never exist without the words it was made for.
    const auto data = RichTextDocumentSerializer::encode(entry.document);
    if (!data) {
        NotificationCenter::defaultCenter().post(RichTextDocumentSerializer::documentSerializationFailedNotification);
        return false;
    }
    auto row = context().insert<CDJournalEntry>();
    row->setId(entry.id);
    row->setDate(Calendar::current().startOfDay(entry.date));
    row->setCreatedAt(entry.createdAt);
    row->setLastModified(entry.lastModified);
    row->setSchemaVersion(1);
    row->setPromptKind(entry.promptKind);
    row->setCompletedAt(entry.completedAt);
    row->setNeedsSync(true);
    row->setMarkedAsDeleted(false);
    row->setDocumentJSON(*data);
    row->setPlainText(entry.document.plainText());
    m_manager.save(holdSyncRequest ? SaveOrigin::localHeld : SaveOrigin::local);
    return true;
}

bool JournalEntryRepository::setJournalEntryCompleted(const Uuid& id, std::optional<Date> completedAt, Date now)
{
    auto row = journalEntryRow(id).valueOr(nullptr);
    if (!row)
        return false;
    if (row->completedAt() == completedAt)
        return true;
    row->setCompletedAt(completedAt);
    row->setLastModified(now);
    row->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
    return true;
}

Result<std::vector<Row<CDJournalEntry>>> JournalEntryRepository::journalRowsByCreation()
{
    return fetch(CDJournalEntry::fetchRequest().where(live()).sortedBy(kCreatedAt, false));
}

Result<std::vector<JournalEntryListItem>> JournalEntryRepository::journalListItems()
{
    auto rows = repository::valuesOf(context(), CDJournalEntry::fetchRequest().where(live()).sortedBy(kCreatedAt, false).properties(
        {kId, QStringLiteral("date"), kCreatedAt, QStringLiteral("lastModified"), QStringLiteral("plainText"),
         QStringLiteral("promptKind"), QStringLiteral("completedAt")}));
    if (!rows)
        return rows.error();
    std::vector<JournalEntryListItem> items;
    items.reserve(rows.value().size());
    for (const auto& values : rows.value())
        if (auto item = journalListItem(values))
            items.push_back(std::move(*item));
    return items;
}

Result<RichTextDocument> JournalEntryRepository::journalEntryDocument(const Uuid& id)
{
    const auto found = journalEntryRow(id);
    if (!found)
        return found.error();
    if (const auto& row = found.value())
        return decodedDocument(*row).first;
    return RichTextDocument::empty();
}

} // namespace tev
