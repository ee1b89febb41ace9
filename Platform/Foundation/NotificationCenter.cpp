#include "Platform/Foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

namespace tev {

namespace {

QThread* mainThread()
{
    auto* app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

} // namespace

NotificationCenter& NotificationCenter::defaultCenter()
{
    static auto* center = new NotificationCenter; // lives for the whole process
    return *center;
}

NotificationCenter::NotificationCenter()
{
    if (auto* main = mainThread(); main && thread() != main)
        moveToThread(main);
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, QObject* context, Handler handler,
                                                          const void* object)
{
    QMutexLocker locker(&m_mutex);
    const Token token = m_nextToken++;
    QMetaObject::Connection connection;
    if (context)
        connection = connect(context, &QObject::destroyed, this, [this, token] { removeObserver(token); }, Qt::DirectConnection);
    m_observers.push_back(Observer{token, name, object, context != nullptr, QPointer<QObject>(context), std::move(handler),
                                   connection});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    QMutexLocker locker(&m_mutex);
    auto it = std::find_if(m_observers.begin(), m_observers.end(), [token](const Observer& o) { return o.token == token; });
    if (it == m_observers.end())
        return;
    disconnect(it->contextConnection);
    m_observers.erase(it);
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification)
{
    QThread* main = mainThread();
    if (!main || QThread::currentThread() == main) {
        deliver(notification);
        return;
    }
    QMetaObject::invokeMethod(this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const Notification& notification)
{
    std::vector<Token> matching;
    {
        QMutexLocker locker(&m_mutex);
        for (const auto& o : m_observers)
            if (o.name == notification.name && (!o.object || o.object == notification.object))
                matching.push_back(o.token);
    }
    for (const Token token : matching) {
        Handler handler;
        {
            QMutexLocker locker(&m_mutex);
            auto it = std::find_if(m_observers.begin(), m_observers.end(), [token](const Observer& o) { return o.token == token; });
            // Removed by an earlier handler of this same post, or its context is gone.
            if (it == m_observers.end() || (it->hasContext && it->context.isNull()))
                continue;
            handler = it->handler;
        }
        handler(notification);
    }
}

} // namespace tev
