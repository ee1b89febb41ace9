#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/Account/CrashReporterTelemetry.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace CrashReporterTelemetryTests {
using namespace tev;

class TelemetryAdapters : public ::testing::Test {
protected:
    TelemetryAdapters()
    {
        CrashReporter::shared().resetForTesting();
        CrashReporter::shared().setSink(sink);
        CrashReporter::shared().start([](CrashReporterOptions& o) { o.dsn = QStringLiteral("https://key@crash.invalid/1"); });
    }
    ~TelemetryAdapters() override
    {
        CrashReporter::shared().close();
        CrashReporter::shared().setSink(nullptr);
        CrashReporter::shared().resetForTesting();
    }
    // The breadcrumbs an event carries.
    QJsonArray breadcrumbsOfNextEvent()
    {
        CrashReporter::shared().captureMessage(QStringLiteral("probe"));
        return sink->records(QStringLiteral("event")).back().value(u"breadcrumbs").toArray();
    }
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(TelemetryAdapters, ReplayedSessionsGroupUnderOneFingerprint)
{
    CrashReporterBackendTelemetry backend;
    backend.captureSecurityEvent(BackendError::plain(BackendError::Case::sessionReplayDetected),
                                 BackendSecurityCategory{});
    backend.captureSecurityEvent(BackendError::invalidResponse(QStringLiteral("other text")), BackendSecurityCategory{});
    const auto events = sink->records(QStringLiteral("event"));
    ASSERT_EQ(events.size(), 2u);
    for (const QJsonObject& event : events)
        EXPECT_EQ(event.value(u"fingerprint").toArray(), QJsonArray({"auth-anomaly", "session_replay_detected"}));
}

TEST_F(TelemetryAdapters, BreadcrumbsKeepTheirCategoryLevelAndData)
{
    CrashReporterBackendTelemetry backend;
    backend.recordBreadcrumb(QStringLiteral("auth"), QStringLiteral("plain"), {});
    CrashReporterEncryptionTelemetry encryption;
    encryption.log(QStringLiteral("MEK store in Keychain failed"), EncryptionTelemetryLevel::warning,
                   {{QStringLiteral("status"), QStringLiteral("-25308")}});
    const QJsonArray crumbs = breadcrumbsOfNextEvent();
    ASSERT_EQ(crumbs.size(), 2);
    EXPECT_TRUE(crumbs[0].toObject().value(u"data").toObject().isEmpty());
    EXPECT_EQ(crumbs[1].toObject().value(u"category").toString(), QStringLiteral("encryption"));
    EXPECT_EQ(crumbs[1].toObject().value(u"level").toString(), QStringLiteral("warning"));
    EXPECT_EQ(crumbs[1].toObject().value(u"data").toObject().value(u"status").toString(), QStringLiteral("-25308"));
}

} // namespace CrashReporterTelemetryTests
