#pragma once

#include <optional>

namespace tev {

// One scroll event as a wheel of days reads it.
struct MacRewindScrollInput {
    enum class Phase { none, mayBegin, began, changed, ended, cancelled };
    enum class Momentum { none, began, changed, ended };

    Phase phase = Phase::none;
    Momentum momentum = Momentum::none;
    double deltaY = 0; // points; positive turns towards earlier days
    bool precise = false;
    bool option = false;

    bool operator==(const MacRewindScrollInput&) const = default;
};

// A discrete move of a wheel of days.
struct MacRewindJump {
    enum class Kind { days, months, marked, edge };
    Kind kind = Kind::days;
    int amount = 0;

    bool operator==(const MacRewindJump&) const = default;
};

// What one scroll event asks of the wheel.
struct MacRewindScrollStep {
    // Leave the quiet timer alone (absent), cancel it (present but empty) or arm it to settle
    // after some seconds.
    using Quiet = std::optional<std::optional<double>>;

    bool turning = false;
    std::optional<double> position;
    std::optional<MacRewindJump> jump;
    Quiet quiet;
    bool settleNow = false;

    bool operator==(const MacRewindScrollStep&) const = default;
};

// The motion logic of a wheel of days: positions in day indexes (0 the first day). A value
// with no clock and no side effects; its owner carries out the steps it returns.
struct MacRewindScrollEngine {
    enum class Stage { idle, touching, lifted, coasting, bouncing, loose };
    enum class Lane { days, months };

    static constexpr double pointsPerDay = 7;
    static constexpr double pointsPerMonth = 28;
    static constexpr double daysPerMonth = 30.436875;
    // How far past either end the rubber band lets the wheel show, in days.
    static constexpr double stretchLimit = 3;

    Stage stage = Stage::idle;
    Lane lane = Lane::days;
    std::optional<double> raw;
    bool coastStopped = false;

    MacRewindScrollStep advance(const MacRewindScrollInput& input, int dayCount, double position);

    // Scroll points as day indexes in a lane.
    static double distance(double deltaY, Lane lane);
    // The shown position of an unclamped one for a list whose last index is `last`.
    static double rubberBand(double x, double last);

    bool operator==(const MacRewindScrollEngine&) const = default;
};

} // namespace tev
