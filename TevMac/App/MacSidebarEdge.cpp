#include "TevMac/App/MacSidebarEdge.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace tev {

bool windowTouchesLeftScreenEdge(const QWidget* window)
{
    if (!window)
        return false;
    if (window->windowState() & Qt::WindowFullScreen)
        return true;
    // Without a window position (Wayland) nothing can be said: not at the edge.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return false;
    const QScreen* screen = window->screen();
    return screen && window->frameGeometry().left() <= screen->geometry().left() + 0.5;
}

MacSidebarEdgeView::MacSidebarEdgeView(std::function<void()> rest, QWidget* parent) : QWidget(parent), onRest(std::move(rest))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    holdsKeyboard = [](const QWidget* window) { return window && window->isActiveWindow(); };
    meetsScreenEdge = [](const QWidget* window) { return windowTouchesLeftScreenEdge(window); };
    m_wait.setSingleShot(true);
    m_wait.setInterval(restDelayMs);
    connect(&m_wait, &QTimer::timeout, this, &MacSidebarEdgeView::runRestCheck);
}

MacSidebarEdgeView::~MacSidebarEdgeView()
{
    stopWatching();
}

void MacSidebarEdgeView::cancelWait()
{
    m_wait.stop();
    m_anchor.reset();
}

void MacSidebarEdgeView::stopWatching()
{
    cancelWait();
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = nullptr;
}

void MacSidebarEdgeView::watchWindow()
{
    QWidget* top = window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (handle == m_watched)
        return;
    stopWatching();
    m_watched = handle;
    if (handle)
        handle->installEventFilter(this);
    m_lastSeen = handle ? std::optional<QPointF>(QCursor::pos()) : std::nullopt;
}

void MacSidebarEdgeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchWindow();
}

void MacSidebarEdgeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopWatching();
}

bool MacSidebarEdgeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            if (event->type() == QEvent::MouseMove) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                pointerMoved(mouse->globalPosition(), mouse->timestamp() / 1000.0);
            }
        } else if (event->type() == QEvent::Leave) {
            pointerLeft(QCursor::pos());
        }
    }
    return QWidget::eventFilter(watched, event);
}

double MacSidebarEdgeView::minimumX(const QWidget* top) const
{
    return meetsScreenEdge(top) ? 0 : resizeMargin;
}

void MacSidebarEdgeView::pointerMoved(const QPointF& s, double seconds)
{
    const QWidget* top = window();
    if (!top)
        return;
    const double dx = m_lastSeen ? s.x() - m_lastSeen->x() : 0;
    const double dy = m_lastSeen ? s.y() - m_lastSeen->y() : 0;
    bool sweep = false;
    if (m_lastSeenAt) {
        const double dt = seconds - *m_lastSeenAt;
        sweep = dt > 0 && dx < 0 && 2 * std::abs(dy) <= std::abs(dx) && -dx / dt >= sweepSpeed;
    }
    const double x = mapFromGlobal(s).x();
    enum class Act { nothing, keep, reveal, start, cancel } act = Act::nothing;
    const bool unmoved = m_lastSeen && mapFromGlobal(*m_lastSeen) == mapFromGlobal(s);
    if (!unmoved) {
        const bool inStrip = x >= minimumX(top) && x < stripWidth;
        if (!inStrip)
            act = Act::cancel;
        else if (sweep)
            act = Act::reveal;
        else if (x >= restZone)
            act = Act::cancel;
        else if (m_anchor && std::abs(x - mapFromGlobal(*m_anchor).x()) <= jitter)
            act = Act::keep;
        else
            act = Act::start;
        m_headingForTheEdge = sweep;
    }
    m_lastSeen = s;
    m_lastSeenAt = seconds;
    switch (act) {
    case Act::reveal:
        cancelWait();
        if (holdsKeyboard(top) && onRest)
            onRest();
        break;
    case Act::start:
        cancelWait();
        m_anchor = s;
        m_wait.start();
        break;
    case Act::cancel:
        cancelWait();
        break;
    case Act::nothing:
    case Act::keep:
        break;
    }
}

void MacSidebarEdgeView::runRestCheck()
{
    m_wait.stop();
    m_anchor.reset();
    const QWidget* top = window();
    if (!top || !holdsKeyboard(top) || !m_lastSeen)
        return;
    const QPointF p = mapFromGlobal(*m_lastSeen);
    if (QRectF(rect()).contains(p) && p.x() >= minimumX(top) && p.x() < restZone && onRest)
        onRest();
}

void MacSidebarEdgeView::pointerLeft(const QPointF& global)
{
    cancelWait();
    const QWidget* top = window();
    if (!top || !m_headingForTheEdge || !holdsKeyboard(top))
        return;
    const QScreen* screen = top->screen();
    if (!screen)
        return;
    const double x = mapFromGlobal(global).x();
    if (x <= 0 && top->frameGeometry().left() - screen->geometry().left() <= restZone) {
        m_headingForTheEdge = false;
        if (onRest)
            onRest();
    }
}

} // namespace tev
