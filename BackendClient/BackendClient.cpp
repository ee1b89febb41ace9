#include "BackendClient/BackendClient.h"

#include "BackendClient/LogRedaction.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Async/Wake.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Logging.h"
#include "Platform/Network/NetworkSession.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tev {

struct BackendClient::RefreshState {
    CancellationToken token;
    std::optional<BackendResult<BackendCredentials>> outcome;
    std::vector<std::shared_ptr<detail::WakeState>> waiters;
};

namespace {

// The characters a path keeps as they are: unreserved, sub-delimiters, ":", "@", "/", and
// "%" when it starts an escape. Anything else ("?", "#", spaces, other text) is escaped, so
// a path never reaches the query or fragment.
QString encodedRequestPath(const QString& path)
{
    static const QByteArray keep = QByteArrayLiteral("-._~!$&'()*+,;=:@/");
    // Most paths (ids, numbers) need no escape at all and are used as they are.
    const bool plain = std::all_of(path.begin(), path.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || (u < 0x80 && u != '%' && keep.contains(char(u)));
    });
    if (plain)
        return path;
    const QByteArray utf8 = path.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const bool escape = c == '%' && i + 2 < utf8.size() && isxdigit(static_cast<unsigned char>(utf8[i + 1]))
            && isxdigit(static_cast<unsigned char>(utf8[i + 2]));
        if (escape || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || keep.contains(c))
            out.append(c);
        else
            out.append('%').append(QByteArray(1, c).toHex().toUpper());
    }
    return QString::fromLatin1(out);
}

// One query name or value, escaped so that "&", "=", "+" and "#" keep their meaning as
// text: a "+" reaches the backend as %2B (a bare one reads as a space there).
QByteArray encodedQueryPart(const QString& text)
{
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("-._~!$'()*,;:@/?"));
}

void setHeader(HttpHeaderList& headers, const QString& name, const QString& value)
{
    const QByteArray key = name.toUtf8();
    headers.removeIf([&](const auto& pair) { return pair.first.compare(key, Qt::CaseInsensitive) == 0; });
    headers.append({key, value.toUtf8()});
}

} // namespace

BackendClient::BackendClient(Configuration configuration)
    : m_baseURL(std::move(configuration.baseURL)),
      m_session(configuration.session ? configuration.session : &sharedNetworkSession()),
      m_retryPolicy(configuration.retryPolicy),
      m_clientVersion(std::move(configuration.clientVersion)),
      m_clientPlatform(std::move(configuration.clientPlatform)),
      m_telemetry(configuration.telemetry ? std::move(configuration.telemetry)
                                          : std::make_shared<NoOpBackendTelemetry>()),
      m_sleeper(configuration.sleeper ? std::move(configuration.sleeper) : standardSleeper()),
      m_jitter(configuration.jitter ? std::move(configuration.jitter) : Jitter(&BackendClient::standardJitter)),
      m_http3HintEnabled(configuration.http3HintEnabled)
{
    m_basePath = m_baseURL.path(QUrl::FullyEncoded);
    m_basePathEndsWithSlash = m_basePath.endsWith(QLatin1Char('/'));
    m_standardHeaders = {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
                         {QByteArrayLiteral("X-Client-Version"), m_clientVersion.toUtf8()},
                         {QByteArrayLiteral("X-Client-Platform"), m_clientPlatform.toUtf8()}};
}

BackendClient::~BackendClient()
{
    if (m_inflightRefresh)
        m_inflightRefresh->state->token.cancel();
}

QString BackendClient::clientVersionText(const QString& shortVersion, const QString& buildNumber)
{
    return (shortVersion.isEmpty() ? QStringLiteral("0.0.0") : shortVersion) + QLatin1Char('+')
        + (buildNumber.isEmpty() ? QStringLiteral("0") : buildNumber);
}

double BackendClient::standardJitter()
{
    return 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
}

BackendClient::Sleeper BackendClient::standardSleeper()
{
    return [](quint64 nanoseconds, CancellationToken token) -> QCoro::Task<bool> {
        const auto duration = std::chrono::duration_cast<SleepClock::Duration>(std::chrono::nanoseconds(nanoseconds));
        auto sleeping = sleep(duration, defaultSleepClock(), token);
        co_return co_await std::move(sleeping);
    };
}

// ---- Session -----------------------------------------------------------------------------

void BackendClient::setCredentials(std::optional<BackendCredentials> credentials)
{
    m_credentials = std::move(credentials);
    m_sessionEverSet = true;
    m_isSigningOut = !m_credentials.has_value();
    if (m_inflightRefresh
        && !(m_credentials && m_credentials->refreshToken == m_inflightRefresh->startingRefreshToken)) {
        m_inflightRefresh->state->token.cancel();
        m_inflightRefresh.reset();
    }
}

bool BackendClient::seedCredentialsIfUnset(const BackendCredentials& credentials)
{
    if (m_sessionEverSet || m_credentials)
        return false;
    setCredentials(credentials);
    return true;
}

void BackendClient::prewarm()
{
    breadcrumb(QStringLiteral("http"), QStringLiteral("prewarm HEAD ") + m_baseURL.toString(), {});
    HttpRequest request;
    request.method = "HEAD";
    request.url = m_baseURL;
    request.timeoutSeconds = 5;
    request.preferNewerProtocol = m_http3HintEnabled;
    // Fire and forget: nothing of the client is touched once it runs.
    [](HttpTransport* session, HttpRequest head) -> QCoro::Task<> {
        auto sending = session->send(std::move(head));
        co_await std::move(sending);
    }(m_session, std::move(request));
}

// ---- Refresh -----------------------------------------------------------------------------

QCoro::Task<BackendResult<BackendCredentials>> BackendClient::refreshIfPossible()
{
    if (m_isSigningOut) {
        breadcrumb(QStringLiteral("auth"), QStringLiteral("refreshIfPossible: short-circuit during sign-out"),
                   {{QStringLiteral("reason"), QStringLiteral("isSigningOut")}});
        co_return BackendError::unauthorized();
    }
    if (m_inflightRefresh) {
        auto joining = awaitRefresh(m_inflightRefresh->state);
        co_return co_await std::move(joining);
    }
    if (m_refreshHandler && m_credentials) {
        const quint64 id = ++m_nextRefreshID;
        const BackendCredentials starting = *m_credentials;
        auto state = std::make_shared<RefreshState>();
        m_inflightRefresh = InflightRefresh{id, starting.refreshToken, state};
        runRefresh(id, starting, state);
        auto waiting = awaitRefresh(state);
        co_return co_await std::move(waiting);
    }
    breadcrumb(QStringLiteral("auth"),
               QStringLiteral("refreshIfPossible: no-handler / no-credentials path → throw unauthorized"),
               {{QStringLiteral("hasHandler"), m_refreshHandler ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("hasCredentials"), m_credentials ? QStringLiteral("1") : QStringLiteral("0")}});
    co_return BackendError::unauthorized();
}

QCoro::Task<> BackendClient::runRefresh(quint64 id, BackendCredentials starting, std::shared_ptr<RefreshState> state)
{
    std::weak_ptr<int> alive = m_lifetime;
    RefreshHandler handler = m_refreshHandler;
    auto work = handler(starting, state->token);
    RefreshOutcome outcome = co_await std::move(work);
    BackendResult<BackendCredentials> result = alive.expired()
        ? BackendResult<BackendCredentials>(BackendError::cancelled())
        : completeRefresh(id, starting, outcome);
    state->outcome.emplace(std::move(result));
    auto waiters = std::move(state->waiters);
    for (auto& wake : waiters)
        wake->fire();
}

QCoro::Task<BackendResult<BackendCredentials>> BackendClient::awaitRefresh(std::shared_ptr<RefreshState> state)
{
    if (!state->outcome) {
        auto wake = std::make_shared<detail::WakeState>();
        state->waiters.push_back(wake);
        co_await detail::WakeAwaiter(wake);
    }
    // Through a const reference: QCoro moves from a non-const lvalue given to co_return,
    // which would empty the outcome for the next waiter.
    const BackendResult<BackendCredentials>& outcome = *state->outcome;
    co_return outcome;
}

BackendResult<BackendCredentials> BackendClient::completeRefresh(quint64 id, const BackendCredentials& starting,
                                                                 const RefreshOutcome& outcome)
{
    if (m_inflightRefresh && m_inflightRefresh->id == id)
        m_inflightRefresh.reset();
    if (m_isSigningOut)
        return BackendError::unauthorized();
    const bool failed = std::holds_alternative<AnyError>(outcome);
    if (!m_credentials || m_credentials->refreshToken != starting.refreshToken) {
        breadcrumb(QStringLiteral("auth"),
                   QStringLiteral("refreshIfPossible: session changed during refresh → result dropped"),
                   {{QStringLiteral("outcome"), failed ? QStringLiteral("failure") : QStringLiteral("success")}});
        if (!m_credentials)
            return BackendError::unauthorized();
        return *m_credentials;
    }
    if (failed) {
        const AnyError& error = std::get<AnyError>(outcome);
        BackendError classified = BackendError::classifyRefreshFailure(error);
        if (classified.is(BackendError::Case::refreshFailed) && m_onTerminalAuthFailure)
            m_onTerminalAuthFailure(error, starting.accessToken);
        return classified;
    }
    m_credentials = std::get<BackendCredentials>(outcome);
    return *m_credentials;
}

// ---- Assembly ----------------------------------------------------------------------------

BackendResult<HttpRequest> BackendClient::makeURLRequest(const BackendRequest& request) const
{
    QUrl url = m_baseURL;
    QString path = m_basePath;
    if (m_basePathEndsWithSlash && request.path().startsWith(QLatin1Char('/')))
        path.chop(1);
    path += encodedRequestPath(request.path());
    url.setPath(path, QUrl::TolerantMode);
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.isValid())
        return BackendError::invalidRequest(QStringLiteral("could not build URL for ") + request.effectiveLogPath());
    if (!request.queryItems().isEmpty()) {
        QByteArray query;
        for (const auto& [name, value] : request.queryItems()) {
            if (!query.isEmpty())
                query.append('&');
            query.append(encodedQueryPart(name));
            if (value)
                query.append('=').append(encodedQueryPart(*value));
        }
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        if (!url.isValid())
            return BackendError::invalidRequest(QStringLiteral("could not finalize URL for ")
                                                + request.effectiveLogPath());
    }

    HttpRequest http;
    http.method = httpMethodName(request.method()).toLatin1();
    http.url = std::move(url);
    http.timeoutSeconds = request.timeout();
    http.maxResponseBytes = request.maxResponseBytes();
    http.body = request.body();
    http.preferNewerProtocol = m_http3HintEnabled;
    // The standard headers, then the request's own: no two of these share a name.
    http.headers.reserve(m_standardHeaders.size() + 3 + request.extraHeaders().size());
    http.headers.append(m_standardHeaders);
    if (request.contentType())
        http.headers.append({QByteArrayLiteral("Content-Type"), request.contentType()->toUtf8()});
    if (request.idempotencyKey())
        http.headers.append({QByteArrayLiteral("Idempotency-Key"), request.idempotencyKey()->toUtf8()});
    if (request.requiresAuth()) {
        if (!m_credentials)
            return BackendError::missingCredentials();
        if (const auto& bound = request.sessionSubject()) {
            const auto named = BackendSessionSubject::fromAccessToken(m_credentials->accessToken);
            if (!named || *named != *bound) {
                breadcrumb(
                    QStringLiteral("auth"),
                    httpMethodName(request.method()) + QLatin1Char(' ') + request.effectiveLogPath()
                        + QStringLiteral(" held back: the session is another identity's"),
                    {{QStringLiteral("bound_to_no_session"),
                      bound->folded.isEmpty() ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("token_names_subject"), named ? QStringLiteral("1") : QStringLiteral("0")}});
                return BackendError::sessionChanged();
            }
        }
        const QString& token = m_credentials->accessToken;
        if (m_authorizationValue.isEmpty() || token != m_authorizedToken) {
            m_authorizationValue = QByteArrayLiteral("Bearer ") + token.toUtf8();
            m_authorizedToken = token;
        }
        http.headers.append({QByteArrayLiteral("Authorization"), m_authorizationValue});
    }
    for (auto it = request.extraHeaders().begin(); it != request.extraHeaders().end(); ++it)
        setHeader(http.headers, it.key(), it.value());
    return http;
}

// ---- Send loop ---------------------------------------------------------------------------

QCoro::Task<BackendResult<HttpResponse>> BackendClient::sendWithRetries(BackendRequest request, bool upload,
                                                                        CancellationToken token)
{
    const BackendRetryPolicy policy = request.retryPolicy().value_or(m_retryPolicy);
    qint64 attempt = 1;
    double delay = policy.initialDelay;
    bool refreshed = false;
    for (;;) {
        if (token.isCancelled())
            co_return BackendError::cancelled();
        auto attempting = performAttempt(request, attempt, upload, token);
        BackendResult<HttpResponse> outcome = co_await std::move(attempting);
        if (outcome)
            co_return outcome;
        const BackendError error = outcome.error();

        if (error.is(BackendError::Case::unauthorized) && !refreshed && request.requiresAuth()) {
            auto refreshing = refreshIfPossible();
            BackendResult<BackendCredentials> refreshedCredentials = co_await std::move(refreshing);
            if (!refreshedCredentials) {
                const BackendError& failure = refreshedCredentials.error();
                if (!(m_onTerminalAuthFailure && failure.is(BackendError::Case::refreshFailed)))
                    m_telemetry->captureError(failure);
                co_return failure;
            }
            refreshed = true;
            ++attempt;
            continue;
        }

        if (error.isRetryable() && attempt < policy.maxAttempts) {
            const double jitter = m_jitter();
            const double wait = std::max(0.0, delay * jitter);
            const quint64 nanoseconds = std::isfinite(wait) ? static_cast<quint64>(wait * 1e9) : 0;
            auto sleeping = m_sleeper(nanoseconds, token);
            const bool slept = co_await std::move(sleeping);
            if (!slept)
                co_return BackendError::cancelled();
            delay = std::min(policy.maxDelay, delay * 2);
            ++attempt;
            continue;
        }

        report(request, error);
        co_return error;
    }
}

QCoro::Task<BackendResult<HttpResponse>> BackendClient::performAttempt(const BackendRequest& given, qint64 attempt,
                                                                       bool upload, CancellationToken token)
{
    Q_UNUSED(upload); // the transport sends bodies the same way whether or not they are uploads
    if (given.requiresAuth() && m_credentials && m_credentials->isExpiring(Clock::current().now(), 60)) {
        auto refreshing = refreshIfPossible();
        BackendResult<BackendCredentials> refreshed = co_await std::move(refreshing);
        if (!refreshed && refreshed.error().is(BackendError::Case::refreshFailed))
            co_return refreshed.error();
    }

    // The client's default headers join the request's own unless it names them itself.
    std::optional<BackendRequest> withDefaults;
    if (!m_defaultExtraHeaders.isEmpty()) {
        BackendRequest::Headers merged = given.extraHeaders();
        bool addedDefaults = false;
        for (auto it = m_defaultExtraHeaders.begin(); it != m_defaultExtraHeaders.end(); ++it) {
            if (!merged.contains(it.key())) {
                merged.insert(it.key(), it.value());
                addedDefaults = true;
            }
        }
        if (addedDefaults)
            withDefaults = given.with(merged, given.sessionSubject());
    }
    const BackendRequest& request = withDefaults ? *withDefaults : given;

    BackendResult<HttpRequest> assembled = makeURLRequest(request);
    if (!assembled)
        co_return assembled.error();
    // A single-attempt call must reach the server at most once, also below this loop.
    assembled.value().transportMayResend = request.retryPolicy().value_or(m_retryPolicy).maxAttempts > 1;

    const QString methodName = httpMethodName(request.method());
    const QString route = request.effectiveLogPath();
    breadcrumb(QStringLiteral("http"), methodName + QLatin1Char(' ') + route,
               {{QStringLiteral("attempt"), QString::number(attempt)},
                {QStringLiteral("auth"), request.requiresAuth() ? QStringLiteral("1") : QStringLiteral("0")}});
    qCDebug(lcBackend).noquote() << LogRedaction::describe(assembled.value(), route);
    QElapsedTimer timer;
    timer.start();
    auto sending = m_session->send(std::move(assembled).value(), token);
    HttpOutcome outcome = co_await std::move(sending);
    if (const auto* networkError = std::get_if<NetworkError>(&outcome)) {
        qCDebug(lcBackend).noquote() << methodName << route << "failed:" << networkError->code;
        if (networkError->code == NetworkError::cancelled)
            co_return BackendError::cancelled();
        co_return BackendError::transport(*networkError);
    }
    HttpResponse response = std::get<HttpResponse>(std::move(outcome));
    const QString status = QString::number(response.statusCode);
    breadcrumb(QStringLiteral("http"), methodName + QLatin1Char(' ') + route + QStringLiteral(" → ") + status,
               {{QStringLiteral("status"), status},
                {QStringLiteral("duration_ms"), QString::number(timer.elapsed())},
                {QStringLiteral("attempt"), QString::number(attempt)}});
    qCDebug(lcBackend).noquote() << methodName << route << "→" << status;
    if (response.statusCode >= 200 && response.statusCode <= 299)
        co_return response;
    co_return mapStatus(request, response);
}

BackendError BackendClient::mapStatus(const BackendRequest& request, const HttpResponse& response) const
{
    const int status = response.statusCode;
    if (status < 400 || status > 599)
        return BackendError::invalidResponse(QStringLiteral("unexpected status ") + QString::number(status));
    const std::optional<BackendErrorEnvelope> envelope = BackendErrorEnvelope::parse(response.body);
    switch (status) {
    case 400:
        return BackendError::mapBadRequest(envelope);
    case 401: {
        if (!request.requiresAuth() && (!envelope || !envelope->code))
            return BackendError::clientError(401, envelope);
        BackendError error = BackendError::mapUnauthorized(envelope);
        if (error.is(BackendError::Case::sessionReplayDetected))
            m_telemetry->captureSecurityEvent(error, BackendSecurityCategory::sessionReplayDetected);
        return error;
    }
    case 403:
        return BackendError::forbidden(envelope.value_or(BackendErrorEnvelope{}));
    case 409:
        return BackendError::mapConflict(envelope);
    case 429:
        return BackendError::serverError(429, envelope);
    default:
        break;
    }
    if (status < 500)
        return BackendError::clientError(status, envelope);
    return BackendError::serverError(status, envelope);
}

void BackendClient::report(const BackendRequest& request, const BackendError& error)
{
    if (error.isExpectedFailure())
        return;
    if (m_onTerminalAuthFailure && error.is(BackendError::Case::refreshFailed))
        return;
    if (request.expects(error) || request.isBestEffort())
        return;
    const QString route = request.effectiveLogPath();
    if (route != request.path()
        && (error.is(BackendError::Case::clientError) || error.is(BackendError::Case::serverError)) && error.envelope()
        && error.envelope()->message) {
        m_telemetry->captureError(error.withEnvelope(error.envelope()->redacted(request.path(), route)));
        return;
    }
    m_telemetry->captureError(error);
}

void BackendClient::breadcrumb(const QString& category, const QString& message,
                               const BackendTelemetry::Data& data) const
{
    m_telemetry->recordBreadcrumb(category, message, data);
}

QCoro::Task<BackendResult<HttpResponse>> BackendClient::sendRaw(BackendRequest request, CancellationToken token)
{
    return sendWithRetries(std::move(request), false, std::move(token));
}

QCoro::Task<BackendResult<HttpResponse>> BackendClient::upload(BackendRequest request, CancellationToken token)
{
    return sendWithRetries(std::move(request), true, std::move(token));
}

QCoro::Task<BackendResult<void>> BackendClient::send(BackendRequest request, CancellationToken token)
{
    auto sending = sendWithRetries(std::move(request), false, token);
    BackendResult<HttpResponse> response = co_await std::move(sending);
    if (!response)
        co_return response.error();
    co_return BackendResult<void>();
}

} // namespace tev
