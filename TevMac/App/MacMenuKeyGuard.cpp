#include "TevMac/App/MacMenuKeyGuard.h"

#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacQuickEntryChord.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace tev {

namespace MacMenuKeyGuardRule {

const QSet<Chord>& guardedChords()
{
    static const QSet<Chord> chords {
        { Qt::Key_Backspace, int(Qt::ControlModifier) },
        { Qt::Key_Left, int(Qt::ControlModifier) },
        { Qt::Key_Right, int(Qt::ControlModifier) },
        { Qt::Key_Left, int(Qt::ControlModifier | Qt::ShiftModifier) },
        { Qt::Key_Right, int(Qt::ControlModifier | Qt::ShiftModifier) },
    };
    return chords;
}

Chord chordOf(const QKeyEvent& event)
{
    // Keypad and group-switch flags (arrows carry the keypad one) make no difference.
    const Qt::KeyboardModifiers relevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return Chord { event.key(), int(event.modifiers() & relevant) };
}

bool isEditableText(const QWidget* widget)
{
    if (!widget || !widget->isEnabled() || !widget->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    return !widget->inputMethodQuery(Qt::ImReadOnly).toBool();
}

} // namespace MacMenuKeyGuardRule

MacKeyboardIn macKeyboardIn(QWidget* window, const MacKeyGuardHooks& hooks)
{
    if (window && hooks.linkPanel) {
        QWidget* panel = hooks.linkPanel();
        if (panel && panel->isVisible() && panel->window() == window->window())
            return MacKeyboardIn::linkPanel;
    }
    QWidget* focus = window ? window->window()->focusWidget() : nullptr;
    if (focus && hooks.isNoteText && hooks.isNoteText(focus) && MacMenuKeyGuardRule::isEditableText(focus))
        return MacKeyboardIn::noteText;
    return MacKeyboardIn::elsewhere;
}

// ---- Keyboard tracking -----------------------------------------------------------------

MacNoteTextKeyboard::MacNoteTextKeyboard(const MacKeyGuardHooks& hooks, QObject* parent)
    : QObject(parent), m_hooks(hooks)
{
}

void MacNoteTextKeyboard::start()
{
    if (m_started)
        return;
    m_started = true;
    // Focus changes include a window becoming or ceasing to be the active one.
    connect(qApp, &QApplication::focusChanged, this, &MacNoteTextKeyboard::scheduleReread);
    scheduleReread();
}

void MacNoteTextKeyboard::scheduleReread()
{
    if (m_rereadPending)
        return;
    m_rereadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rereadPending = false;
        reread();
    });
}

void MacNoteTextKeyboard::reread()
{
    const MacKeyboardIn where = macKeyboardIn(QApplication::activeWindow(), m_hooks);
    if (where == m_keyboardIn)
        return;
    m_keyboardIn = where;
    emit keyboardInChanged(where);
}

// ---- The guard -------------------------------------------------------------------------

MacMenuKeyGuard::MacMenuKeyGuard(MacMainWindow& mainWindow, MacQuickEntryChord* quickEntryChord, QObject* parent)
    : QObject(parent), m_mainWindow(mainWindow), m_quickEntryChord(quickEntryChord), m_keyboard(m_hooks)
{
}

namespace {

MacMenuKeyGuard*& sharedMenuKeyGuard()
{
    static MacMenuKeyGuard* guard = nullptr;
    return guard;
}

} // namespace

MacMenuKeyGuard::~MacMenuKeyGuard()
{
    if (sharedMenuKeyGuard() == this)
        sharedMenuKeyGuard() = nullptr;
}

MacMenuKeyGuard* MacMenuKeyGuard::sharedIfAny() { return sharedMenuKeyGuard(); }

void MacMenuKeyGuard::setShared(MacMenuKeyGuard* guard) { sharedMenuKeyGuard() = guard; }

void MacMenuKeyGuard::install()
{
    if (MacMenuKeyGuard* guard = sharedMenuKeyGuard())
        guard->installFilter();
}

void MacMenuKeyGuard::installFilter()
{
    if (m_installed)
        return;
    m_installed = true;
    qApp->installEventFilter(this);
    m_keyboard.start();
}

bool MacMenuKeyGuard::handle(QKeyEvent& event, QWidget* focus)
{
    using namespace MacMenuKeyGuardRule;
    const Chord chord = chordOf(event);
    QWidget* window = focus ? focus->window() : QApplication::activeWindow();

    if (chord == Chord { Qt::Key_K, int(Qt::ControlModifier) }) {
        switch (macKeyboardIn(window, m_hooks)) {
        case MacKeyboardIn::linkPanel:
            if (m_hooks.dismissLinkPanel)
                m_hooks.dismissLinkPanel();
            return true;
        case MacKeyboardIn::noteText:
            if (m_hooks.presentLinkPanel) {
                if (!m_hooks.presentLinkPanel(focus) && m_hooks.beep)
                    m_hooks.beep();
                return true;
            }
            break;
        case MacKeyboardIn::elsewhere: break;
        }
    }

    if (chord == Chord { Qt::Key_O, int(Qt::ControlModifier | Qt::ShiftModifier) }
        && !QApplication::activeModalWidget() && !(m_quickEntryChord && m_quickEntryChord->isRecording())) {
        if (m_hooks.closePaletteIfOpen && m_hooks.closePaletteIfOpen())
            return true;
        m_mainWindow.show();
        m_mainWindow.whenOnScreen([open = m_hooks.openPalette] {
            if (open)
                open();
        });
        return true;
    }
    return false;
}

bool MacMenuKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_swallow) {
        const auto chord = MacMenuKeyGuardRule::chordOf(*static_cast<QKeyEvent*>(event));
        const bool same = chord == *m_swallow;
        m_swallow.reset();
        if (same)
            return true;
    }
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focus = qobject_cast<QWidget*>(watched);
    if (handle(*key, focus)) {
        // Accepting the override keeps the menus from firing; the press itself is ours.
        key->accept();
        m_swallow = MacMenuKeyGuardRule::chordOf(*key);
        return true;
    }
    if (MacMenuKeyGuardRule::guardedChords().contains(MacMenuKeyGuardRule::chordOf(*key))
        && MacMenuKeyGuardRule::isEditableText(focus)) {
        // The text widget takes the press with its own key handling.
        key->accept();
        return true;
    }
    return false;
}

} // namespace tev
