#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace tev {

// One posted notification. `object` identifies the sender (compared by address only,
// never dereferenced by the centre); null when the poster names none.
struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

// A hub of named notifications, delivered on the main thread: a post made on the main
// thread reaches its observers before `post` returns; a post from any other thread is
// queued to the main thread. Observers are called in the order they were added.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = quint64;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter() override;

    // Observes `name`; with `object` set, only posts naming that object. With `context`
    // set, the observation ends when the context is destroyed and the handler is never
    // called after that. Returns a token for `removeObserver`.
    Token addObserver(const QString& name, QObject* context, Handler handler, const void* object = nullptr);
    // Ends an observation; unknown or already removed tokens are ignored. Safe inside a
    // handler (the removed observer is not called again, even for the post in progress).
    void removeObserver(Token token);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

private:
    struct Observer {
        Token token;
        QString name;
        const void* object;
        bool hasContext;
        QPointer<QObject> context;
        Handler handler;
        QMetaObject::Connection contextConnection;
    };
    void deliver(const Notification& notification);

    QMutex m_mutex;
    std::vector<Observer> m_observers;
    Token m_nextToken = 1;
};

} // namespace tev
