#include "Platform/Foundation/BuildConfiguration.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::BuildConfiguration;

namespace {

struct Stopped {
    Error error;
};

// Points the process at a configuration file and turns "stop the program" into an exception.
class ConfigurationOverride {
public:
    explicit ConfigurationOverride(const QJsonObject& info)
    {
        m_file.open();
        m_file.write(QJsonDocument(info).toJson());
        m_file.flush();
        qputenv("TEV_BUILD_CONFIGURATION", m_file.fileName().toUtf8());
        allowConfigurationFileOverride(true);
        m_previous = setFatalConfigurationHandler([](const Error& e) { throw Stopped{e}; });
    }
    ~ConfigurationOverride()
    {
        allowConfigurationFileOverride(false);
        qunsetenv("TEV_BUILD_CONFIGURATION");
        setFatalConfigurationHandler(m_previous);
    }

private:
    QTemporaryFile m_file;
    FatalConfigurationHandler m_previous;
};

QVariantMap info(const char* key, const QVariant& value)
{
    return QVariantMap{{QString::fromLatin1(key), value}};
}

} // namespace

TEST(BuildConfiguration, RequiredTextValuesAcceptance)
{
    struct Case {
        QVariant value;
        const char* refusal; // nullptr: accepted
    } cases[] = {
        {QVariant(), "configuration_missing"},
        {QVariant(42), "configuration_not_text"},
        {QString(""), "configuration_empty"},
        {QString("$(TEV_CUSTOM_URL_SCHEME)"), "configuration_placeholder"},
        {QString("tev"), nullptr},
    };
    for (const auto& c : cases) {
        const auto map = c.value.isValid() ? info(customURLSchemeKey, c.value) : QVariantMap();
        const auto scheme = readCustomURLScheme(map);
        const auto key = readAnalyticsAPIKey(c.value.isValid() ? info(analyticsAPIKeyKey, c.value) : QVariantMap());
        if (c.refusal) {
            ASSERT_FALSE(scheme.ok());
            EXPECT_EQ(scheme.error().code, c.refusal);
            EXPECT_TRUE(scheme.error().message.contains(customURLSchemeKey));
            EXPECT_EQ(key.ok(), false);
        } else {
            EXPECT_EQ(*scheme, "tev");
            EXPECT_EQ(*key, "tev");
        }
    }
}

TEST(BuildConfiguration, BackendHostAndDSNRules)
{
    EXPECT_EQ(*readBackendBaseURL(info(backendHostKey, "api.example.test")), QUrl("https://api.example.test"));
    EXPECT_EQ(readBackendBaseURL(info(backendHostKey, "$(TEV_BACKEND_HOST)")).error().code, "configuration_placeholder");
    EXPECT_EQ(readBackendBaseURL(info(backendHostKey, "bad host name")).error().code, "configuration_invalid_url");

    EXPECT_EQ(*readCrashReporterDSN(info(crashReporterDSNKey, "abc@o1.example.test/7")), "https://abc@o1.example.test/7");
    EXPECT_EQ(readCrashReporterDSN(info(crashReporterDSNKey, "o1.example.test/7")).error().code, "configuration_invalid_dsn");

    EXPECT_EQ(*readAppGroupIdentifier(info(appGroupIdentifierKey, "$group")), "$group"); // only missing or empty refused
    EXPECT_FALSE(readAppGroupIdentifier(info(appGroupIdentifierKey, "")).ok());
}

TEST(BuildConfiguration, AccessorsStopTheProgramWithoutShowingTheValue)
{
    ConfigurationOverride config(QJsonObject{{backendHostKey, "$(HOST)"},
                                             {crashReporterDSNKey, "s3cr3t-dsn-without-at"},
                                             {customURLSchemeKey, "tev"}});
    EXPECT_EQ(customURLScheme(), "tev");
    try {
        (void)backendBaseURL();
        FAIL() << "a placeholder host must stop the program";
    } catch (const Stopped& s) {
        EXPECT_TRUE(s.error.message.contains(backendHostKey));
    }
    try {
        (void)crashReporterDSN();
        FAIL() << "a DSN without @ must stop the program";
    } catch (const Stopped& s) {
        EXPECT_FALSE(s.error.message.contains("s3cr3t"));
    }
    EXPECT_THROW((void)analyticsAPIKey(), Stopped);
}

TEST(BuildConfiguration, EveryCallReadsAfresh)
{
    {
        ConfigurationOverride config(QJsonObject{{customURLSchemeKey, "first"}});
        EXPECT_EQ(customURLScheme(), "first");
    }
    ConfigurationOverride config(QJsonObject{{customURLSchemeKey, "second"}});
    EXPECT_EQ(customURLScheme(), "second");
}

TEST(BuildConfiguration, BundleValuesFallBackWhenMissing)
{
    ConfigurationOverride config(QJsonObject{{bundleVersionKey, 12}});
    EXPECT_EQ(bundleIdentifier(), "com.brindlewharf.tev");
    EXPECT_EQ(shortVersionString(), "0.0.0");
    EXPECT_EQ(bundleVersion(), "0"); // not a text
}

TEST(BuildConfiguration, TheEmbeddedConfigurationIsComplete)
{
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("TEV_BUILD_CONFIGURATION"));
    const auto embedded = infoDictionary();
    EXPECT_TRUE(readBackendBaseURL(embedded).ok());
    EXPECT_TRUE(readCustomURLScheme(embedded).ok());
    EXPECT_TRUE(readAnalyticsAPIKey(embedded).ok());
    EXPECT_TRUE(readCrashReporterDSN(embedded).ok());
    EXPECT_TRUE(readAppGroupIdentifier(embedded).ok());
    EXPECT_FALSE(bundleIdentifier().isEmpty());
}

// The shipped program never opts in: the variable alone must not redirect the backend or
// name a certificate to trust.
TEST(BuildConfiguration, TheVariableAloneChangesNothing)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(QJsonDocument(QJsonObject{{backendHostKey, "attacker.example"}, {extraCACertificateKey, "/tmp/ca.pem"}}).toJson());
    file.flush();
    const QUrl shipped = backendBaseURL();
    const QString shippedCA = extraCACertificateFile();
    qputenv("TEV_BUILD_CONFIGURATION", file.fileName().toUtf8());
    EXPECT_EQ(backendBaseURL(), shipped);
    EXPECT_EQ(extraCACertificateFile(), shippedCA);
    qunsetenv("TEV_BUILD_CONFIGURATION");
}
