#pragma once

#include "TevMac/Day/MacPlanActions.h"

namespace tev {

class AppServices;

// The plan actions' neighbours as the app has them: the root's stores, the coordinator's
// reload, its analytics (creation events carry the first-of-kind properties) and the planner
// trail. The calendar and the widget refresh are left to their areas.
MacPlanActions::Dependencies planActionsDependencies(AppServices& services);

// A plan action's analytics event, completed as the app sends it: "todo_created" and
// "event_created" gain "first_of_kind" and "first_ever".
void trackPlanActionEvent(const QString& event, const QVariantMap& properties);

} // namespace tev
