#pragma once

#include "TevMac/Commands/MacCommandState.h"
#include "TevMac/Models/MacPlace.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

namespace tev {

class MacMarkdownDoorTarget;
class MacUndoCommands;
class UserDefaults;

// The menu bar's commands: gathers the inputs of the command state from the active window and
// the app's services, and performs an entry when it is chosen (re-reading the focused values
// then, and doing nothing when the target went away). What it needs of the layers above comes
// through `Dependencies`, which the app fills; an unset dependency reads as "none".
class MacCommands : public QObject {
    Q_OBJECT
public:
    struct Navigation {
        std::function<MacPlace()> place;
        std::function<bool()> countdownsInFront;
        std::function<bool()> shellCommandsAreLive;
        std::function<bool()> mainWindowHoldsSheet;
        std::function<QString()> settingsSection;
        std::function<bool()> settingsSectionChosen;
        std::function<bool()> calendarLocked;
        std::function<bool()> notesLocked;
        // The one-shot requests of the navigation model.
        std::function<void(MacNewItemKind)> requestNewItem;
        std::function<void()> requestNewEvent;
        std::function<void()> requestNewFolder;
        std::function<void()> requestGoToDate;
        std::function<void()> requestNotesSearch;
        std::function<void()> requestFeedback;
        std::function<void(const QString& section)> requestSettings;
        std::function<void(MacPlace)> go;
        std::function<void(MacRailItem, const std::function<void()>& reselect)> goToRailItem;
    };
    struct MainWindow {
        std::function<void()> reveal;
        std::function<void(std::function<void()>)> whenOnScreen;
    };
    struct Palette {
        std::function<bool()> closeIfOpen;
        std::function<void()> open;
    };
    struct Lock {
        std::function<bool()> lockCommandIsAvailable;
        // Disarms the unlock prompt, forgets the unlocked sections and notes, then locks.
        std::function<void()> lockNow;
        std::function<bool()> isLocked;
    };
    struct Settings {
        std::function<QList<MacCommandInputs::SettingsSection>()> sections;
        std::function<QList<QString>()> visibleSections;
    };
    struct Updater {
        std::function<bool()> isConfigured;
        std::function<bool()> canCheck;
        std::function<void()> checkForUpdates;
        std::function<bool()> hasWhatsNew;
        std::function<void()> showWhatsNew;
    };
    struct Dependencies {
        Navigation navigation;
        MainWindow mainWindow;
        Palette palette;
        Lock lock;
        Settings settings;
        Updater updater;
        std::function<void()> showAbout;
        std::function<void()> showShortcuts;
        std::function<void()> showQuickEntry;
        std::function<void()> quit;
        std::function<std::optional<MacKeyEquivalent>()> quickEntryKey;
        std::function<bool()> keyboardInNoteText;
        std::function<bool()> hasMEK;
        // Speech: whether an engine is there to speak, and speaking a text or stopping.
        std::function<bool()> speechAvailable;
        std::function<void(const QString& text)> startSpeaking;
        std::function<void()> stopSpeaking;
        // Opens a page of the website ("/support", "/privacy", "/terms").
        std::function<void(const QString& path)> openWebsite;
        UserDefaults* defaults = nullptr;
        // The window the commands act for; unset: QApplication::activeWindow().
        std::function<QWidget*()> activeWindow;
    };

    explicit MacCommands(Dependencies dependencies, MacUndoCommands* undo = nullptr, QObject* parent = nullptr);

    Dependencies& dependencies() { return m_deps; }
    MacUndoCommands* undo() const { return m_undo; }

    QWidget* activeWindow() const;
    // What the menu bar is evaluated from, now.
    MacCommandInputs inputs() const;
    MacCommandValues evaluate() const { return MacCommandState::evaluate(inputs()); }

    // Runs the entry with this id; an unknown id does nothing.
    void perform(const QString& id);

    // The refusal of every guard: the kit's beeper (tests record it).
    static void beep();
    // The Markdown export's save panel while it is up (the app lock cancels it).
    static QPointer<QWidget>& exportPanel();
    // Writes `markdown` to `path` as UTF-8 with a final line feed, atomically; the error's text
    // when it could not.
    static std::optional<QString> writeMarkdown(const QString& path, const QString& markdown);

signals:
    // Something the menu bar reads may have changed.
    void invalidated();

public slots:
    void invalidate() { emit invalidated(); }

private:
    bool keyWindowGuard() const;
    void exportMarkdown(MacMarkdownDoorTarget* door, const QString& fileName, const QString& markdown);
    bool shellGuard() const;
    void revealMain() const;
    void togglePalette() const;
    void performFile(const QString& id);
    void performEdit(const QString& id);
    void performText(const QString& id); // spelling and speech of the focused field
    void performView(const QString& id);
    void performFormat(const QString& id);
    void performGo(const QString& id);
    void performItem(const QString& id);
    void performHelp(const QString& id);

    Dependencies m_deps;
    QPointer<MacUndoCommands> m_undo;
};

} // namespace tev
