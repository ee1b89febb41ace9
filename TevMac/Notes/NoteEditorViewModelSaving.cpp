#include "TevMac/Notes/NoteEditorViewModel.h"

#include "Platform/Async/RunDetached.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Notes/NotesStore.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"

namespace tev {

void NoteEditorViewModel::cancelPendingSave()
{
    bumpBackgroundSave();
    RichTextDocumentEditorBase::cancelPendingSave();
}

void NoteEditorViewModel::saveAtOnce()
{
    flushEditor();
    bumpBackgroundSave();
    cancelPendingSave();
    flushSave();
}

void NoteEditorViewModel::persist()
{
    if (!storeIsCurrent() || m_didRescueForExternalDelete || m_didCompleteTerminalAction || m_documentLoadFailed)
        return;
    if (m_hasSavedInitially && storedDocumentBecameUnreadable()) {
        handleUnreadableStoredDocument();
        return;
    }
    if (hasWords()) {
        if (!hasUnsavedChanges() && m_hasSavedInitially)
            return;
        const QString trimmed = title().trimmed();
        if (!isFlushSave() && m_hasSavedInitially)
            saveInBackground(trimmed);
        else
            (void)writeToStore(trimmed, true, std::nullopt);
        return;
    }
    // An emptied note is abandoned only when its editor closes.
    if (!m_hasSavedInitially || !isDismissing())
        return;
    auto r = row();
    std::optional<Note> stored;
    if (r) {
        auto converted = NoteRowSnapshot(*r).toNote();
        if (converted.unreadable)
            m_store.repository().reportUndecodableNoteDocumentIfNeeded(*r);
        stored = converted.note;
    }
    if (stored && stored->deletedAt) {
        m_didCompleteTerminalAction = true;
    } else if (stored && (!stored->title.trimmed().isEmpty() || stored->document.hasContent())) {
        m_store.moveNoteToRecentlyDeleted(m_noteId);
        m_didCompleteTerminalAction = true;
    } else {
        m_store.deletePermanently(m_noteId);
        setHasSavedInitially(false);
    }
}

void NoteEditorViewModel::saveInBackground(const QString& title)
{
    bumpBackgroundSave();
    runBackgroundSave(QPointer<NoteEditorViewModel>(this), m_backgroundSaveGeneration, title, document());
}

QCoro::Task<> NoteEditorViewModel::runBackgroundSave(QPointer<NoteEditorViewModel> self, quint64 generation,
                                                     QString title, RichTextDocument snapshot)
{
    auto encode = [snapshot]() -> std::optional<PreparedSave> {
        auto bytes = RichTextDocumentSerializer::encode(snapshot);
        if (!bytes)
            return std::nullopt;
        return PreparedSave{snapshot, *bytes, snapshot.plainText()};
    };
    auto encoding = runDetached(std::move(encode));
    std::optional<PreparedSave> prepared = co_await std::move(encoding);
    if (!self || self->m_backgroundSaveGeneration != generation || self->isReadOnly() || !self->storeIsCurrent()
        || self->m_didRescueForExternalDelete || self->m_didCompleteTerminalAction || self->m_documentLoadFailed)
        co_return;
    if (prepared)
        self->writeToStore(title, true, prepared);
    else
        self->writeToStore(self->title().trimmed(), true, std::nullopt);
}

bool NoteEditorViewModel::writeToStore(const QString& title, bool suppressingSyncRequest,
                                       const std::optional<PreparedSave>& prepared)
{
    if (!prepared)
        bumpBackgroundSave();
    if (!storeIsCurrent())
        return false;
    bool archived = m_isArchived;
    bool pinned = m_isPinned;
    qint64 pinOrder = m_pinOrder;
    bool locked = false;
    std::optional<Date> deletedAt;
    auto r = m_hasSavedInitially ? row() : Row<CDNote>();
    if (r) {
        if (r->groceryJSON()) {
            closeAfterConversionElsewhere(true);
            return false;
        }
        archived = r->isArchived();
        pinned = r->isPinned();
        pinOrder = r->pinOrder();
        locked = r->isLocked();
        deletedAt = r->deletedAt();
    }
    Note note;
    note.id = m_noteId;
    note.title = title;
    note.document = prepared ? prepared->snapshot : document();
    note.isArchived = archived;
    note.isPinned = pinned;
    note.pinOrder = pinOrder;
    note.createdAt = m_createdAt;
    note.lastModified = Clock::current().now();
    note.deletedAt = deletedAt;
    note.isLocked = locked;
    if (!m_hasSavedInitially && m_newNoteFolderId)
        note.folder = NoteFiling{m_newNoteFolderId, m_createdAt.roundedDownToSecond()};

    if (m_hasSavedInitially) {
        std::optional<NotesStore::PreparedDocument> bytes;
        if (prepared)
            bytes = NotesStore::PreparedDocument{prepared->documentJSON, prepared->plainText};
        // Words that did not reach the row stay unsaved: the next save, a flush or a rescue
        // still has them.
        if (!m_store.save(note, suppressingSyncRequest, r, bytes))
            return false;
        if (auto now = row())
            m_readableStoredDocument = now->documentJSON();
        if (!m_isNewNote)
            m_wordsChangedThisSitting = true;
    } else {
        const std::optional<double> seconds = m_isNewNote ? m_createVisit.recordMade() : std::nullopt;
        if (!m_store.createNote(note, suppressingSyncRequest, true, seconds))
            return false;
        setHasSavedInitially(true);
        registerAsOpenEditor();
        if (auto now = row())
            m_readableStoredDocument = now->documentJSON();
    }
    setDocumentLoadFailed(false);
    if (prepared)
        setSavedBaseline(title, prepared->snapshot);
    else
        markSaved();
    return true;
}

void NoteEditorViewModel::flushNow()
{
    saveAtOnce();
    pokeSyncIfRowNeedsIt();
}

} // namespace tev
