#include "TevMac/Day/MacPlanMovePicker.h"

#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPopupPicker.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Store/OpenDay.h"

#include <QPointer>

namespace tev {

namespace {

bool namesOccurrence(const MacPlanActions* actions, const MacPlanOccurrence& occurrence)
{
    return actions && actions->moveRequest() && actions->moveRequest()->occurrence == occurrence;
}

} // namespace

QWidget* macShowPlanMovePicker(QWidget* row, MacPlanActions& actions, const MacPlanOccurrence& occurrence,
                               const MacPlanMovePickerFactory& factory)
{
    const auto& request = actions.moveRequest();
    const Todo* todo = request ? request->item.asTodo() : nullptr;
    const Date selected = todo ? todo->dueDate : occurrence.day;
    QPointer<MacPlanActions> held(&actions);
    const auto pick = [held, occurrence](Date picked) {
        if (namesOccurrence(held, occurrence))
            held->completeMove(picked);
    };
    QWidget* content = nullptr;
    if (factory) {
        content = factory(selected, pick);
    } else {
        MacDatePopover::Inputs inputs;
        inputs.selected = selected;
        inputs.surface = MacDatePopover::Surface::ink;
        inputs.today = currentOpenDay();
        inputs.returnPicksSelection = false;
        inputs.onPick = pick;
        // The month shown is the selected day's; the popover starts there.
        content = new MacDatePopover(std::move(inputs));
    }
    auto* picker = new MacPopupPicker(content, [held, occurrence] {
        // Closed without a pick: the request goes, unless it names another row by now.
        if (namesOccurrence(held, occurrence))
            held->setMoveRequest(std::nullopt);
    });
    if (PlannerTrail* trail = actions.trail())
        new MacAnalyticsScreenReporter(picker, *trail, QStringLiteral("move_day"));
    picker->adjustSize();
    picker->showFitted(row->mapToGlobal(QPoint((row->width() - picker->width()) / 2, row->height())),
                       QRect(row->mapToGlobal(QPoint(0, 0)), row->size()));
    return picker;
}

} // namespace tev
