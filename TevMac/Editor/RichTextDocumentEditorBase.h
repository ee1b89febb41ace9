#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SleepClock.h"
#include "TevMac/Editor/RichTextDocumentEditor.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <chrono>
#include <functional>
#include <optional>

namespace tev {

// The controller behind a rich-text editor: owns title and document, publishes the
// editing state at the caret, runs the block commands and saves after a pause (at most
// `maxPersistWait` after the previous save while typing goes on), on flush requests and
// on dismissal. `persist()` is empty here; subclasses write title and document.
// Main thread only. Observable properties notify only when their value changes.
class RichTextDocumentEditorBase : public QObject, public RichTextDocumentEditor {
    Q_OBJECT
public:
    using Duration = SleepClock::Duration;
    static constexpr Duration maxPersistWait = std::chrono::seconds(5);

    RichTextDocumentEditorBase(QString title, RichTextDocument document, bool isReadOnly, Duration debounceInterval,
                               SleepClock& clock = defaultSleepClock(), QObject* parent = nullptr);
    ~RichTextDocumentEditorBase() override;

    // ---- State
    QString title() const override { return m_title; }
    void setTitle(const QString& title) override;
    const RichTextDocument& document() const override { return m_document; }
    // Every assignment marks the word count stale and refreshes the document flags.
    void setDocument(const RichTextDocument& document) override;

    bool hasChecklist() const { return m_hasChecklist; }
    bool sortsCheckedItems() const { return m_sortsCheckedItems; }
    bool documentHasContent() const { return m_documentHasContent; }
    std::optional<QString> saveError() const { return m_saveError; }
    BlockType currentBlockType() const { return m_currentBlockType; }
    TextStyle currentTextStyle() const { return m_currentTextStyle; }
    int currentIndent() const { return m_currentIndent; }
    bool canIndent() const { return m_canIndent; }
    bool canOutdent() const { return m_canOutdent; }
    int contentReloadToken() const { return m_contentReloadToken; }
    bool pendingSortAllChecklists() const { return m_pendingSortAllChecklists; }
    void setPendingSortAllChecklists(bool value);
    void setCurrentBlockType(BlockType type);
    void setCurrentTextStyle(TextStyle style);
    void setCurrentIndent(int indent);

    bool isReadOnly() const { return m_isReadOnly; }
    Duration debounceInterval() const { return m_debounceInterval; }
    QString originalTitle() const { return m_originalTitle; }
    const RichTextDocument& originalDocument() const { return m_originalDocument; }
    bool isFlushSave() const { return m_isFlushSave; }
    bool isDismissing() const { return m_isDismissing; }
    bool hasDismissed() const { return m_hasDismissed; }
    bool isSaving() const { return m_isSaving; }
    std::optional<Duration> saveDeadline() const { return m_saveDeadline; }
    Duration lastPersistTime() const { return m_lastPersistTime; }
    bool hasPendingSave() const { return m_debounceTask.has_value(); }
    // The word count of `document`, computed when the document changed since last asked.
    int wordCount();
    bool wordCountIsStale() const { return m_wordCountIsStale; }

    // Installed by the text view: moves words still held there into `document`, and tells
    // whether an input method holds marked text.
    std::function<void()> flushPendingEditorChanges;
    std::function<bool()> editorIsComposing;

    bool hasUnsavedChanges() const override;
    void refreshDocumentFlags();
    // Content from elsewhere: becomes the document, title and baseline at once.
    virtual void replaceContent(const QString& title, const RichTextDocument& document);

    // ---- Block type, style, checklist and indent commands
    void toggleBlockType(BlockType type, int index) override;
    virtual void setBlockType(BlockType type, int index);
    // [lower, upper] clamped to the blocks; `empty` when nothing is left.
    struct ClampedRange {
        int lower = 0;
        int upper = 0;
        bool empty = true;
    };
    ClampedRange clampedBlockRange(int lower, int upper) const;
    virtual void toggleBlockType(BlockType type, int lower, int upper);
    void setTextStyle(TextStyle style, int index) override;
    void toggleChecked(const QUuid& blockId) override;
    void indent(int index) override;
    void outdent(int index) override;
    virtual void refreshIndentState(int index);
    virtual void setSortsCheckedItems(bool value);
    virtual bool sortCheckedItems();

    // ---- Splitting, merging, moving and inserting blocks
    int splitBlock(int index, int offset) override;
    std::optional<std::pair<int, int>> mergeWithPrevious(int index) override;
    virtual std::optional<int> moveBlocks(int lower, int upper, int destination, bool adjustingIndent);
    virtual int insertDivider(int after);
    virtual void removeDivider(int index);
    virtual int convertToDivider(int index);
    virtual std::optional<int> insertLinesFromTitle(const QStringList& lines);

    static std::pair<QList<InlineSpan>, QList<InlineSpan>> splitSpans(const QList<InlineSpan>& spans, int offset);
    static bool canMergeWithPrevious(int index, const QList<Block>& blocks);
    static bool isPristineEmptyBlock(const Block& block);
    static bool shouldInsertTitleLines(const QStringList& lines, const RichTextDocument& document);
    static std::optional<int> moveDestination(int lower, int upper, int destination, int count);

    // ---- Saving
    void scheduleSave() override;
    void cancelPendingSave() override;
    void saveNow() override;
    virtual void persist() {}
    virtual void markSaved();
    void dismiss() override;

signals:
    void titleChanged();
    void documentChanged();
    void hasChecklistChanged();
    void sortsCheckedItemsChanged();
    void documentHasContentChanged();
    void saveErrorChanged();
    void currentBlockTypeChanged();
    void currentTextStyleChanged();
    void currentIndentChanged();
    void canIndentChanged();
    void canOutdentChanged();
    void contentReloadTokenChanged();
    void pendingSortAllChecklistsChanged();

protected:
    SleepClock& clock() const { return m_clock; }
    // Moves the text view's words in, cancels the pending save and saves at once as a flush.
    void flushSave();
    void setSaveError(std::optional<QString> text);
    // A subclass whose editor is shown again may be dismissed again.
    void resetDismissal() { m_hasDismissed = false; }
    // A baseline other than the current words (words saved from a snapshot).
    void setSavedBaseline(const QString& title, const RichTextDocument& document)
    {
        m_originalTitle = title;
        m_originalDocument = document;
    }
    void replaceBlock(int index, const Block& block);
    void setBlocks(QList<Block> blocks);

private:
    void observeFlushTriggers();
    static QCoro::Task<> runDebounce(QPointer<RichTextDocumentEditorBase> self, SleepClock* clock,
                                     CancellationToken token);
    static QCoro::Task<> clearSaveErrorLater(QPointer<RichTextDocumentEditorBase> self, SleepClock* clock,
                                             CancellationToken token);
    void setCanIndent(bool value);
    void setCanOutdent(bool value);

    SleepClock& m_clock;
    QString m_title;
    RichTextDocument m_document;
    bool m_hasChecklist = false;
    bool m_sortsCheckedItems = true;
    bool m_documentHasContent = false;
    int m_cachedWordCount = 0;
    bool m_wordCountIsStale = true;
    std::optional<QString> m_saveError;
    BlockType m_currentBlockType = BlockType::paragraph;
    TextStyle m_currentTextStyle = TextStyle::body;
    int m_currentIndent = 0;
    bool m_canIndent = false;
    bool m_canOutdent = false;
    const bool m_isReadOnly;
    const Duration m_debounceInterval;
    QString m_originalTitle;
    RichTextDocument m_originalDocument;
    bool m_isFlushSave = false;
    bool m_isDismissing = false;
    std::optional<CancellationToken> m_debounceTask;
    bool m_isSaving = false;
    std::optional<Duration> m_saveDeadline;
    Duration m_lastPersistTime;
    bool m_hasDismissed = false;
    // Ends the banner timers and listeners when the editor goes away.
    CancellationToken m_lifetime;
    int m_contentReloadToken = 0;
    bool m_pendingSortAllChecklists = false;
};

} // namespace tev
