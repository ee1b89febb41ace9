#include "TevMac/Notes/NoteEditorViewModel.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Notes/NotesStore.h"

#include <QCoreApplication>

namespace tev {

using namespace std::chrono_literals;

namespace {

constexpr auto noteDebounce = 2s;
constexpr auto syncHeartbeatInterval = 60s;

NotesStore& noteEditorStore(NotesStore* store)
{
    return store ? *store : NotesStore::shared();
}

} // namespace

NoteEditorViewModel::NoteEditorViewModel(NotesStore* store, SleepClock& clock, const QString& title,
                                         const DecodedNoteDocument& opened)
    : RichTextDocumentEditorBase(title, opened.document, false, noteDebounce, clock), m_store(noteEditorStore(store)),
      m_storeAlive(&m_store), m_documentLoadFailed(opened.unreadable),
      m_storeGeneration(m_store.manager().localStoreGeneration()), m_editorEpoch(m_store.editorEpoch())
{
}

NoteEditorViewModel::NoteEditorViewModel(const NoteListItem& item, NotesStore* store, SleepClock& clock)
    // A document that cannot be read opens as one that does not decode: shown as failed, never saved over.
    : NoteEditorViewModel(store, clock, item.title,
                          noteEditorStore(store).repository().noteDocument(item.id).valueOr(
                              DecodedNoteDocument{RichTextDocument::empty(), true}))
{
    m_noteId = item.id;
    m_createdAt = item.createdAt;
    m_isArchived = item.isArchived;
    m_isPinned = item.isPinned;
    m_pinOrder = item.pinOrder;
    m_isLocked = item.isLocked;
    m_openedInFolderId = item.folderId;
    m_hasSavedInitially = true;
    if (!m_documentLoadFailed) {
        if (auto live = m_store.repository().noteRow(item.id).valueOr(nullptr))
            m_readableStoredDocument = live->documentJSON();
    }
    observeTermination();
}

NoteEditorViewModel::NoteEditorViewModel(const Uuid& newNoteId, const std::optional<Uuid>& folderId, NotesStore* store,
                                         SleepClock& clock)
    : NoteEditorViewModel(store, clock, QString(), DecodedNoteDocument{RichTextDocument::empty(), false})
{
    m_noteId = newNoteId;
    m_isNewNote = true;
    m_createdAt = Clock::current().now();
    m_newNoteFolderId = folderId;
    observeTermination();
}

NoteEditorViewModel::~NoteEditorViewModel()
{
    if (m_heartbeat)
        m_heartbeat->cancel();
    if (!m_storeAlive || m_editorEpoch != m_store.editorEpoch())
        return;
    const Uuid id = m_noteId;
    NotesStore* store = &m_store;
    if (m_isRegisteredAsOpenEditor)
        QMetaObject::invokeMethod(store, [store, id] { store->unregisterOpenEditor(id); }, Qt::QueuedConnection);
    if (m_isListeningForLock) {
        const Uuid token = m_lockListenerToken;
        QMetaObject::invokeMethod(store, [store, id, token] { store->removeLockListener(id, token); }, Qt::QueuedConnection);
    }
}

// ---- Observable writes ----

void NoteEditorViewModel::setShowingDeleteConfirmation(bool value)
{
    if (m_showingDeleteConfirmation == value)
        return;
    m_showingDeleteConfirmation = value;
    emit showingDeleteConfirmationChanged();
}

void NoteEditorViewModel::setRemoteUpdateNotice(std::optional<RemoteUpdateNotice> notice)
{
    if (m_remoteUpdateNotice == notice)
        return;
    m_remoteUpdateNotice = notice;
    emit remoteUpdateNoticeChanged();
}

void NoteEditorViewModel::setIsLocked(bool value)
{
    if (m_isLocked == value)
        return;
    m_isLocked = value;
    emit isLockedChanged();
}

void NoteEditorViewModel::setConvertedExternally(bool value)
{
    if (m_convertedExternally == value)
        return;
    m_convertedExternally = value;
    emit convertedExternallyChanged();
}

void NoteEditorViewModel::setHasSavedInitially(bool value)
{
    if (m_hasSavedInitially == value)
        return;
    m_hasSavedInitially = value;
    emit hasSavedInitiallyChanged();
}

void NoteEditorViewModel::setDocumentLoadFailed(bool value)
{
    if (m_documentLoadFailed == value)
        return;
    m_documentLoadFailed = value;
    emit documentLoadFailedChanged();
}

// ---- Helpers ----

bool NoteEditorViewModel::storeIsCurrent() const
{
    return m_storeGeneration == m_store.manager().localStoreGeneration() && m_editorEpoch == m_store.editorEpoch();
}

Row<CDNote> NoteEditorViewModel::row() const
{
    // Null for a row that is gone or cannot be read; the writes look the row up again and
    // write nothing on a failed read, and a rescue asks `rowLookup`, which tells them apart.
    return rowLookup().valueOr(nullptr);
}

Result<Row<CDNote>> NoteEditorViewModel::rowLookup() const
{
    return m_store.repository().noteRowIncludingDeleted(m_noteId);
}

void NoteEditorViewModel::flushEditor()
{
    if (flushPendingEditorChanges)
        flushPendingEditorChanges();
}

void NoteEditorViewModel::pokeSyncIfRowNeedsIt()
{
    if (!storeIsCurrent())
        return;
    auto r = row();
    if (!r || !r->needsSync())
        return;
    if (const auto& notify = m_store.manager().saveHooks().noteLocalChange)
        notify();
}

void NoteEditorViewModel::registerAsOpenEditor()
{
    if (m_isRegisteredAsOpenEditor || !storeIsCurrent())
        return;
    m_store.registerOpenEditor(m_noteId);
    m_isRegisteredAsOpenEditor = true;
}

void NoteEditorViewModel::observeTermination()
{
    if (auto* app = QCoreApplication::instance()) {
        QPointer<NoteEditorViewModel> self(this);
        connect(app, &QCoreApplication::aboutToQuit, this, [self] {
            if (self)
                self->dismiss();
        });
    }
}

// ---- Opening and closing ----

void NoteEditorViewModel::activate()
{
    resetDismissal();
    if (m_hasSavedInitially)
        registerAsOpenEditor();
    if (!m_isListeningForLock && storeIsCurrent()) {
        QPointer<NoteEditorViewModel> self(this);
        m_store.addLockListener(m_noteId, m_lockListenerToken, [self](bool locked) {
            if (self)
                self->setIsLocked(locked);
        });
        m_isListeningForLock = true;
    }
    if (m_hasSavedInitially) {
        if (auto r = row())
            setIsLocked(r->isLocked());
    }
    if (!m_heartbeat)
        startSyncHeartbeat();
}

void NoteEditorViewModel::startSyncHeartbeat()
{
    CancellationToken token;
    m_heartbeat = token;
    runHeartbeat(QPointer<NoteEditorViewModel>(this), &clock(), token);
}

QCoro::Task<> NoteEditorViewModel::runHeartbeat(QPointer<NoteEditorViewModel> self, SleepClock* clock,
                                                CancellationToken token)
{
    for (;;) {
        if (token.isCancelled())
            co_return;
        auto sleeping = clock->sleep(syncHeartbeatInterval, token);
        co_await std::move(sleeping);
        if (token.isCancelled() || !self)
            co_return;
        self->pokeSyncIfRowNeedsIt();
    }
}

void NoteEditorViewModel::dismiss()
{
    if (m_heartbeat) {
        m_heartbeat->cancel();
        m_heartbeat.reset();
    }
    const auto lookup = rowLookup();
    const bool rowGone = lookup && !lookup.value();
    if (!m_didCompleteTerminalAction && !(m_hasSavedInitially && rowGone)) {
        flushEditor();
        applyRemoteChange();
    }
    RichTextDocumentEditorBase::dismiss();
    if (storeIsCurrent()) {
        if (m_isNewNote)
            m_createVisit.finish(hasWords());
        if (m_wordsChangedThisSitting) {
            m_wordsChangedThisSitting = false;
            if (!isRunningUnitTests())
                Analytics::shared().capture(QStringLiteral("item_edited"), {{QStringLiteral("kind"), QStringLiteral("note")},
                                                                            {QStringLiteral("change"), QStringLiteral("content")}});
        }
    }
    if (m_isRegisteredAsOpenEditor) {
        // After a discard the registry was emptied; a count made since belongs to a newer editor.
        if (m_editorEpoch == m_store.editorEpoch())
            m_store.unregisterOpenEditor(m_noteId);
        m_isRegisteredAsOpenEditor = false;
    }
    pokeSyncIfRowNeedsIt();
}

bool NoteEditorViewModel::hasWords() const
{
    return !title().trimmed().isEmpty() || documentHasContent();
}

NoteEditorViewModel::NoteDetails NoteEditorViewModel::noteDetails()
{
    NoteDetails details;
    auto r = row();
    details.createdAt = r && r->createdAt() ? *r->createdAt() : m_createdAt;
    details.lastEditedAt = r && r->lastModified() ? *r->lastModified() : m_createdAt;
    details.wordCount = wordCount();
    details.characterCount = int(document().plainText().size());
    details.isLocked = r ? r->isLocked() : m_isLocked;
    if (r && m_store.encryption() && m_store.encryption()->hasMEK())
        details.isSynced = !r->needsSync();
    return details;
}

std::optional<NoteFiling> NoteEditorViewModel::filingForCopy()
{
    if (auto r = row()) {
        if (!r->folderSetAt())
            return std::nullopt;
        return NoteRepository::folderFiling(*r);
    }
    const auto folder = m_openedInFolderId ? m_openedInFolderId : m_newNoteFolderId;
    if (!folder)
        return std::nullopt;
    return NoteFiling{folder, Clock::current().now().roundedDownToSecond()};
}

} // namespace tev
