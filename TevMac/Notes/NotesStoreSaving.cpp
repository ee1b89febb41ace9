#include "TevMac/Notes/NotesStore.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevMac/Models/GroceryLogic.h"

#include <algorithm>

namespace tev {

namespace {

SaveOrigin notesSaveOrigin(bool suppressSync)
{
    return suppressSync ? SaveOrigin::localHeld : SaveOrigin::local;
}

std::optional<qsizetype> notesIndexOf(const std::vector<NoteListItem>& rows, const Uuid& id)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&](const NoteListItem& r) { return r.id == id; });
    return it == rows.end() ? std::nullopt : std::optional<qsizetype>(it - rows.begin());
}

} // namespace

void NotesStore::writeSearchEntry(const Uuid& id, const QString& title, const std::optional<QString>& plainText)
{
    if (!m_searchIndex)
        return;
    // A locked note keeps no plain text: it is found by its title alone.
    const QString raw = plainText && !plainText->isEmpty() ? title + QLatin1Char(' ') + *plainText : title;
    m_searchIndex->insert(id, SearchEntry{raw, NoteSearchText::searchFolded(raw)});
}

void NotesStore::removeSearchEntry(const Uuid& id)
{
    if (m_searchIndex)
        m_searchIndex->remove(id);
}

bool NotesStore::createNote(const Note& note, bool suppressSync, bool recordCreation, std::optional<double> seconds)
{
    std::optional<QString> plainText;
    // A lookup that failed writes nothing: a new row under the same id would be a second copy.
    const auto found = m_repository.noteRowIncludingDeleted(note.id);
    if (!m_failedReads.check(QStringLiteral("notes.noteRow"), found))
        return false;
    if (const auto& existing = found.value()) {
        auto written = m_repository.saveNoteFromLocal(*existing, note, notesSaveOrigin(suppressSync));
        if (!written)
            return false;
        plainText = *written;
    } else {
        auto inserted = m_repository.insertNoteRow(note);
        if (!inserted)
            return false;
        manager().save(notesSaveOrigin(suppressSync));
        plainText = (*inserted)->plainText();
    }
    m_deletedLocally.remove(note.id);

    if (recordCreation && !isRunningUnitTests()) {
        QVariantMap properties{{QStringLiteral("kind"), QStringLiteral("note")}};
        if (seconds)
            properties.insert(QStringLiteral("seconds"), *seconds);
        Analytics::shared().capture(QStringLiteral("note_created"), properties);
    }

    const NoteListItem row = NoteListItem::from(note);
    if (note.isArchived) {
        std::vector<NoteListItem> rows = m_archivedNotes;
        rows.insert(rows.begin() + titleInsertionIndex(row.title, rows), row);
        writeList(List::archived, std::move(rows), true);
    } else if (note.isPinned) {
        std::vector<NoteListItem> rows = m_pinnedNotes;
        rows.push_back(row);
        sortByPinnedOrder(rows);
        writeList(List::pinned, std::move(rows), true);
    } else {
        std::vector<NoteListItem> rows = m_notes;
        rows.insert(rows.begin() + titleInsertionIndex(row.title, rows), row);
        writeList(List::notes, std::move(rows), true);
    }
    writeSearchEntry(note.id, note.title, plainText);
    askWidgetsToUpdate();
    return true;
}

bool NotesStore::save(const Note& note, bool suppressSync, Row<CDNote> row, const std::optional<PreparedDocument>& prepared)
{
    if (row && row->markedAsDeleted())
        return false;
    if (!row) {
        // Failed or missing, nothing is written and the editor keeps its words unsaved.
        const auto found = m_repository.noteRow(note.id);
        if (!m_failedReads.check(QStringLiteral("notes.noteRow"), found))
            return false;
        row = found.value();
    }
    if (!row)
        return false;

    std::optional<QString> oldTitle;
    if (auto item = pinnedItem(note.id))
        oldTitle = item->title;
    else if (auto active = activeItem(note.id))
        oldTitle = active->title;
    else if (auto archived = archivedItem(note.id))
        oldTitle = archived->title;
    else if (auto i = notesIndexOf(m_trashedNotes, note.id))
        oldTitle = m_trashedNotes[size_t(*i)].title;

    if (!m_repository.writeNoteEdit(*row, note, prepared, notesSaveOrigin(suppressSync)))
        return false;

    NoteListItem item = NoteListItem::from(note);
    item.folderId = row->folderId();

    if (!note.deletedAt && note.isArchived) {
        removeRow(note.id, List::pinned);
        removeRow(note.id, List::notes);
        if (auto i = notesIndexOf(m_archivedNotes, note.id))
            replaceRow(*i, item, List::archived);
    } else if (!note.deletedAt && note.isPinned) {
        removeRow(note.id, List::notes);
        auto i = notesIndexOf(m_pinnedNotes, note.id);
        if (i && m_pinnedNotes[size_t(*i)].pinOrder == item.pinOrder) {
            replaceRow(*i, item, List::pinned);
        } else {
            std::vector<NoteListItem> rows = m_pinnedNotes;
            std::erase_if(rows, [&](const NoteListItem& r) { return r.id == note.id; });
            writeList(List::pinned, rows, true);
            rows.push_back(item);
            writeList(List::pinned, rows, true);
            sortByPinnedOrder(rows);
            setPinnedNotes(std::move(rows));
        }
    } else if (!note.deletedAt) {
        removeRow(note.id, List::pinned);
        upsertRow(item, List::notes);
    } else {
        removeRow(note.id, List::pinned);
        removeRow(note.id, List::notes);
        if (auto i = notesIndexOf(m_trashedNotes, note.id))
            replaceRow(*i, item, List::trashed);
    }

    QHash<Uuid, Date> lagging = m_laggingLastModified;
    lagging.insert(note.id, item.lastModified);
    setLaggingLastModified(std::move(lagging));

    writeSearchEntry(note.id, note.title, row->plainText());
    if (!oldTitle || *oldTitle != note.title)
        askWidgetsToUpdate();
    return true;
}

void NotesStore::saveConflictCopy(const Note& note)
{
    const Date now = Clock::current().now();
    Note copy = note;
    copy.id = Uuid::create();
    copy.title = conflictedCopyTitle(note.title);
    copy.isPinned = false;
    copy.pinOrder = 0;
    copy.createdAt = now;
    copy.lastModified = now;
    copy.deletedAt.reset();
    if (!createNote(copy, false, false, std::nullopt))
        return;
    if (m_hooks.conflictCopy)
        m_hooks.conflictCopy(note.id, copy.id);
}

bool NotesStore::convertToGroceryList(const Uuid& id)
{
    auto row = m_repository.noteRow(id).valueOr(nullptr);
    if (!row)
        return false;
    auto converted = NoteRowSnapshot(*row).toNote();
    if (converted.unreadable) {
        m_repository.reportUndecodableNoteDocumentIfNeeded(*row);
        return false;
    }
    Note note = converted.note;
    if (note.grocery)
        return false;
    const Date now = Clock::current().now();
    note.grocery = GroceryDocument{GroceryLogic::items(note.document, now)};
    note.document = RichTextDocument::empty();
    if (note.title.trimmed().isEmpty())
        note.title = GroceryDocument::defaultTitle();
    note.lastModified = now;
    return save(note, false);
}

// ---- Open-editor registry ----

void NotesStore::registerOpenEditor(const Uuid& id)
{
    m_openEditorCounts[id] = m_openEditorCounts.value(id, 0) + 1;
}

void NotesStore::unregisterOpenEditor(const Uuid& id)
{
    const int count = m_openEditorCounts.value(id, 1);
    if (count <= 1) {
        m_openEditorCounts.remove(id);
        m_pendingRemoteChanges.remove(id);
        m_deletedWhileDirty.remove(id);
        m_deletedLocally.remove(id);
    } else {
        m_openEditorCounts[id] = count - 1;
    }
}

bool NotesStore::isOpenInEditor(const Uuid& id) const
{
    return m_openEditorCounts.value(id, 0) > 0;
}

void NotesStore::stashRemoteChange(const Uuid& id, const Note& note, qint32 serverVersion)
{
    m_pendingRemoteChanges.insert(id, OpenNoteRemoteChange{note, serverVersion});
    ++m_remoteChangeStashCount;
}

std::optional<NotesStore::OpenNoteRemoteChange> NotesStore::takeRemoteChange(const Uuid& id)
{
    auto it = m_pendingRemoteChanges.find(id);
    if (it == m_pendingRemoteChanges.end())
        return std::nullopt;
    OpenNoteRemoteChange change = std::move(*it);
    m_pendingRemoteChanges.erase(it);
    return change;
}

void NotesStore::noteRemovedBySync(const Uuid& id)
{
    if (m_openEditorCounts.value(id, 0) < 1)
        return;
    auto row = m_repository.noteRowIncludingDeleted(id).valueOr(nullptr);
    if (!row)
        return;
    if (m_repository.noteDiffersFromSyncedBaseline(*row))
        m_deletedWhileDirty.insert(id);
    else
        m_deletedWhileDirty.remove(id);
}

bool NotesStore::takeDeletedWhileDirty(const Uuid& id)
{
    return m_deletedWhileDirty.remove(id);
}

} // namespace tev
