#include "TevMac/Account/FeedbackService.h"

#include "BackendClient/BackendClient.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevCore/KeychainNamespace.h"

#include <QLocale>
#include <QSysInfo>
#include <QVersionNumber>

#include <sys/utsname.h>

namespace tev::FeedbackService {

std::optional<QString> ClientMetadata::cleaned(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> ClientMetadata::osVersionText(const QString& productVersion)
{
    const QVersionNumber version = QVersionNumber::fromString(productVersion);
    if (version.isNull())
        return std::nullopt;
    return QStringLiteral("%1.%2.%3").arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion());
}

std::optional<QString> ClientMetadata::machineModel()
{
    utsname name {};
    if (uname(&name) != 0)
        return std::nullopt;
    return cleaned(QString::fromLocal8Bit(name.machine));
}

ClientMetadata ClientMetadata::current()
{
    ClientMetadata metadata;
    metadata.appVersion = cleaned(shortVersionString());
    metadata.buildNumber = cleaned(bundleVersion());
    metadata.osVersion = osVersionText(QSysInfo::productVersion());
    metadata.deviceModel = machineModel();
    metadata.locale = cleaned(QLocale().name());
    return metadata;
}

QJsonObject Submission::toJson() const
{
    QJsonObject object{{QStringLiteral("category"), category}, {QStringLiteral("message"), message}};
    auto put = [&object](const char* key, const std::optional<QString>& value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    put("follow_up_email", followUpEmail);
    put("app_version", metadata.appVersion);
    put("build_number", metadata.buildNumber);
    put("os_version", metadata.osVersion);
    put("device_model", metadata.deviceModel);
    put("locale", metadata.locale);
    return object;
}

QCoro::Task<BackendResult<void>> submit(BackendClient& client, QString category, QString message,
                                        std::optional<QString> followUpEmail,
                                        std::function<void(const QString& category)> record)
{
    const Submission submission{category, message.trimmed(), std::move(followUpEmail), ClientMetadata::current()};
    BackendResult<BackendRequest> request
        = BackendRequest::postJSON(QStringLiteral("/feedback"), submission.toJson(), true);
    if (!request.ok())
        co_return request.error();
    auto sending = client.send(std::move(request).value());
    BackendResult<void> sent = co_await std::move(sending);
    if (!sent.ok())
        co_return sent;
    if (record)
        record(category);
    else if (!KeychainNamespace::isRunningUnitTests())
        Analytics::shared().capture(QStringLiteral("feedback_submitted"), {{QStringLiteral("category"), category}});
    co_return sent;
}

} // namespace tev::FeedbackService
