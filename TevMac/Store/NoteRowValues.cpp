#include "TevMac/Store/NoteRepository.h"

#include "TevMac/Store/RepositoryRows.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/Models/GroceryLogic.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"

#include <QCoreApplication>
#include <QSet>

namespace tev {

namespace {

using repository::nowDate;


void postSerializationFailure()
{
    NotificationCenter::defaultCenter().post(RichTextDocumentSerializer::documentSerializationFailedNotification);
}

// Content columns from an already encoded document.
void writeContent(CDNote& row, const Note& note, const QByteArray& documentBytes)
{
    row.setDocumentJSON(documentBytes);
    row.setPlainText(row.isLocked() ? QString() : note.document.plainText());
    if (!note.grocery) {
        row.setGroceryJSON(std::nullopt);
        return;
    }
    row.setGroceryJSON(encodedGrocery(*note.grocery));
    row.setPlainText(row.isLocked() ? QString() : note.grocery->plainText());
}

} // namespace

NoteRowSnapshot::NoteRowSnapshot(const CDNote& row)
    : id(row.id()), title(row.title()), documentJSON(row.documentJSON()), isArchived(row.isArchived()),
      isPinned(row.isPinned()), pinOrder(row.pinOrder()), createdAt(row.createdAt()), lastModified(row.lastModified()),
      deletedAt(row.deletedAt()), isLocked(row.isLocked()), groceryJSON(row.groceryJSON()), folderId(row.folderId()),
      folderSetAt(row.folderSetAt())
{
}

NoteRowSnapshot::Converted NoteRowSnapshot::toNote() const
{
    const Date now = nowDate();
    auto decoded = decodeNoteDocumentOrEmpty(documentJSON);
    Note note;
    note.id = id.value_or(Uuid::create());
    note.title = title.value_or(QString());
    note.document = std::move(decoded.document);
    note.isArchived = isArchived;
    note.isPinned = isPinned;
    note.pinOrder = pinOrder;
    note.createdAt = createdAt.value_or(now);
    note.lastModified = lastModified.value_or(now);
    note.deletedAt = deletedAt;
    note.isLocked = isLocked;
    note.grocery = GroceryDocument::decode(groceryJSON);
    if (folderSetAt)
        note.folder = NoteFiling{folderId, folderSetAt->roundedDownToSecond()};
    return {std::move(note), decoded.unreadable};
}

QByteArray encodedGrocery(const GroceryDocument& list)
{
    return list.encode();
}

QString noteContentFingerprint(const Note& note)
{
    const auto document = RichTextDocumentSerializer::encode(note.document);
    const auto grocery = note.grocery ? std::optional<QByteArray>(encodedGrocery(*note.grocery)) : std::nullopt;
    return noteContentFingerprint(note.title, document, grocery);
}

NoteSyncedBaseline::Entry baselineEntry(const Note& note)
{
    NoteSyncedBaseline::Entry e;
    e.words = noteContentFingerprint(note);
    e.wasTrashed = note.deletedAt.has_value();
    e.trashedAt = note.deletedAt;
    e.pinned = note.isPinned;
    e.pinOrder = note.pinOrder;
    e.archived = note.isArchived;
    if (note.grocery)
        e.onList = GroceryLogic::onListMap(note.grocery->items);
    return e;
}

QString conflictedCopyTitle(const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QCoreApplication::translate("NoteRepository", "Conflicted copy",
                                           "Title of the note minted when two devices edited the same untitled note");
    return QCoreApplication::translate("NoteRepository", "%1 (Conflicted copy)",
                                       "Title of the note minted when two devices edited the same note. %1 is the original title")
        .arg(trimmed);
}

std::optional<KeptGroceryList> keepLocalListOverPulledDocument(const std::optional<std::vector<GroceryItem>>& localItems,
                                                               const Note& pulled, Date now)
{
    if (!localItems || localItems->empty() || pulled.grocery)
        return std::nullopt;
    if (!pulled.document.hasContent())
        return KeptGroceryList{*localItems, false};
    for (const Block& block : pulled.document.blocks) {
        if (block.type == BlockType::checklist)
            return std::nullopt;
    }
    QSet<QString> pulledNames;
    for (const GroceryItem& item : GroceryLogic::items(pulled.document, now))
        pulledNames.insert(GroceryLogic::foldedKey(item.name));
    for (const GroceryItem& item : *localItems) {
        const QString key = GroceryLogic::foldedKey(item.name);
        if (!key.isEmpty() && pulledNames.contains(key))
            return std::nullopt;
    }
    return KeptGroceryList{*localItems, true};
}

bool NoteRepository::storeContent(CDNote& row, const Note& note)
{
    const auto bytes = RichTextDocumentSerializer::encode(note.document);
    if (!bytes) {
        // The stored words stay; only the list may still be written.
        postSerializationFailure();
        if (!note.grocery) {
            row.setGroceryJSON(std::nullopt);
        } else {
            row.setGroceryJSON(encodedGrocery(*note.grocery));
            row.setPlainText(row.isLocked() ? QString() : note.grocery->plainText());
        }
        return false;
    }
    writeContent(row, note, *bytes);
    return true;
}

Result<std::optional<QString>> NoteRepository::saveNoteFromLocal(CDNote& row, const Note& note, SaveOrigin origin)
{
    // Encode first: a failure must not leave the old words under a new clock and a dirty flag.
    const auto bytes = RichTextDocumentSerializer::encode(note.document);
    if (!bytes) {
        postSerializationFailure();
        return Error{QStringLiteral("note_document_unencodable"), QStringLiteral("The note's words could not be saved.")};
    }
    const bool wasTombstoned = row.markedAsDeleted();
    const Date now = nowDate();
    row.setTitle(note.title);
    row.setIsArchived(note.isArchived);
    row.setIsPinned(note.isPinned);
    row.setPinOrder(clampedPinOrder(note.pinOrder));
    row.setLastModified(std::max(now, note.lastModified));
    row.setDeletedAt(note.deletedAt);
    row.setSchemaVersion(1);
    row.setNeedsSync(true);
    row.setMarkedAsDeleted(false);
    row.setIsLocked(note.isLocked);
    if (note.folder)
        setFolderFiling(row, note.folder);
    writeContent(row, note, *bytes);
    m_manager.save(origin);
    if (!isRunningUnitTests()) {
        CrashEvent event;
        event.level = CrashLevel::Warning;
        event.message = QStringLiteral("saveNoteFromLocal found an existing row for the id; reused it");
        event.tags = {{QStringLiteral("tev_note_id"), note.id.uuidString()},
                      {QStringLiteral("tev_row_was_tombstoned"), wasTombstoned ? QStringLiteral("true") : QStringLiteral("false")}};
        event.fingerprint = {QStringLiteral("note-save-from-local-existing-row")};
        CrashReporter::shared().capture(std::move(event));
    }
    return row.plainText();
}

bool NoteRepository::writeNoteEdit(CDNote& row, const Note& note, const std::optional<PreparedNoteContent>& prepared,
                                   SaveOrigin origin)
{
    // Encode before touching the row: a failure must leave the old words under their old clock.
    std::optional<QByteArray> bytes = prepared ? std::optional(prepared->documentJSON) : RichTextDocumentSerializer::encode(note.document);
    if (!bytes) {
        postSerializationFailure();
        return false;
    }
    row.setTitle(note.title);
    row.setIsArchived(note.isArchived);
    row.setIsPinned(note.isPinned);
    row.setPinOrder(clampedPinOrder(note.pinOrder));
    row.setLastModified(note.lastModified);
    row.setSchemaVersion(1);
    row.setNeedsSync(true);
    row.setIsLocked(note.isLocked);
    writeContent(row, note, *bytes);
    if (prepared && !note.grocery)
        row.setPlainText(row.isLocked() ? QString() : prepared->plainText);
    m_manager.save(origin);
    return true;
}

Result<Row<CDNote>> NoteRepository::insertNoteRow(const Note& note)
{
    const auto bytes = RichTextDocumentSerializer::encode(note.document);
    if (!bytes) {
        postSerializationFailure();
        return Error{QStringLiteral("note_document_unencodable"), QStringLiteral("The note's words could not be saved.")};
    }
    auto row = context().insert<CDNote>();
    row->setId(note.id);
    row->setTitle(note.title);
    row->setIsArchived(note.isArchived);
    row->setIsPinned(note.isPinned);
    row->setPinOrder(clampedPinOrder(note.pinOrder));
    row->setCreatedAt(note.createdAt);
    row->setLastModified(note.lastModified);
    row->setDeletedAt(note.deletedAt);
    row->setSchemaVersion(1);
    row->setNeedsSync(true);
    row->setMarkedAsDeleted(false);
    row->setIsLocked(note.isLocked);
    setFolderFiling(*row, note.folder);
    writeContent(*row, note, *bytes);
    return row;
}

bool NoteRepository::forkConflictedCopy(const Uuid& noteId, bool groceryListsOnly)
{
    auto row = noteRowIncludingDeleted(noteId).valueOr(nullptr);
    if (!row)
        return false;
    if (groceryListsOnly && !row->groceryJSON())
        return false;
    if (!noteDiffersFromSyncedBaseline(*row))
        return false;
    auto converted = NoteRowSnapshot(*row).toNote();
    if (converted.unreadable)
        reportUndecodableNoteDocumentIfNeeded(*row);
    const Date now = nowDate();
    Note copy = converted.note;
    copy.id = Uuid::create();
    copy.title = conflictedCopyTitle(converted.note.title);
    copy.isPinned = false;
    copy.pinOrder = 0;
    copy.createdAt = now;
    copy.lastModified = now;
    copy.deletedAt.reset();
    auto inserted = insertNoteRow(copy);
    if (!inserted)
        return false;
    if (converted.unreadable) {
        // The copy carries the undecodable words, not the placeholder.
        (*inserted)->setDocumentJSON(row->documentJSON());
        (*inserted)->setPlainText(row->plainText());
    }
    if (const auto& notify = m_manager.saveHooks().noteLocalChange)
        notify();
    return true;
}

} // namespace tev
