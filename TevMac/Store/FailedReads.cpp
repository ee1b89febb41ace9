#include "TevMac/Store/FailedReads.h"

#include "Platform/Telemetry/CrashReporter.h"

#include <QtGlobal>

namespace tev {

void reportFailedRead(const QString& read, const Error& error)
{
    qWarning("store: read failed: %s: %s", qPrintable(read), qPrintable(error.message));
    CrashEvent event;
    event.level = CrashLevel::Error;
    event.message = QStringLiteral("Store read failed: ") + read;
    event.tags.insert(QStringLiteral("store_read"), read);
    event.fingerprint = {QStringLiteral("store-read-failed"), read};
    event.extra.insert(QStringLiteral("code"), error.code);
    event.extra.insert(QStringLiteral("message"), error.message);
    CrashReporter::shared().capture(std::move(event));
}

bool FailedReads::failed(const QString& read, const Error& error)
{
    const auto it = m_reported.constFind(read);
    if (it != m_reported.constEnd() && *it == error)
        return false;
    m_reported.insert(read, error);
    reportFailedRead(read, error);
    return true;
}

} // namespace tev
