#include "TevMac/Journal/MacJournalTextView.h"

#include "TevMac/Kit/MacEditorContextMenu.h"
#include "TevMac/Kit/MacEditorTextChecking.h"
#include "TevMac/Kit/MacSpellingMarks.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace tev {

namespace {

bool isAdvanceChord(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::ControlModifier;
}

bool isUndoOrRedo(const QKeyEvent* key)
{
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}

} // namespace

MacJournalTextView::MacJournalTextView(Hooks hooks, QWidget* parent) : QTextEdit(parent), m_hooks(std::move(hooks))
{
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setViewportMargins(0, 6, 0, 6);
    setFont(TevFontMemo::serif(fontSize, TevFontMemo::Weight::regular));
    m_marks = new MacSpellingMarks(this);
    m_follower = new MacEditorTextCheckingFollower(*m_marks, MacEditorTextCheckingFollower::Scope::all);
    m_follower->setParent(this);
    applyBlockFormats();
    connect(document(), &QTextDocument::contentsChanged, this, &MacJournalTextView::takeTextChange);
}

MacJournalTextView::~MacJournalTextView()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void MacJournalTextView::showAnswer(const QString& text, int replacementSerial)
{
    if (toPlainText() != text) {
        replaceWholeText(text);
        m_acceptedText = text;
    }
    if (replacementSerial != m_replacementSerial) {
        m_replacementSerial = replacementSerial;
        document()->clearUndoRedoStacks();
    }
}

void MacJournalTextView::replaceWholeText(const QString& text)
{
    m_replacing = true;
    setPlainText(text); // also empties the undo stack
    applyBlockFormats();
    m_replacing = false;
}

void MacJournalTextView::applyBlockFormats()
{
    const bool undo = document()->isUndoRedoEnabled();
    // A format change is no edit and no undo step.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    const bool wasReplacing = m_replacing;
    m_replacing = true;
    document()->setUndoRedoEnabled(false);
    cursor.mergeBlockFormat(format);
    document()->setUndoRedoEnabled(undo);
    m_replacing = wasReplacing;
}

void MacJournalTextView::setInk(const QColor& ink)
{
    if (ink == m_ink)
        return;
    if (m_preediting)
        return; // a composition is open: the ink waits for the next update
    m_ink = ink;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, ink);
    QColor selection = ink;
    selection.setAlphaF(ink.alphaF() * 0.5);
    palette.setColor(QPalette::Highlight, selection);
    palette.setColor(QPalette::HighlightedText, ink);
    setPalette(palette);
}

void MacJournalTextView::setOnStage(bool onStage)
{
    m_onStage = onStage;
    setFocusPolicy(onStage ? Qt::StrongFocus : Qt::NoFocus);
}

int MacJournalTextView::answerHeight() const
{
    const int laidOut = int(document()->documentLayout()->documentSize().height()) + 12;
    return std::max(132, laidOut);
}

bool MacJournalTextView::permit(bool insertsText)
{
    if (m_hooks.permitEdit && !m_hooks.permitEdit(insertsText))
        return false;
    m_pendingInsertsText = insertsText;
    return true;
}

void MacJournalTextView::takeTextChange()
{
    if (m_replacing)
        return;
    const QString now = toPlainText();
    if (now == m_acceptedText) {
        m_pendingInsertsText.reset();
        return; // a format change
    }
    const bool inserts = m_pendingInsertsText.value_or(now.size() > m_acceptedText.size());
    m_pendingInsertsText.reset();
    if (!m_hooks.onEdit || m_hooks.onEdit(now, inserts)) {
        m_acceptedText = now;
        return;
    }
    // Refused: the last accepted words come back, and the refused typing cannot be redone.
    QTimer::singleShot(0, this, [this] {
        if (toPlainText() == m_acceptedText)
            return;
        replaceWholeText(m_acceptedText);
        QTextCursor end = textCursor();
        end.movePosition(QTextCursor::End);
        setTextCursor(end);
    });
}

bool MacJournalTextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // This answer's own undo: the window's undo never runs from inside it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isUndoOrRedo(key) || (isAdvanceChord(key) && !m_preediting) || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (!(m_hooks.onTab && m_hooks.onTab(forward)))
                giveUpTypingFocus();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void MacJournalTextView::keyPressEvent(QKeyEvent* event)
{
    if (isAdvanceChord(event) && !m_preediting) {
        event->accept();
        if (event->isAutoRepeat())
            return;
        if (!(m_hooks.onAdvance && m_hooks.onAdvance()))
            giveUpTypingFocus();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (m_hooks.onEscape)
            m_hooks.onEscape();
        event->accept();
        return;
    }
    bool asks = false;
    bool inserts = false;
    if (isUndoOrRedo(event) || event->matches(QKeySequence::Cut)) {
        asks = true;
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
               event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord)) {
        asks = true;
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
               (!event->text().isEmpty() && event->text().at(0).isPrint())) {
        asks = inserts = true;
    }
    if (asks && !permit(inserts)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
    if (!asks)
        m_pendingInsertsText.reset();
}

void MacJournalTextView::inputMethodEvent(QInputMethodEvent* event)
{
    m_preediting = !event->preeditString().isEmpty();
    if (!event->commitString().isEmpty() && !permit(true)) {
        QInputMethodEvent cleared;
        QTextEdit::inputMethodEvent(&cleared);
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void MacJournalTextView::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText() || source->text().isEmpty())
        return;
    if (!permit(true))
        return;
    QTextEdit::insertFromMimeData(source);
}

void MacJournalTextView::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    if (m_follower)
        m_follower->apply();
    if (m_hooks.onFocusChange)
        m_hooks.onFocusChange(true);
}

void MacJournalTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return; // the context menu is no leaving
    if (m_hooks.onFocusChange)
        m_hooks.onFocusChange(false);
}

void MacJournalTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = macEditorPlatformMenu(this, event->pos(), m_marks);
    if (!menu)
        return;
    const QList<QAction*> items = m_hooks.contextMenuItems ? m_hooks.contextMenuItems(menu) : QList<QAction*>();
    pruneEditorContextMenu(menu, items);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void MacJournalTextView::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    watchWindow();
}

void MacJournalTextView::watchWindow()
{
    QWidget* w = window();
    if (w == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = w;
    if (w)
        w->installEventFilter(this);
}

bool MacJournalTextView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Close && m_hooks.onWindowWillClose)
        m_hooks.onWindowWillClose();
    return QTextEdit::eventFilter(watched, event);
}

void MacJournalTextView::requestFocusSerial(int serial)
{
    if (m_handledFocusSerial == serial)
        return;
    QTimer::singleShot(0, this, [this, serial] { applyFocus(serial); });
}

void MacJournalTextView::applyFocus(int serial)
{
    if (m_handledFocusSerial == serial)
        return;
    if (!m_onStage || !isVisible() || !window())
        return; // stays unhandled: the next update or showing tries again
    m_handledFocusSerial = serial;
    window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void MacJournalTextView::giveUpTypingFocus()
{
    if (hasFocus()) {
        if (QWidget* w = window())
            w->setFocus(Qt::OtherFocusReason);
        if (hasFocus())
            clearFocus();
    }
    if (m_hooks.onNowhereToGo)
        m_hooks.onNowhereToGo();
}

} // namespace tev
