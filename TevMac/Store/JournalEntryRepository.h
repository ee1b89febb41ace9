#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/JournalEntry.h"
#include "TevMac/RichText/RichTextDocument.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/CoreDataModels.h"

#include <QPair>
#include <QSet>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tev {

// A list item from one element of a dictionary fetch; none when "id" is not a UUID.
std::optional<JournalEntryListItem> journalListItem(const FetchedValues& values);

// Writes documentJSON and plainText. When the document cannot be encoded nothing is written,
// "Tev.documentSerializationFailed" is posted and false returned: the caller must then not
// stamp the row either, so old words are never sent under a new clock.
bool storeDocument(CDJournalEntry& row, const RichTextDocument& document);
void reportUnreadableJournalDocument(const Uuid& id, const QString& reason);

// Journal entries (CDJournalEntry rows, one per answered question). Main thread only. The
// app's services own the one that remembers which unreadable documents were reported.
class JournalEntryRepository {
public:
    explicit JournalEntryRepository(CoreDataManager& manager) : m_manager(manager) {}
    JournalEntryRepository(const JournalEntryRepository&) = delete;
    JournalEntryRepository& operator=(const JournalEntryRepository&) = delete;
    CoreDataManager& manager() const { return m_manager; }
    StoreContext& context() const { return m_manager.viewContext(); }

    // Decides whether an unreadable document of this entry and server version is reported.
    // Without a gate each (id, version) pair is reported once per repository.
    void setUnreadableReportGate(std::function<bool(const Uuid& id, qint64 serverVersion)> gate);
    bool shouldReportUnreadable(const Uuid& id, qint64 serverVersion);

    // The document of a journal row and whether the stored bytes were unreadable (then the
    // empty document is returned, the stored bytes are left as they are, and the failure is
    // reported as the gate allows).
    std::pair<RichTextDocument, bool> decodedDocument(const CDJournalEntry& row);
    // The row as a value, with the same flag.
    std::pair<JournalEntry, bool> toJournalEntry(const CDJournalEntry& row);

    Result<qint64> journalEntryCount();
    Result<std::vector<Row<CDJournalEntry>>> dirtyJournalEntryRows();
    Result<std::vector<Row<CDJournalEntry>>> pendingJournalEntryDeletes();
    // Fail with the store's error; null only when there is no such row.
    Result<Row<CDJournalEntry>> journalEntryRowIncludingDeleted(const Uuid& id);
    Result<Row<CDJournalEntry>> journalEntryRow(const Uuid& id);
    bool purgeJournalEntry(const Uuid& id, bool deferSave);
    // The pulled entry overwrites the row (the pull decided that it wins). Fails, writing
    // nothing, when the row cannot be looked up (a new row would be a second answer).
    Result<void> upsertJournalEntry(const JournalEntry& fromCloud, qint32 serverVersion, bool deferSave);
    // False, inserting nothing, when the document cannot be encoded (the words stay with the caller).
    bool insertJournalEntry(const JournalEntry& entry, bool holdSyncRequest);
    // True whenever a live row exists; writes only when the completion changes. False when
    // the row cannot be read.
    bool setJournalEntryCompleted(const Uuid& id, std::optional<Date> completedAt, Date now);
    Result<std::vector<Row<CDJournalEntry>>> journalRowsByCreation();
    Result<std::vector<JournalEntryListItem>> journalListItems();
    // The entry's document; the empty document when there is no live entry.
    Result<RichTextDocument> journalEntryDocument(const Uuid& id);

private:
    Result<std::vector<Row<CDJournalEntry>>> fetch(const FetchRequest& request);
    CoreDataManager& m_manager;
    std::function<bool(const Uuid&, qint64)> m_unreadableGate;
    QSet<QPair<Uuid, qint64>> m_reportedUnreadable;
};

} // namespace tev
