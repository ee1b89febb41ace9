#pragma once

#include "Platform/Async/SleepClock.h"
#include "TevMac/Kit/MacRewindScrollEngine.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWheelEvent;

namespace tev {

// Reads a Qt wheel event as a wheel of days wants it. A clicking wheel reports whole notches:
// `notches` keeps the eighths of a high-resolution wheel until they make one; none when the
// event carries no whole notch yet.
std::optional<MacRewindScrollInput> macRewindScrollInput(const QWheelEvent& event, double& notches);

// The area in which one wheel takes scroll events: its view, in its window.
class MacRewindScrollTarget {
public:
    QPointer<QWidget> view;
    std::function<void(const MacRewindScrollInput&)> onScroll;
    // Eighths of a notch carried from one clicking-wheel event to the next.
    double notches = 0;

    // The view's area in its window's coordinates (y from the top); empty without a view.
    QRect frameInWindow() const;
    QWidget* window() const;
};

// Which target owns the current trackpad gesture; free of widgets.
struct MacRewindScrollCapture {
    const void* owner = nullptr;
    bool open = false;
    bool fingersDown = false;

    // The target that receives the input, given the one under the pointer.
    const void* route(const MacRewindScrollInput& input, const void* hit);

    bool operator==(const MacRewindScrollCapture&) const = default;
};

// One application event filter for wheel events, installed while a wheel is registered: it hands
// each event to the wheel under the pointer, or to the wheel that owns the current gesture, and
// keeps it from the views when a wheel took it. Main thread only.
class MacRewindScrollMonitor final : public QObject {
    Q_OBJECT
public:
    static MacRewindScrollMonitor& shared();

    void registerTarget(MacRewindScrollTarget* target);
    void unregisterTarget(MacRewindScrollTarget* target);
    bool isInstalled() const { return m_installed; }
    const MacRewindScrollCapture& capture() const { return m_capture; }

    // A window showing a sheet gives no wheel a new gesture; the app sets it. Unset: never.
    std::function<bool(QWidget* window)> windowHoldsSheet;

    // Routes one event read at `inWindow` of `window`; true when a wheel took it.
    bool handle(const MacRewindScrollInput& input, QWidget* window, QPoint inWindow);
    bool handle(const QWheelEvent& event, QWidget* receiver);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MacRewindScrollMonitor() = default;
    MacRewindScrollTarget* targetAt(QWidget* window, QPoint inWindow) const;

    std::map<const void*, MacRewindScrollTarget*> m_targets;
    MacRewindScrollCapture m_capture;
    bool m_installed = false;
    const QEvent* m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
    bool m_lastVerdict = false;
};

// Fires a settle or rest action once a wheel has been left alone for a moment. Re-arming with a
// later deadline only pushes the deadline back; with an earlier one it starts the wait again.
// Runs on the given clock (the process's by default); a destroyed timer never fires.
class MacRewindQuietTimer final : public QObject {
    Q_OBJECT
public:
    enum class Action { settle, rest };

    explicit MacRewindQuietTimer(SleepClock* clock = nullptr, QObject* parent = nullptr);
    ~MacRewindQuietTimer() override;

    std::function<void(Action)> onFire = [](Action) {};

    void schedule(Action action, double seconds);
    void cancel();
    bool isArmed() const { return m_action.has_value(); }
    std::optional<Action> pendingAction() const { return m_action; }

private:
    QCoro::Task<void> wait(std::shared_ptr<bool> stop);
    double now() const;

    SleepClock* m_clock;
    std::optional<Action> m_action;
    double m_deadline = 0;
    std::shared_ptr<bool> m_stop;
};

// Spaces the haptic ticks of a wheel: when it last played a day tick, in seconds.
struct MacRewindDetentClock {
    double last = 0;
    static constexpr double daySpacing = 0.03;
};

} // namespace tev
