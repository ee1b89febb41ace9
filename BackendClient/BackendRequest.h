#pragma once

#include "BackendClient/BackendError.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace tev {

enum class HTTPMethod { get, post, put, patch, del };

QString httpMethodName(HTTPMethod method);
// Exact, case-sensitive match of "GET", "POST", "PUT", "PATCH", "DELETE".
std::optional<HTTPMethod> httpMethodFromName(QStringView name);

// Attempts and backoff limits of one send.
struct BackendRetryPolicy {
    qint64 maxAttempts = 3;
    double initialDelay = 1.0;
    double maxDelay = 10.0;

    bool operator==(const BackendRetryPolicy&) const = default;

    static constexpr BackendRetryPolicy defaultPolicy() { return {3, 1.0, 10.0}; }
    // One attempt: calls that change account state and must not be repeated.
    static constexpr BackendRetryPolicy noRetry() { return {1, 0.0, 0.0}; }
};

// The identity a request belongs to: the access token's "sub", lower-cased; empty text
// stands for no session at all.
struct BackendSessionSubject {
    QString folded;

    bool operator==(const BackendSessionSubject&) const = default;

    static BackendSessionSubject noSession() { return {}; }
    // None for none or empty text.
    static std::optional<BackendSessionSubject> fromRawSubject(const std::optional<QString>& raw);
    // The "sub" of a JSON Web Token, read without verification; none when the token is not
    // three dot-separated segments, its payload is not base64url JSON of an object, or
    // "sub" is not non-empty text.
    static std::optional<BackendSessionSubject> fromAccessToken(const QString& token);
};

inline size_t qHash(const BackendSessionSubject& subject, size_t seed = 0) noexcept
{
    return qHash(subject.folded, seed);
}

enum class BackendSecurityCategory { sessionReplayDetected };
QString rawValue(BackendSecurityCategory category);
std::optional<BackendSecurityCategory> backendSecurityCategoryFromRawValue(QStringView text);

// Where the client reports. Called from the client's thread; must not call back into it.
class BackendTelemetry {
public:
    using Data = QMap<QString, QString>;
    virtual ~BackendTelemetry() = default;
    virtual void recordBreadcrumb(const QString& category, const QString& message, const Data& data) = 0;
    virtual void captureError(const BackendError& error) = 0;
    virtual void captureSecurityEvent(const BackendError& error, BackendSecurityCategory category) = 0;
};

class NoOpBackendTelemetry final : public BackendTelemetry {
public:
    void recordBreadcrumb(const QString&, const QString&, const Data&) override { }
    void captureError(const BackendError&) override { }
    void captureSecurityEvent(const BackendError&, BackendSecurityCategory) override { }
};

// The description of one backend call. Immutable; copying operations return new values.
// Invariant: no body means no content type; a body without one is "application/json".
class BackendRequest {
public:
    using QueryItems = QList<QPair<QString, std::optional<QString>>>;
    using Headers = QMap<QString, QString>;

    struct Fields {
        HTTPMethod method = HTTPMethod::get;
        QString path;
        QueryItems queryItems;
        std::optional<QByteArray> body;
        std::optional<QString> contentType;
        bool requiresAuth = true;
        std::optional<QString> idempotencyKey;
        double timeout = 10;
        Headers extraHeaders;
        std::optional<BackendRetryPolicy> retryPolicy;
        std::optional<QString> logPath;
        QSet<QString> expectedErrorCodes;
        bool isBestEffort = false;
        std::optional<BackendSessionSubject> sessionSubject;
        // The most answer bytes the call takes; the transport ends it past them.
        qint64 maxResponseBytes = jsonResponseLimit;
    };
    // What a JSON answer may weigh: the largest page or record the protocol sends, many
    // times over.
    static constexpr qint64 jsonResponseLimit = 8 * 1024 * 1024;

    explicit BackendRequest(Fields fields);

    static BackendRequest get(QString path, QueryItems queryItems, bool requiresAuth,
                              std::optional<QString> logPath = std::nullopt, QSet<QString> expectedErrorCodes = {},
                              double timeout = 10);
    // The body is the JSON text of `body`; fails with invalidRequest ("encoding body: …")
    // when it cannot be written (a number that is not finite).
    static BackendResult<BackendRequest> postJSON(QString path, const QJsonValue& body, bool requiresAuth,
                                                  std::optional<QString> idempotencyKey = std::nullopt,
                                                  std::optional<BackendRetryPolicy> retryPolicy = std::nullopt,
                                                  double timeout = 10, QSet<QString> expectedErrorCodes = {});
    static BackendRequest post(QString path, bool requiresAuth, std::optional<QString> idempotencyKey = std::nullopt,
                               std::optional<BackendRetryPolicy> retryPolicy = std::nullopt, double timeout = 10);
    static BackendResult<BackendRequest> putJSON(QString path, const QJsonValue& body, bool requiresAuth,
                                                 std::optional<QString> idempotencyKey = std::nullopt,
                                                 double timeout = 10, HTTPMethod method = HTTPMethod::put);
    static BackendResult<BackendRequest> patchJSON(QString path, const QJsonValue& body, bool requiresAuth,
                                                   std::optional<QString> idempotencyKey = std::nullopt,
                                                   double timeout = 10);
    static BackendRequest deleteRequest(QString path, bool requiresAuth = true, double timeout = 10);

    // The JSON text of a request body, or invalidRequest ("encoding body: …").
    static BackendResult<QByteArray> encodeBody(const QJsonValue& body);

    BackendRequest with(Headers extraHeaders, std::optional<BackendSessionSubject> sessionSubject) const;
    BackendRequest bound(std::optional<BackendSessionSubject> subject) const;
    BackendRequest adding(const Headers& headers) const;

    HTTPMethod method() const { return m_fields.method; }
    const QString& path() const { return m_fields.path; }
    const QueryItems& queryItems() const { return m_fields.queryItems; }
    const std::optional<QByteArray>& body() const { return m_fields.body; }
    const std::optional<QString>& contentType() const { return m_fields.contentType; }
    bool requiresAuth() const { return m_fields.requiresAuth; }
    const std::optional<QString>& idempotencyKey() const { return m_fields.idempotencyKey; }
    double timeout() const { return m_fields.timeout; }
    const Headers& extraHeaders() const { return m_fields.extraHeaders; }
    const std::optional<BackendRetryPolicy>& retryPolicy() const { return m_fields.retryPolicy; }
    const std::optional<QString>& logPath() const { return m_fields.logPath; }
    const QSet<QString>& expectedErrorCodes() const { return m_fields.expectedErrorCodes; }
    bool isBestEffort() const { return m_fields.isBestEffort; }
    const std::optional<BackendSessionSubject>& sessionSubject() const { return m_fields.sessionSubject; }
    qint64 maxResponseBytes() const { return m_fields.maxResponseBytes; }
    const Fields& fields() const { return m_fields; }

    // The text that names the request in breadcrumbs and reports: `logPath`, else the
    // template of its path.
    QString effectiveLogPath() const;
    bool expects(const BackendError& error) const;

    // Path templates that keep identifiers out of logs.
    struct LogRoute {
        static inline const QString syncDownload = QStringLiteral("/sync/download/:id/:version");
        static inline const QString syncVersions = QStringLiteral("/sync/versions/:id");
        static inline const QString passkey = QStringLiteral("/auth/passkeys/:id");
        // The first template matching `path`, else `path` itself. A ":" segment matches any
        // non-empty segment.
        static QString templateFor(const QString& path);
    };

private:
    Fields m_fields;
};

} // namespace tev
