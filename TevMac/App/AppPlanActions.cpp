#include "TevMac/App/AppPlanActions.h"

#include "TevMac/App/AnalyticsCapture.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/Day/MacEventEditor.h"
#include "TevMac/Day/MacPlanEditorHost.h"
#include "TevMac/Day/MacPlanEventEditor.h"
#include "TevMac/Day/MacTodoEditor.h"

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

MacPlanDialogs* makePlanDialogs(AppServices& services, MacPlanActions& actions, QWidget* page, UndoManager& undo)
{
    AppCoordinator* coordinator = &services.coordinator();
    MacTodoEditor::Inputs todoServices;
    todoServices.findTodo = [coordinator](const Uuid& id) -> std::optional<Todo> {
        for (const Todo& todo : coordinator->todos())
            if (todo.id == id)
                return todo;
        return std::nullopt;
    };
    todoServices.openDayClock = &services.openDayClock();
    todoServices.sleepClock = &defaultSleepClock();
    // An unread count shows no tip on the card.
    todoServices.todosMade = [made = &actions] { return made->todosMadeCount().valueOr(0); };
    todoServices.trackTip = [trail = &services.plannerTrail()](const QString& tip) { trail->trackTipShown(tip); };
    auto* dialogs = new MacPlanDialogs(
        actions, page,
        [todoServices](const MacPlanEditorPresentation& presentation, MacPlanActions& planActions,
                       std::function<void()> close) -> QWidget* {
            if (QWidget* todo = MacTodoEditor::forRequest(presentation, planActions, close, todoServices))
                return todo;
            return macEventEditorForRequest(presentation, planActions, std::move(close),
                                            MacEventDefaultAlert::stored(appDefaults()));
        });
    dialogs->setUndoManager(&undo);
    return dialogs;
}

} // namespace tev
