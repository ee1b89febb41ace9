#pragma once

#include <QObject>
#include <QThread>

#include <chrono>
#include <ctime>

class QTcpSocket;

namespace tev::testbackend {

class HttpFrontend;
class TestBackend;

// A server thread with an HTTP frontend of its own: TLS records, request parsing and the
// writing of answers for the connections handed to it run here, beside the other workers,
// while the backend answers each request under its lock.
class HttpWorker final {
public:
    explicit HttpWorker(TestBackend* backend);
    // Closes the worker's connections on its thread, then ends the thread.
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Takes a connection; call on the socket's thread, with the request head buffered.
    void adopt(QTcpSocket* socket);
    // Processor time the worker's thread has used so far.
    std::chrono::nanoseconds processorTime() const;

private:
    QThread m_thread;
    QObject m_home; // lives on m_thread: the context of calls made there
    HttpFrontend* m_frontend = nullptr; // lives on m_thread
    clockid_t m_clock {};
};

} // namespace tev::testbackend
