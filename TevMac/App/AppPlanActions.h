#pragma once

#include "TevMac/Day/MacPlanActions.h"

namespace tev {

class AppServices;
class MacPlanDialogs;
class UndoManager;

// The plan actions' neighbours as the app has them: the root's stores, the coordinator's
// reload, its analytics (creation events carry the first-of-kind properties) and the planner
// trail. The calendar and the widget refresh are left to their areas.
MacPlanActions::Dependencies planActionsDependencies(AppServices& services);

// A plan action's analytics event, completed as the app sends it: "todo_created" and
// "event_created" gain "first_of_kind" and "first_ever".
void trackPlanActionEvent(const QString& event, const QVariantMap& properties);

// The to-do and event pop-ups over a page whose plan actions are `actions`, parented to `page`;
// their steps go on `undo` (the main window's manager).
MacPlanDialogs* makePlanDialogs(AppServices& services, MacPlanActions& actions, QWidget* page, UndoManager& undo);

} // namespace tev
