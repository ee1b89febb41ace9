#pragma once

#include "Platform/Telemetry/CrashReporter.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

namespace tev {

// Where the commit track's diagnostics go: breadcrumbs and message events of the crash
// reporter. The standard sink sends nothing under unit tests; tests install a recorder.
class SyncCommitTelemetry {
public:
    virtual ~SyncCommitTelemetry() = default;
    virtual void breadcrumb(CrashLevel level, const QString& category, const QString& message,
                            const QVariantMap& data) = 0;
    virtual void event(CrashLevel level, const QString& message, const QMap<QString, QString>& tags,
                       const QVariantMap& extras) = 0;
};

class CrashReporterCommitTelemetry final : public SyncCommitTelemetry {
public:
    void breadcrumb(CrashLevel level, const QString& category, const QString& message,
                    const QVariantMap& data) override;
    void event(CrashLevel level, const QString& message, const QMap<QString, QString>& tags,
               const QVariantMap& extras) override;
};

} // namespace tev
