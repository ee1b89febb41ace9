#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/MacRewindDays.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tev {

// The hand-off between the Timeline page's wheel of days and the plan column beside it: the day
// under the needle, the day whose live plan shows, and whether the wheel turns. The plan day
// follows the needle only while the wheel rests. Every signal fires only on a real change.
class MacTimelineTurn : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void()>;

    // Both days on the start of `day` in the current calendar; resting.
    explicit MacTimelineTurn(Date day, QObject* parent = nullptr);

    Date needleDay() const { return m_needleDay; }
    Date planDay() const { return m_planDay; }
    MacRewindWheelPhase phase() const { return m_phase; }
    // Resting with the plan on the needle's day.
    bool isSettled() const { return m_phase == MacRewindWheelPhase::resting && m_planDay == m_needleDay; }
    // Whether a pick of this turn of the event loop still waits to be cleared.
    bool hasPendingPick() const { return m_pickedFrom.has_value(); }

    // What the wheel's selection writes. A pick at rest moves the plan too; a turn that starts
    // before the event loop comes round again puts the plan back where it stood.
    void pick(Date day, const Calendar& calendar = Calendar::current());
    void setTurning(bool turning);
    // Moves the needle without counting as a pick; the plan follows only at rest.
    void moveNeedle(Date day, const Calendar& calendar = Calendar::current());
    // Rests the wheel, then moves needle and plan, in that order.
    void jump(Date day, const Calendar& calendar = Calendar::current());

    // Performs work at the next turn of the event loop; by default a zero-time single shot.
    // Tests replace it to run the clear when they choose.
    void setNextTurn(std::function<void(Work)> nextTurn) { m_nextTurn = std::move(nextTurn); }

signals:
    void needleDayChanged();
    void planDayChanged();
    void phaseChanged();

private:
    void setNeedleDay(Date day);
    void setPlanDay(Date day);
    void setPhase(MacRewindWheelPhase phase);

    Date m_needleDay;
    Date m_planDay;
    MacRewindWheelPhase m_phase = MacRewindWheelPhase::resting;
    std::optional<Date> m_pickedFrom;
    std::function<void(Work)> m_nextTurn;
};

} // namespace tev
