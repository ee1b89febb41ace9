#include "TevMac/Day/MacTodoRepeatMenu.h"

#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"

#include <QMenu>

namespace tev {

namespace MacTodoRepeatMenuPicks {

QString title(MacTodoRepeatMenuPick pick)
{
    switch (pick) {
    case MacTodoRepeatMenuPick::everyDay:
        return ModelText::localized(QStringLiteral("Every Day"));
    case MacTodoRepeatMenuPick::weekdays:
        return ModelText::localized(QStringLiteral("Weekdays"));
    case MacTodoRepeatMenuPick::weekends:
        return ModelText::localized(QStringLiteral("Weekends"));
    case MacTodoRepeatMenuPick::everyWeek:
        return ModelText::localized(QStringLiteral("Every Week"));
    case MacTodoRepeatMenuPick::everyMonth:
        return ModelText::localized(QStringLiteral("Every Month"));
    }
    return {};
}

TodoRepeatChoice choice(MacTodoRepeatMenuPick pick, const TodoRepeatChoice& current, const TodoRepeatDay& dueDay)
{
    switch (pick) {
    case MacTodoRepeatMenuPick::everyDay:
        return TodoRepeatChoice::weekly({1, 2, 3, 4, 5, 6, 7});
    case MacTodoRepeatMenuPick::weekdays:
        return TodoRepeatChoice::weekly({2, 3, 4, 5, 6});
    case MacTodoRepeatMenuPick::weekends:
        return TodoRepeatChoice::weekly({1, 7});
    case MacTodoRepeatMenuPick::everyWeek:
        return TodoRepeatChoice::weekly({dueDay.weekday()});
    case MacTodoRepeatMenuPick::everyMonth:
        return TodoRepeatChoice::monthly(current.kind == TodoRepeatChoice::Kind::monthly ? current.dayOfMonth
                                                                                          : dueDay.day());
    }
    return TodoRepeatChoice::never();
}

std::optional<MacTodoRepeatMenuPick> inForce(const TodoRepeatChoice& current, const TodoRepeatDay& dueDay)
{
    if (current.kind == TodoRepeatChoice::Kind::monthly)
        return current.dayOfMonth == dueDay.day() ? std::optional(MacTodoRepeatMenuPick::everyMonth) : std::nullopt;
    if (current.kind != TodoRepeatChoice::Kind::weekly)
        return std::nullopt;
    for (const auto pick : all) {
        if (pick != MacTodoRepeatMenuPick::everyMonth && choice(pick, current, dueDay) == current)
            return pick;
    }
    return std::nullopt;
}

} // namespace MacTodoRepeatMenuPicks

void addTodoRepeatMenu(QMenu& menu, const Todo& todo, const TodoRepeatChoice& current, Date day,
                       MacPlanActions& actions, std::function<void(MacTodoRepeatMenuPick)> onPick)
{
    const auto dueDay = civilDayInCurrentZone(todo.dueDate);
    const auto inForce = dueDay ? MacTodoRepeatMenuPicks::inForce(current, *dueDay) : std::nullopt;
    QMenu* repeat = menu.addMenu(ModelText::localized(QStringLiteral("Repeat")));
    for (const auto pick : MacTodoRepeatMenuPicks::all) {
        QAction* item = repeat->addAction(MacTodoRepeatMenuPicks::title(pick));
        item->setCheckable(true);
        item->setChecked(inForce == pick);
        QObject::connect(item, &QAction::triggered, repeat, [onPick, pick, plan = QPointer<MacPlanActions>(&actions),
                                                             id = todo.id] {
            if (onPick)
                onPick(pick);
            else if (plan)
                plan->applyRepeatPick(pick, id);
        });
    }
    repeat->addSeparator();
    QAction* pickDays = repeat->addAction(ModelText::localized(QStringLiteral("Pick Days…")));
    pickDays->setCheckable(true);
    pickDays->setChecked(current.kind == TodoRepeatChoice::Kind::weekly && !inForce);
    QPointer<MacPlanActions> plan(&actions);
    QObject::connect(pickDays, &QAction::triggered, repeat, [plan, todo, day] {
        if (!plan || plan->editor())
            return;
        MacPlanEditorRequest request;
        request.kind = MacPlanEditorRequest::Kind::todo;
        request.todo = todo;
        request.day = day;
        request.picksDays = true;
        plan->openEditor(request);
    });
    if (current.kind == TodoRepeatChoice::Kind::never)
        return;
    QAction* stop = menu.addAction(ModelText::localized(QStringLiteral("Stop Repeating")));
    const Uuid id = todo.id;
    QObject::connect(stop, &QAction::triggered, &menu, [plan, id] {
        if (plan)
            plan->stopRepeating(id);
    });
}

} // namespace tev
