#include "BackendTestSupport.h"

#include <QTest>

using namespace tev;
using namespace tev::testing;

namespace {

QString tokenWithPayload(const QByteArray& payload)
{
    return QStringLiteral("h.")
        + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".s");
}

BackendCredentials credentialsFor(const QString& subject)
{
    return BackendCredentials{tokenWithPayload("{\"sub\":\"" + subject.toUtf8() + "\"}"), QStringLiteral("r"),
                              Date::now().addingSeconds(3600), std::nullopt};
}

} // namespace

TEST(BackendRequest, KeepsTheContentTypeRuleAndMergesHeaders)
{
    BackendRequest::Fields fields;
    fields.path = QStringLiteral("/x");
    fields.contentType = QStringLiteral("text/plain");
    EXPECT_FALSE(BackendRequest(fields).contentType());
    fields.body = QByteArray("{}");
    fields.contentType.reset();
    EXPECT_EQ(BackendRequest(fields).contentType(), QStringLiteral("application/json"));

    const BackendRequest request = BackendRequest(fields).adding({{QStringLiteral("A"), QStringLiteral("1")}});
    EXPECT_EQ(request.adding({}).extraHeaders(), request.extraHeaders());
    EXPECT_EQ(request.adding({{QStringLiteral("A"), QStringLiteral("2")}}).extraHeaders().value(QStringLiteral("A")),
              QStringLiteral("2"));
    EXPECT_FALSE(request.bound(std::nullopt).sessionSubject());
    EXPECT_EQ(request.bound(BackendSessionSubject{QStringLiteral("s")}).extraHeaders(), request.extraHeaders());

    auto encoded
        = BackendRequest::postJSON(QStringLiteral("/x"), QJsonObject{{QStringLiteral("n"), std::nan("")}}, true);
    ASSERT_FALSE(encoded);
    EXPECT_TRUE(encoded.error().reason().startsWith(QStringLiteral("encoding body: ")));
}

TEST(BackendRequest, LogRoutesMatchWholeSegments)
{
    struct Case {
        const char* path;
        const char* route;
    };
    for (const auto& c :
         {Case{"/sync/download/abc/7", "/sync/download/:id/:version"}, Case{"/sync/download//7", "/sync/download//7"},
          Case{"/sync/download/abc", "/sync/download/abc"}, Case{"/auth/passkeys/xyz", "/auth/passkeys/:id"},
          Case{"/sync/versions/abc/", "/sync/versions/abc/"}, Case{"/sync/pull", "/sync/pull"}}) {
        EXPECT_EQ(BackendRequest::LogRoute::templateFor(QString::fromLatin1(c.path)), QString::fromLatin1(c.route))
            << c.path;
    }
    BackendRequest::Fields fields;
    fields.expectedErrorCodes = {QStringLiteral("not_found")};
    const BackendRequest request(fields);
    EXPECT_FALSE(request.expects(BackendError::transport({NetworkError::timedOut, QString()})));
    EXPECT_TRUE(
        request.expects(BackendError::clientError(404, BackendErrorEnvelope{QStringLiteral("not_found"), {}, {}})));
    EXPECT_FALSE(
        BackendRequest(BackendRequest::Fields{})
            .expects(BackendError::clientError(404, BackendErrorEnvelope{QStringLiteral("not_found"), {}, {}})));
}

TEST(BackendSessionSubject, ReadsTheSubjectOfAToken)
{
    EXPECT_EQ(BackendSessionSubject::fromAccessToken(tokenWithPayload(R"({"sub":"ABC-Def"})")),
              BackendSessionSubject{QStringLiteral("abc-def")});
    // 16 payload bytes: 22 base64url characters that need two padding characters.
    const QByteArray sixteen = R"({"sub":"ab12cd"})";
    ASSERT_EQ(sixteen.size(), 16);
    EXPECT_EQ(BackendSessionSubject::fromAccessToken(tokenWithPayload(sixteen)),
              BackendSessionSubject{QStringLiteral("ab12cd")});
    for (const QString& token : {QStringLiteral("a.b"), QStringLiteral("a.b.c.d"), tokenWithPayload(R"({"sub":""})"),
                                 tokenWithPayload(R"({"sub":7})"), tokenWithPayload("[1]"), QStringLiteral("h.!!.s")})
        EXPECT_FALSE(BackendSessionSubject::fromAccessToken(token)) << token.toStdString();
    EXPECT_FALSE(BackendSessionSubject::fromRawSubject(QString()));
    EXPECT_EQ(BackendSessionSubject::fromRawSubject(QStringLiteral("AbC-12"))->folded, QStringLiteral("abc-12"));
    EXPECT_FALSE(httpMethodFromName(u"get"));
    EXPECT_EQ(httpMethodFromName(u"PATCH"), HTTPMethod::patch);
    EXPECT_EQ(backendSecurityCategoryFromRawValue(u"session_replay_detected"),
              BackendSecurityCategory::sessionReplayDetected);
}

TEST(BackendCredentials, ExpiryAndStoredForm)
{
    const Date now = Date::fromSecondsSince1970(1709294400);
    BackendCredentials credentials{QStringLiteral("a"), QStringLiteral("r"), now.addingSeconds(3600),
                                   now.addingSeconds(10)};
    EXPECT_TRUE(credentials.isExpiring(now, 60));
    credentials.accessTokenLocalExpiresAt.reset();
    EXPECT_FALSE(credentials.isExpiring(now, 60)) << "the server expiry decides without a local one";
    for (const std::optional<double> lifetime :
         {std::optional<double>(), std::optional<double>(0), std::optional<double>(-5),
          std::optional<double>(std::numeric_limits<double>::infinity())})
        EXPECT_FALSE(BackendCredentials::localExpiry(now, lifetime));
    EXPECT_EQ(BackendCredentials::localExpiry(now, 900.0), now.addingSeconds(900));

    const QJsonObject stored = credentials.toJson(Json::DateEncoding::secondsSince1970);
    EXPECT_FALSE(stored.contains(QStringLiteral("accessTokenLocalExpiresAt")));
    EXPECT_EQ(stored.value(QStringLiteral("accessTokenExpiresAt")).toDouble(), 1709298000.0);
    EXPECT_EQ(BackendCredentials::fromJson(stored, Json::DateEncoding::secondsSince1970).value(), credentials);
    EXPECT_FALSE(BackendCredentials::fromJson(QJsonObject{{QStringLiteral("accessToken"), QStringLiteral("a")}},
                                              Json::DateEncoding::secondsSince1970));
}

class RequestAssembly : public BackendFixture {
protected:
    BackendResult<HttpRequest> assemble(BackendRequest::Fields fields)
    {
        return client->makeURLRequest(BackendRequest(std::move(fields)));
    }
};

TEST_F(RequestAssembly, QueriesAndPathsAreEscapedAsText)
{
    BackendRequest::Fields fields;
    fields.path = QStringLiteral("/sync/pull");
    fields.requiresAuth = false;
    EXPECT_FALSE(assemble(fields).value().url.hasQuery());
    EXPECT_FALSE(assemble(fields).value().url.toString(QUrl::FullyEncoded).contains(u'?'));

    fields.queryItems = {{QStringLiteral("since"), QStringLiteral("2024-03-01T12:00:00+02:00")},
                         {QStringLiteral("q"), QStringLiteral("a b&c=d")},
                         {QStringLiteral("flag"), std::nullopt},
                         {QStringLiteral("q"), QStringLiteral("2")}};
    EXPECT_EQ(assemble(fields).value().url.query(QUrl::FullyEncoded),
              QStringLiteral("since=2024-03-01T12:00:00%2B02:00&q=a%20b%26c%3Dd&flag&q=2"));

    fields.queryItems.clear();
    fields.path = QStringLiteral("/odd path?#x");
    const QUrl url = assemble(fields).value().url;
    EXPECT_EQ(url.path(QUrl::FullyEncoded), QStringLiteral("/odd%20path%3F%23x"));
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
}

TEST_F(RequestAssembly, HeadersComeInOrderAndExtraHeadersWinLast)
{
    client->setCredentials(credentialsFor(QStringLiteral("user-1")));
    BackendRequest::Fields fields;
    fields.method = HTTPMethod::post;
    fields.path = QStringLiteral("/x");
    fields.timeout = 10;
    auto plain = assemble(fields).value();
    QList<QByteArray> names;
    for (const auto& [name, value] : plain.headers)
        names << name;
    EXPECT_EQ(names, (QList<QByteArray>{"Accept", "X-Client-Version", "X-Client-Platform", "Authorization"}));
    EXPECT_EQ(plain.timeoutSeconds, 10);

    fields.body = QByteArray("{}");
    fields.idempotencyKey = QStringLiteral("key-1");
    fields.extraHeaders = {{QStringLiteral("authorization"), QStringLiteral("Bearer other")}};
    auto full = assemble(fields).value();
    HttpResponse lookup{0, full.headers, {}};
    EXPECT_EQ(lookup.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(lookup.header("Idempotency-Key"), QByteArray("key-1"));
    EXPECT_EQ(lookup.header("Authorization"), QByteArray("Bearer other"));
    EXPECT_EQ(std::count_if(full.headers.begin(), full.headers.end(),
                            [](const auto& h) { return h.first.compare("authorization", Qt::CaseInsensitive) == 0; }),
              1);
}

TEST_F(RequestAssembly, EachRequestCarriesTheCurrentTokenAndJoinsTheBasePath)
{
    BackendRequest::Fields fields;
    fields.path = QStringLiteral("/sync/pull");
    const auto authorization = [&] { return HttpResponse{0, assemble(fields).value().headers, {}}.header("Authorization"); };
    client->setCredentials(credentialsFor(QStringLiteral("user-1")));
    const QByteArray first = "Bearer " + credentialsFor(QStringLiteral("user-1")).accessToken.toLatin1();
    EXPECT_EQ(authorization(), first);
    EXPECT_EQ(authorization(), first);
    client->setCredentials(credentialsFor(QStringLiteral("user-2")));
    EXPECT_EQ(authorization(), "Bearer " + credentialsFor(QStringLiteral("user-2")).accessToken.toLatin1());
    client->setCredentials(BackendCredentials{QString(), QStringLiteral("r"), Date::now().addingSeconds(3600), std::nullopt});
    EXPECT_EQ(authorization(), QByteArray("Bearer "));
    client->setCredentials(std::nullopt);
    EXPECT_TRUE(assemble(fields).error().is(BackendError::Case::missingCredentials));

    for (const char* base : {"https://api.example.com/v2/", "https://api.example.com/v2"}) {
        auto c = configuration();
        c.baseURL = QUrl(QString::fromLatin1(base));
        BackendClient other(c);
        fields.requiresAuth = false;
        const HttpRequest request = other.makeURLRequest(BackendRequest(fields)).value();
        EXPECT_EQ(request.url.toString(QUrl::FullyEncoded), QStringLiteral("https://api.example.com/v2/sync/pull")) << base;
        const HttpResponse lookup{0, request.headers, {}};
        EXPECT_EQ(lookup.header("X-Client-Version"), QByteArray("1.4.2+87"));
        EXPECT_EQ(lookup.header("X-Client-Platform"), QByteArray("ios"));
    }
}

TEST_F(RequestAssembly, AuthenticatedRequestsNeedTheSessionTheyWereMadeFor)
{
    BackendRequest::Fields fields;
    fields.path = QStringLiteral("/user/profile");
    EXPECT_TRUE(assemble(fields).error().is(BackendError::Case::missingCredentials));

    client->setCredentials(credentialsFor(QStringLiteral("User-1")));
    fields.sessionSubject = BackendSessionSubject{QStringLiteral("user-1")};
    EXPECT_TRUE(assemble(fields));
    fields.sessionSubject = BackendSessionSubject{QStringLiteral("user-2")};
    EXPECT_TRUE(assemble(fields).error().is(BackendError::Case::sessionChanged));
    const auto held
        = telemetry->withMessage(QStringLiteral("GET /user/profile held back: the session is another identity's"));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].data.value(QStringLiteral("bound_to_no_session")), QStringLiteral("0"));
    fields.sessionSubject.reset();
    EXPECT_TRUE(assemble(fields));

    client->setCredentials(
        BackendCredentials{QStringLiteral("opaque"), QStringLiteral("r"), Date::now(), std::nullopt});
    fields.sessionSubject = BackendSessionSubject{QStringLiteral("user-1")};
    EXPECT_TRUE(assemble(fields).error().is(BackendError::Case::sessionChanged));
    EXPECT_EQ(telemetry->breadcrumbs.back().data.value(QStringLiteral("token_names_subject")), QStringLiteral("0"));
}

TEST_F(RequestAssembly, PrewarmIsAHeadOfTheBaseUrlWithoutHeaders)
{
    client->setCredentials(credentialsFor(QStringLiteral("u")));
    client->prewarm();
    EXPECT_EQ(telemetry->breadcrumbs.back().message, QStringLiteral("prewarm HEAD ") + server->baseURL().toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->requestCount() == 1; }, 10000));
    const auto head = *server->lastRequest();
    EXPECT_EQ(head.method, "HEAD");
    EXPECT_EQ(head.path, QStringLiteral("/"));
    EXPECT_FALSE(head.header("Authorization"));
    EXPECT_FALSE(head.header("X-Client-Version"));
    EXPECT_EQ(BackendClient::clientVersionText(QStringLiteral("1.4.2"), QStringLiteral("87")),
              QStringLiteral("1.4.2+87"));
    EXPECT_EQ(BackendClient::clientVersionText(QString(), QString()), QStringLiteral("0.0.0+0"));
}
