#include "TevMac/Day/MacPlanMovePicker.h"

#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPopupPicker.h"
#include "TevMac/Kit/MacTrailReporters.h"
#include "TevMac/Store/OpenDay.h"

#include <QPointer>

namespace tev {

QWidget* macShowPlanMovePicker(QWidget* row, MacPlanActions& actions, const DayItem& item, Date day,
                               const MacPlanMovePickerFactory& factory)
{
    const Date selected = item.isTodo() ? item.asTodo()->dueDate : day;
    QPointer<MacPlanActions> held(&actions);
    const auto pick = [held](Date picked) {
        if (held)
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
    auto* picker = new MacPopupPicker(content, [held, item, day] {
        // Closing the picker at the row it names withdraws the request.
        if (held && held->isMoveTarget(item, day))
            held->setMoveRequest(std::nullopt);
    });
    if (PlannerTrail* trail = actions.trail())
        new MacAnalyticsScreenReporter(picker, *trail, QStringLiteral("move_day"));
    picker->adjustSize();
    picker->move(row->mapToGlobal(QPoint((row->width() - picker->width()) / 2, row->height())));
    picker->show();
    return picker;
}

} // namespace tev
