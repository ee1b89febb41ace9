// The sentences people see and the labels diagnostics group by.
#include "TevMac/Account/BackendFailureMessages.h"
#include "TevMac/Account/SignOutReason.h"

#include <gtest/gtest.h>

namespace SessionWordsTests {
using namespace tev;

const QString offline = QStringLiteral("You’re offline. Connect to a network and try again.");
const QString connection = QStringLiteral("Connection error. Please check your internet and try again.");
const QString wrong = QStringLiteral("Something went wrong. Please try again.");
const QString expired = QStringLiteral("Your session expired. Please sign in again.");

TEST(BackendFailureMessages, EachFailureReadsAsItsSentence)
{
    const struct {
        AnyError error;
        QString text;
    } cases[] = {
        {AnyError::backend(BackendError::serverError(429, std::nullopt)),
         QStringLiteral("Too many attempts. Please wait a few minutes and try again.")},
        {AnyError::backend(BackendError::serverError(503, std::nullopt)),
         QStringLiteral("Our servers are temporarily unavailable. Please try again in a moment.")},
        {AnyError::backend(BackendError::transport({NetworkError::notConnectedToInternet, {}})), offline},
        {AnyError::backend(BackendError::transport({NetworkError::timedOut, {}})), connection},
        {AnyError::network({NetworkError::notConnectedToInternet, {}}), offline},
        {AnyError::network({NetworkError::cannotConnectToHost, {}}), connection},
        {AnyError::backend(BackendError::plain(BackendError::Case::invalidCredentials)),
         QStringLiteral("Incorrect email or password.")},
        {AnyError::backend(BackendError::refreshFailed(AnyError::cancellation())), expired},
        {AnyError::backend(BackendError::missingCredentials()), expired},
        {AnyError::backend(BackendError::forbidden({})),
         QStringLiteral("We couldn’t verify your account. Please sign in again.")},
        {AnyError::backend(BackendError::clientError(409, std::nullopt)), wrong},
        {AnyError::backend(BackendError::invalidResponse(QStringLiteral("kekSalt is not valid base64"))), wrong},
        {AnyError::cancellation(), wrong},
        {AnyError::other({QStringLiteral("DecodingError"), QStringLiteral("bad")}), wrong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backendErrorMessage(c.error), c.text) << c.error.localizedDescription().toStdString();
}

TEST(SignOutReason, RawValuesAreExact)
{
    EXPECT_EQ(signOutReasonFromRawValue(QStringLiteral("user_initiated")), SignOutReason::userInitiated);
    for (const char* other : {"USER_INITIATED", "", "refreshFailed"})
        EXPECT_FALSE(signOutReasonFromRawValue(QString::fromLatin1(other))) << other;
    EXPECT_EQ(rawValue(SignOutReason::refreshFailed), QStringLiteral("refresh_failed"));
}

TEST(SignOutReason, FailuresAreLabelledByKind)
{
    EXPECT_EQ(urlErrorKind(NetworkError::cannotConnectToHost), QStringLiteral("connection_lost"));
    EXPECT_EQ(urlErrorKind(NetworkError::badServerResponse), QStringLiteral("other"));
    EXPECT_EQ(urlErrorKind(NetworkError::dataNotAllowed), QStringLiteral("offline"));
    EXPECT_EQ(urlErrorKind(NetworkError::secureConnectionFailed), QStringLiteral("tls"));
    EXPECT_EQ(backendErrorCaseLabel(BackendError::clientError(404, std::nullopt)),
              backendErrorCaseLabel(BackendError::clientError(409, std::nullopt)));
    EXPECT_EQ(backendErrorCaseLabel(BackendError::invalidResponse(QStringLiteral("secret reason"))),
              QStringLiteral("invalidResponse"));
}

TEST(SignOutReason, ErrorDetailsLookInsideAFailedRefresh)
{
    BackendErrorEnvelope envelope;
    envelope.code = QStringLiteral("refresh_token_expired");
    const AnyError error = AnyError::backend(
        BackendError::refreshFailed(AnyError::backend(BackendError::clientError(401, envelope))));
    QMap<QString, QString> details;
    for (const auto& [key, value] : signOutErrorDetails(error))
        details.insert(key, value);
    EXPECT_EQ(details.value("signout_backend_case"), QStringLiteral("refreshFailed"));
    EXPECT_EQ(details.value("signout_refresh_inner_case"), QStringLiteral("clientError"));
    EXPECT_EQ(details.value("signout_http_status"), QStringLiteral("401"));
    EXPECT_EQ(details.value("signout_envelope_code"), QStringLiteral("refresh_token_expired"));

    QMap<QString, QString> transport;
    for (const auto& [key, value] :
         signOutErrorDetails(AnyError::backend(BackendError::transport({NetworkError::timedOut, {}}))))
        transport.insert(key, value);
    EXPECT_EQ(transport.value("signout_url_error_code"), QStringLiteral("-1001"));
    EXPECT_EQ(transport.value("signout_url_error_kind"), QStringLiteral("timeout"));
}

} // namespace SessionWordsTests
