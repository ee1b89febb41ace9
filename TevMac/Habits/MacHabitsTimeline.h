#pragma once

#include "Platform/Async/CancellationToken.h"

#include <QObject>
#include <functional>

namespace tev {

class SleepClock;

// A redraw every 30 seconds on the injectable sleep clock, counted from when it is made: the
// Habits page and a quit habit's pop-up hand their views a new `now` on each tick. It stops
// when its owner goes.
class MacHabitsTimeline : public QObject {
    Q_OBJECT
public:
    static constexpr int periodSeconds = 30;
    MacHabitsTimeline(SleepClock& clock, std::function<void()> tick, QObject* parent);
    ~MacHabitsTimeline() override;

private:
    CancellationToken m_token;
};

} // namespace tev
