#include "HttpFrontend.h"

#include "TestBackend.h"

#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tev::testbackend {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

} // namespace

// Hands sockets that the TLS listener accepted to the HTTP server.
class RelayServer final : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    void hand(QTcpSocket* socket)
    {
        addPendingConnection(socket);
        emit newConnection();
    }
};

HttpFrontend::HttpFrontend(TestBackend* backend, QObject* parent) : QAbstractHttpServer(parent), m_backend(backend)
{
    m_relay = new RelayServer(this);
    m_relay->listen(QHostAddress::LocalHost, 0); // never connected to: sockets arrive by hand
    bind(m_relay);
}

void HttpFrontend::adopt(QTcpSocket* socket)
{
    socket->setParent(this);
    m_relay->hand(socket);
    // The head is already buffered; make sure the parser looks at it.
    QTimer::singleShot(0, socket, [socket] { emit socket->readyRead(); });
}

bool HttpFrontend::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    const QUrl url = request.url();
    recorded.path = url.path(QUrl::FullyEncoded);
    recorded.hadQuery = url.hasQuery();
    recorded.query = url.query(QUrl::FullyEncoded);
    recorded.headers = request.headers();
    recorded.body = request.body();
    m_backend->serve(recorded, socket);
    return true;
}

} // namespace tev::testbackend
