#pragma once

#include "Platform/Foundation/NotificationCenter.h"

#include <QMetaObject>
#include <QMutex>
#include <vector>

namespace tev {

// The notification tokens and connections of one group of the timeline store's observers.
// Removing takes the list under the lock and lets the tokens go outside it.
class MacTimelineStoreWatch {
public:
    MacTimelineStoreWatch() = default;
    ~MacTimelineStoreWatch();
    MacTimelineStoreWatch(const MacTimelineStoreWatch&) = delete;
    MacTimelineStoreWatch& operator=(const MacTimelineStoreWatch&) = delete;

    void add(NotificationCenter::Token token);
    void add(QMetaObject::Connection connection);
    bool isEmpty() const;
    void removeAll();

private:
    mutable QMutex m_lock;
    std::vector<NotificationCenter::Token> m_tokens;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace tev
