#include "Platform/Telemetry/Analytics.h"
#include "Platform/Telemetry/CrashReporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tev;

namespace {

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override { reporter.setSink(sink); }

    void start(const std::function<void(CrashReporterOptions&)>& more = {})
    {
        ASSERT_TRUE(reporter.start([&](CrashReporterOptions& o) {
            o.dsn = "https://local@localhost/0";
            o.release = "com.brindlewharf.tev@1.0+1";
            o.environment = "production";
            if (more)
                more(o);
        }));
    }

    CrashReporter reporter;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

AnalyticsConfiguration analyticsConfiguration(std::shared_ptr<UserDefaults> storage = nullptr)
{
    AnalyticsConfiguration c;
    c.apiKey = "key";
    c.host = "https://analytics.invalid";
    c.captureScreenViews = c.preloadFeatureFlags = c.captureApplicationLifecycleEvents = false;
    c.storage = std::move(storage);
    return c;
}

double syncSampler(const SamplingContext& c)
{
    return c.name == "sync.cycle" ? 0.05 : 0.5;
}

} // namespace

TEST(TelemetryScrubbing, SecretNamedKeysAreFilteredAtAnyDepth)
{
    struct Case {
        const char* key;
        bool secret;
    } cases[] = {{"password", true},      {"newPassword", true}, {"refresh_token", true}, {"Authorization", true},
                 {"api-key", true},       {"dsn", true},         {"wrappedMek", true},    {"recovery_key", true},
                 {"category", false},     {"noteId", false},     {"seconds", false},      {"mekReauthPending", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isSecretKey(c.key), c.secret) << c.key;

    const QVariantMap scrubbed = scrubSecrets(QVariantMap{
        {"count", 3}, {"session", QVariantMap{{"accessToken", "abc"}, {"list", QVariantList{QVariantMap{{"secret", "x"}}}}}}});
    EXPECT_EQ(scrubbed.value("count"), 3);
    const auto session = scrubbed.value("session").toMap();
    EXPECT_EQ(session.value("accessToken"), "[Filtered]");
    EXPECT_EQ(session.value("list").toList().at(0).toMap().value("secret"), "[Filtered]");
}

TEST_F(CrashReporterTest, NothingIsRecordedBeforeStart)
{
    EXPECT_FALSE(reporter.captureMessage("early"));
    reporter.addBreadcrumb({CrashLevel::Info, "network", "before", {}});
    EXPECT_TRUE(sink->records().empty());
    EXPECT_FALSE(reporter.start([](CrashReporterOptions&) {})); // no DSN
}

TEST_F(CrashReporterTest, EventsCarryScopeAndNeverSecrets)
{
    start();
    reporter.setTag("tev.fingerprint", "store");
    reporter.setUser(CrashUser{"user-1", {}, {}});
    reporter.addBreadcrumb({CrashLevel::Warning, "encryption", "unwrap failed", {{"keyId", "k1"}, {"password", "hunter2"}}});

    CrashEvent event;
    event.level = CrashLevel::Error;
    event.message = "store_recovered";
    event.tags = {{"area", "core-data"}};
    event.fingerprint = {"store", "recovered"};
    event.extra = {{"rows", 12}, {"token", "t0k3n"}};
    EXPECT_TRUE(reporter.capture(event));

    const auto events = sink->records("event");
    ASSERT_EQ(events.size(), 1u);
    const auto e = events[0];
    EXPECT_EQ(e.value("level").toString(), "error");
    EXPECT_EQ(e.value("message").toString(), "store_recovered");
    EXPECT_EQ(e.value("tags").toObject().value("area").toString(), "core-data");
    EXPECT_EQ(e.value("tags").toObject().value("tev.fingerprint").toString(), "store");
    EXPECT_EQ(e.value("fingerprint").toArray().size(), 2);
    EXPECT_EQ(e.value("user").toObject().value("id").toString(), "user-1");
    EXPECT_EQ(e.value("release").toString(), "com.brindlewharf.tev@1.0+1");
    EXPECT_EQ(e.value("breadcrumbs").toArray().at(0).toObject().value("category").toString(), "encryption");
    ASSERT_EQ(sink->records("breadcrumb").size(), 1u);

    for (const auto& record : sink->records()) {
        const auto text = QJsonDocument(record).toJson();
        EXPECT_FALSE(text.contains("hunter2"));
        EXPECT_FALSE(text.contains("t0k3n"));
    }
}

TEST_F(CrashReporterTest, BeforeSendCanDropOrChangeEvents)
{
    start([](CrashReporterOptions& o) {
        o.beforeSend = [](CrashEvent e) -> std::optional<CrashEvent> {
            if (e.message == "drop")
                return std::nullopt;
            e.tags.insert("seen", "yes");
            return e;
        };
    });
    EXPECT_FALSE(reporter.captureMessage("drop"));
    EXPECT_TRUE(reporter.captureMessage("keep"));
    const auto events = sink->records("event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value("tags").toObject().value("seen").toString(), "yes");
}

TEST_F(CrashReporterTest, TransactionsFollowTheSamplerAndRecordTheirSpans)
{
    start([](CrashReporterOptions& o) { o.tracesSampler = syncSampler; });
    EXPECT_EQ(reporter.sampleRate({"sync.cycle", "sync"}), 0.05);
    EXPECT_EQ(reporter.sampleRate({"sync.pull", "sync"}), 0.5);

    reporter.setRandomSource([] { return 0.04; });
    auto cycle = reporter.startTransaction("sync.cycle", "sync");
    EXPECT_TRUE(cycle.isSampled());
    auto pull = cycle.startChild("sync.pull", "pull pages");
    pull.finish();
    pull.finish(); // once
    cycle.finish();
    ASSERT_EQ(sink->records("span").size(), 1u);
    ASSERT_EQ(sink->records("transaction").size(), 1u);
    EXPECT_EQ(sink->records("span")[0].value("traceId"), sink->records("transaction")[0].value("traceId"));
    EXPECT_EQ(sink->records("transaction")[0].value("name").toString(), "sync.cycle");

    sink->clear();
    reporter.setRandomSource([] { return 0.06; });
    auto unsampled = reporter.startTransaction("sync.cycle", "sync");
    EXPECT_FALSE(unsampled.isSampled());
    unsampled.startChild("sync.commit").finish();
    unsampled.finish();
    EXPECT_TRUE(sink->records().empty());
}

TEST_F(CrashReporterTest, WithoutSamplerOrRateNothingIsSampled)
{
    start([](CrashReporterOptions& o) { o.tracesSampleRate = 0; });
    reporter.setRandomSource([] { return 0.0; });
    EXPECT_FALSE(reporter.startTransaction("sync.cycle", "sync").isSampled());
}

TEST(CrashReporterUnitTestRun, StartingInstallsNoSinkOfItsOwn)
{
    CrashReporter reporter;
    ASSERT_TRUE(reporter.start([](CrashReporterOptions& o) { o.dsn = "https://local@localhost/0"; }));
    EXPECT_EQ(reporter.sink(), nullptr);

    Analytics analytics;
    ASSERT_TRUE(analytics.setup(analyticsConfiguration()));
    EXPECT_EQ(analytics.sink(), nullptr);
}

TEST(Analytics, CapturesWithRegisteredPropertiesAndIdentity)
{
    Analytics analytics;
    auto sink = std::make_shared<RecordingSink>();
    analytics.setSink(sink);
    analytics.capture("before_setup");
    EXPECT_TRUE(sink->records().empty());

    ASSERT_TRUE(analytics.setup(analyticsConfiguration()));
    EXPECT_FALSE(analytics.setup(analyticsConfiguration()));
    analytics.registerProperties({{"theme", "paper"}, {"front_door", "tour"}});
    analytics.capture("todo_created", {{"seconds", 1.5}, {"theme", "dark"}, {"password", "nope"}});

    auto events = sink->records("analytics");
    ASSERT_EQ(events.size(), 1u);
    const auto props = events[0].value("properties").toObject();
    EXPECT_EQ(props.value("theme").toString(), "dark"); // the event's own value wins
    EXPECT_EQ(props.value("front_door").toString(), "tour");
    EXPECT_EQ(props.value("seconds").toDouble(), 1.5);
    EXPECT_EQ(props.value("password").toString(), "[Filtered]");
    EXPECT_EQ(events[0].value("distinctId").toString(), analytics.anonymousId());

    analytics.identify("user-9", {{"email_domain", "example.test"}}, {{"first_seen", "2026-12-16"}});
    EXPECT_EQ(analytics.distinctId(), "user-9");
    const auto identify = sink->records("identify").at(0);
    EXPECT_EQ(identify.value("setOnce").toObject().value("first_seen").toString(), "2026-12-16");
    EXPECT_EQ(identify.value("anonymousId").toString(), analytics.anonymousId());

    const QString before = analytics.anonymousId();
    analytics.reset();
    EXPECT_NE(analytics.anonymousId(), before);
    EXPECT_EQ(analytics.distinctId(), analytics.anonymousId());
    EXPECT_TRUE(analytics.registeredProperties().isEmpty());

    sink->clear();
    analytics.optOut();
    analytics.capture("app_opened");
    analytics.setPersonProperties({{"x", 1}});
    EXPECT_TRUE(sink->records().empty());
    analytics.optIn();
    analytics.capture("app_opened");
    EXPECT_EQ(sink->records("analytics").size(), 1u);
}

TEST(Analytics, IdentityAndOptOutSurviveARelaunch)
{
    QTemporaryDir dir;
    auto storage = UserDefaults::atPath(dir.filePath("analytics.json"));
    QString anonymous;
    {
        Analytics first;
        ASSERT_TRUE(first.setup(analyticsConfiguration(storage)));
        anonymous = first.anonymousId();
        first.identify("user-1");
        first.optOut();
    }
    Analytics second;
    ASSERT_TRUE(second.setup(analyticsConfiguration(storage)));
    EXPECT_EQ(second.anonymousId(), anonymous);
    EXPECT_EQ(second.distinctId(), "user-1");
    EXPECT_TRUE(second.isOptedOut());
}

TEST(JsonLinesSink, AppendsLinesAndRollsOverWhenLarge)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("logs/crash-reporter.jsonl");
    JsonLinesSink sink(path, 64);
    sink.write(QJsonObject{{"kind", "event"}, {"n", 1}});
    sink.write(QJsonObject{{"kind", "event"}, {"n", 2}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the trailing newline
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value("n").toInt(), 2);
    EXPECT_FALSE(file.permissions() & (QFile::ReadOther | QFile::ReadGroup));
    file.close();

    for (int i = 0; i < 4; ++i)
        sink.write(QJsonObject{{"kind", "event"}, {"padding", QString(40, 'x')}});
    EXPECT_TRUE(QFile::exists(path + ".1"));
    EXPECT_LE(QFileInfo(path).size(), 64 + 80);
}
