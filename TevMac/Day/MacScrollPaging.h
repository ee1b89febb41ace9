#pragma once

#include "TevMac/Kit/MacPageCarousel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

class QWheelEvent;

namespace tev {

enum class MacScrollPagingAxis { horizontal, vertical };

// The reading of one scroll event.
struct MacScrollPagingSample {
    enum class Phase { began, changed, ended, none };
    Phase phase = Phase::none;
    bool isMomentum = false;
    double deltaX = 0;
    double deltaY = 0;
    bool isPrecise = false;
    bool isShifted = false;
    double time = 0; // seconds

    // Qt's wheel phases; without any (plain X11 wheels) the event reads as a notch.
    static MacScrollPagingSample of(const QWheelEvent& event);
};

// The gesture recognition of one paged view: a swipe turns once past the threshold (or, when
// tracking, follows the fingers and commits or snaps back on release); a burst of wheel notches
// turns at most one page.
struct MacScrollPagingRule {
    enum class Claim { page, scroll };
    struct Verdict {
        enum class Kind { turn, drag, release, pass };
        Kind kind = Kind::pass;
        int step = 0;         // turn, release
        double travel = 0;    // drag
        bool swallow = false; // pass
        bool operator==(const Verdict&) const = default;
    };
    struct Recent {
        double time;
        double along;
    };

    MacScrollPagingAxis axis = MacScrollPagingAxis::horizontal;
    double threshold = 56;
    double quietInterval = 0.3;
    bool tracks = false;
    double commitDistance = 110;
    std::optional<Claim> claim;
    double travel = 0;
    double across = 0;
    bool turned = false;
    std::vector<Recent> recent;
    double lastNotch = -std::numeric_limits<double>::max();
    std::optional<Claim> burstClaim;

    Verdict take(const MacScrollPagingSample& sample, bool overPeekingSidebar, const std::function<bool(int)>& canTurn);
    double recentTravel(double at) const;

private:
    Verdict thresholdTest();
    Verdict release(const MacScrollPagingSample& sample, bool overPeekingSidebar,
                    const std::function<bool(int)>& canTurn);
};

// One paged view registered with the monitor.
class MacScrollPagingTarget {
public:
    explicit MacScrollPagingTarget(QWidget* view, MacScrollPagingAxis axis);

    QPointer<QWidget> view;
    MacScrollPagingRule rule;
    std::function<bool(int)> canTurn = [](int) { return true; };
    std::function<void(int)> onTurn = [](int) {};
    std::function<void(double)> onDrag = [](double) {};
    std::function<void(int)> onRelease = [](int) {};
};

// Sees every wheel event of the application (through the app's filter, which calls handle()),
// finds the target under the pointer and lets its rule decide. Main thread only.
class MacScrollPagingMonitor final : public QObject {
    Q_OBJECT
public:
    explicit MacScrollPagingMonitor(QObject* parent = nullptr);

    void registerTarget(MacScrollPagingTarget* target);
    void unregisterTarget(MacScrollPagingTarget* target);
    bool hasTargets() const { return !m_targets.empty(); }

    // Whether the pointer is over the sidebar peeking over the page of this window; set by the
    // shell. Unset: never.
    std::function<bool(QWidget* window, QPoint inWindow)> isOverPeekingSidebar;
    // A window showing a sheet takes no paging; set by the shell. Unset: never.
    std::function<bool(QWidget* window)> windowHoldsSheet;

    // True when the event is swallowed.
    bool handle(const QWheelEvent& event, QWidget* receiver);
    bool handle(const MacScrollPagingSample& sample, QWidget* window, QPoint inWindow);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<MacScrollPagingTarget*> m_targets;
    // A wheel event ignored by a child reaches its parents too; the rule sees it once.
    const QEvent* m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
    bool m_lastVerdict = false;
};

// Hands a paged view's trackpad and wheel events to `monitor`: the installer registers the view
// as a target with the carousel's hooks, kept until the view or the monitor goes.
std::function<void(QWidget*, MacPageCarouselScrollHooks)>
macScrollPagingInstaller(MacScrollPagingMonitor& monitor, MacScrollPagingAxis axis = MacScrollPagingAxis::horizontal);

} // namespace tev
