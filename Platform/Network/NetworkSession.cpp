#include "Platform/Network/NetworkSession.h"

#include "Platform/Network/BuildTrust.h"

#include "Platform/Async/Wake.h"
#include "Platform/Foundation/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstring>

namespace tev {

namespace {

// Neither stores nor hands out a cookie.
class RefusingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// A body that can be read once: the transport cannot rewind it, so it cannot resend the
// request on its own after a broken connection and reports the break instead.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_offset + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_bytes.size() - m_offset);
        std::memcpy(data, m_bytes.constData() + m_offset, static_cast<size_t>(count));
        m_offset += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_offset = 0;
};

// One request on its way. Written on its lane's thread until `wake` fires, read by the
// caller after that.
struct Exchange {
    HttpRequest request;
    std::shared_ptr<detail::WakeState> wake = std::make_shared<detail::WakeState>();
    HttpOutcome outcome = NetworkError{NetworkError::cancelled, QStringLiteral("cancelled")};
    // Lane thread only.
    QPointer<QNetworkReply> reply;
    bool finished = false;
    // The answer has begun: the request is on an open connection.
    bool answering = false;
    bool timedOut = false;
    bool cancelled = false;
    bool tooLarge = false;
    // The body as it arrives, taken out of the reply so that it is counted (and its limit
    // enforced) while it is received rather than once it is whole.
    QByteArray body;
};

int networkErrorCode(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return NetworkError::cannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return NetworkError::networkConnectionLost;
    case QNetworkReply::HostNotFoundError:
        return NetworkError::cannotFindHost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return NetworkError::timedOut;
    case QNetworkReply::OperationCanceledError:
        return NetworkError::cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkError::secureConnectionFailed;
    case QNetworkReply::NetworkSessionFailedError:
        return NetworkError::notConnectedToInternet;
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return NetworkError::dataNotAllowed;
    case QNetworkReply::ProtocolUnknownError:
        return NetworkError::unsupportedURL;
    case QNetworkReply::ProtocolFailure:
        return NetworkError::cannotParseResponse;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return NetworkError::badServerResponse;
    default:
        return NetworkError::unknown;
    }
}

// Errors that happen below HTTP: with one of them there is no usable answer even when a
// status line arrived before the connection broke.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

// An HTTP stack on a network thread of its own: the manager, its connections and every
// reply live there, so a request costs its caller one hand-over each way.
class NetworkSession::Lane {
public:
    Lane()
    {
        m_thread.setObjectName(QStringLiteral("tev.network"));
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_manager = new QNetworkAccessManager(&m_home);
                m_manager->setCookieJar(new RefusingCookieJar(m_manager));
                m_manager->setCache(nullptr);
                m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
            },
            Qt::BlockingQueuedConnection);
    }
    ~Lane() { stop(); }

    // Ends every request on its way (as cancelled) and the thread.
    void stop()
    {
        if (!m_thread.isRunning())
            return;
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                delete m_manager;
                m_manager = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Requests handed over in a burst (the downloads of a chunk) reach the lane's thread
    // with one wake-up: the first of them posts the hand-over, the rest join it.
    void start(std::shared_ptr<Exchange> exchange)
    {
        ++inFlight;
        QMutexLocker locker(&m_arrivingMutex);
        m_arriving.push_back(std::move(exchange));
        if (m_arriving.size() > 1)
            return;
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                std::vector<std::shared_ptr<Exchange>> arrived;
                {
                    QMutexLocker locker(&m_arrivingMutex);
                    std::swap(arrived, m_arriving);
                }
                for (const auto& exchange : arrived) {
                    if (m_manager)
                        begin(*m_manager, exchange);
                    else
                        settleCancelled(*exchange);
                }
            },
            Qt::QueuedConnection);
    }

    void cancel(std::shared_ptr<Exchange> exchange)
    {
        QMetaObject::invokeMethod(
            &m_home,
            [exchange = std::move(exchange)] {
                if (exchange->finished)
                    return;
                exchange->cancelled = true;
                settleCancelled(*exchange);
                // A reply aborted while its host's first connection is still being set up
                // holds up every other request queued for that host, so one that has no
                // answer yet is aborted when its answer begins (or at its time-out).
                if (exchange->reply && exchange->answering)
                    exchange->reply->abort();
            },
            Qt::QueuedConnection);
    }

    std::atomic<int> inFlight = 0;

private:
    static void begin(QNetworkAccessManager& manager, const std::shared_ptr<Exchange>& exchange);
    static void finish(QNetworkReply* raw, Exchange& exchange);
    static void settleCancelled(Exchange& exchange)
    {
        exchange.finished = true;
        exchange.outcome = NetworkError{NetworkError::cancelled, QStringLiteral("cancelled")};
        exchange.body = QByteArray();
        exchange.wake->fire();
    }

    QThread m_thread;
    QObject m_home;
    QNetworkAccessManager* m_manager = nullptr;
    QMutex m_arrivingMutex;
    std::vector<std::shared_ptr<Exchange>> m_arriving;
};

NetworkSession::NetworkSession(int lanes)
{
    installBuildTrust();
    for (int i = 0; i < std::max(1, lanes); ++i)
        m_lanes.push_back(std::make_unique<Lane>());
}

NetworkSession::~NetworkSession()
{
    for (const auto& lane : m_lanes)
        lane->stop();
}


std::size_t NetworkSession::quietestLane() const
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < m_lanes.size(); ++i)
        if (m_lanes[i]->inFlight < m_lanes[best]->inFlight)
            best = i;
    return best;
}

QList<int> NetworkSession::requestsInFlightPerLane() const
{
    QList<int> counts;
    for (const auto& lane : m_lanes)
        counts.append(lane->inFlight);
    return counts;
}

QString NetworkSession::legacyCacheFolder()
{
    return QDir(AppPaths::cachesFolder()).filePath(QStringLiteral("tev-http-cache"));
}

QCoro::Task<HttpOutcome> NetworkSession::send(HttpRequest request, CancellationToken token)
{
    if (token.isCancelled())
        co_return NetworkError{NetworkError::cancelled, QStringLiteral("cancelled")};
    // The lane is kept by the request: a cancellation that comes after the session is gone
    // still has somewhere to go (a stopped lane drops it).
    std::shared_ptr<Lane> lane = m_lanes[quietestLane()];
    auto exchange = std::make_shared<Exchange>();
    exchange->request = std::move(request);
    const auto wake = exchange->wake;
    lane->start(exchange);
    const auto callback = token.onCancel([lane, exchange] { lane->cancel(exchange); });
    co_await detail::WakeAwaiter(wake);
    token.removeCallback(callback);
    --lane->inFlight;
    co_return std::move(exchange->outcome);
}

void NetworkSession::Lane::begin(QNetworkAccessManager& manager, const std::shared_ptr<Exchange>& exchange)
{
    if (exchange->cancelled) {
        settleCancelled(*exchange);
        return;
    }
    const HttpRequest& request = exchange->request;
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, request.preferNewerProtocol);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply* raw = nullptr;
    if (!request.transportMayResend) {
        const QByteArray body = request.body.value_or(QByteArray());
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* device = new OneShotBody(body);
        raw = manager.sendCustomRequest(networkRequest, request.method, device);
        device->setParent(raw);
    } else if (request.body) {
        raw = manager.sendCustomRequest(networkRequest, request.method, *request.body);
    } else {
        raw = manager.sendCustomRequest(networkRequest, request.method);
    }
    exchange->reply = raw;
    Exchange* state = exchange.get();
    // The reply holds the exchange until it is gone; a reply destroyed with its manager
    // (the session going away) never finishes and ends the request as cancelled.
    QObject::connect(raw, &QNetworkReply::finished, raw, [raw, exchange] {
        if (!exchange->finished)
            finish(raw, *exchange);
        raw->deleteLater();
    });
    QObject::connect(raw, &QObject::destroyed, [exchange] {
        if (!exchange->finished)
            settleCancelled(*exchange);
    });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, state] {
        state->answering = true;
        if (state->cancelled)
            raw->abort();
    });

    if (const std::optional<qint64> limit = request.maxResponseBytes) {
        const auto overLimit = [raw, state] {
            state->tooLarge = true;
            state->body.clear();
            raw->abort();
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, state, limit = *limit, overLimit] {
            const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
            if (!state->tooLarge && announced.isValid() && announced.toLongLong() > limit)
                overLimit();
        });
        QObject::connect(raw, &QIODevice::readyRead, raw, [raw, state, limit = *limit, overLimit] {
            if (state->tooLarge)
                return;
            const qint64 room = std::max<qint64>(0, limit + 1 - state->body.size());
            state->body.append(raw->read(std::min(room, std::max<qint64>(1, raw->bytesAvailable()))));
            if (state->body.size() > limit || raw->bytesAvailable() > 0)
                overLimit();
        });
    }

    // Qt reports its own time-outs as cancellation; this flag keeps a time-out a time-out.
    auto* timer = new QTimer(raw);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, raw, [raw, state] {
        state->timedOut = true;
        raw->abort();
    });
    timer->start(std::max<qint64>(1, static_cast<qint64>(request.timeoutSeconds * 1000)));
    // A reply can be over before its signals were connected.
    if (raw->isFinished() && !exchange->finished) {
        finish(raw, *exchange);
        raw->deleteLater();
    }
}

void NetworkSession::Lane::finish(QNetworkReply* raw, Exchange& exchange)
{
    exchange.finished = true;
    const auto settle = [&exchange](HttpOutcome outcome) {
        exchange.outcome = std::move(outcome);
        exchange.body = QByteArray();
        exchange.wake->fire();
    };
    if (exchange.cancelled)
        return settle(NetworkError{NetworkError::cancelled, QStringLiteral("cancelled")});
    if (exchange.tooLarge)
        return settle(NetworkError{NetworkError::dataLengthExceedsMaximum,
                                   QStringLiteral("The answer was larger than this request accepts.")});
    if (exchange.timedOut)
        return settle(NetworkError{NetworkError::timedOut, QStringLiteral("The request timed out.")});

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(raw->error()) || !status.isValid())
        return settle(NetworkError{networkErrorCode(raw->error()), raw->errorString()});

    HttpResponse response;
    response.statusCode = status.toInt();
    for (const auto& pair : raw->rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    response.body = std::move(exchange.body);
    response.body.append(raw->readAll());
    const auto& limit = exchange.request.maxResponseBytes;
    if (limit && response.body.size() > *limit)
        return settle(NetworkError{NetworkError::dataLengthExceedsMaximum,
                                   QStringLiteral("The answer was larger than this request accepts.")});
    settle(std::move(response));
}

NetworkSession& sharedNetworkSession()
{
    static NetworkSession* session = [] {
        const QString legacy = NetworkSession::legacyCacheFolder();
        const QFileInfo info(legacy);
        if (info.isDir() && !info.isSymLink())
            QDir(legacy).removeRecursively();
        else if (info.exists() || info.isSymLink())
            QFile::remove(legacy);
        return new NetworkSession();
    }();
    return *session;
}

} // namespace tev
