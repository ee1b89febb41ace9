#pragma once

#include "Platform/Foundation/Result.h"

#include <QMap>
#include <QString>

namespace tev {

enum class EncryptionTelemetryLevel { info, warning };

// Where the encryption manager reports. Called synchronously on the reporting thread, never
// while the manager holds a lock. Messages and metadata never carry a secret.
class EncryptionTelemetry {
public:
    using Metadata = QMap<QString, QString>;
    virtual ~EncryptionTelemetry() = default;
    virtual void log(const QString& message, EncryptionTelemetryLevel level, const Metadata& metadata) = 0;
    virtual void recordError(const Error& error, const QString& event) = 0;
};

class NoOpEncryptionTelemetry final : public EncryptionTelemetry {
public:
    void log(const QString&, EncryptionTelemetryLevel, const Metadata&) override {}
    void recordError(const Error&, const QString&) override {}
};

} // namespace tev
