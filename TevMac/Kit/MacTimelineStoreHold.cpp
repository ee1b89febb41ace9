#include "MacTimelineStoreHold.h"

#include <QEvent>

namespace tev {

MacTimelineStoreHold::MacTimelineStoreHold(
    QWidget* page, Store store, std::pair<QDate, QDate> days, QDate anchor, int todosRevision)
    : QObject(page), m_store(std::move(store)), m_days(days), m_anchor(anchor), m_revision(todosRevision)
{
    page->installEventFilter(this);
    if (page->isVisible())
        appear();
}

MacTimelineStoreHold::~MacTimelineStoreHold()
{
    disappear();
}

void MacTimelineStoreHold::appear()
{
    if (m_holding)
        return;
    m_holding = true;
    // In this order, so the store's first reads see the current to-dos and the right window.
    m_store.hold();
    m_store.setLatestTodos(m_revision);
    m_store.moveNeedle(m_days.first, m_days.second, m_anchor);
}

void MacTimelineStoreHold::disappear()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_store.release();
}

void MacTimelineStoreHold::setDays(std::pair<QDate, QDate> days)
{
    if (days == m_days)
        return;
    m_days = days;
    if (m_holding)
        m_store.moveNeedle(m_days.first, m_days.second, m_anchor);
}

void MacTimelineStoreHold::setTodosRevision(int revision)
{
    if (revision == m_revision)
        return;
    m_revision = revision;
    if (m_holding)
        m_store.setLatestTodos(revision);
}

bool MacTimelineStoreHold::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Show)
        appear();
    else if (event->type() == QEvent::Hide)
        disappear();
    return false;
}

} // namespace tev
