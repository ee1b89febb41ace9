#include "TevMac/Kit/MacClickOutsideProbe.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tev {

MacClickOutsideProbe::MacClickOutsideProbe(QWidget* control, std::function<void()> onClickOutside)
    : QObject(control), m_control(control), m_action(std::move(onClickOutside))
{
    control->installEventFilter(this);
}

MacClickOutsideProbe::~MacClickOutsideProbe()
{
    setWatching(false);
}

void MacClickOutsideProbe::setWatching(bool watching)
{
    if (watching == m_watching)
        return;
    m_watching = watching;
    if (watching)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool MacClickOutsideProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && event->type() == QEvent::ParentChange)
        setWatching(false); // leaving its window ends the watch; the owner starts it again
    if (!m_watching || event->type() != QEvent::MouseButtonPress)
        return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver)
        return false; // the window's own delivery; the widget that gets the press decides
    auto* press = static_cast<QMouseEvent*>(event);
    // A press not taken by a child travels on to its parents; judge it once.
    if (press->timestamp() == m_lastTimestamp && press->globalPosition() == m_lastGlobal
        && int(press->button()) == m_lastButton)
        return false;
    m_lastTimestamp = press->timestamp();
    m_lastGlobal = press->globalPosition();
    m_lastButton = int(press->button());
    bool inside = false;
    if (m_control && m_control->window() && receiver->window() == m_control->window()) {
        const QPoint inWindow = receiver->mapTo(receiver->window(), press->position().toPoint());
        inside = m_control->rect().contains(m_control->mapFrom(m_control->window(), inWindow));
    }
    if (!inside && m_action)
        m_action();
    return false;
}

} // namespace tev
