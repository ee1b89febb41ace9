#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Goal.h"

#include <QString>
#include <optional>
#include <vector>

namespace tev {

// The celebration notice raised when goals or countdowns are completed on the Goals page.
struct MacGoalNotice {
    Uuid itemId;
    GoalKind kind = GoalKind::goal;
    int generation = 0;
    int count = 1;
    std::vector<Uuid> setIds; // empty for a single item

    bool operator==(const MacGoalNotice&) const = default;

    static std::optional<MacGoalNotice> batched(const std::optional<MacGoalNotice>& notice, const std::vector<Uuid>& ids);
    // The goals the notice stands for that are still completed, in the notice's order.
    std::vector<Goal> goals(const std::vector<Goal>& all) const;
};

struct MacGoalNoticeClock {
    enum class Phase { showing, held, grace };
    int generation = 0;
    Phase phase = Phase::showing;
    bool operator==(const MacGoalNoticeClock&) const = default;
};

namespace MacGoalNoticeRule {
using Clock = MacGoalNoticeClock::Phase;
std::optional<MacGoalNoticeClock> clock(const std::optional<MacGoalNotice>& notice, std::optional<int> heldGeneration,
                                        bool pointerInside);
// Seconds until the notice goes; none while it is held.
std::optional<double> delay(Clock phase);
} // namespace MacGoalNoticeRule

namespace MacGoalCelebrationText {
QString title(GoalKind kind);
QString line(GoalKind kind, int count);
QString undo();
} // namespace MacGoalCelebrationText

} // namespace tev
