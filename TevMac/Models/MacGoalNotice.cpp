#include "TevMac/Models/MacGoalNotice.h"

#include "TevMac/Models/ModelText.h"

namespace tev {

std::optional<MacGoalNotice> MacGoalNotice::batched(const std::optional<MacGoalNotice>& notice, const std::vector<Uuid>& ids)
{
    if (!notice)
        return std::nullopt;
    MacGoalNotice out = *notice;
    if (ids.size() > 1) {
        out.count = int(ids.size());
        out.setIds = ids;
    }
    return out;
}

std::vector<Goal> MacGoalNotice::goals(const std::vector<Goal>& all) const
{
    const std::vector<Uuid> ids = setIds.empty() ? std::vector<Uuid>{itemId} : setIds;
    std::vector<Goal> out;
    for (const Uuid& id : ids) {
        for (const Goal& goal : all) {
            if (goal.id == id && goal.kind == kind && goal.isCompleted) {
                out.push_back(goal);
                break;
            }
        }
    }
    return out;
}

std::optional<MacGoalNoticeClock> MacGoalNoticeRule::clock(const std::optional<MacGoalNotice>& notice,
                                                           std::optional<int> heldGeneration, bool pointerInside)
{
    if (!notice)
        return std::nullopt;
    MacGoalNoticeClock clock;
    clock.generation = notice->generation;
    if (heldGeneration == notice->generation)
        clock.phase = pointerInside ? Clock::held : Clock::grace;
    else
        clock.phase = Clock::showing;
    return clock;
}

std::optional<double> MacGoalNoticeRule::delay(Clock phase)
{
    switch (phase) {
    case Clock::showing: return 5.0;
    case Clock::grace: return 1.5;
    case Clock::held: return std::nullopt;
    }
    return std::nullopt;
}

QString MacGoalCelebrationText::title(GoalKind kind)
{
    return ModelText::localized(kind == GoalKind::countdown ? QStringLiteral("It finally happened!")
                                                            : QStringLiteral("Congrats!"));
}

QString MacGoalCelebrationText::line(GoalKind kind, int count)
{
    if (kind == GoalKind::countdown)
        return ModelText::localized(QStringLiteral("Hope it was everything you were excited for."));
    if (count < 2)
        return ModelText::localized(QStringLiteral("You completed your goal!"));
    return ModelText::plural(QStringLiteral("You completed %lld goals!"), count);
}

QString MacGoalCelebrationText::undo()
{
    return ModelText::localized(QStringLiteral("Undo"));
}

} // namespace tev
