#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacPlanOccurrence.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/DayItem.h"
#include "TevMac/Kit/MacRowClicks.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

class MacPlanActions;
class MacRowDragLift;

// One row of a month day's list: the item on the day, its completion, its tile's number and
// whether it stands among the pinned rows.
struct MacMonthDayRow {
    MacPlanOccurrence occurrence;
    DayItem item;
    bool completed = false;
    std::optional<int> number;
    bool isPinned = false;
};

// A day's list as the page hands it to the cell's popover.
struct MacMonthDayListContent {
    std::vector<MacMonthDayRow> rows;
    std::vector<CalendarEvent> allDay;
};

// The month page's state shared by every cell and line: the day whose list is open, the day a
// drag is over and the row being carried. Each holds at most one value; a write of the same
// value signals nothing.
class MacMonthCellState : public QObject {
    Q_OBJECT
public:
    explicit MacMonthCellState(QObject* parent = nullptr) : QObject(parent) {}

    std::optional<Date> listDay() const { return m_listDay; }
    std::optional<Date> dropDay() const { return m_dropDay; }
    std::optional<MacPlanOccurrence> carrying() const { return m_carrying; }
    void setListDay(std::optional<Date> day);
    void setDropDay(std::optional<Date> day);
    void setCarrying(std::optional<MacPlanOccurrence> occurrence);

signals:
    void listDayChanged();
    void dropDayChanged();
    void carryingChanged();

private:
    std::optional<Date> m_listDay;
    std::optional<Date> m_dropDay;
    std::optional<MacPlanOccurrence> m_carrying;
};

// What the month page lends its grid's cells and lines: the plan actions, lookups, the new
// item and drop handlers, and the shared state. A host without state (a still's) reads every
// binding as none and writes nothing.
struct MacMonthCellHost {
    QPointer<MacPlanActions> actions;
    std::function<std::optional<DayItem>(const MacPlanOccurrence&)> item = [](const MacPlanOccurrence&) {
        return std::optional<DayItem>();
    };
    std::function<std::vector<DayItem>(Date)> actives = [](Date) { return std::vector<DayItem>(); };
    std::function<MacMonthDayListContent(Date)> dayList = [](Date) { return MacMonthDayListContent(); };
    std::function<void(Date)> onNewTodo = [](Date) {};
    std::function<void(Date)> onNewEvent = [](Date) {};
    std::function<void()> onLineOpened = [] {};
    std::function<bool(const QString&, Date)> onDrop = [](const QString&, Date) { return false; };
    std::function<bool(const QString&, Date)> onDropText = [](const QString&, Date) { return false; };
    QPointer<MacMonthCellState> state;
    // Lifts dragged lines (none: lines cannot be dragged).
    QPointer<MacRowDragLift> lift;

    std::optional<Date> listDay() const { return state ? state->listDay() : std::nullopt; }
    std::optional<Date> dropDay() const { return state ? state->dropDay() : std::nullopt; }
    std::optional<MacPlanOccurrence> carrying() const { return state ? state->carrying() : std::nullopt; }
    void setListDay(std::optional<Date> day) const
    {
        if (state)
            state->setListDay(day);
    }
    void setDropDay(std::optional<Date> day) const
    {
        if (state)
            state->setDropDay(day);
    }
    void setCarrying(std::optional<MacPlanOccurrence> occurrence) const
    {
        if (state)
            state->setCarrying(occurrence);
    }

    // The host of a still page: no items, nothing made, every drop refused, no state.
    static MacMonthCellHost still(MacPlanActions* actions);
};

} // namespace tev
