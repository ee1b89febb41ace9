#pragma once

#include "Platform/Async/CancellationToken.h"

#include <QObject>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace tev {

class SleepClock;

// The planner's late-checkout hour as one observable value: the open day turns at this hour
// (0: at midnight). Owned by the composition root; shared() answers its instance.
class MacOpenDayClock final : public QObject {
    Q_OBJECT
public:
    // What a change of the hour sets off beyond this area; the app fills these.
    struct Hooks {
        std::function<void()> restartDayBoundaryTask;
        // Coordinator refresh for a clock change (when onboarded), widgets, content reload.
        std::function<void()> afterBoundaryChange;
    };

    explicit MacOpenDayClock(QObject* parent = nullptr);

    static MacOpenDayClock* shared();
    static void setShared(MacOpenDayClock* clock);

    int boundaryHour() const { return m_boundaryHour; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Stores 0, 2, 4 or 5 (others are ignored) and, when the hour in force changed, tells
    // observers and restarts the day-boundary work.
    void setBoundaryHour(int hour);

signals:
    void boundaryHourChanged(int hour);

private:
    int m_boundaryHour;
    Hooks m_hooks;
};

// Tells a page each time the open day may have changed: at the boundary hour (a sleeper on the
// continuous clock, one second past it), at a calendar-day change, a wake, a time-zone change
// and a change of the hour. Lives as long as its parent page.
class MacOpenDayObserver final : public QObject {
    Q_OBJECT
public:
    static inline const QString dayChangedNotification = QStringLiteral("NSCalendarDayChangedNotification");
    static inline const QString didWakeNotification = QStringLiteral("NSWorkspaceDidWakeNotification");
    static inline const QString timeZoneChangedNotification = QStringLiteral("NSSystemTimeZoneDidChangeNotification");

    // `clock` null: the shared clock; `sleepClock` null: the process's sleep clock.
    MacOpenDayObserver(std::function<void()> onDayChange, QObject* parent, MacOpenDayClock* clock = nullptr,
                       SleepClock* sleepClock = nullptr);
    ~MacOpenDayObserver() override;

    int transitionEpoch() const { return m_epoch; }
    // The wait the sleeper takes from `now`, in seconds; none when no boundary can be found.
    static std::optional<double> secondsUntilNextBoundary(int boundaryHour);

private:
    void restartSleeper();
    QCoro::Task<> sleepUntilBoundary(CancellationToken token);
    void advanceEpoch();

    std::function<void()> m_onDayChange;
    MacOpenDayClock* m_clock;
    SleepClock* m_sleepClock;
    int m_epoch = 0;
    std::optional<CancellationToken> m_sleeper;
    std::vector<quint64> m_tokens;
};

} // namespace tev
