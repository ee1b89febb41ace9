#include "TevMac/Kit/MacRewindScrollEngine.h"

#include <algorithm>
#include <cmath>

namespace tev {

namespace {

using Input = MacRewindScrollInput;
using Stage = MacRewindScrollEngine::Stage;
using Lane = MacRewindScrollEngine::Lane;

MacRewindScrollStep restStep()
{
    return {};
}

MacRewindScrollStep moveStep(double deltaY, double shown, MacRewindScrollStep::Quiet quiet)
{
    MacRewindScrollStep step;
    step.turning = deltaY != 0;
    if (deltaY != 0)
        step.position = shown;
    step.quiet = quiet;
    return step;
}

MacRewindScrollStep::Quiet cancelQuiet()
{
    return MacRewindScrollStep::Quiet(std::optional<double>());
}

MacRewindScrollStep::Quiet settleAfter(double seconds)
{
    return MacRewindScrollStep::Quiet(std::optional<double>(seconds));
}

} // namespace

double MacRewindScrollEngine::distance(double deltaY, Lane lane)
{
    if (!std::isfinite(deltaY))
        return 0;
    if (lane == Lane::months)
        return deltaY / -pointsPerMonth * daysPerMonth;
    return deltaY / -pointsPerDay;
}

double MacRewindScrollEngine::rubberBand(double x, double last)
{
    if (!std::isfinite(x))
        return 0;
    if (x < 0)
        return -stretchLimit * (1 - 1 / (1 + 0.55 * (-x) / stretchLimit));
    if (x > last)
        return last + stretchLimit * (1 - 1 / (1 + 0.55 * (x - last) / stretchLimit));
    return x;
}

MacRewindScrollStep MacRewindScrollEngine::advance(const MacRewindScrollInput& input, int dayCount, double position)
{
    if (dayCount < 1)
        return restStep();
    const double last = dayCount - 1;
    const double deltaY = input.deltaY;

    // A clicking wheel: whole days (or months with Option), whatever the phases say.
    if (!input.precise) {
        if (deltaY == 0 || !std::isfinite(deltaY))
            return restStep();
        const double k = std::round(std::fabs(deltaY));
        const int amount = input.option ? static_cast<int>(std::clamp(k, 1.0, 12.0))
                                        : static_cast<int>(std::clamp(k, 1.0, 31.0));
        stage = Stage::idle;
        raw.reset();
        MacRewindScrollStep step;
        step.turning = true;
        step.jump = MacRewindJump {input.option ? MacRewindJump::Kind::months : MacRewindJump::Kind::days,
                                   deltaY > 0 ? -amount : amount};
        return step;
    }

    switch (input.phase) {
    case Input::Phase::mayBegin: {
        stage = Stage::touching;
        raw = position;
        coastStopped = false;
        MacRewindScrollStep step;
        step.quiet = cancelQuiet();
        return step;
    }
    case Input::Phase::began:
    case Input::Phase::changed: {
        const double base = (stage == Stage::touching && raw) ? *raw : position;
        stage = Stage::touching;
        coastStopped = false;
        lane = input.option ? Lane::months : Lane::days;
        raw = base + distance(deltaY, lane);
        return moveStep(deltaY, rubberBand(*raw, last), cancelQuiet());
    }
    case Input::Phase::ended: {
        const double base = raw ? *raw : position;
        raw = base + distance(deltaY, lane);
        stage = Stage::lifted;
        return moveStep(deltaY, rubberBand(*raw, last), settleAfter(0.05));
    }
    case Input::Phase::cancelled: {
        stage = Stage::idle;
        raw.reset();
        MacRewindScrollStep step;
        step.settleNow = true;
        return step;
    }
    case Input::Phase::none:
        break;
    }

    switch (input.momentum) {
    case Input::Momentum::began:
    case Input::Momentum::changed: {
        if (coastStopped || stage == Stage::idle || !raw)
            return restStep();
        lane = input.option ? Lane::months : Lane::days;
        raw = *raw + distance(deltaY, lane);
        if (stage == Stage::bouncing) {
            if (deltaY == 0)
                return restStep();
            MacRewindScrollStep step;
            step.turning = true;
            step.position = rubberBand(*raw, last);
            return step;
        }
        stage = Stage::coasting;
        const bool beyond = *raw < 0 || *raw > last;
        if (beyond)
            stage = Stage::bouncing;
        return moveStep(deltaY, rubberBand(*raw, last), settleAfter(beyond ? 0.08 : 0.25));
    }
    case Input::Momentum::ended: {
        if (coastStopped) {
            coastStopped = false;
            return restStep();
        }
        if (stage == Stage::lifted || stage == Stage::coasting || stage == Stage::bouncing) {
            stage = Stage::idle;
            MacRewindScrollStep step;
            step.settleNow = true;
            return step;
        }
        return restStep();
    }
    case Input::Momentum::none: {
        const double base = stage == Stage::loose ? raw.value_or(position) : position;
        stage = Stage::loose;
        lane = input.option ? Lane::months : Lane::days;
        raw = base + distance(deltaY, lane);
        return moveStep(deltaY, rubberBand(*raw, last), settleAfter(0.1));
    }
    }
    return restStep();
}

} // namespace tev
