#include "TevMac/Day/MacPlanMenus.h"

#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/MacTodoRepeatMenu.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

#include <QAction>
#include <QDate>
#include <QMenu>

namespace tev {

namespace {

QString planMenuText(const char* english) { return ModelText::localized(QString::fromUtf8(english)); }

Date planNextDay(Date day, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(day);
    return calendar.date(CalendarComponent::day, 1, start).value_or(start);
}

QAction* planMenuItem(QMenu* menu, const QString& title, std::function<void()> action)
{
    QAction* item = menu->addAction(title);
    QObject::connect(item, &QAction::triggered, menu, [action = std::move(action)] { action(); });
    return item;
}

void planAddCompleteItem(QMenu* menu, const QString& title, bool showsShortcut, std::function<void()> action)
{
    QAction* item = planMenuItem(menu, title, std::move(action));
    if (showsShortcut) {
        item->setShortcut(planCompleteShortcut());
        item->setShortcutVisibleInContextMenu(true);
    }
}

void planAddOpenDay(QMenu* menu, const std::optional<MacPlanOpenDayAction>& openDay, Date day)
{
    if (!openDay || !openDay->perform)
        return;
    const auto parts = Calendar::current().dateComponents(
        {CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, day);
    const QDate date(parts.year.value_or(0), parts.month.value_or(1), parts.day.value_or(1));
    planMenuItem(menu, planMenuText("Open Day"), [perform = openDay->perform, date] { perform(date); });
}

bool planSetHoldsWritableEvent(const std::vector<MacPlanSetRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const MacPlanSetRow& row) {
        const auto* event = row.item.asEvent();
        return event && event->event.allowsModifications;
    });
}

std::vector<Date> planSetDays(const std::vector<MacPlanSetRow>& rows)
{
    std::vector<Date> days;
    for (const auto& row : rows)
        days.push_back(row.day);
    return days;
}

} // namespace

QString planCompleteTitle(bool completed)
{
    return completed ? planMenuText("Uncomplete") : planMenuText("Complete");
}

QString planNextDayMoveTitle(Date day, Date openDay, const Calendar& calendar)
{
    const Date next = planNextDay(day, calendar);
    if (calendar.isDate(next, openDay))
        return planMenuText("Move to Today");
    if (const auto tomorrow = calendar.date(CalendarComponent::day, 1, calendar.startOfDay(openDay));
        tomorrow && calendar.isDate(next, *tomorrow))
        return planMenuText("Move to Tomorrow");
    return ModelText::format(QStringLiteral("Move to %@"), {localizedDateString(next, QStringLiteral("EEEE"))});
}

QString planDeleteTitle(bool holdsEvent)
{
    return holdsEvent ? planMenuText("Delete…") : planMenuText("Delete");
}

std::optional<Date> planSetCommonDay(const std::vector<Date>& dates, const Calendar& calendar)
{
    if (dates.empty())
        return std::nullopt;
    const Date start = calendar.startOfDay(dates.front());
    for (const Date date : dates)
        if (!calendar.isDate(date, start))
            return std::nullopt;
    return start;
}

QKeySequence planCompleteShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
}

MacPlanMenus::QuickMenuOptions MacPlanMenus::QuickMenuOptions::of(const QWidget* host)
{
    QuickMenuOptions options;
    options.openDayPage = MacEnvironment::read<MacEnv::PlanOpenDay>(host);
    options.teachesComplete = MacEnvironment::read<MacEnv::PlanMenuTeachesComplete>(host);
    return options;
}

MacItemActions MacPlanMenus::itemActions(MacPlanActions& actions, const DayItem& item, bool completed, Date day,
                                         Actives actives)
{
    const Calendar calendar = Calendar::current();
    const Date next = planNextDay(day, calendar);
    const QString nextTitle = planNextDayMoveTitle(day, currentOpenDay(), calendar);
    auto* plan = &actions;
    MacItemActions bundle;
    bundle.edit = [plan, item, day] { plan->openEditor(item, day); };
    bundle.editTitle = planMenuText("Show Details");
    bundle.toggleComplete = [plan, item, completed, day] { plan->toggleCompletion(item, completed, day); };
    bundle.completeTitle = planCompleteTitle(completed);
    if (const auto* todo = item.asTodo()) {
        const Todo copy = *todo;
        bundle.duplicate = [plan, copy, actives, day] { plan->duplicateTodo(copy, actives ? actives() : std::vector<DayItem>{}, day); };
        if (actions.isRepeating(copy))
            bundle.stopRepeating = [plan, id = copy.id] { plan->stopRepeating(id); };
        if (!completed) {
            bundle.moveToTomorrow = [plan, copy, next] { plan->moveTodo(copy, next); };
            bundle.moveToNextDayTitle = nextTitle;
            bundle.moveToAnotherDay = [plan, item, day] { plan->requestMove(item, day); };
        }
        bundle.deleteSelection = [plan, copy] { plan->deleteTodo(copy); };
    } else {
        const CalendarEvent event = item.asEvent()->event;
        bundle.duplicate = [plan, event] { plan->duplicateEvent(event); };
        if (event.allowsModifications) {
            if (!completed) {
                bundle.moveToTomorrow = [plan, event, day, next] { plan->moveEvent(event, day, next); };
                bundle.moveToNextDayTitle = nextTitle;
                bundle.moveToAnotherDay = [plan, item, day] { plan->requestMove(item, day); };
            }
            bundle.deleteSelection = [plan, event] { plan->confirmDeleteEvent(event); };
            bundle.deleteTitle = planMenuText("Delete…");
        }
    }
    return bundle;
}

MacItemActions MacPlanMenus::itemActions(MacPlanActions& actions, const std::vector<MacPlanSetRow>& rows,
                                         const MacPlanSetRow& clicked, ActivesByDay activesByDay)
{
    const Calendar calendar = Calendar::current();
    auto* plan = &actions;
    MacItemActions bundle;
    bundle.edit = [plan, clicked] { plan->openEditor(clicked.item, clicked.day); };
    bundle.editTitle = planMenuText("Show Details");
    bundle.toggleComplete = [plan, rows, completed = !clicked.completed] { plan->setRowsCompleted(rows, completed); };
    bundle.completeTitle = planCompleteTitle(clicked.completed);
    if (std::any_of(rows.begin(), rows.end(), planRowIsMovable)) {
        if (const auto shared = planSetCommonDay(planSetDays(rows), calendar)) {
            bundle.moveToTomorrow = [plan, rows, day = *shared] { plan->moveRowsToNextDay(rows, day); };
            bundle.moveToNextDayTitle = planNextDayMoveTitle(*shared, currentOpenDay(), calendar);
        }
        bundle.moveToAnotherDay = [plan, rows, clicked] { plan->requestMove(rows, clicked); };
    }
    bundle.duplicate = [plan, rows, activesByDay] { plan->duplicateRows(rows, activesByDay); };
    if (std::any_of(rows.begin(), rows.end(), planRowIsDeletable)) {
        bundle.deleteSelection = [plan, rows] { plan->deleteRows(rows); };
        bundle.deleteTitle = planDeleteTitle(planSetHoldsWritableEvent(rows));
    }
    return bundle;
}

void MacPlanMenus::fillQuickMenu(QMenu* menu, MacPlanActions& actions, const DayItem& item, bool completed, Date day,
                                 Actives actives, const QuickMenuOptions& options)
{
    const Calendar calendar = Calendar::current();
    auto* plan = &actions;
    planAddCompleteItem(menu, planCompleteTitle(completed), options.teachesComplete,
                        [plan, item, completed, day] { plan->toggleCompletion(item, completed, day); });
    const QString nextTitle = planNextDayMoveTitle(day, currentOpenDay(), calendar);
    if (const auto* todo = item.asTodo()) {
        const Todo copy = *todo;
        planMenuItem(menu, planMenuText("Show Details"), [plan, item, day] { plan->openEditor(item, day); });
        planAddOpenDay(menu, options.openDayPage, day);
        menu->addSeparator();
        if (!completed) {
            planMenuItem(menu, nextTitle, [plan, copy, day] { plan->moveTodo(copy, planNextDay(day, Calendar::current())); });
            planMenuItem(menu, planMenuText("Move to Another Day…"), [plan, item, day] { plan->requestMove(item, day); });
        }
        planMenuItem(menu, planMenuText("Duplicate"), [plan, copy, actives, day] {
            plan->duplicateTodo(copy, actives ? actives() : std::vector<DayItem>{}, day);
        });
        if (options.repeatMenu)
            options.repeatMenu(menu);
        else
            addTodoRepeatMenu(*menu, copy, plan->repeatChoice(copy.id), day, *plan);
        menu->addSeparator();
        planMenuItem(menu, planMenuText("Delete"), [plan, copy] { plan->deleteTodo(copy); });
        return;
    }
    const CalendarEvent event = item.asEvent()->event;
    planMenuItem(menu, planMenuText("Open in Calendar"), [plan, event] { plan->openEventInCalendar(event); });
    planMenuItem(menu, planMenuText("Show Details"), [plan, item, day] { plan->openEditor(item, day); });
    planAddOpenDay(menu, options.openDayPage, day);
    menu->addSeparator();
    if (event.allowsModifications && !completed) {
        planMenuItem(menu, nextTitle,
                     [plan, event, day] { plan->moveEvent(event, day, planNextDay(day, Calendar::current())); });
        planMenuItem(menu, planMenuText("Move to Another Day…"), [plan, item, day] { plan->requestMove(item, day); });
    }
    planMenuItem(menu, planMenuText("Duplicate"), [plan, event] { plan->duplicateEvent(event); });
    if (event.allowsModifications) {
        menu->addSeparator();
        planMenuItem(menu, planMenuText("Delete…"), [plan, event] { plan->confirmDeleteEvent(event); });
    }
}

void MacPlanMenus::fillSetMenu(QMenu* menu, MacPlanActions& actions, const std::vector<MacPlanSetRow>& rows,
                               const MacPlanSetRow& clicked, ActivesByDay activesByDay)
{
    const Calendar calendar = Calendar::current();
    auto* plan = &actions;
    planAddCompleteItem(menu, planCompleteTitle(clicked.completed), true,
                        [plan, rows, completed = !clicked.completed] { plan->setRowsCompleted(rows, completed); });
    menu->addSeparator();
    if (std::any_of(rows.begin(), rows.end(), planRowIsMovable)) {
        if (const auto shared = planSetCommonDay(planSetDays(rows), calendar)) {
            planMenuItem(menu, planNextDayMoveTitle(*shared, currentOpenDay(), calendar), [plan, rows, day = *shared] {
                plan->moveRows(rows, planNextDay(day, Calendar::current()));
            });
        }
        planMenuItem(menu, planMenuText("Move to Another Day…"), [plan, rows, clicked] { plan->requestMove(rows, clicked); });
    }
    planMenuItem(menu, planMenuText("Duplicate"), [plan, rows, activesByDay] { plan->duplicateRows(rows, activesByDay); });
    if (std::any_of(rows.begin(), rows.end(), planRowIsDeletable)) {
        menu->addSeparator();
        planMenuItem(menu, planDeleteTitle(planSetHoldsWritableEvent(rows)), [plan, rows] { plan->deleteRows(rows); });
    }
}

} // namespace tev
