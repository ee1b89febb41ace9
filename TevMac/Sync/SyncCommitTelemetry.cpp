#include "TevMac/Sync/SyncCommitTelemetry.h"

#include "Platform/Foundation/AppDefaults.h"

namespace tev {

namespace sync_telemetry {

void sendEvent(CrashLevel level, const QString& message, const QMap<QString, QString>& tags,
               const QStringList& fingerprint, const QVariantMap& extras)
{
    if (isRunningUnitTests())
        return;
    CrashEvent captured;
    captured.level = level;
    captured.message = message;
    captured.tags = tags;
    captured.fingerprint = fingerprint;
    captured.extra = extras;
    CrashReporter::shared().capture(std::move(captured));
}

} // namespace sync_telemetry

void CrashReporterCommitTelemetry::breadcrumb(CrashLevel level, const QString& category, const QString& message,
                                              const QVariantMap& data)
{
    if (isRunningUnitTests())
        return;
    Breadcrumb crumb;
    crumb.level = level;
    crumb.category = category;
    crumb.message = message;
    crumb.data = data;
    CrashReporter::shared().addBreadcrumb(std::move(crumb));
}

void CrashReporterCommitTelemetry::event(CrashLevel level, const QString& message, const QMap<QString, QString>& tags,
                                         const QVariantMap& extras)
{
    sync_telemetry::sendEvent(level, message, tags, {}, extras);
}

void CrashReporterCommitTelemetry::capture(CrashLevel level, const QString& message, const QStringList& fingerprint,
                                           const QVariantMap& extras)
{
    sync_telemetry::sendEvent(level, message, {}, fingerprint, extras);
}

} // namespace tev
