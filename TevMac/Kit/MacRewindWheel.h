#pragma once

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacRewindDays.h"
#include "TevMac/Kit/MacRewindScrollEngine.h"
#include "TevMac/Kit/MacRewindScrollRouting.h"
#include "TevMac/Kit/MacRewindWheelRules.h"

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace tev {

// A wheel's list of days with the day under its needle: what its owner hands it. Two anchors
// are the same when their lists are and their days are the same instant.
struct MacRewindWheelAnchor {
    MacRewindDays days;
    Date day;
    bool operator==(const MacRewindWheelAnchor&) const = default;
};

// The wheel's motion state, kept for the wheel's life.
struct MacRewindWheelDriver {
    struct InView {
        MacRewindDays days;
        std::pair<int, int> range;
        bool operator==(const InView&) const = default;
    };
    MacRewindScrollEngine engine;
    MacRewindDetentClock detents;
    MacRewindScrollTarget scrollTarget;
    MacRewindWheelPhase phase = MacRewindWheelPhase::resting;
    bool keyTurning = false;
    double height = 0;
    std::optional<InView> reportedInView;
    int settleGeneration = 0;
};

// The wheel of days: a vertical strip of days under a fixed needle, turned by the scroll wheel
// or touchpad, by dragging, by clicking a day and by keys. The day under the needle is written
// out through `onSelect` as the needle passes it; the wheel reports its phase and, at rest, the
// days in view. Its owner hands it the list and the selected day with `setAnchor`. The Timeline
// and the Journal's Rewind share it.
class MacRewindWheel : public QWidget {
    Q_OBJECT
public:
    explicit MacRewindWheel(QWidget* parent = nullptr, SleepClock* clock = nullptr);
    ~MacRewindWheel() override;

    // The day list and the selected day. A new day on the same list moves the needle there; a
    // new list keeps the needle on its day.
    void setAnchor(const MacRewindDays& days, Date selectedDay);
    void setMarkedDays(std::set<Date> marked);
    void setDayWeights(std::optional<std::map<Date, int>> weights);
    void setOpenDay(Date day);
    void setHighlightDay(Date day);
    void setNeedleFraction(double fraction);
    void setShiftJumpsToMarkedDays(bool jumps) { m_shiftJumps = jumps; }
    void setAccessibleDay(const QString& label, const QString& day);
    void setCalendar(const Calendar& calendar) { m_calendar = calendar; }

    std::function<void(Date)> onSelect = [](Date) {};
    std::function<void(MacRewindWheelPhase)> onPhaseChange = [](MacRewindWheelPhase) {};
    std::function<void(Date first, Date last)> onVisibleDaysChange = [](Date, Date) {};
    std::function<void()> onEscape = [] {};
    // A key the wheel passes on; true when the owner handled it.
    std::function<bool(QKeyEvent*)> onUnhandledKey = [](QKeyEvent*) { return false; };
    // The felt tick of a detent; Linux has no haptics, so by default nothing.
    std::function<void(MacRewindDetent)> onDetent = [](MacRewindDetent) {};
    std::function<void(bool)> onFocusChange = [](bool) {};

    const MacRewindDays& days() const { return m_days; }
    double position() const { return m_position; }
    double shownPosition() const { return m_shown; }
    Date selectedDay() const { return m_selected; }
    MacRewindWheelPhase phase() const { return m_driver.phase; }
    const MacRewindWheelDriver& driver() const { return m_driver; }
    std::optional<double> hoverY() const { return m_hoverY; }
    bool isMoving() const { return m_motion.state() == QAbstractAnimation::Running; }
    int nearest() const;

    // The wheel's operations, public for the page's keys and for tests.
    void move(int index, const MacAnimation& animation, bool turning);
    void settle(int index);
    void scrub(double position);
    void handleScroll(const MacRewindScrollInput& input);
    void quietFired(MacRewindQuietTimer::Action action);
    // The key map; true when handled.
    bool handleKey(QKeyEvent* event);
    void haltMotion();
    void reportVisibleDays();
    MacRewindQuietTimer& quietTimer() { return m_quiet; }

    // The predicted end of a drag carries on by the release speed times this many seconds.
    static constexpr double flickCarry = 0.2;
    static constexpr double dragThreshold = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int count() const { return static_cast<int>(m_days.dates.size()); }
    void setPosition(double position);
    void setShown(double shown);
    void animatePosition(double to, const MacAnimation& animation, std::function<void()> done);
    void selectDay(int index);
    void goTurning();
    void goResting();
    void followSelection(Date day);
    void rebase(const MacRewindWheelAnchor& from, const MacRewindWheelAnchor& to);
    void describe();
    bool hasKeyboard() const;
    double nowSeconds() const;

    Calendar m_calendar = Calendar::current();
    SleepClock* m_clock;
    MacRewindDays m_days;
    Date m_selected;
    std::set<Date> m_marked;
    std::optional<std::map<Date, int>> m_weights;
    Date m_openDay;
    Date m_highlightDay;
    double m_needleFraction = 0.5;
    bool m_shiftJumps = false;
    QString m_label;
    QString m_spokenDay;

    double m_position = 0; // the needle's position; a move sets it to its target at once
    double m_shown = 0;    // the position drawn, which animates towards it
    std::optional<double> m_hoverY;
    std::optional<double> m_dragOrigin;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    struct Sample {
        double time;
        double y;
    };
    std::vector<Sample> m_samples;

    MacRewindWheelDriver m_driver;
    MacRewindQuietTimer m_quiet;
    QVariantAnimation m_motion;
    double m_motionFrom = 0;
    double m_motionTo = 0;
    MacAnimation m_motionCurve;
    std::function<void()> m_motionDone;
    bool m_registered = false;
    MacAnimatedValue m_halo{this, 0};
    void followKeyboard();
};

} // namespace tev
