#include "TevMac/App/MacFirstPaintWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace tev {

MacFirstPaintWatch::MacFirstPaintWatch(int boundMs, QObject* parent) : QObject(parent), m_boundMs(boundMs) {}

MacFirstPaintWatch::~MacFirstPaintWatch()
{
    if (m_filtering)
        QCoreApplication::instance()->removeEventFilter(this);
}

void MacFirstPaintWatch::watch(QWidget* window)
{
    m_window = window;
    if (m_released || m_filtering)
        return;
    // Paints reach the window's widgets, not the window: the application sees them all, for
    // as long as the watch waits.
    m_filtering = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void MacFirstPaintWatch::later(std::function<void()> work)
{
    if (m_released) {
        work();
        return;
    }
    m_work.push_back(std::move(work));
    if (!m_boundStarted) {
        m_boundStarted = true;
        QTimer::singleShot(m_boundMs, this, [this] {
            if (!m_released)
                release();
        });
    }
}

bool MacFirstPaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && m_window && !m_released && !m_releasePosted && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == m_window) {
        // The paint finishes first (every widget of it); the work takes the next turn.
        m_releasePosted = true;
        QTimer::singleShot(0, this, [this] {
            if (!m_released)
                release();
        });
    }
    return QObject::eventFilter(watched, event);
}

void MacFirstPaintWatch::release()
{
    m_released = true;
    if (m_filtering) {
        m_filtering = false;
        QCoreApplication::instance()->removeEventFilter(this);
    }
    std::vector<std::function<void()>> work;
    work.swap(m_work);
    for (auto& step : work)
        step();
}

} // namespace tev
