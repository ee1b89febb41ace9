#include "Platform/Foundation/BuildConfiguration.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <atomic>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcBuildConfiguration, "tev.configuration")

#ifndef TEV_BUILD_CONFIGURATION_FILE
#error "TEV_BUILD_CONFIGURATION_FILE must name the generated configuration file"
#endif

// The generated configuration is embedded at compile time, so an installed binary does
// not depend on the build folder. The symbol is weak: a program that links its own
// definition (a build with a test configuration) replaces it.
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".weak tev_embedded_build_configuration\n"
    ".type tev_embedded_build_configuration, @object\n"
    "tev_embedded_build_configuration:\n"
    ".incbin \"" TEV_BUILD_CONFIGURATION_FILE "\"\n"
    ".byte 0\n"
    ".popsection\n");
extern "C" const char tev_embedded_build_configuration[];

namespace tev {

namespace BuildConfiguration {

namespace {

QMutex& handlerMutex()
{
    static QMutex mutex;
    return mutex;
}

std::atomic_bool& overrideAllowed()
{
    static std::atomic_bool allowed{false};
    return allowed;
}

FatalConfigurationHandler& fatalHandler()
{
    static FatalConfigurationHandler handler;
    return handler;
}

QVariantMap decode(const QByteArray& json, const QString& origin)
{
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcBuildConfiguration) << "The build configuration" << origin << "is not a JSON object";
        return {};
    }
    return document.object().toVariantMap();
}

Error refusal(const char* key, const char* code, const QString& why)
{
    return Error{QString::fromLatin1(code), QStringLiteral("%1 %2").arg(QString::fromLatin1(key), why)};
}

// Present, a text, not empty and not an unsubstituted "$" reference.
Result<QString> requiredText(const QVariantMap& info, const char* key)
{
    const auto it = info.constFind(QString::fromLatin1(key));
    if (it == info.constEnd())
        return refusal(key, "configuration_missing", QStringLiteral("is missing"));
    if (it->typeId() != QMetaType::QString)
        return refusal(key, "configuration_not_text", QStringLiteral("is not a text"));
    const QString text = it->toString();
    if (text.isEmpty())
        return refusal(key, "configuration_empty", QStringLiteral("is empty"));
    if (text.startsWith(u'$'))
        return refusal(key, "configuration_placeholder", QStringLiteral("is an unsubstituted build setting"));
    return text;
}

QString optionalText(const char* key, const QString& fallback)
{
    const QVariant v = infoDictionary().value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

template <class T>
T valueOrStop(Result<T> result)
{
    if (!result)
        stopProgram(result.error());
    return std::move(result).value();
}

} // namespace

QVariantMap infoDictionary()
{
    const QString overridePath = overrideAllowed() ? qEnvironmentVariable("TEV_BUILD_CONFIGURATION") : QString();
    if (!overridePath.isEmpty()) {
        QFile file(overridePath);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcBuildConfiguration) << "Cannot read the build configuration" << overridePath;
            return {};
        }
        return decode(file.readAll(), overridePath);
    }
    return decode(QByteArray(tev_embedded_build_configuration), QStringLiteral("embedded in this build"));
}

void allowConfigurationFileOverride(bool allowed)
{
    overrideAllowed() = allowed;
}

Result<QUrl> readBackendBaseURL(const QVariantMap& info)
{
    auto host = requiredText(info, backendHostKey);
    if (!host)
        return host.error();
    const QUrl url(QStringLiteral("https://") + *host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return refusal(backendHostKey, "configuration_invalid_url", QStringLiteral("does not form a valid URL"));
    return url;
}

Result<QString> readCustomURLScheme(const QVariantMap& info)
{
    return requiredText(info, customURLSchemeKey);
}

Result<QString> readAnalyticsAPIKey(const QVariantMap& info)
{
    return requiredText(info, analyticsAPIKeyKey);
}

Result<QString> readCrashReporterDSN(const QVariantMap& info)
{
    auto dsn = requiredText(info, crashReporterDSNKey);
    if (!dsn)
        return dsn.error();
    if (!dsn->contains(u'@'))
        return refusal(crashReporterDSNKey, "configuration_invalid_dsn", QStringLiteral("has no \"@\""));
    return QStringLiteral("https://") + *dsn;
}

Result<QString> readAppGroupIdentifier(const QVariantMap& info)
{
    const QVariant v = info.value(QString::fromLatin1(appGroupIdentifierKey));
    if (!v.isValid())
        return refusal(appGroupIdentifierKey, "configuration_missing", QStringLiteral("is missing"));
    const QString text = v.toString();
    if (text.isEmpty())
        return refusal(appGroupIdentifierKey, "configuration_empty", QStringLiteral("is empty"));
    return text;
}

FatalConfigurationHandler setFatalConfigurationHandler(FatalConfigurationHandler handler)
{
    QMutexLocker locker(&handlerMutex());
    return std::exchange(fatalHandler(), std::move(handler));
}

void stopProgram(const Error& error)
{
    // The message names the key and the reason only; values may be secrets.
    qCCritical(lcBuildConfiguration).noquote() << "Cannot run with this build configuration:" << error.message;
    FatalConfigurationHandler handler;
    {
        QMutexLocker locker(&handlerMutex());
        handler = fatalHandler();
    }
    if (handler)
        handler(error);
    std::abort();
}

} // namespace BuildConfiguration

using namespace BuildConfiguration;

QUrl backendBaseURL()
{
    return valueOrStop(readBackendBaseURL(infoDictionary()));
}

QString customURLScheme()
{
    return valueOrStop(readCustomURLScheme(infoDictionary()));
}

QString analyticsAPIKey()
{
    return valueOrStop(readAnalyticsAPIKey(infoDictionary()));
}

QString crashReporterDSN()
{
    return valueOrStop(readCrashReporterDSN(infoDictionary()));
}

QString appGroupIdentifier()
{
    return valueOrStop(readAppGroupIdentifier(infoDictionary()));
}

QString updateFeedPublicKey()
{
    return optionalText(updateFeedPublicKeyKey, QString());
}

QUrl websiteURL(const QString& path)
{
    const QString host = optionalText("TevWebsiteHost", QString());
    if (host.isEmpty() || host.startsWith(QLatin1Char('$')))
        return {};
    return QUrl(QStringLiteral("https://") + host + path);
}

QString extraCACertificateFile()
{
    return optionalText(extraCACertificateKey, QString());
}

QString bundleIdentifier()
{
    // An empty identifier would put our folders straight into the shared data folder.
    const QString identifier = optionalText(bundleIdentifierKey, QString());
    return identifier.isEmpty() ? QString::fromLatin1(defaultBundleIdentifier) : identifier;
}

QString shortVersionString()
{
    return optionalText(shortVersionKey, QStringLiteral("0.0.0"));
}

QString bundleVersion()
{
    return optionalText(bundleVersionKey, QStringLiteral("0"));
}

} // namespace tev
