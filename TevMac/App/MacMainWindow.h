#pragma once

#include "TevMac/Kit/MacSheet.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

class UserDefaults;

// The holder of the main window: knows the window while it is up, brings it forward from any
// state (closed, minimised, behind others) and holds work until it is on screen. One per
// process, owned by the app's navigation services; main thread only.
class MacMainWindow : public QObject {
    Q_OBJECT
public:
    enum class WindowState { none, miniaturized, visible };
    // Makes or shows the window of the given scene identifier ("main").
    using Opener = std::function<void(const QString& sceneId)>;

    static MacMainWindow& shared();
    // The shared holder, or null before the app's services are built.
    static MacMainWindow* sharedIfAny();
    static void setShared(MacMainWindow* holder);

    explicit MacMainWindow(QObject* parent = nullptr);
    ~MacMainWindow() override;

    QWidget* window() const { return m_window; }
    // Storing a window runs the queued waiters once, in a later turn of the event loop;
    // storing none only stores none.
    void setWindow(QWidget* window);
    WindowState windowState() const;

    const Opener& opener() const { return m_opener; }
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    bool wasOpenedByADoor() const { return m_wasOpenedByADoor; }

    // Brings the window forward for callers without an opener of their own (Quick Entry, the
    // key guard, update notices, the ask watch).
    void show();
    // Brings the window forward, opening its scene with `openWindow` when it is not up.
    void reveal(const Opener& openWindow);
    // Runs `work` once the window is known, never inside this call.
    void whenOnScreen(std::function<void()> work);

    // How the application is brought forward; tests replace it.
    std::function<void()> activateApplication;

private:
    static void bringForward(QWidget* window);

    QPointer<QWidget> m_window;
    QList<std::function<void()>> m_onScreenWaiters;
    bool m_wasOpenedByADoor = false;
    Opener m_opener;
};

// Tells the holder which window is the main one: follows the window's show and hide (a
// hide that is not a minimise is a close). Installed on the main window only.
class MacMainWindowProbe : public QObject {
    Q_OBJECT
public:
    MacMainWindowProbe(QWidget* window, MacMainWindow& holder, MacMainWindow::Opener opener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
    MacMainWindow& m_holder;
};

// Sheets are overlays inside their host window. A sheet presenter marks its overlay (the
// scrim-and-card layer, or a window that is itself a sheet) with `markSheetOverlay`; while
// such a marked widget is visible, its window holds a sheet.
void markSheetOverlay(QWidget* overlay, bool isSheet = true);

// Removes the main window's remembered selections ("macSelectedPlace", "macOpenNoteId",
// "macSettingsSection") at sign-out.
void forgetWindowSelections(UserDefaults& defaults);

// The modal asks the main window shows.
struct MacMainWindowAsks {
    bool encryptionKey = false;
    bool signInAgain = false;
    bool any() const { return encryptionKey || signInAgain; }
    bool operator==(const MacMainWindowAsks&) const = default;
};

// Brings the main window forward when an ask rises: at once while the app is active,
// otherwise at the next activation (not while the app lock is engaged, nor before onboarding
// is complete, nor when the main window already has the keyboard).
class MacMainWindowAskWatch : public QObject {
    Q_OBJECT
public:
    explicit MacMainWindowAskWatch(MacMainWindow& holder, QObject* parent = nullptr);

    // What the watch reads; the app wires the coordinator and the lock.
    std::function<MacMainWindowAsks()> readAsks = [] { return MacMainWindowAsks {}; };
    std::function<bool()> isAppActive;
    std::function<bool()> isLocked = [] { return false; };
    std::function<bool()> hasCompletedOnboarding = [] { return true; };

    std::optional<MacMainWindowAsks> last() const { return m_last; }
    bool waitsForReturn() const { return m_waitsForReturn; }

    void start();
    // A watched flag changed: rechecks in a later turn of the event loop.
    void asksMayHaveChanged();
    void recheck();
    void appDidBecomeActive();

private:
    bool windowNeedsForward() const;

    MacMainWindow& m_holder;
    std::optional<MacMainWindowAsks> m_last;
    bool m_waitsForReturn = false;
};

} // namespace tev
