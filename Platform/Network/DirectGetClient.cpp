#include "Platform/Network/DirectGetClient.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

namespace tev {

namespace {

// The most bytes of a status line and its headers.
constexpr qsizetype maxHeadBytes = 64 * 1024;

const QString& cancelledText()
{
    static const QString text = QStringLiteral("cancelled");
    return text;
}

int socketErrorCode(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyNotFoundError:
        return NetworkError::cannotConnectToHost;
    case QAbstractSocket::HostNotFoundError:
        return NetworkError::cannotFindHost;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return NetworkError::timedOut;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return NetworkError::secureConnectionFailed;
    case QAbstractSocket::NetworkError:
        return NetworkError::notConnectedToInternet;
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::ProxyConnectionClosedError:
        return NetworkError::networkConnectionLost;
    default:
        return NetworkError::unknown;
    }
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](char c) {
        return c <= ' ' || c == ':' || c == 0x7f;
    });
}

bool isFieldValue(QByteArrayView text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

} // namespace

struct DirectGetClient::Pending {
    quint64 id = 0;
    HttpRequest request;
    Done done;
    QString hostKey;
    QTimer* timer = nullptr; // a child of the client
    Connection* connection = nullptr;
    bool resent = false;
};

struct DirectGetClient::Connection {
    enum class Stage { head, body, chunkSize, chunkData, chunkEnd, trailer, untilClose };

    QString hostKey;
    QTcpSocket* socket = nullptr;
    bool ready = false;  // connected (and encrypted)
    bool reused = false; // has carried a whole answer
    std::shared_ptr<Pending> current;
    // The answer being read.
    QByteArray buffer;
    Stage stage = Stage::head;
    bool answering = false;
    bool keepAlive = true;
    qint64 remaining = 0;
    HttpResponse response;

    void resetAnswer()
    {
        buffer.clear();
        stage = Stage::head;
        answering = false;
        keepAlive = true;
        remaining = 0;
        response = HttpResponse();
    }
};

DirectGetClient::DirectGetClient(QObject* parent) : QObject(parent) { }

DirectGetClient::~DirectGetClient()
{
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& [key, host] : m_hosts)
        for (auto& connection : host.connections)
            if (connection->socket) {
                connection->socket->disconnect(this);
                connection->socket->abort();
            }
    for (auto& [id, request] : pending) {
        if (request->done)
            request->done(NetworkError{NetworkError::cancelled, cancelledText()});
    }
}

bool DirectGetClient::takes(const HttpRequest& request)
{
    const QString scheme = request.url.scheme();
    return request.method == "GET" && !request.body && request.url.isValid() && !request.url.host().isEmpty()
        && (scheme == u"https" || scheme == u"http");
}

QString DirectGetClient::hostKey(const QUrl& url)
{
    const bool tls = url.scheme() == u"https";
    return url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded) + QLatin1Char(':')
        + QString::number(url.port(tls ? 443 : 80));
}

int DirectGetClient::openConnections() const
{
    int count = 0;
    for (const auto& [key, host] : m_hosts)
        count += int(host.connections.size());
    return count;
}

quint64 DirectGetClient::send(HttpRequest request, Done done)
{
    auto pending = std::make_shared<Pending>();
    pending->id = m_nextId++;
    pending->done = std::move(done);
    const bool acceptable = takes(request)
        && std::all_of(request.headers.begin(), request.headers.end(),
                       [](const auto& header) { return isToken(header.first) && isFieldValue(header.second); });
    pending->request = std::move(request);
    m_pending.emplace(pending->id, pending);
    if (!acceptable) {
        QMetaObject::invokeMethod(
            this,
            [this, pending] {
                finish(pending, NetworkError{NetworkError::badURL, QStringLiteral("The request cannot be sent.")});
            },
            Qt::QueuedConnection);
        return pending->id;
    }
    pending->hostKey = hostKey(pending->request.url);
    pending->timer = new QTimer(this);
    pending->timer->setSingleShot(true);
    connect(pending->timer, &QTimer::timeout, this, [this, id = pending->id] {
        end(id, NetworkError{NetworkError::timedOut, QStringLiteral("The request timed out.")});
    });
    pending->timer->start(std::max<qint64>(1, static_cast<qint64>(pending->request.timeoutSeconds * 1000)));
    Host& host = m_hosts[pending->hostKey];
    host.waiting.push_back(pending);
    // Handed on from the event loop: an answer is never given from within `send`.
    QMetaObject::invokeMethod(
        this, [this, key = pending->hostKey] { dispatch(m_hosts[key], key); }, Qt::QueuedConnection);
    return pending->id;
}

void DirectGetClient::cancel(quint64 id)
{
    end(id, NetworkError{NetworkError::cancelled, cancelledText()});
}

void DirectGetClient::end(quint64 id, NetworkError error)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    const auto ended = it->second;
    if (Connection* connection = ended->connection) {
        connection->current.reset();
        closeConnection(*connection);
    } else {
        auto& waiting = m_hosts[ended->hostKey].waiting;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), ended), waiting.end());
    }
    finish(ended, std::move(error));
    if (!ended->hostKey.isEmpty())
        dispatch(m_hosts[ended->hostKey], ended->hostKey);
}

void DirectGetClient::dispatch(Host& host, const QString& key)
{
    for (auto& connection : host.connections) {
        if (host.waiting.empty())
            return;
        if (connection->ready && !connection->current) {
            auto next = std::move(host.waiting.front());
            host.waiting.pop_front();
            assign(*connection, std::move(next));
        }
    }
    qsizetype opening = std::count_if(host.connections.begin(), host.connections.end(),
                                      [](const auto& connection) { return !connection->ready; });
    while (qsizetype(host.waiting.size()) > opening && host.connections.size() < std::size_t(connectionsPerHost)) {
        const QUrl& url = host.waiting.front()->request.url;
        const bool tls = url.scheme() == u"https";
        auto connection = std::make_unique<Connection>();
        connection->hostKey = key;
        Connection* raw = connection.get();
        QTcpSocket* socket = nullptr;
        if (tls) {
            auto* secure = new QSslSocket(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
            secure->setSslConfiguration(configuration);
            connect(secure, &QSslSocket::encrypted, this, [this, raw] {
                raw->ready = true;
                dispatch(m_hosts[raw->hostKey], raw->hostKey);
            });
            socket = secure;
        } else {
            socket = new QTcpSocket(this);
            connect(socket, &QTcpSocket::connected, this, [this, raw] {
                raw->ready = true;
                dispatch(m_hosts[raw->hostKey], raw->hostKey);
            });
        }
        connection->socket = socket;
        connect(socket, &QIODevice::readyRead, this, [this, raw] { readAnswer(*raw); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, raw](QAbstractSocket::SocketError error) {
            connectionFailed(*raw, socketErrorCode(error), raw->socket->errorString());
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this, raw] {
            connectionFailed(*raw, NetworkError::networkConnectionLost,
                             QStringLiteral("The network connection was lost."));
        });
        host.connections.push_back(std::move(connection));
        ++opening;
        if (tls)
            static_cast<QSslSocket*>(socket)->connectToHostEncrypted(url.host(), quint16(url.port(443)));
        else
            socket->connectToHost(url.host(), quint16(url.port(80)));
    }
}

void DirectGetClient::assign(Connection& connection, std::shared_ptr<Pending> pending)
{
    connection.resetAnswer();
    pending->connection = &connection;
    connection.current = pending;
    const QUrl& url = pending->request.url;
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray hostName = url.host(QUrl::FullyEncoded).toLatin1();
    if (hostName.contains(':'))
        hostName = '[' + hostName + ']';
    const bool tls = url.scheme() == u"https";
    if (url.port() != -1 && url.port() != (tls ? 443 : 80))
        hostName += ':' + QByteArray::number(url.port());
    QByteArray head;
    head.reserve(256);
    head += "GET " + target + " HTTP/1.1\r\nHost: " + hostName + "\r\n";
    for (const auto& [name, value] : pending->request.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    connection.socket->write(head);
}

void DirectGetClient::readAnswer(Connection& connection)
{
    connection.buffer += connection.socket->readAll();
    const auto pending = connection.current;
    if (!pending) {
        // Bytes on an idle connection answer nothing that was asked: it cannot be trusted.
        closeConnection(connection);
        return;
    }
    if (!connection.buffer.isEmpty())
        connection.answering = true;
    const auto failAnswer = [&](int code, const QString& description) {
        connection.current.reset();
        const QString key = connection.hostKey;
        closeConnection(connection);
        finish(pending, NetworkError{code, description});
        dispatch(m_hosts[key], key);
    };
    const auto tooLarge = [&] {
        failAnswer(NetworkError::dataLengthExceedsMaximum, QStringLiteral("The answer was larger than this request accepts."));
    };
    const std::optional<qint64>& limit = pending->request.maxResponseBytes;
    HttpResponse& response = connection.response;
    using Stage = Connection::Stage;
    while (true) {
        switch (connection.stage) {
        case Stage::head: {
            const qsizetype end = connection.buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (connection.buffer.size() > maxHeadBytes)
                    return failAnswer(NetworkError::cannotParseResponse, QStringLiteral("The answer's head is too long."));
                return;
            }
            const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
            connection.buffer.remove(0, end + 4);
            const QByteArray statusLine = lines.first().trimmed();
            bool numeric = false;
            const int status = statusLine.mid(9, 3).toInt(&numeric);
            if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || !numeric || status < 100)
                return failAnswer(NetworkError::cannotParseResponse, QStringLiteral("The answer could not be read."));
            const bool oneZero = statusLine.startsWith("HTTP/1.0");
            response.statusCode = status;
            response.headers.clear();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray& line = lines[i];
                if ((line.startsWith(' ') || line.startsWith('\t')) && !response.headers.isEmpty()) {
                    response.headers.last().second += ' ' + line.trimmed();
                    continue;
                }
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    return failAnswer(NetworkError::cannotParseResponse, QStringLiteral("The answer could not be read."));
                response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            if (status < 200)
                continue; // an interim answer; the real one follows
            const QByteArray connectionHeader = response.header("Connection").value_or(QByteArray()).toLower();
            connection.keepAlive = oneZero ? connectionHeader.contains("keep-alive") : !connectionHeader.contains("close");
            const std::optional<QByteArray> encoding = response.header("Transfer-Encoding");
            const std::optional<QByteArray> length = response.header("Content-Length");
            if (encoding && encoding->toLower().contains("chunked")) {
                connection.stage = Stage::chunkSize;
            } else if (length) {
                bool valid = false;
                const qint64 announced = length->trimmed().toLongLong(&valid);
                if (!valid || announced < 0)
                    return failAnswer(NetworkError::cannotParseResponse, QStringLiteral("The answer's length could not be read."));
                if (limit && announced > *limit)
                    return tooLarge();
                connection.remaining = announced;
                connection.stage = Stage::body;
                response.body.reserve(announced);
            } else if (status == 204 || status == 304) {
                connection.remaining = 0;
                connection.stage = Stage::body;
            } else {
                connection.keepAlive = false;
                connection.stage = Stage::untilClose;
            }
            break;
        }
        case Stage::body: {
            const qint64 take = std::min<qint64>(connection.remaining, connection.buffer.size());
            response.body.append(connection.buffer.constData(), take);
            connection.buffer.remove(0, take);
            connection.remaining -= take;
            if (connection.remaining > 0)
                return;
            // The whole answer is in.
            connection.current.reset();
            pending->connection = nullptr;
            HttpResponse whole = std::move(response);
            const QString key = connection.hostKey;
            if (connection.keepAlive && connection.buffer.isEmpty()) {
                connection.reused = true;
                connection.resetAnswer();
            } else {
                closeConnection(connection);
            }
            finish(pending, std::move(whole));
            dispatch(m_hosts[key], key);
            return;
        }
        case Stage::chunkSize: {
            const qsizetype end = connection.buffer.indexOf("\r\n");
            if (end < 0) {
                if (connection.buffer.size() > 1024)
                    return failAnswer(NetworkError::cannotParseResponse, QStringLiteral("The answer could not be read."));
                return;
            }
            QByteArray sizeText = connection.buffer.left(end);
            if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0)
                sizeText.truncate(extension);
            connection.buffer.remove(0, end + 2);
            bool valid = false;
            const qint64 size = sizeText.trimmed().toLongLong(&valid, 16);
            if (!valid || size < 0)
                return failAnswer(NetworkError::cannotParseResponse, QStringLiteral("The answer could not be read."));
            if (limit && response.body.size() + size > *limit)
                return tooLarge();
            connection.remaining = size;
            connection.stage = size == 0 ? Stage::trailer : Stage::chunkData;
            break;
        }
        case Stage::chunkData: {
            const qint64 take = std::min<qint64>(connection.remaining, connection.buffer.size());
            response.body.append(connection.buffer.constData(), take);
            connection.buffer.remove(0, take);
            connection.remaining -= take;
            if (connection.remaining > 0)
                return;
            connection.stage = Stage::chunkEnd;
            break;
        }
        case Stage::chunkEnd:
            if (connection.buffer.size() < 2)
                return;
            if (!connection.buffer.startsWith("\r\n"))
                return failAnswer(NetworkError::cannotParseResponse, QStringLiteral("The answer could not be read."));
            connection.buffer.remove(0, 2);
            connection.stage = Stage::chunkSize;
            break;
        case Stage::trailer: {
            const qsizetype end = connection.buffer.indexOf("\r\n");
            if (end < 0) {
                if (connection.buffer.size() > maxHeadBytes)
                    return failAnswer(NetworkError::cannotParseResponse, QStringLiteral("The answer could not be read."));
                return;
            }
            connection.buffer.remove(0, end + 2);
            if (end == 0) {
                // The last chunk and its trailer are in: the answer is whole.
                connection.remaining = 0;
                connection.stage = Stage::body;
            }
            break;
        }
        case Stage::untilClose:
            response.body += connection.buffer;
            connection.buffer.clear();
            if (limit && response.body.size() > *limit)
                return tooLarge();
            return;
        }
    }
}

void DirectGetClient::connectionFailed(Connection& connection, int code, const QString& description)
{
    Host& host = m_hosts[connection.hostKey];
    const QString key = connection.hostKey;
    const auto pending = std::move(connection.current);
    const bool wasReady = connection.ready;
    if (pending && connection.stage == Connection::Stage::untilClose && code == NetworkError::networkConnectionLost) {
        // An answer without a length ends with its connection.
        HttpResponse whole = std::move(connection.response);
        whole.body += connection.buffer + connection.socket->readAll();
        const std::optional<qint64>& limit = pending->request.maxResponseBytes;
        pending->connection = nullptr;
        closeConnection(connection);
        if (limit && whole.body.size() > *limit)
            finish(pending, NetworkError{NetworkError::dataLengthExceedsMaximum,
                                         QStringLiteral("The answer was larger than this request accepts.")});
        else
            finish(pending, std::move(whole));
        dispatch(host, key);
        return;
    }
    const bool stale = pending && wasReady && connection.reused && !connection.answering;
    closeConnection(connection);
    if (pending) {
        pending->connection = nullptr;
        if (stale && !pending->resent && pending->request.transportMayResend) {
            // A kept-alive connection the server had closed meanwhile: the request never
            // reached it, and goes again on a new connection.
            pending->resent = true;
            host.waiting.push_front(pending);
        } else {
            finish(pending, NetworkError{code, description});
        }
    } else if (!wasReady && !host.waiting.empty()) {
        // A connection that could not be opened ends the first request waiting for one.
        auto first = std::move(host.waiting.front());
        host.waiting.pop_front();
        finish(first, NetworkError{code, description});
    }
    dispatch(host, key);
}

void DirectGetClient::finish(const std::shared_ptr<Pending>& pending, HttpOutcome outcome)
{
    if (m_pending.erase(pending->id) == 0)
        return;
    if (pending->timer) {
        pending->timer->stop();
        pending->timer->deleteLater();
        pending->timer = nullptr;
    }
    pending->connection = nullptr;
    auto done = std::move(pending->done);
    if (done)
        done(std::move(outcome));
}

void DirectGetClient::closeConnection(Connection& connection)
{
    Host& host = m_hosts[connection.hostKey];
    const auto it = std::find_if(host.connections.begin(), host.connections.end(),
                                 [&](const auto& owned) { return owned.get() == &connection; });
    if (it == host.connections.end())
        return;
    std::unique_ptr<Connection> owned = std::move(*it);
    host.connections.erase(it);
    if (owned->current)
        owned->current->connection = nullptr;
    QTcpSocket* socket = owned->socket;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace tev
