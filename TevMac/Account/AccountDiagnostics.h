#pragma once

#include "Platform/Telemetry/CrashReporter.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

namespace tev {

// The session layer's reports to the crash reporter. Every one of them is skipped while unit
// tests run: the reporter is for the field, and tests observe outcomes instead.
namespace AccountDiagnostics {

inline const QString fingerprintTag = QStringLiteral("tev.fingerprint");

void breadcrumb(const QString& category, CrashLevel level, const QString& message,
                const QMap<QString, QString>& data = {});
// A message event with the stable fingerprint tag, optional further tags and extras.
void message(const QString& text, CrashLevel level, const QString& fingerprint,
             const QMap<QString, QString>& tags = {}, const QVariantMap& extras = {});

} // namespace AccountDiagnostics

// Sets each entry as a data value of the breadcrumb under its key.
void applyTelemetryTags(const QVariantMap& values, Breadcrumb& breadcrumb);
void applyTelemetryTags(const QMap<QString, QString>& values, Breadcrumb& breadcrumb);

} // namespace tev
