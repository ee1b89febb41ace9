#pragma once

#include "Platform/Telemetry/CrashReporter.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tev {

// Where the sync tracks' diagnostics go (commit, pull, push): breadcrumbs and message or
// error events of the crash reporter. The standard sink sends nothing under unit tests;
// tests install a recorder.
class SyncCommitTelemetry {
public:
    virtual ~SyncCommitTelemetry() = default;
    virtual void breadcrumb(CrashLevel level, const QString& category, const QString& message,
                            const QVariantMap& data) = 0;
    virtual void event(CrashLevel level, const QString& message, const QMap<QString, QString>& tags,
                       const QVariantMap& extras) = 0;
    // An event grouped by its fingerprint rather than by a tag.
    virtual void capture(CrashLevel level, const QString& message, const QStringList& fingerprint,
                         const QVariantMap& extras) = 0;
};

class CrashReporterCommitTelemetry final : public SyncCommitTelemetry {
public:
    void breadcrumb(CrashLevel level, const QString& category, const QString& message,
                    const QVariantMap& data) override;
    void event(CrashLevel level, const QString& message, const QMap<QString, QString>& tags,
               const QVariantMap& extras) override;
    void capture(CrashLevel level, const QString& message, const QStringList& fingerprint,
                 const QVariantMap& extras) override;
};

} // namespace tev
