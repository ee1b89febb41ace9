#include "HttpWorker.h"

#include "HttpFrontend.h"

#include <QPointer>
#include <QTcpSocket>

#include <pthread.h>

namespace tev::testbackend {

HttpWorker::HttpWorker(TestBackend* backend)
{
    m_thread.setObjectName(QStringLiteral("tev-test-backend-http"));
    m_thread.start();
    m_home.moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        &m_home,
        [this, backend] {
            m_frontend = new HttpFrontend(backend);
            pthread_getcpuclockid(pthread_self(), &m_clock);
        },
        Qt::BlockingQueuedConnection);
}

HttpWorker::~HttpWorker()
{
    // The frontend owns the sockets it adopted: deleting it there closes them on their thread.
    QMetaObject::invokeMethod(&m_home, [this] { delete m_frontend; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void HttpWorker::adopt(QTcpSocket* socket)
{
    socket->setParent(nullptr);
    socket->moveToThread(&m_thread);
    // Its deferred deletion, if it was disconnected meanwhile, moved with it and comes first.
    QMetaObject::invokeMethod(
        m_frontend,
        [frontend = m_frontend, guarded = QPointer<QTcpSocket>(socket)] {
            if (guarded)
                frontend->adopt(guarded);
        },
        Qt::QueuedConnection);
}

std::chrono::nanoseconds HttpWorker::processorTime() const
{
    timespec spent {};
    clock_gettime(m_clock, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

} // namespace tev::testbackend
