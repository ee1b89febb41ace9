#pragma once

#include "BackendClient/BackendRequest.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevCore/EncryptionTelemetry.h"

namespace tev {

// Forwards the backend client's reports to the crash reporter.
class CrashReporterBackendTelemetry final : public BackendTelemetry {
public:
    void recordBreadcrumb(const QString& category, const QString& message, const Data& data) override;
    void captureError(const BackendError& error) override;
    // Always the same two-part fingerprint, so every replay report groups into one issue.
    void captureSecurityEvent(const BackendError& error, BackendSecurityCategory category) override;
};

// Forwards the encryption core's reports to the crash reporter (category "encryption").
class CrashReporterEncryptionTelemetry final : public EncryptionTelemetry {
public:
    void log(const QString& message, EncryptionTelemetryLevel level, const Metadata& metadata) override;
    void recordError(const Error& error, const QString& event) override;
};

// A captured error as an event: the error's type as exception type, its description as value.
CrashEvent crashEventForError(const QString& type, const QString& description, CrashLevel level);

} // namespace tev
