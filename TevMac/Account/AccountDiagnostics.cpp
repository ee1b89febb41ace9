#include "TevMac/Account/AccountDiagnostics.h"

#include "Platform/Foundation/AppDefaults.h"

namespace tev {

void applyTelemetryTags(const QVariantMap& values, Breadcrumb& breadcrumb)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        breadcrumb.data.insert(it.key(), it.value());
}

void applyTelemetryTags(const QMap<QString, QString>& values, Breadcrumb& breadcrumb)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        breadcrumb.data.insert(it.key(), it.value());
}

namespace AccountDiagnostics {

void breadcrumb(const QString& category, CrashLevel level, const QString& message, const QMap<QString, QString>& data)
{
    if (isRunningUnitTests())
        return;
    Breadcrumb crumb;
    crumb.level = level;
    crumb.category = category;
    crumb.message = message;
    applyTelemetryTags(data, crumb);
    CrashReporter::shared().addBreadcrumb(std::move(crumb));
}

void message(const QString& text, CrashLevel level, const QString& fingerprint, const QMap<QString, QString>& tags,
             const QVariantMap& extras)
{
    if (isRunningUnitTests())
        return;
    CrashEvent event;
    event.level = level;
    event.message = text;
    event.tags = tags;
    if (!fingerprint.isEmpty())
        event.tags.insert(fingerprintTag, fingerprint);
    event.extra = extras;
    CrashReporter::shared().capture(std::move(event));
}

} // namespace AccountDiagnostics
} // namespace tev
