#include "BackendClient/BackendRequest.h"

#include "TevCore/StrictBase64.h"

#include <array>

namespace tev {

namespace {
constexpr std::array<std::pair<HTTPMethod, const char*>, 5> requestMethodNames{{
    {HTTPMethod::get, "GET"},
    {HTTPMethod::post, "POST"},
    {HTTPMethod::put, "PUT"},
    {HTTPMethod::patch, "PATCH"},
    {HTTPMethod::del, "DELETE"},
}};

void applyContentTypeRule(BackendRequest::Fields& fields)
{
    if (!fields.body)
        fields.contentType.reset();
    else if (!fields.contentType)
        fields.contentType = QStringLiteral("application/json");
}
} // namespace

QString httpMethodName(HTTPMethod method)
{
    for (const auto& [value, name] : requestMethodNames)
        if (value == method)
            return QString::fromLatin1(name);
    return QString();
}

std::optional<HTTPMethod> httpMethodFromName(QStringView name)
{
    for (const auto& [value, text] : requestMethodNames)
        if (name == QLatin1String(text))
            return value;
    return std::nullopt;
}

std::optional<BackendSessionSubject> BackendSessionSubject::fromRawSubject(const std::optional<QString>& raw)
{
    if (!raw || raw->isEmpty())
        return std::nullopt;
    return BackendSessionSubject{raw->toLower()};
}

std::optional<BackendSessionSubject> BackendSessionSubject::fromAccessToken(const QString& token)
{
    const QStringList segments = token.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (segments.size() != 3)
        return std::nullopt;
    const auto payload = StrictBase64::urlDecode(segments[1]);
    if (!payload)
        return std::nullopt;
    auto object = Json::decodeObject(*payload);
    if (!object)
        return std::nullopt;
    const QJsonValue sub = object->value(QStringLiteral("sub"));
    if (!sub.isString() || sub.toString().isEmpty())
        return std::nullopt;
    return BackendSessionSubject{sub.toString().toLower()};
}

QString rawValue(BackendSecurityCategory)
{
    return QStringLiteral("session_replay_detected");
}

std::optional<BackendSecurityCategory> backendSecurityCategoryFromRawValue(QStringView text)
{
    if (text == u"session_replay_detected")
        return BackendSecurityCategory::sessionReplayDetected;
    return std::nullopt;
}

BackendRequest::BackendRequest(Fields fields) : m_fields(std::move(fields))
{
    applyContentTypeRule(m_fields);
}

BackendResult<QByteArray> BackendRequest::encodeBody(const QJsonValue& body)
{
    auto bytes = Json::encode(body);
    if (!bytes)
        return BackendError::invalidRequest(QStringLiteral("encoding body: ") + bytes.error().message);
    return bytes.value();
}

BackendRequest BackendRequest::get(QString path, QueryItems queryItems, bool requiresAuth,
                                   std::optional<QString> logPath, QSet<QString> expectedErrorCodes, double timeout)
{
    Fields fields;
    fields.method = HTTPMethod::get;
    fields.path = std::move(path);
    fields.queryItems = std::move(queryItems);
    fields.requiresAuth = requiresAuth;
    fields.logPath = std::move(logPath);
    fields.expectedErrorCodes = std::move(expectedErrorCodes);
    fields.timeout = timeout;
    return BackendRequest(std::move(fields));
}

BackendResult<BackendRequest> BackendRequest::postJSON(QString path, const QJsonValue& body, bool requiresAuth,
                                                       std::optional<QString> idempotencyKey,
                                                       std::optional<BackendRetryPolicy> retryPolicy, double timeout,
                                                       QSet<QString> expectedErrorCodes)
{
    auto request = putJSON(std::move(path), body, requiresAuth, std::move(idempotencyKey), timeout, HTTPMethod::post);
    if (!request)
        return request.error();
    Fields fields = request.value().fields();
    fields.retryPolicy = retryPolicy;
    fields.expectedErrorCodes = std::move(expectedErrorCodes);
    return BackendRequest(std::move(fields));
}

BackendRequest BackendRequest::post(QString path, bool requiresAuth, std::optional<QString> idempotencyKey,
                                    std::optional<BackendRetryPolicy> retryPolicy, double timeout)
{
    Fields fields;
    fields.method = HTTPMethod::post;
    fields.path = std::move(path);
    fields.requiresAuth = requiresAuth;
    fields.idempotencyKey = std::move(idempotencyKey);
    fields.retryPolicy = retryPolicy;
    fields.timeout = timeout;
    return BackendRequest(std::move(fields));
}

BackendResult<BackendRequest> BackendRequest::putJSON(QString path, const QJsonValue& body, bool requiresAuth,
                                                      std::optional<QString> idempotencyKey, double timeout,
                                                      HTTPMethod method)
{
    auto bytes = encodeBody(body);
    if (!bytes)
        return bytes.error();
    Fields fields;
    fields.method = method;
    fields.path = std::move(path);
    fields.body = std::move(bytes).value();
    fields.contentType = QStringLiteral("application/json");
    fields.requiresAuth = requiresAuth;
    fields.idempotencyKey = std::move(idempotencyKey);
    fields.timeout = timeout;
    return BackendRequest(std::move(fields));
}

BackendResult<BackendRequest> BackendRequest::patchJSON(QString path, const QJsonValue& body, bool requiresAuth,
                                                        std::optional<QString> idempotencyKey, double timeout)
{
    return putJSON(std::move(path), body, requiresAuth, std::move(idempotencyKey), timeout, HTTPMethod::patch);
}

BackendRequest BackendRequest::deleteRequest(QString path, bool requiresAuth, double timeout)
{
    Fields fields;
    fields.method = HTTPMethod::del;
    fields.path = std::move(path);
    fields.requiresAuth = requiresAuth;
    fields.timeout = timeout;
    return BackendRequest(std::move(fields));
}

BackendRequest BackendRequest::with(Headers extraHeaders, std::optional<BackendSessionSubject> sessionSubject) const
{
    Fields fields = m_fields;
    fields.extraHeaders = std::move(extraHeaders);
    fields.sessionSubject = std::move(sessionSubject);
    return BackendRequest(std::move(fields));
}

BackendRequest BackendRequest::bound(std::optional<BackendSessionSubject> subject) const
{
    return with(m_fields.extraHeaders, std::move(subject));
}

BackendRequest BackendRequest::adding(const Headers& headers) const
{
    Fields fields = m_fields;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        fields.extraHeaders.insert(it.key(), it.value());
    return BackendRequest(std::move(fields));
}

QString BackendRequest::effectiveLogPath() const
{
    return m_fields.logPath ? *m_fields.logPath : LogRoute::templateFor(m_fields.path);
}

bool BackendRequest::expects(const BackendError& error) const
{
    if (m_fields.expectedErrorCodes.isEmpty())
        return false;
    const auto code = error.serverCode();
    return code && m_fields.expectedErrorCodes.contains(*code);
}

QString BackendRequest::LogRoute::templateFor(const QString& path)
{
    const QStringList pathSegments = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    for (const QString* route : {&syncDownload, &syncVersions, &passkey}) {
        const QStringList routeSegments = route->split(QLatin1Char('/'), Qt::KeepEmptyParts);
        if (routeSegments.size() != pathSegments.size())
            continue;
        bool matches = true;
        for (qsizetype i = 0; i < routeSegments.size() && matches; ++i) {
            if (routeSegments[i].startsWith(QLatin1Char(':')))
                matches = !pathSegments[i].isEmpty();
            else
                matches = routeSegments[i] == pathSegments[i];
        }
        if (matches)
            return *route;
    }
    return path;
}

} // namespace tev
