#pragma once

#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QWindow;

namespace tev {

// Whether `window`'s left edge meets the screen's left edge (or it is full screen). A window
// whose position is unknown (Wayland) is not at the edge.
bool windowTouchesLeftScreenEdge(const QWidget* window);

// The listening strip along the window's left edge while the rail is away: the pointer
// resting near the edge (0.08 s), or a fast sweep into it or out through the screen's edge,
// calls `onRest`. It takes no clicks; moves come from its window, in global coordinates.
class MacSidebarEdgeView : public QWidget {
    Q_OBJECT
public:
    explicit MacSidebarEdgeView(std::function<void()> onRest, QWidget* parent = nullptr);
    ~MacSidebarEdgeView() override;

    static constexpr double stripWidth = 64;
    static constexpr double resizeMargin = 4;
    static constexpr double restZone = 24;
    static constexpr double jitter = 4;
    static constexpr int restDelayMs = 80;
    static constexpr double sweepSpeed = 600;

    std::function<void()> onRest;
    std::function<bool(const QWidget* window)> holdsKeyboard;
    std::function<bool(const QWidget* window)> meetsScreenEdge;

    // A pointer move at `global` (screen coordinates), `seconds` its event time.
    void pointerMoved(const QPointF& global, double seconds);
    void pointerLeft(const QPointF& global);
    void stopWatching();

    bool restPending() const { return m_wait.isActive(); }
    // What the wait runs when it ends; tests step it instead of waiting.
    void runRestCheck();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void cancelWait();
    void watchWindow();
    double minimumX(const QWidget* window) const;

    QTimer m_wait;
    std::optional<QPointF> m_anchor;
    std::optional<QPointF> m_lastSeen;
    std::optional<double> m_lastSeenAt;
    bool m_headingForTheEdge = false;
    QPointer<QWindow> m_watched;
};

} // namespace tev
