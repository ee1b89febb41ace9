#include "TevMac/Store/TombstoneResurrect.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Telemetry/CrashReporter.h"

namespace tev {

void reportTombstoneResurrect(const QString& entityKind, const Uuid& entityId, qint32 cloudVersion)
{
    if (isRunningUnitTests())
        return;
    Breadcrumb crumb;
    crumb.level = CrashLevel::Info;
    crumb.category = QStringLiteral("sync.pull");
    crumb.message = QStringLiteral("Tombstone resurrect: cloud overrules local soft-delete (D4-P0-1)");
    crumb.data = {{QStringLiteral("entityKind"), entityKind},
                  {QStringLiteral("entityId"), entityId.uuidString()},
                  {QStringLiteral("cloudVersion"), QString::number(cloudVersion)}};
    CrashReporter::shared().addBreadcrumb(std::move(crumb));
}

} // namespace tev
