#include "TevMac/Calendar/MacTimelineStoreWatch.h"

#include <QMutexLocker>
#include <QObject>

namespace tev {

MacTimelineStoreWatch::~MacTimelineStoreWatch()
{
    removeAll();
}

void MacTimelineStoreWatch::add(NotificationCenter::Token token)
{
    QMutexLocker locker(&m_lock);
    m_tokens.push_back(token);
}

void MacTimelineStoreWatch::add(QMetaObject::Connection connection)
{
    QMutexLocker locker(&m_lock);
    m_connections.push_back(std::move(connection));
}

bool MacTimelineStoreWatch::isEmpty() const
{
    QMutexLocker locker(&m_lock);
    return m_tokens.empty() && m_connections.empty();
}

void MacTimelineStoreWatch::removeAll()
{
    std::vector<NotificationCenter::Token> tokens;
    std::vector<QMetaObject::Connection> connections;
    {
        QMutexLocker locker(&m_lock);
        tokens.swap(m_tokens);
        connections.swap(m_connections);
    }
    for (const auto token : tokens)
        NotificationCenter::defaultCenter().removeObserver(token);
    for (const auto& connection : connections)
        QObject::disconnect(connection);
}

} // namespace tev
