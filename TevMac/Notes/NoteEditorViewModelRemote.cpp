#include "TevMac/Notes/NoteEditorViewModel.h"

#include "Platform/Foundation/Clock.h"
#include "TevMac/Notes/NotesStore.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"

namespace tev {

namespace {

bool noteEditorSameTitleAndDocument(const QString& titleA, const RichTextDocument& a, const QString& titleB,
                                    const RichTextDocument& b)
{
    return titleA.trimmed() == titleB.trimmed() && a == b;
}

} // namespace

void NoteEditorViewModel::takeVersion(const QString& title, const RichTextDocument& document)
{
    bumpBackgroundSave();
    cancelPendingSave();
    bumpBackgroundSave();
    replaceContent(title, document);
}

bool NoteEditorViewModel::sameWords(const Note& a, const Note& b)
{
    return noteEditorSameTitleAndDocument(a.title, a.document, b.title, b.document) && a.grocery == b.grocery;
}

bool NoteEditorViewModel::staleRemoteDiffers(const Note& stashed, const QString& baselineTitle,
                                             const RichTextDocument& baselineDocument, const Note& current)
{
    if (stashed.grocery)
        return false;
    if (noteEditorSameTitleAndDocument(stashed.title, stashed.document, baselineTitle, baselineDocument))
        return false;
    if (current.grocery)
        return true;
    return !noteEditorSameTitleAndDocument(current.title, current.document, stashed.title, stashed.document);
}

bool NoteEditorViewModel::remoteMatchesRow(const Note& stashed, const CDNote& row)
{
    auto converted = NoteRowSnapshot(row).toNote();
    if (converted.unreadable) {
        m_store.repository().reportUndecodableNoteDocumentIfNeeded(row);
        return noteContentFingerprint(row.title(), row.documentJSON(), row.groceryJSON()) == noteContentFingerprint(stashed);
    }
    return sameWords(converted.note, stashed);
}

void NoteEditorViewModel::applyRemoteChange()
{
    if (!m_hasSavedInitially || !storeIsCurrent())
        return;
    auto change = m_store.takeRemoteChange(m_noteId);
    if (!change)
        return;
    const Note& stashed = change->note;
    auto r = row();

    if (r && change->serverVersion < r->serverVersion()) {
        auto current = NoteRowSnapshot(*r).toNote();
        if (current.unreadable)
            m_store.repository().reportUndecodableNoteDocumentIfNeeded(*r);
        setIsLocked(current.note.isLocked);
        if (staleRemoteDiffers(stashed, originalTitle(), originalDocument(), current.note)) {
            Note copy = stashed;
            copy.folder = filingForCopy();
            m_store.saveConflictCopy(copy);
            setRemoteUpdateNotice(RemoteUpdateNotice::savedAsCopy);
        }
        return;
    }
    if (stashed.grocery) {
        closeAfterConversionElsewhere((r && r->needsSync()) || hasUnsavedChanges());
        return;
    }
    setIsLocked(stashed.isLocked);
    const bool unreadable = stashed.document.metadata.schemaVersion >= 2;
    if (m_documentLoadFailed) {
        if (!unreadable) {
            const bool copied = saveLocalWordsAsConflictCopy();
            takeVersion(stashed.title, stashed.document);
            setDocumentLoadFailed(false);
            setRemoteUpdateNotice(copied ? RemoteUpdateNotice::savedAsCopy : RemoteUpdateNotice::reloaded);
        }
        return;
    }
    if (noteEditorSameTitleAndDocument(stashed.title, stashed.document, originalTitle(), originalDocument()))
        return;
    const bool unsyncedRow = r && r->needsSync() && !remoteMatchesRow(stashed, *r);
    if (unreadable && hasUnsavedChanges()) {
        const bool copied = saveLocalWordsAsConflictCopy();
        takeVersion(stashed.title, stashed.document);
        setDocumentLoadFailed(true);
        setRemoteUpdateNotice(copied ? RemoteUpdateNotice::savedAsCopy : RemoteUpdateNotice::reloaded);
    } else if (hasUnsavedChanges() || unsyncedRow) {
        Note copy = stashed;
        copy.folder = filingForCopy();
        m_store.saveConflictCopy(copy);
        scheduleSave();
        setRemoteUpdateNotice(RemoteUpdateNotice::savedAsCopy);
    } else {
        takeVersion(stashed.title, stashed.document);
        setDocumentLoadFailed(unreadable);
        setRemoteUpdateNotice(RemoteUpdateNotice::reloaded);
    }
}

bool NoteEditorViewModel::saveLocalWordsAsConflictCopy()
{
    if (!hasUnsavedChanges() || !hasWords())
        return false;
    auto r = row();
    Note note;
    note.id = m_noteId;
    note.title = title().trimmed();
    note.document = document();
    note.createdAt = m_createdAt;
    note.lastModified = Clock::current().now();
    note.isLocked = m_isLocked || (r && r->isLocked()) || m_lockBeingSet.value_or(false);
    note.folder = filingForCopy();
    m_store.saveConflictCopy(note);
    return true;
}

bool NoteEditorViewModel::storedDocumentBecameUnreadable()
{
    auto r = row();
    if (!r)
        return false;
    const auto bytes = r->documentJSON();
    if (!bytes || bytes == m_readableStoredDocument)
        return false;
    if (!RichTextDocumentSerializer::decode(*bytes)) {
        m_store.repository().reportUndecodableNoteDocumentIfNeeded(*r);
        return true;
    }
    m_readableStoredDocument = bytes;
    return false;
}

void NoteEditorViewModel::handleUnreadableStoredDocument()
{
    applyRemoteChange();
    if (m_documentLoadFailed || m_didCompleteTerminalAction)
        return;
    auto r = row();
    if (r && r->groceryJSON()) {
        closeAfterConversionElsewhere(true);
        return;
    }
    const bool copied = saveLocalWordsAsConflictCopy();
    bumpBackgroundSave();
    cancelPendingSave();
    // An unread document shows as empty and failed, as one that does not decode.
    const auto stored = m_store.repository().noteDocument(m_noteId).valueOr(
        DecodedNoteDocument{RichTextDocument::empty(), true});
    const QString storedTitle = r && r->title() ? *r->title() : title();
    bumpBackgroundSave();
    replaceContent(storedTitle, stored.document);
    setDocumentLoadFailed(true);
    setRemoteUpdateNotice(copied ? RemoteUpdateNotice::savedAsCopy : RemoteUpdateNotice::reloaded);
}

void NoteEditorViewModel::closeAfterConversionElsewhere(bool keepingWords)
{
    if (m_didCompleteTerminalAction || !storeIsCurrent())
        return;
    bumpBackgroundSave();
    cancelPendingSave();
    if (keepingWords && hasWords()) {
        auto r = row();
        Note copy;
        copy.id = m_noteId;
        copy.title = title().trimmed();
        copy.document = document();
        copy.isArchived = r ? r->isArchived() : m_isArchived;
        copy.createdAt = m_createdAt;
        copy.lastModified = Clock::current().now();
        copy.isLocked = r ? r->isLocked() : m_isLocked;
        copy.folder = filingForCopy();
        m_store.saveConflictCopy(copy);
    }
    m_didCompleteTerminalAction = true;
    setConvertedExternally(true);
}

void NoteEditorViewModel::rescueIfDeletedElsewhere()
{
    if (!storeIsCurrent() || !m_hasSavedInitially || !hasWords() || m_didRescueForExternalDelete)
        return;
    if (m_store.wasDeletedLocally(m_noteId)) {
        // The person deleted the note for good here: finish without bringing the words back.
        bumpBackgroundSave();
        cancelPendingSave();
        m_didCompleteTerminalAction = true;
        return;
    }
    // A row that cannot be read is not known to be gone: no copy is made under a new id.
    const auto lookup = rowLookup();
    if (!lookup)
        return;
    const bool deletedWhileDirty = m_store.takeDeletedWhileDirty(m_noteId);
    flushEditor();
    bumpBackgroundSave();
    cancelPendingSave();
    if (!deletedWhileDirty && !hasUnsavedChanges())
        return;
    const auto& r = lookup.value();
    Note rescued;
    rescued.id = Uuid::create();
    rescued.title = title().trimmed();
    rescued.document = document();
    rescued.createdAt = m_createdAt;
    rescued.lastModified = Clock::current().now();
    rescued.isLocked = r ? r->isLocked() : m_isLocked;
    rescued.folder = filingForCopy();
    m_store.createNote(rescued, false, false, std::nullopt);
    m_didRescueForExternalDelete = true;
}

bool NoteEditorViewModel::applyRestoredVersion(const QString& title, const RichTextDocument& document)
{
    if (m_didRescueForExternalDelete || m_didCompleteTerminalAction)
        return false;
    RichTextDocument restored;
    restored.blocks = document.blocks;
    restored.metadata.schemaVersion = document.metadata.schemaVersion;
    restored.metadata.sortCheckedItems = this->document().metadata.sortCheckedItems;
    takeVersion(title, restored);
    if (!writeToStore(title.trimmed(), false, std::nullopt))
        return false; // the restored words stay in the editor, unsaved
    setRemoteUpdateNotice(RemoteUpdateNotice::restored);
    return true;
}

} // namespace tev
