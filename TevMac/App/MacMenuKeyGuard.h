#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tev {

class MacMainWindow;
class MacQuickEntryChord;

// Where the keyboard is, for the chords that mean one thing to the menus and another in text.
enum class MacKeyboardIn { noteText, linkPanel, elsewhere };

// What the guard asks of the note editor and the command palette; the app wires them (the
// editor and the palette are other areas), tests fake them. Unset hooks answer "no".
struct MacKeyGuardHooks {
    // The link panel of the note editor, when one is up.
    std::function<QWidget*()> linkPanel;
    std::function<void()> dismissLinkPanel;
    // Whether the widget is a note's editable text.
    std::function<bool(QWidget*)> isNoteText;
    // Presents the link panel for the selection of that note text; false when it cannot.
    std::function<bool(QWidget*)> presentLinkPanel;
    // Closes an open palette; true when it did.
    std::function<bool()> closePaletteIfOpen;
    std::function<void()> openPalette;
    std::function<void()> beep;
};

namespace MacMenuKeyGuardRule {
// A key as the guard compares it: the Qt key and its Shift/Ctrl/Alt/Meta modifiers.
struct Chord {
    int key = 0;
    int modifiers = 0;
    bool operator==(const Chord&) const = default;
};
inline size_t qHash(const Chord& c, size_t seed = 0) { return ::qHashMulti(seed, c.key, c.modifiers); }
// ⌘⌫, ⌘←, ⌘→, ⇧⌘←, ⇧⌘→ (Ctrl+Backspace, Ctrl+Left … on this desktop).
const QSet<Chord>& guardedChords();
Chord chordOf(const QKeyEvent& event);
// Whether the widget takes typed text and is not read-only.
bool isEditableText(const QWidget* widget);
} // namespace MacMenuKeyGuardRule

// Where the keyboard is for a window, by the hooks.
MacKeyboardIn macKeyboardIn(QWidget* window, const MacKeyGuardHooks& hooks);

// Follows where the keyboard is in the active window, for the menus that move ⌘K between
// Search and Add Link. Re-reads one turn after a focus or window change.
class MacNoteTextKeyboard : public QObject {
    Q_OBJECT
public:
    explicit MacNoteTextKeyboard(const MacKeyGuardHooks& hooks, QObject* parent = nullptr);
    MacKeyboardIn keyboardIn() const { return m_keyboardIn; }
    void start();
    void scheduleReread();

signals:
    void keyboardInChanged(tev::MacKeyboardIn where);

private:
    void reread();

    const MacKeyGuardHooks& m_hooks;
    MacKeyboardIn m_keyboardIn = MacKeyboardIn::elsewhere;
    bool m_started = false;
    bool m_rereadPending = false;
};

// Routes menu chords where they belong before the menus see them: ⌘K opens or closes the
// note link panel while a note or the panel has the keyboard; ⇧⌘O toggles the palette from
// anywhere; the guarded chords go to editable text instead of their menu commands.
class MacMenuKeyGuard : public QObject {
    Q_OBJECT
public:
    MacMenuKeyGuard(MacMainWindow& mainWindow, MacQuickEntryChord* quickEntryChord, QObject* parent = nullptr);
    ~MacMenuKeyGuard() override;

    // The app's guard, registered by its navigation services.
    static MacMenuKeyGuard* sharedIfAny();
    static void setShared(MacMenuKeyGuard* guard);
    // The app's start-up hook: installs the shared guard once (nothing before it exists).
    static void install();

    MacKeyGuardHooks& hooks() { return m_hooks; }
    MacNoteTextKeyboard& keyboard() { return m_keyboard; }

    // Installs the application event filter once and starts following the keyboard.
    void installFilter();
    bool isInstalled() const { return m_installed; }
    // Whether the guard takes the key away from the menus (a ShortcutOverride of it).
    bool handle(QKeyEvent& event, QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MacMainWindow& m_mainWindow;
    QPointer<MacQuickEntryChord> m_quickEntryChord;
    MacKeyGuardHooks m_hooks;
    MacNoteTextKeyboard m_keyboard;
    bool m_installed = false;
    // A chord the guard acted on: its key press is swallowed.
    std::optional<MacMenuKeyGuardRule::Chord> m_swallow;
};

} // namespace tev
