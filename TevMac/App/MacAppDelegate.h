#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace tev {

// The application's answers to the desktop: a quit request (a termination signal from the
// session or another process) goes to the quit guard, a second launch brings the main window
// back, the desktop actions (the dock menu's items) open a new to-do, note or journal entry or
// Quick Entry, and closing the last window leaves the program running. The navigation and
// window models plug in through the hooks; unset hooks do nothing (and read as false).
class MacAppDelegate : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> storeUnavailable;
        std::function<bool()> shellCommandsAreLive;
        std::function<bool()> mainWindowHoldsSheet;
        std::function<bool()> mainWindowShowing;
        std::function<void()> showMainWindow;
        std::function<void()> activate;
        std::function<void()> beep;
        std::function<void()> requestNewTodo;
        std::function<void()> requestNewNote;
        std::function<void()> requestJournalEntry;
        std::function<void()> showQuickEntry;
        // The quit guard: asks first where it must, then quits. Unset: quit at once.
        std::function<void()> handleQuitRequest;
        // A link of the program's scheme to open.
        std::function<void(const QString& url)> openURL;
    };

    explicit MacAppDelegate(QObject* parent = nullptr) : QObject(parent) {}

    Hooks& hooks() { return m_hooks; }

    // Installs the quit-request handler (termination signals go to the quit guard).
    void applicationDidFinishLaunching();
    // A second launch or the desktop's "open": when windows show but the main window does
    // not, it is shown. Always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

    // The dock menu: "New To-Do", "New Note", "New Journal Entry", a separator, "Quick Entry…",
    // enabled by the shell's and the store's state. A new menu on each call.
    std::unique_ptr<QMenu> dockMenu();

    void newTodo();
    void newNote();
    void newJournalEntry();
    void quickEntry();

    // A line handed over by a second launch: "reopen", "action <newTodo|newNote|
    // newJournalEntry|quickEntry>" or "open <link>" (links of the program's own scheme only).
    // Anything else is ignored. True when the line was understood.
    bool handleInstanceMessage(const QString& message);
    // The line a launch with these arguments hands over.
    static QString instanceMessage(const QStringList& arguments);

private:
    bool call(const std::function<bool()>& hook) const { return hook && hook(); }
    void run(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }
    void openFromDock(const std::function<void()>& request);
    bool anyWindowVisible() const;

    Hooks m_hooks;
    bool m_quitHandlerInstalled = false;
};

} // namespace tev
