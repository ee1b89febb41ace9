#pragma once

#include <QAbstractHttpServer>

class QTcpSocket;

namespace tev::testbackend {

class RelayServer;
class TestBackend;

// Parses the HTTP requests of the connections handed to it and passes each to the backend,
// which writes the answer on the same socket. Lives on the thread of its sockets.
class HttpFrontend final : public QAbstractHttpServer {
public:
    explicit HttpFrontend(TestBackend* backend, QObject* parent = nullptr);

    // Takes a connection whose request head is already buffered; the socket must live on
    // this frontend's thread and becomes its child.
    void adopt(QTcpSocket* socket);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override { }

private:
    TestBackend* m_backend;
    RelayServer* m_relay = nullptr;
};

} // namespace tev::testbackend
