#include "TevMac/App/FrontDoor.h"

#include "Platform/Foundation/AppDefaults.h"

namespace tev {

QString rawValue(FrontDoor door)
{
    return door == FrontDoor::page ? QStringLiteral("page") : QStringLiteral("tour");
}

FrontDoor currentFrontDoor()
{
    const QVariant preview = appDefaults().object(QStringLiteral("TevFrontDoorPreview"));
    if (preview.typeId() == QMetaType::QString) {
        if (preview.toString() == QLatin1String("tour"))
            return FrontDoor::tour;
        if (preview.toString() == QLatin1String("page"))
            return FrontDoor::page;
    }
    return isRunningUnitTests() ? FrontDoor::page : FrontDoor::tour;
}

} // namespace tev
