#include "TevMac/App/AppPlanActions.h"

#include "TevMac/App/AnalyticsCapture.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"

namespace tev {

MacPlanActions::Dependencies planActionsDependencies(AppServices& services)
{
    MacPlanActions::Dependencies deps;
    deps.todos = &services.todos();
    deps.dayOrder = &services.dayOrder();
    AppCoordinator* coordinator = &services.coordinator();
    deps.reloadContent = [coordinator] { coordinator->reloadContent(); };
    deps.track = trackPlanActionEvent;
    deps.trail = &services.plannerTrail();
    return deps;
}

void trackPlanActionEvent(const QString& event, const QVariantMap& properties)
{
    if (event == QLatin1String("todo_created"))
        captureAnalyticsEvent(event, firstOfKindProperties(CreateKind::todo, std::nullopt, properties));
    else if (event == QLatin1String("event_created"))
        captureAnalyticsEvent(event, firstOfKindProperties(CreateKind::event, std::nullopt, properties));
    else
        captureAnalyticsEvent(event, properties);
}

} // namespace tev
