#include "BackendClient/BackendError.h"
#include "BackendClient/Sha256Hex.h"
#include "Platform/Crypto/Digest.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {
BackendErrorEnvelope envelopeWith(const char* code, const char* message = nullptr)
{
    BackendErrorEnvelope envelope;
    if (code)
        envelope.code = QString::fromLatin1(code);
    if (message)
        envelope.message = QString::fromLatin1(message);
    return envelope;
}
} // namespace

TEST(BackendErrorEnvelope, ReadsOnlyAnErrorObject)
{
    struct Case {
        const char* body;
        bool parses;
        std::optional<QString> code;
        std::optional<QString> message;
        std::optional<QByteArray> details;
    };
    const std::vector<Case> cases{
        {R"({"error":{"code":"refresh_token_expired"}})", true, QStringLiteral("refresh_token_expired"), std::nullopt,
         std::nullopt},
        {R"({"error":{"code":7,"message":"m","details":{"a":[1]}},"x":1})", true, std::nullopt, QStringLiteral("m"),
         QByteArray(R"({"a":[1]})")},
        {R"({"error":{"details":"text"}})", true, std::nullopt, std::nullopt, std::nullopt},
        {R"({"error":{}})", true, std::nullopt, std::nullopt, std::nullopt},
        {R"({"error":"boom"})", false, {}, {}, {}},
        {R"([{"error":{}}])", false, {}, {}, {}},
        {"42", false, {}, {}, {}},
        {"", false, {}, {}, {}},
        {"<html>", false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto envelope = BackendErrorEnvelope::parse(QByteArray(c.body));
        ASSERT_EQ(envelope.has_value(), c.parses);
        if (!envelope)
            continue;
        EXPECT_EQ(envelope->code, c.code);
        EXPECT_EQ(envelope->message, c.message);
        EXPECT_EQ(envelope->detailsJSON, c.details);
    }
    struct Details {
        qint64 a;
    };
    const auto parsed = BackendErrorEnvelope::parse(R"({"error":{"details":{"a":3}}})");
    const auto details = parsed->details<Details>([](const QJsonValue& v) -> Result<Details> {
        auto a = Json::required<qint64>(v.toObject(), u"a");
        if (!a)
            return a.error();
        return Details{a.value()};
    });
    ASSERT_TRUE(details);
    EXPECT_EQ(details->a, 3);
}

TEST(BackendError, StatusTablesAndMessages)
{
    struct Case {
        BackendError error;
        BackendError::Case kind;
        std::optional<QString> message;
    };
    const std::vector<Case> cases{
        {BackendError::mapUnauthorized(envelopeWith("refresh_token_expired")), BackendError::Case::refreshTokenExpired,
         QStringLiteral("Your session has expired. Please sign in again.")},
        {BackendError::mapUnauthorized(envelopeWith("nope")), BackendError::Case::unauthorized,
         QStringLiteral("Please sign in again.")},
        {BackendError::mapUnauthorized(std::nullopt), BackendError::Case::unauthorized,
         QStringLiteral("Please sign in again.")},
        {BackendError::mapBadRequest(envelopeWith("content_integrity_failed")),
         BackendError::Case::contentIntegrityFailed,
         QStringLiteral("The upload couldn't be verified. Please try again.")},
        {BackendError::mapBadRequest(envelopeWith("other", "Bad thing.")), BackendError::Case::clientError,
         QStringLiteral("Bad thing.")},
        {BackendError::mapBadRequest(envelopeWith("other", "")), BackendError::Case::clientError, QString()},
        {BackendError::mapBadRequest(std::nullopt), BackendError::Case::clientError, QStringLiteral("Request failed.")},
        {BackendError::mapConflict(envelopeWith("x", "Server says.")), BackendError::Case::syncConflict,
         QStringLiteral("Your data was updated elsewhere. Reconciling…")},
        {BackendError::forbidden({}), BackendError::Case::forbidden,
         QStringLiteral("You don't have permission to do that.")},
        {BackendError::serverError(503, envelopeWith(nullptr, "Busy.")), BackendError::Case::serverError,
         QStringLiteral("The server is temporarily unavailable. Please try again.")},
        {BackendError::serverError(429, envelopeWith(nullptr, "Slow.")), BackendError::Case::serverError,
         QStringLiteral("Slow.")},
        {BackendError::serverError(429, std::nullopt), BackendError::Case::serverError,
         QStringLiteral("Too many requests. Please try again later.")},
        {BackendError::invalidResponse(QStringLiteral("non-HTTP response")), BackendError::Case::invalidResponse,
         QStringLiteral("Unexpected server response (non-HTTP response).")},
        {BackendError::invalidRequest(QStringLiteral("x")), BackendError::Case::invalidRequest,
         QStringLiteral("Could not send request: x.")},
        {BackendError::cancelled(), BackendError::Case::cancelled, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.caseName().toStdString());
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.localizedDescription(), c.message);
    }
    EXPECT_EQ(BackendError::mapConflict(std::nullopt).envelope(), BackendErrorEnvelope{});
    EXPECT_EQ(BackendError::mapBadRequest(envelopeWith("other")).serverCode(), QStringLiteral("other"));
    EXPECT_FALSE(BackendError::mapUnauthorized(envelopeWith("invalid_credentials")).serverCode());
}

TEST(BackendError, TooLargeMessagesNameTheCeiling)
{
    struct Case {
        SyncEntityKind kind;
        qint64 ceiling;
        const char* message;
    };
    for (const auto& c :
         {Case{SyncEntityKind::Case::note, 10485760,
               "This note is too large to sync (over 10 MB). Shorten it or split it into multiple notes."},
          Case{SyncEntityKind::Case::todo, 1048576,
               "This todo's content is too large to sync (over 1 MB). Shorten it."},
          Case{SyncEntityKind::Case::journalEntry, 8192,
               "This journal entry is too large to sync (over 1 MB). Try splitting it."},
          Case{SyncEntityKind::Case::habit, 1048576,
               "This habit's content is too large to sync (over 1 MB). Shorten the title."},
          Case{SyncEntityKind::Case::goal, 10485760, "This goal's title is too large to sync. Shorten it."},
          Case{SyncEntityKind::Case::noteFolder, 8192, "This folder's name is too large to sync. Shorten it."},
          Case{SyncEntityKind::unknown(QStringLiteral("x")), 0, "This item is too large to sync."}}) {
        EXPECT_EQ(BackendError::blobTooLarge(c.ceiling + 1, c.ceiling, c.kind).localizedDescription(),
                  QString::fromUtf8(c.message));
    }
}

TEST(BackendError, RefreshFailuresClassifyAsTerminalOrTransient)
{
    const auto plain = AnyError::other(Error{QStringLiteral("keychain"), QStringLiteral("Keychain failed")});
    struct Case {
        const char* name;
        AnyError error;
        BackendError::Case outcome;
    };
    const std::vector<Case> cases{
        {"wrapped twice",
         AnyError::backend(BackendError::refreshUnavailable(AnyError::backend(BackendError::refreshFailed(plain)))),
         BackendError::Case::refreshFailed},
        {"500", AnyError::backend(BackendError::serverError(500, std::nullopt)),
         BackendError::Case::refreshUnavailable},
        {"400", AnyError::backend(BackendError::clientError(400, std::nullopt)),
         BackendError::Case::refreshUnavailable},
        {"expired", AnyError::backend(BackendError::plain(BackendError::Case::refreshTokenExpired)),
         BackendError::Case::refreshFailed},
        {"invalid request", AnyError::backend(BackendError::invalidRequest(QStringLiteral("x"))),
         BackendError::Case::refreshFailed},
        {"session changed", AnyError::backend(BackendError::sessionChanged()), BackendError::Case::refreshUnavailable},
        {"network", AnyError::network({NetworkError::cannotConnectToHost, QString()}),
         BackendError::Case::refreshUnavailable},
        {"cancellation", AnyError::cancellation(), BackendError::Case::refreshUnavailable},
        {"anything else", plain, BackendError::Case::refreshFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BackendError classified = BackendError::classifyRefreshFailure(c.error);
        EXPECT_EQ(classified.kind(), c.outcome);
        ASSERT_TRUE(classified.underlying());
        EXPECT_NE(classified.underlying()->origin() == AnyError::Origin::backend
                      && (classified.underlying()->backendError()->is(BackendError::Case::refreshFailed)
                          || classified.underlying()->backendError()->is(BackendError::Case::refreshUnavailable)),
                  true)
            << "never nested";
    }
}

TEST(BackendError, RetryableAndExpectedPredicates)
{
    EXPECT_TRUE(BackendError::serverError(502, std::nullopt).isRetryable());
    EXPECT_FALSE(BackendError::serverError(429, std::nullopt).isRetryable());
    for (int code :
         {NetworkError::timedOut, NetworkError::cannotFindHost, NetworkError::cannotConnectToHost,
          NetworkError::networkConnectionLost, NetworkError::dnsLookupFailed, NetworkError::notConnectedToInternet,
          NetworkError::dataNotAllowed, NetworkError::secureConnectionFailed})
        EXPECT_TRUE(BackendError::transport({code, QString()}).isRetryable()) << code;
    for (int code : {NetworkError::badURL, NetworkError::cancelled, NetworkError::unknown})
        EXPECT_FALSE(BackendError::transport({code, QString()}).isRetryable()) << code;
    EXPECT_FALSE(BackendError::clientError(404, std::nullopt).isRetryable());
    EXPECT_TRUE(BackendError::sessionChanged().isExpectedFailure());
    EXPECT_TRUE(BackendError::plain(BackendError::Case::invalidCredentials).isExpectedFailure());
    EXPECT_FALSE(BackendError::unauthorized().isExpectedFailure());
}

TEST(BackendErrorEnvelope, RedactionReplacesLongIdentifiersByTheirSegmentName)
{
    const QString id = QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    const QString path = QStringLiteral("/sync/download/") + id + QStringLiteral("/3");
    const auto redacted = envelopeWith("not_found", qPrintable(QStringLiteral("No %1 version 3 at %2").arg(id, path)))
                              .redacted(path, QStringLiteral("/sync/download/:id/:version"));
    EXPECT_EQ(redacted.message, QStringLiteral("No :id version 3 at /sync/download/:id/:version"));
    EXPECT_EQ(redacted.code, QStringLiteral("not_found"));
    const auto shortId = envelopeWith(nullptr, "abc1234 missing")
                             .redacted(QStringLiteral("/auth/passkeys/abc1234"), QStringLiteral("/auth/passkeys/:id"));
    EXPECT_EQ(shortId.message, QStringLiteral("abc1234 missing"));
    EXPECT_EQ(envelopeWith("c").redacted(path, QStringLiteral("/x")), envelopeWith("c"));
}

TEST(SyncEntityKind, ReadsKnownTextsExactlyAndKeepsTheRest)
{
    EXPECT_EQ(SyncEntityKind::fromRawValue(QStringLiteral("note_folder")),
              SyncEntityKind(SyncEntityKind::Case::noteFolder));
    for (const QString& text : {QStringLiteral("Note"), QStringLiteral("countdown"), QString()}) {
        const auto kind = SyncEntityKind::fromRawValue(text);
        EXPECT_TRUE(kind.isUnknown());
        EXPECT_EQ(kind.rawValue(), text);
        EXPECT_EQ(kind.blobCeiling(), 0);
    }
    EXPECT_FALSE(SyncEntityKind::unknown(QStringLiteral("note")) == SyncEntityKind(SyncEntityKind::Case::note));
    EXPECT_FALSE(SyncEntityKind::fromJson(QJsonValue(3)));
    EXPECT_FALSE(SyncEntityKind::fromJson(QJsonValue()));
}

TEST(Sha256Hex, WritesTwoLowerCaseDigitsPerByte)
{
    EXPECT_EQ(sha256Hex(Sha256::hash(QByteArray())),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QByteArray digest(32, '\0');
    digest[0] = 10;
    EXPECT_TRUE(sha256Hex(digest).startsWith(QStringLiteral("0a")));
    EXPECT_EQ(sha256Hex(digest).size(), 64);
}
