#include "TevMac/Goals/MacGoalsSheetOrder.h"

#include <algorithm>

namespace tev {

std::optional<Uuid> MacGoalsSheetOrder::goalId(const Act& act)
{
    if (const auto* save = std::get_if<Save>(&act))
        return save->id;
    if (const auto* toggle = std::get_if<Toggle>(&act))
        return toggle->id;
    if (const auto* on = std::get_if<CompleteOn>(&act))
        return on->id;
    if (const auto* del = std::get_if<ConfirmDelete>(&act))
        return del->id;
    return std::nullopt;
}

std::vector<Goal> MacGoalsRowRule::activeRows(const std::vector<Goal>& goals, GoalKind kind,
                                              const QSet<Uuid>& lingering)
{
    std::vector<Goal> rows;
    for (const Goal& goal : goals)
        if (goal.kind == kind && (!goal.isCompleted || lingering.contains(goal.id)))
            rows.push_back(goal);
    std::stable_sort(rows.begin(), rows.end(), [](const Goal& a, const Goal& b) { return a.eventDate < b.eventDate; });
    return rows;
}

std::vector<Goal> MacGoalsRowRule::historyRows(const std::vector<Goal>& goals, GoalKind kind,
                                               const QSet<Uuid>& lingering)
{
    std::vector<Goal> rows;
    for (const Goal& goal : goals)
        if (goal.kind == kind && goal.isCompleted && !lingering.contains(goal.id))
            rows.push_back(goal);
    const auto key = [](const Goal& goal) { return goal.completedAt.value_or(goal.eventDate); };
    std::stable_sort(rows.begin(), rows.end(), [&](const Goal& a, const Goal& b) { return key(b) < key(a); });
    return rows;
}

} // namespace tev
