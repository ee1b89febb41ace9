#include "TevMac/Account/CrashReporterTelemetry.h"

#include "BackendClient/BackendError.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/Account/AccountDiagnostics.h"

namespace tev {

CrashEvent crashEventForError(const QString& type, const QString& description, CrashLevel level)
{
    CrashEvent event;
    event.level = level;
    event.message = description;
    event.exceptions.push_back(CrashException{type, description, std::nullopt, std::nullopt});
    return event;
}

namespace {
CrashEvent crashEventForBackendError(const BackendError& error, CrashLevel level)
{
    return crashEventForError(QStringLiteral("BackendError.") + error.caseName(),
                              error.localizedDescription().value_or(error.caseName()), level);
}
} // namespace

void CrashReporterBackendTelemetry::recordBreadcrumb(const QString& category, const QString& message, const Data& data)
{
    Breadcrumb crumb;
    crumb.level = CrashLevel::Info;
    crumb.category = category;
    crumb.message = message;
    applyTelemetryTags(data, crumb);
    CrashReporter::shared().addBreadcrumb(std::move(crumb));
}

void CrashReporterBackendTelemetry::captureError(const BackendError& error)
{
    CrashReporter::shared().capture(crashEventForBackendError(error, CrashLevel::Error));
}

void CrashReporterBackendTelemetry::captureSecurityEvent(const BackendError& error, BackendSecurityCategory)
{
    CrashEvent event = crashEventForBackendError(error, CrashLevel::Error);
    event.tags.insert(QStringLiteral("category"), QStringLiteral("auth-anomaly"));
    event.tags.insert(QStringLiteral("security_category"), QStringLiteral("session_replay_detected"));
    event.fingerprint = {QStringLiteral("auth-anomaly"), QStringLiteral("session_replay_detected")};
    CrashReporter::shared().capture(std::move(event));
}

void CrashReporterEncryptionTelemetry::log(const QString& message, EncryptionTelemetryLevel level,
                                           const Metadata& metadata)
{
    Breadcrumb crumb;
    crumb.level = level == EncryptionTelemetryLevel::warning ? CrashLevel::Warning : CrashLevel::Info;
    crumb.category = QStringLiteral("encryption");
    crumb.message = message;
    applyTelemetryTags(metadata, crumb);
    CrashReporter::shared().addBreadcrumb(std::move(crumb));
}

void CrashReporterEncryptionTelemetry::recordError(const Error& error, const QString& event)
{
    CrashEvent captured = crashEventForError(error.code, error.message, CrashLevel::Warning);
    captured.tags.insert(QStringLiteral("encryption_event"), event);
    CrashReporter::shared().capture(std::move(captured));
}

} // namespace tev
