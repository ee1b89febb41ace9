#include "TevMac/Store/StoreWiring.h"

#include "Platform/Telemetry/CrashReporter.h"

#include <QtGlobal>

namespace tev {

void reportMissingWiring(const QString& what)
{
    qCritical("store: used without its wiring: %s", qPrintable(what));
    Q_ASSERT_X(false, "reportMissingWiring", qPrintable(what));
    CrashEvent event;
    event.level = CrashLevel::Error;
    event.message = QStringLiteral("Store used without its wiring: ") + what;
    event.tags.insert(QStringLiteral("store_wiring"), what);
    event.fingerprint = {QStringLiteral("store-wiring-missing"), what};
    CrashReporter::shared().capture(std::move(event));
}

} // namespace tev
