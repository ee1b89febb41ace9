#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Editor/RichTextDocumentEditorBase.h"
#include "TevMac/Models/Note.h"
#include "TevMac/Models/NoteFiling.h"
#include "TevMac/Models/NoteListItem.h"
#include "TevMac/Notes/NoteCreateVisit.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/NoteRepository.h"

#include <optional>

namespace tev {

class NotesStore;

// The model behind one open note editor. Writes go through the notes store; while open it
// is registered there so that sync stashes pulled versions for it instead of overwriting the
// note, and it settles those (and conversions, unreadable documents and deletions made
// elsewhere) without losing words. An editor made before the store was replaced, or before
// the store discarded its open editors (sign-out, another planner), writes nothing.
class NoteEditorViewModel : public RichTextDocumentEditorBase {
    Q_OBJECT
public:
    enum class RemoteUpdateNotice { reloaded, savedAsCopy, restored };

    struct NoteDetails {
        Date createdAt;
        Date lastEditedAt;
        int wordCount = 0;
        int characterCount = 0;
        bool isLocked = false;
        std::optional<bool> isSynced;
    };

    struct PreparedSave {
        RichTextDocument snapshot;
        QByteArray documentJSON;
        QString plainText;
    };

    // An existing note, from its list row. No store: the shared one.
    explicit NoteEditorViewModel(const NoteListItem& item, NotesStore* store = nullptr,
                                 SleepClock& clock = defaultSleepClock());
    // A new note under a caller-chosen id.
    NoteEditorViewModel(const Uuid& newNoteId, const std::optional<Uuid>& folderId, NotesStore* store = nullptr,
                        SleepClock& clock = defaultSleepClock());
    ~NoteEditorViewModel() override;

    // ---- Observable state ----
    bool showingDeleteConfirmation() const { return m_showingDeleteConfirmation; }
    void setShowingDeleteConfirmation(bool value);
    bool isLocked() const { return m_isLocked; }
    std::optional<RemoteUpdateNotice> remoteUpdateNotice() const { return m_remoteUpdateNotice; }
    void setRemoteUpdateNotice(std::optional<RemoteUpdateNotice> notice);
    bool convertedExternally() const { return m_convertedExternally; }
    bool hasSavedInitially() const { return m_hasSavedInitially; }
    bool documentLoadFailed() const { return m_documentLoadFailed; }

    const Uuid& noteId() const { return m_noteId; }
    bool isNewNote() const { return m_isNewNote; }
    Date createdAt() const { return m_createdAt; }
    bool didCompleteTerminalAction() const { return m_didCompleteTerminalAction; }
    bool didRescueForExternalDelete() const { return m_didRescueForExternalDelete; }
    bool isRegisteredAsOpenEditor() const { return m_isRegisteredAsOpenEditor; }
    bool isHeartbeatRunning() const { return m_heartbeat.has_value(); }
    NoteCreateVisit& createVisit() { return m_createVisit; }

    // ---- Opening and closing ----
    void activate();
    void dismiss() override;
    bool hasWords() const;
    NoteDetails noteDetails();
    std::optional<NoteFiling> filingForCopy();

    // ---- Changes from elsewhere ----
    void applyRemoteChange();
    void handleUnreadableStoredDocument();
    bool storedDocumentBecameUnreadable();
    void closeAfterConversionElsewhere(bool keepingWords);
    bool saveLocalWordsAsConflictCopy();
    void rescueIfDeletedElsewhere();
    // Whether the restored version was written (an editor past its end, or a store that
    // refused the write, changes nothing and keeps the words unsaved).
    bool applyRestoredVersion(const QString& title, const RichTextDocument& document);
    static bool staleRemoteDiffers(const Note& stashed, const QString& baselineTitle, const RichTextDocument& baselineDocument,
                                   const Note& current);
    bool remoteMatchesRow(const Note& stashed, const CDNote& row);
    static bool sameWords(const Note& a, const Note& b);

    // ---- Lock and grocery list ----
    void toggleLock();
    bool convertToGroceryList();

    // ---- Saving ----
    void persist() override;
    void cancelPendingSave() override;
    void flushNow();
    void saveInBackground(const QString& title);
    // Whether the words reached the row.
    bool writeToStore(const QString& title, bool suppressingSyncRequest, const std::optional<PreparedSave>& prepared);
    quint64 backgroundSaveGeneration() const { return m_backgroundSaveGeneration; }

signals:
    void showingDeleteConfirmationChanged();
    void isLockedChanged();
    void remoteUpdateNoticeChanged();
    void convertedExternallyChanged();
    void hasSavedInitiallyChanged();
    void documentLoadFailedChanged();

private:
    NoteEditorViewModel(NotesStore* store, SleepClock& clock, const QString& title, const DecodedNoteDocument& opened);
    // The store this model was made for is still the one in use.
    bool storeIsCurrent() const;
    Row<CDNote> row() const;
    Result<Row<CDNote>> rowLookup() const;
    void flushEditor();
    // Flush, drop background saves and the pending save, then save at once as a flush.
    void saveAtOnce();
    void takeVersion(const QString& title, const RichTextDocument& document);
    void bumpBackgroundSave() { ++m_backgroundSaveGeneration; }
    void registerAsOpenEditor();
    void observeTermination();
    void startSyncHeartbeat();
    void pokeSyncIfRowNeedsIt();
    void setIsLocked(bool value);
    void setConvertedExternally(bool value);
    void setHasSavedInitially(bool value);
    void setDocumentLoadFailed(bool value);
    static QCoro::Task<> runHeartbeat(QPointer<NoteEditorViewModel> self, SleepClock* clock, CancellationToken token);
    static QCoro::Task<> runBackgroundSave(QPointer<NoteEditorViewModel> self, quint64 generation, QString title,
                                           RichTextDocument snapshot);

    NotesStore& m_store;
    // The store may go before a model left over from it (the services torn down first).
    QPointer<NotesStore> m_storeAlive;
    bool m_showingDeleteConfirmation = false;
    bool m_isLocked = false;
    std::optional<RemoteUpdateNotice> m_remoteUpdateNotice;
    bool m_convertedExternally = false;
    Uuid m_noteId;
    bool m_isNewNote = false;
    Date m_createdAt;
    bool m_isArchived = false;
    bool m_isPinned = false;
    qint64 m_pinOrder = 0;
    std::optional<Uuid> m_newNoteFolderId;
    std::optional<Uuid> m_openedInFolderId;
    bool m_hasSavedInitially = false;
    NoteCreateVisit m_createVisit{QStringLiteral("note")};
    bool m_wordsChangedThisSitting = false;
    bool m_didRescueForExternalDelete = false;
    bool m_documentLoadFailed = false;
    std::optional<QByteArray> m_readableStoredDocument;
    bool m_didCompleteTerminalAction = false;
    qint64 m_storeGeneration = 0;
    qint64 m_editorEpoch = 0;
    bool m_isRegisteredAsOpenEditor = false;
    Uuid m_lockListenerToken = Uuid::create();
    bool m_isListeningForLock = false;
    std::optional<CancellationToken> m_heartbeat;
    quint64 m_backgroundSaveGeneration = 0;
    std::optional<bool> m_lockBeingSet;
};

} // namespace tev
