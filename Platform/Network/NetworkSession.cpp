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
#include <QPointer>
#include <QTimer>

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

struct ExchangeFlags {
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

NetworkSession::NetworkSession() : m_manager(std::make_unique<QNetworkAccessManager>())
{
    installBuildTrust();
    m_manager->setCookieJar(new RefusingCookieJar(m_manager.get()));
    m_manager->setCache(nullptr);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NetworkSession::~NetworkSession() = default;

QString NetworkSession::legacyCacheFolder()
{
    return QDir(AppPaths::cachesFolder()).filePath(QStringLiteral("tev-http-cache"));
}

QCoro::Task<HttpOutcome> NetworkSession::send(HttpRequest request, CancellationToken token)
{
    if (token.isCancelled())
        co_return NetworkError{NetworkError::cancelled, QStringLiteral("cancelled")};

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
        raw = m_manager->sendCustomRequest(networkRequest, request.method, device);
        device->setParent(raw);
    } else if (request.body) {
        raw = m_manager->sendCustomRequest(networkRequest, request.method, *request.body);
    } else {
        raw = m_manager->sendCustomRequest(networkRequest, request.method);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });

    auto wake = std::make_shared<detail::WakeState>();
    auto flags = std::make_shared<ExchangeFlags>();
    QObject::connect(raw, &QNetworkReply::finished, raw, [wake] { wake->fire(); });
    // A reply destroyed with its session may never finish: its end wakes the request too.
    QObject::connect(raw, &QObject::destroyed, [wake] { wake->fire(); });

    if (const std::optional<qint64> limit = request.maxResponseBytes) {
        const auto overLimit = [raw, flags] {
            flags->tooLarge = true;
            flags->body.clear();
            raw->abort();
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, flags, limit = *limit, overLimit] {
            const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
            if (!flags->tooLarge && announced.isValid() && announced.toLongLong() > limit)
                overLimit();
        });
        QObject::connect(raw, &QIODevice::readyRead, raw, [raw, flags, limit = *limit, overLimit] {
            if (flags->tooLarge)
                return;
            flags->body.append(raw->read(std::max<qint64>(0, limit + 1 - flags->body.size())));
            if (flags->body.size() > limit || raw->bytesAvailable() > 0)
                overLimit();
        });
    }

    // Qt reports its own time-outs as cancellation; this flag keeps a time-out a time-out.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, raw, [raw, flags] {
        flags->timedOut = true;
        raw->abort();
    });
    timer.start(std::max<qint64>(1, static_cast<qint64>(request.timeoutSeconds * 1000)));

    QPointer<QNetworkReply> guarded(raw);
    const auto callback = token.onCancel([guarded, flags] {
        QMetaObject::invokeMethod(
            guarded.data(),
            [guarded, flags] {
                if (!guarded)
                    return;
                flags->cancelled = true;
                guarded->abort();
            },
            Qt::AutoConnection);
    });

    if (!raw->isFinished())
        co_await detail::WakeAwaiter(wake);
    timer.stop();
    token.removeCallback(callback);
    // The session (and with it the reply) can go while the request waits: that request is over.
    if (!guarded) {
        (void)reply.release();
        co_return NetworkError{NetworkError::cancelled, QStringLiteral("cancelled")};
    }

    if (flags->cancelled)
        co_return NetworkError{NetworkError::cancelled, QStringLiteral("cancelled")};
    if (flags->tooLarge)
        co_return NetworkError{NetworkError::dataLengthExceedsMaximum,
                               QStringLiteral("The answer was larger than this request accepts.")};
    if (flags->timedOut)
        co_return NetworkError{NetworkError::timedOut, QStringLiteral("The request timed out.")};

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(raw->error()) || !status.isValid())
        co_return NetworkError{networkErrorCode(raw->error()), raw->errorString()};

    HttpResponse response;
    response.statusCode = status.toInt();
    for (const auto& pair : raw->rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    response.body = std::move(flags->body);
    response.body.append(raw->readAll());
    if (request.maxResponseBytes && response.body.size() > *request.maxResponseBytes)
        co_return NetworkError{NetworkError::dataLengthExceedsMaximum,
                               QStringLiteral("The answer was larger than this request accepts.")};
    co_return response;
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
