#include "Platform/Async/Wake.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <deque>

namespace tev::detail {

// Resumes the coroutines of one thread whose wake-ups fired, from that thread's event loop,
// in the order they fired. A burst of wake-ups costs the thread one posted event (and one
// guard event) rather than one event and one object each. Shared with the threads that
// fire; closed when its thread ends, after which wake-ups for that thread are dropped.
class ThreadResumer {
public:
    static std::shared_ptr<ThreadResumer> current()
    {
        thread_local Holder holder;
        if (!holder.resumer)
            holder.resumer = std::make_shared<ThreadResumer>();
        return holder.resumer;
    }

    ThreadResumer() : m_receiver(new Receiver(*this)) { }

    void schedule(std::shared_ptr<WakeState> state)
    {
        QMutexLocker locker(&m_mutex);
        if (!m_receiver)
            return;
        m_pending.push_back(std::move(state));
        postLocked();
    }

private:
    class Receiver final : public QObject {
    public:
        explicit Receiver(ThreadResumer& owner) : m_owner(owner) { }
        bool event(QEvent* event) override
        {
            if (event->type() != eventType())
                return QObject::event(event);
            m_owner.drain();
            return true;
        }

    private:
        ThreadResumer& m_owner;
    };

    struct Holder {
        std::shared_ptr<ThreadResumer> resumer;
        ~Holder()
        {
            if (resumer)
                resumer->close();
        }
    };

    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    void postLocked()
    {
        if (m_posted)
            return;
        m_posted = true;
        QCoreApplication::postEvent(m_receiver, new QEvent(eventType()));
    }

    // One at a time, so that a coroutine that runs a nested event loop still has the rest
    // resumed: while wake-ups wait, an event that drains them is always posted. One event
    // resumes at most the wake-ups that had fired when it began; later ones wait for the next.
    void drain()
    {
        std::size_t budget = 0;
        {
            QMutexLocker locker(&m_mutex);
            m_posted = false;
            budget = m_pending.size();
        }
        for (; budget > 0; --budget) {
            std::shared_ptr<WakeState> next;
            {
                QMutexLocker locker(&m_mutex);
                if (m_pending.empty())
                    return;
                next = std::move(m_pending.front());
                m_pending.pop_front();
                if (!m_pending.empty())
                    postLocked();
            }
            if (const auto handle = next->takeHandle())
                handle.resume();
        }
    }

    void close()
    {
        std::deque<std::shared_ptr<WakeState>> dropped;
        QObject* receiver = nullptr;
        {
            QMutexLocker locker(&m_mutex);
            std::swap(dropped, m_pending);
            std::swap(receiver, m_receiver);
        }
        delete receiver;
    }

    QMutex m_mutex;
    QObject* m_receiver;
    std::deque<std::shared_ptr<WakeState>> m_pending;
    bool m_posted = false;
};

void WakeState::fire()
{
    std::shared_ptr<ThreadResumer> resumer;
    {
        QMutexLocker locker(&m_mutex);
        if (m_fired)
            return;
        m_fired = true;
        if (!m_handle)
            return;
        resumer = m_resumer;
    }
    // Resumed from the event loop of the coroutine's thread, never inside fire().
    resumer->schedule(shared_from_this());
}

bool WakeState::fired() const
{
    QMutexLocker locker(&m_mutex);
    return m_fired;
}

bool WakeState::arm(std::coroutine_handle<> handle)
{
    auto resumer = ThreadResumer::current();
    QMutexLocker locker(&m_mutex);
    if (m_fired)
        return false;
    m_handle = handle;
    m_resumer = std::move(resumer);
    return true;
}

void WakeState::disarm()
{
    QMutexLocker locker(&m_mutex);
    m_handle = {};
}

std::coroutine_handle<> WakeState::takeHandle()
{
    QMutexLocker locker(&m_mutex);
    return std::exchange(m_handle, {});
}

WakeAwaiter::~WakeAwaiter()
{
    if (m_state)
        m_state->disarm();
}

} // namespace tev::detail
