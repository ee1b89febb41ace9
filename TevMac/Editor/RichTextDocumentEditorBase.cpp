#include "TevMac/Editor/RichTextDocumentEditorBase.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"

#include <QGuiApplication>

namespace tev {

using namespace std::chrono_literals;

RichTextDocumentEditorBase::RichTextDocumentEditorBase(QString title, RichTextDocument document, bool isReadOnly,
                                                       Duration debounceInterval, SleepClock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_title(title)
    , m_document(document)
    , m_isReadOnly(isReadOnly)
    , m_debounceInterval(debounceInterval)
    , m_originalTitle(std::move(title))
    , m_originalDocument(std::move(document))
    , m_lastPersistTime(clock.now())
{
    refreshDocumentFlags();
    if (!m_isReadOnly)
        observeFlushTriggers();
}

RichTextDocumentEditorBase::~RichTextDocumentEditorBase()
{
    if (m_debounceTask)
        m_debounceTask->cancel();
    m_lifetime.cancel();
}

void RichTextDocumentEditorBase::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
    if (!m_isReadOnly)
        scheduleSave();
}

void RichTextDocumentEditorBase::setDocument(const RichTextDocument& document)
{
    const bool changed = !(document == m_document);
    if (changed)
        m_document = document;
    m_wordCountIsStale = true;
    refreshDocumentFlags();
    if (changed)
        emit documentChanged();
}

void RichTextDocumentEditorBase::replaceBlock(int index, const Block& block)
{
    RichTextDocument d = m_document;
    d.blocks[index] = block;
    setDocument(d);
}

void RichTextDocumentEditorBase::setBlocks(QList<Block> blocks)
{
    RichTextDocument d = m_document;
    d.blocks = std::move(blocks);
    setDocument(d);
}

int RichTextDocumentEditorBase::wordCount()
{
    if (m_wordCountIsStale) {
        m_cachedWordCount = m_document.wordCount();
        m_wordCountIsStale = false;
    }
    return m_cachedWordCount;
}

#define TEV_EDITOR_SETTER(name, member, type, signal) \
    void RichTextDocumentEditorBase::name(type value) \
    {                                                \
        if (member == value)                         \
            return;                                  \
        member = value;                              \
        emit signal();                               \
    }
TEV_EDITOR_SETTER(setPendingSortAllChecklists, m_pendingSortAllChecklists, bool, pendingSortAllChecklistsChanged)
TEV_EDITOR_SETTER(setCurrentBlockType, m_currentBlockType, BlockType, currentBlockTypeChanged)
TEV_EDITOR_SETTER(setCurrentTextStyle, m_currentTextStyle, TextStyle, currentTextStyleChanged)
TEV_EDITOR_SETTER(setCurrentIndent, m_currentIndent, int, currentIndentChanged)
TEV_EDITOR_SETTER(setCanIndent, m_canIndent, bool, canIndentChanged)
TEV_EDITOR_SETTER(setCanOutdent, m_canOutdent, bool, canOutdentChanged)
TEV_EDITOR_SETTER(setSaveError, m_saveError, std::optional<QString>, saveErrorChanged)
#undef TEV_EDITOR_SETTER

void RichTextDocumentEditorBase::refreshDocumentFlags()
{
    const bool checklist = std::any_of(m_document.blocks.begin(), m_document.blocks.end(),
                                       [](const Block& b) { return b.type == BlockType::checklist; });
    const bool sorts = m_document.metadata.sortCheckedItems.value_or(true);
    const bool content = m_document.hasContent();
    if (checklist != m_hasChecklist) {
        m_hasChecklist = checklist;
        emit hasChecklistChanged();
    }
    if (sorts != m_sortsCheckedItems) {
        m_sortsCheckedItems = sorts;
        emit sortsCheckedItemsChanged();
    }
    if (content != m_documentHasContent) {
        m_documentHasContent = content;
        emit documentHasContentChanged();
    }
}

bool RichTextDocumentEditorBase::hasUnsavedChanges() const
{
    return m_title.trimmed() != m_originalTitle || !(m_document == m_originalDocument);
}

void RichTextDocumentEditorBase::markSaved()
{
    m_originalTitle = m_title.trimmed();
    m_originalDocument = m_document;
}

void RichTextDocumentEditorBase::replaceContent(const QString& title, const RichTextDocument& document)
{
    setDocument(document);
    setTitle(title);
    markSaved();
    ++m_contentReloadToken;
    emit contentReloadTokenChanged();
}

void RichTextDocumentEditorBase::scheduleSave()
{
    if (m_isReadOnly)
        return;
    const Duration now = m_clock.now();
    const Duration elapsed = now - m_lastPersistTime;
    const Duration wait = std::max(Duration(0), maxPersistWait - elapsed);
    m_saveDeadline = now + std::min(m_debounceInterval, wait);
    if (m_debounceTask)
        return; // the running loop reads the new deadline
    CancellationToken token;
    m_debounceTask = token;
    runDebounce(QPointer<RichTextDocumentEditorBase>(this), &m_clock, token);
}

QCoro::Task<> RichTextDocumentEditorBase::runDebounce(QPointer<RichTextDocumentEditorBase> self, SleepClock* clock,
                                                      CancellationToken token)
{
    for (;;) {
        if (token.isCancelled() || !self || !self->m_saveDeadline)
            co_return;
        const Duration now = clock->now();
        if (*self->m_saveDeadline > now) {
            // A named task, not a temporary inside co_await (GCC 12 can destroy those twice).
            auto sleeping = clock->sleep(*self->m_saveDeadline - now, token);
            co_await std::move(sleeping);
            continue;
        }
        if (self->editorIsComposing && self->editorIsComposing()) {
            // Never interrupt an input method's marked text.
            self->m_saveDeadline = now + 300ms;
            continue;
        }
        self->m_debounceTask.reset();
        self->m_saveDeadline.reset();
        if (self->flushPendingEditorChanges)
            self->flushPendingEditorChanges();
        if (self)
            self->saveNow();
        co_return;
    }
}

void RichTextDocumentEditorBase::cancelPendingSave()
{
    if (m_debounceTask) {
        m_debounceTask->cancel();
        m_debounceTask.reset();
    }
    m_saveDeadline.reset();
}

void RichTextDocumentEditorBase::saveNow()
{
    if (m_isReadOnly || m_isSaving)
        return;
    m_isSaving = true;
    m_lastPersistTime = m_clock.now();
    persist();
    m_isSaving = false;
}

void RichTextDocumentEditorBase::flushSave()
{
    if (flushPendingEditorChanges)
        flushPendingEditorChanges();
    cancelPendingSave();
    m_isFlushSave = true;
    saveNow();
    m_isFlushSave = false;
}

void RichTextDocumentEditorBase::dismiss()
{
    if (m_hasDismissed)
        return;
    m_hasDismissed = true;
    m_isDismissing = true;
    flushSave();
    m_isDismissing = false;
}

void RichTextDocumentEditorBase::observeFlushTriggers()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                flushSave();
        });
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(QString::fromLatin1(NotificationNames::TevFlushOpenEditors), this,
                       [this](const Notification&) { flushSave(); });
    center.addObserver(RichTextDocumentSerializer::documentSerializationFailedNotification, this,
                       [this](const Notification&) {
                           setSaveError(tr("Couldn’t save latest changes. Previous version preserved.",
                                           "Note editor banner after a failed save"));
                           clearSaveErrorLater(QPointer<RichTextDocumentEditorBase>(this), &m_clock, m_lifetime);
                       });
}

QCoro::Task<> RichTextDocumentEditorBase::clearSaveErrorLater(QPointer<RichTextDocumentEditorBase> self, SleepClock* clock,
                                                              CancellationToken token)
{
    auto sleeping = clock->sleep(5s, token);
    co_await std::move(sleeping);
    if (self)
        self->setSaveError(std::nullopt);
}

} // namespace tev
