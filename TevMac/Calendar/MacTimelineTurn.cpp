#include "TevMac/Calendar/MacTimelineTurn.h"

#include <QPointer>
#include <QTimer>

namespace tev {

MacTimelineTurn::MacTimelineTurn(Date day, QObject* parent)
    : QObject(parent)
    , m_needleDay(Calendar::current().startOfDay(day))
    , m_planDay(m_needleDay)
    , m_nextTurn([](Work work) { QTimer::singleShot(0, std::move(work)); })
{
}

void MacTimelineTurn::pick(Date day, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(day);
    if (m_needleDay == start)
        return;
    setNeedleDay(start);
    if (m_phase == MacRewindWheelPhase::turning)
        return;
    if (!m_pickedFrom) {
        m_pickedFrom = m_planDay;
        m_nextTurn([self = QPointer<MacTimelineTurn>(this)] {
            if (self)
                self->m_pickedFrom.reset();
        });
    }
    setPlanDay(start);
}

void MacTimelineTurn::setTurning(bool turning)
{
    const MacRewindWheelPhase phase = turning ? MacRewindWheelPhase::turning : MacRewindWheelPhase::resting;
    if (phase == m_phase)
        return;
    setPhase(phase);
    if (turning) {
        if (m_pickedFrom) {
            const Date before = *m_pickedFrom;
            m_pickedFrom.reset();
            setPlanDay(before);
        }
    } else {
        setPlanDay(m_needleDay);
    }
}

void MacTimelineTurn::moveNeedle(Date day, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(day);
    setNeedleDay(start);
    m_pickedFrom.reset();
    if (m_phase == MacRewindWheelPhase::resting)
        setPlanDay(start);
}

void MacTimelineTurn::jump(Date day, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(day);
    m_pickedFrom.reset();
    if (m_phase == MacRewindWheelPhase::turning)
        setPhase(MacRewindWheelPhase::resting);
    setNeedleDay(start);
    setPlanDay(start);
}

void MacTimelineTurn::setNeedleDay(Date day)
{
    if (m_needleDay == day)
        return;
    m_needleDay = day;
    emit needleDayChanged();
}

void MacTimelineTurn::setPlanDay(Date day)
{
    if (m_planDay == day)
        return;
    m_planDay = day;
    emit planDayChanged();
}

void MacTimelineTurn::setPhase(MacRewindWheelPhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

} // namespace tev
