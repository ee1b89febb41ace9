#pragma once

#include "BackendClient/AppMessageRecords.h"
#include "BackendClient/AuthRecords.h"
#include "BackendClient/BackendCredentials.h"
#include "BackendClient/BackendError.h"
#include "BackendClient/BackendRequest.h"
#include "BackendClient/PasskeyRecords.h"
#include "BackendClient/ProfileRecords.h"
#include "BackendClient/SideTrackRecords.h"
#include "BackendClient/SyncBlobRecords.h"
#include "BackendClient/SyncCommitRecords.h"
#include "BackendClient/SyncPullRecords.h"
#include "Platform/Async/CancellationToken.h"
#include "Platform/Network/HttpExchange.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tev {

// The one HTTP client through which the application talks to its backend. It lives on the
// main thread and serialises its state there: every operation runs on that thread, and the
// waits (network exchanges, backoff, refreshes) let other operations interleave.
//
// Failures reach callers as BackendError. Arguments that break a call's documented limits
// (batch sizes, blob sizes, versions, page limits) end the call before anything is sent,
// with invalidRequest naming the limit.
class BackendClient {
public:
    // Waits the given nanoseconds; false when `token` was cancelled first.
    using Sleeper = std::function<QCoro::Task<bool>(quint64 nanoseconds, CancellationToken token)>;
    using Jitter = std::function<double()>;
    using RefreshOutcome = std::variant<BackendCredentials, AnyError>;
    // Obtains new tokens from the starting credentials. Must not install them itself nor
    // call back into the client's refresh; `token` is cancelled when the session changes.
    using RefreshHandler
        = std::function<QCoro::Task<RefreshOutcome>(BackendCredentials starting, CancellationToken token)>;
    // Told, at most once per refresh, that a refresh failed for good: the handler's error as
    // it came and the access token of the session that failed. Must return promptly.
    using TerminalAuthFailureHandler = std::function<void(const AnyError& error, const QString& accessToken)>;

    struct Configuration {
        QUrl baseURL;
        HttpTransport* session = nullptr; // not owned; outlives the client; none: the shared session
        BackendRetryPolicy retryPolicy = BackendRetryPolicy::defaultPolicy();
        QString clientVersion;
        QString clientPlatform;
        std::shared_ptr<BackendTelemetry> telemetry;
        Sleeper sleeper;
        Jitter jitter;
        bool http3HintEnabled = true;
    };

    explicit BackendClient(Configuration configuration);
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // "<short version>+<build>", "0.0.0" and "0" standing in for missing parts.
    static QString clientVersionText(const QString& shortVersion, const QString& buildNumber);
    // A random factor in [0.8, 1.2].
    static double standardJitter();
    // Sleeps on the process's sleep clock.
    static Sleeper standardSleeper();

    // ---- Session ---------------------------------------------------------------------
    void setCredentials(std::optional<BackendCredentials> credentials);
    std::optional<BackendCredentials> currentCredentials() const { return m_credentials; }
    // Installs stored credentials only when no session (nor its absence) was ever set.
    bool seedCredentialsIfUnset(const BackendCredentials& credentials);
    void setRefreshHandler(RefreshHandler handler) { m_refreshHandler = std::move(handler); }
    void setOnTerminalAuthFailure(TerminalAuthFailureHandler handler) { m_onTerminalAuthFailure = std::move(handler); }
    void setDefaultExtraHeaders(BackendRequest::Headers headers) { m_defaultExtraHeaders = std::move(headers); }
    // Opens a connection early: a HEAD of the base URL without any header; the outcome is
    // not observed.
    void prewarm();

    // The single-flight refresh: a caller that arrives while one runs joins it.
    QCoro::Task<BackendResult<BackendCredentials>> refreshIfPossible();
    QCoro::Task<BackendResult<BackendCredentials>> refreshNow() { return refreshIfPossible(); }

    // ---- Sending ---------------------------------------------------------------------
    // The send loop: attempts, backoff, one refresh after "unauthorized", status mapping
    // and reporting. Returns the answer of the first attempt that succeeds.
    QCoro::Task<BackendResult<HttpResponse>> sendWithRetries(BackendRequest request, bool upload,
                                                             CancellationToken token = {});
    QCoro::Task<BackendResult<HttpResponse>> sendRaw(BackendRequest request, CancellationToken token = {});
    QCoro::Task<BackendResult<HttpResponse>> upload(BackendRequest request, CancellationToken token = {});
    // Sends and discards the body.
    QCoro::Task<BackendResult<void>> send(BackendRequest request, CancellationToken token = {});
    // Sends and decodes the body with T::fromJson; a body that does not decode is
    // reported and fails with `decoding`.
    template <class T>
    QCoro::Task<BackendResult<T>> send(BackendRequest request, CancellationToken token = {});

    // The HTTP request of one attempt (exposed for tests of the assembly).
    BackendResult<HttpRequest> makeURLRequest(const BackendRequest& request) const;

    // Decodes a success body as T with the response rules: fresh JSON reading, dates by
    // the backend date parser, keys exactly as the record declares them.
    template <class T>
    static Result<T> decodeBody(const QByteArray& body);

    // ---- Encrypted blobs -------------------------------------------------------------
    QCoro::Task<BackendResult<SyncUploadResponse>> uploadSyncBlob(QByteArray blob, SyncEntityKind entityType,
                                                                  Uuid entityId, qint64 version, QString sha256,
                                                                  CancellationToken token = {});
    // `maxBytes`: the most blob bytes taken (none: the largest blob any kind may have).
    QCoro::Task<BackendResult<QByteArray>> downloadSyncBlob(Uuid entityId, qint64 version,
                                                            CancellationToken token = {},
                                                            std::optional<qint64> maxBytes = std::nullopt);
    QCoro::Task<BackendResult<SyncEntityVersionsResponse>> fetchEntityVersions(Uuid entityId,
                                                                               CancellationToken token = {});

    // ---- Sync ------------------------------------------------------------------------
    QCoro::Task<BackendResult<SyncCommitResponse>> commitSync(SyncCommitRequest request, CancellationToken token = {});
    QCoro::Task<BackendResult<SyncPullResponse>> pullSync(qint64 since, int limit, CancellationToken token = {});
    QCoro::Task<BackendResult<EventStatesPullResponse>> pullEventStates(QString since, int limit,
                                                                        CancellationToken token = {});
    QCoro::Task<BackendResult<EventStatesCommitResponse>> commitEventStates(EventStatesCommitRequest request,
                                                                            CancellationToken token = {});
    QCoro::Task<BackendResult<HabitCompletionsPullResponse>> pullHabitCompletions(QString since, int limit,
                                                                                  CancellationToken token = {});
    QCoro::Task<BackendResult<HabitCompletionsCommitResponse>> commitHabitCompletions(
        HabitCompletionsCommitRequest request, CancellationToken token = {});

    // ---- Profile, messages, recovery key ----------------------------------------------
    QCoro::Task<BackendResult<UserProfileResponse>> fetchUserProfile(CancellationToken token = {});
    QCoro::Task<BackendResult<UserProfileResponse>> patchUserProfile(
        UserProfilePatchRequest patch, std::optional<BackendSessionSubject> sessionSubject,
        CancellationToken token = {});
    QCoro::Task<BackendResult<ProfilePhotoUploadResponse>> uploadProfilePhoto(
        QByteArray image, ProfilePhotoContentType contentType, std::optional<BackendSessionSubject> sessionSubject,
        CancellationToken token = {});
    QCoro::Task<BackendResult<void>> deleteProfilePhoto(std::optional<BackendSessionSubject> sessionSubject,
                                                        CancellationToken token = {});
    QCoro::Task<BackendResult<void>> deleteAccount(CancellationToken token = {});
    QCoro::Task<BackendResult<AppMessagesResponse>> fetchAppMessages(CancellationToken token = {});
    QCoro::Task<BackendResult<void>> rotateRecoveryKey(RotateRecoveryKeyRequest request,
                                                       BackendSessionSubject sessionSubject,
                                                       CancellationToken token = {});

    // ---- Account ---------------------------------------------------------------------
    QCoro::Task<BackendResult<SaltResponse>> lookupSalt(QString email, CancellationToken token = {});
    QCoro::Task<BackendResult<SignInResponse>> signIn(QString email, QByteArray authKey, CancellationToken token = {});
    QCoro::Task<BackendResult<AuthSessionResponse>> changePassword(ChangePasswordRequest request,
                                                                   CancellationToken token = {});
    QCoro::Task<BackendResult<AuthSessionResponse>> changeEmail(ChangeEmailRequest request,
                                                                CancellationToken token = {});
    QCoro::Task<BackendResult<RecoverySaltResponse>> lookupRecoverySalt(QString email, CancellationToken token = {});
    QCoro::Task<BackendResult<AuthSessionResponse>> recover(RecoverRequest request, CancellationToken token = {});
    QCoro::Task<BackendResult<AuthSessionResponse>> upgrade(FullSignupRequest request, CancellationToken token = {});
    QCoro::Task<BackendResult<AuthSessionResponse>> signUp(FullSignupRequest request, CancellationToken token = {});
    QCoro::Task<BackendResult<AuthSessionResponse>> signUpAnonymous(SignupAnonymousRequest request,
                                                                    CancellationToken token = {});
    QCoro::Task<BackendResult<SignOutResponse>> signOut(bool retireAnonymous, CancellationToken token = {});
    QCoro::Task<BackendResult<SignOutResponse>> signOutRemotely(QString accessToken, CancellationToken token = {});
    // One attempt only: a retried refresh would present a refresh token the server has
    // already rotated and be taken for a replay, which revokes the session.
    QCoro::Task<BackendResult<AuthSessionResponse>> refreshSession(QString refreshToken, CancellationToken token = {});

    // ---- Passkeys --------------------------------------------------------------------
    QCoro::Task<BackendResult<PasskeyRegistrationOptionsResponse>> passkeyRegistrationOptions(CancellationToken token
                                                                                              = {});
    QCoro::Task<BackendResult<PasskeyRegisterResponse>> registerPasskey(PasskeyRegisterRequest request,
                                                                        BackendSessionSubject sessionSubject,
                                                                        CancellationToken token = {});
    QCoro::Task<BackendResult<PasskeyLoginOptionsResponse>> passkeyLoginOptions(CancellationToken token = {});
    QCoro::Task<BackendResult<PasskeyLoginResponse>> passkeyLogin(PasskeyLoginRequest request,
                                                                  CancellationToken token = {});
    QCoro::Task<BackendResult<void>> attachPRFWrappedMEK(QString credentialId, QString prfWrappedMek,
                                                         BackendSessionSubject sessionSubject,
                                                         CancellationToken token = {});
    QCoro::Task<BackendResult<void>> deletePasskey(QString id, CancellationToken token = {});
    QCoro::Task<BackendResult<PasskeyListResponse>> listPasskeys(CancellationToken token = {});

private:
    struct RefreshState;
    struct InflightRefresh {
        quint64 id = 0;
        QString startingRefreshToken;
        std::shared_ptr<RefreshState> state;
    };

    // `request` is the send loop's, which awaits the attempt before it goes on.
    QCoro::Task<BackendResult<HttpResponse>> performAttempt(const BackendRequest& given, qint64 attempt, bool upload,
                                                            CancellationToken token);
    // A JSON POST as `BackendRequest::postJSON` builds it, bound to `subject`, decoded as T.
    template <class T>
    QCoro::Task<BackendResult<T>> sendJSONPost(QString path, QJsonValue body, bool requiresAuth,
                                               std::optional<BackendRetryPolicy> policy,
                                               QSet<QString> expectedErrorCodes,
                                               std::optional<BackendSessionSubject> subject, CancellationToken token);
    template <class Page>
    QCoro::Task<BackendResult<Page>> pullSideTrack(QString path, QString since, int limit, CancellationToken token);
    QCoro::Task<BackendResult<SideTrackCommitResponse>> commitSideTrack(QString path, qsizetype entries,
                                                                        QJsonObject body, CancellationToken token);
    // A call refused before anything is sent, as a task.
    template <class T>
    static QCoro::Task<BackendResult<T>> refusedTask(QString reason);
    QCoro::Task<> runRefresh(quint64 id, BackendCredentials starting, std::shared_ptr<RefreshState> state);
    BackendResult<BackendCredentials> completeRefresh(quint64 id, const BackendCredentials& starting,
                                                      const RefreshOutcome& outcome);
    static QCoro::Task<BackendResult<BackendCredentials>> awaitRefresh(std::shared_ptr<RefreshState> state);
    BackendError mapStatus(const BackendRequest& request, const HttpResponse& response) const;
    void report(const BackendRequest& request, const BackendError& error);
    void breadcrumb(const QString& category, const QString& message, const BackendTelemetry::Data& data) const;
    void captureDecodingFailure(const BackendError& error) { m_telemetry->captureError(error); }

    QUrl m_baseURL;
    HttpTransport* m_session;
    BackendRetryPolicy m_retryPolicy;
    QString m_clientVersion;
    QString m_clientPlatform;
    std::shared_ptr<BackendTelemetry> m_telemetry;
    Sleeper m_sleeper;
    Jitter m_jitter;
    bool m_http3HintEnabled;
    std::optional<BackendCredentials> m_credentials;
    RefreshHandler m_refreshHandler;
    std::optional<InflightRefresh> m_inflightRefresh;
    quint64 m_nextRefreshID = 0;
    TerminalAuthFailureHandler m_onTerminalAuthFailure;
    BackendRequest::Headers m_defaultExtraHeaders;
    bool m_isSigningOut = false;
    bool m_sessionEverSet = false;
    // The parts of every request that do not change from one request to the next, built
    // once: the base URL's path (without a trailing "/") and the client's own headers.
    QString m_basePath;
    bool m_basePathEndsWithSlash = false;
    HttpHeaderList m_standardHeaders;
    // The Authorization value of the access token it was made from; made again when the
    // token is another.
    mutable QString m_authorizedToken;
    mutable QByteArray m_authorizationValue;
    // Outlives nothing: detached refresh work checks it before touching the client again.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

template <class T>
Result<T> BackendClient::decodeBody(const QByteArray& body)
{
    auto value = Json::decode(body);
    if (!value)
        return value.error();
    return T::fromJson(value.value());
}

template <class T>
QCoro::Task<BackendResult<T>> BackendClient::send(BackendRequest request, CancellationToken token)
{
    auto sending = sendWithRetries(std::move(request), false, token);
    BackendResult<HttpResponse> response = co_await std::move(sending);
    if (!response)
        co_return response.error();
    Result<T> decoded = decodeBody<T>(response.value().body);
    if (!decoded) {
        BackendError error = BackendError::decoding(decoded.error());
        captureDecodingFailure(error);
        co_return error;
    }
    co_return std::move(decoded).value();
}

template <class T>
QCoro::Task<BackendResult<T>> BackendClient::sendJSONPost(QString path, QJsonValue body, bool requiresAuth,
                                                          std::optional<BackendRetryPolicy> policy,
                                                          QSet<QString> expectedErrorCodes,
                                                          std::optional<BackendSessionSubject> subject,
                                                          CancellationToken token)
{
    BackendResult<BackendRequest> built = BackendRequest::postJSON(std::move(path), body, requiresAuth, std::nullopt,
                                                                   policy, 10, std::move(expectedErrorCodes));
    if (!built)
        co_return built.error();
    auto sending = send<T>(std::move(built).value().bound(std::move(subject)), token);
    co_return co_await std::move(sending);
}

} // namespace tev
