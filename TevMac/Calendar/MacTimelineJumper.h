#pragma once

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacItemActions.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tev {

// Runs the Timeline's jumps to the nearest earlier or later planned day: one per key press or
// menu item, and one after another while the keys are held (a hold), each repeat starting the
// next search once the last one landed. It owns no planner data: the page installs the closures.
// The latest request wins: a search overtaken by another or by a cancellation is dropped.
class MacTimelineJumper final : public QObject {
    Q_OBJECT
public:
    using Found = std::function<void(std::optional<Date>)>;

    explicit MacTimelineJumper(SleepClock* clock = nullptr, QObject* parent = nullptr);
    ~MacTimelineJumper() override;

    // The nearest planned day strictly before (or after) a day; answers through `done`.
    std::function<void(Date from, bool forward, Found done)> find = [](Date, bool, Found done) { done(std::nullopt); };
    std::function<Date()> currentDay = [] { return Date::now(); };
    std::function<void(Date day, bool announce)> land = [](Date, bool) {};
    std::function<void()> nothing = [] {};
    std::function<void(bool)> holding = [](bool) {};
    std::function<void(Date)> announce = [](Date) {};
    double holdLimit = 2.0;

    void jump(bool forward, bool isRepeat);
    void cancelInFlight();
    void holdStep(bool forward);
    void release();
    void stop();

    bool isHolding() const { return m_isHolding; }
    bool isSearching() const { return m_inFlight; }

private:
    void landed(std::optional<Date> day);
    void endHold(bool speak);
    void watchHold();

    SleepClock* m_clock;
    bool m_isHolding = false;
    bool m_inFlight = false;
    bool m_inFlightIsRepeat = false;
    int m_generation = 0;
    bool m_releaseAwaitsLanding = false;
    bool m_landedThisHold = false;
    bool m_saidNothingThisHold = false;
    std::shared_ptr<bool> m_watchStop;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tev
