#include "TevMac/App/MacPlannerWatch.h"

namespace tev {

MacPlannerChange MacPlannerWatch::observe(const std::optional<Uuid>& newPlannerId, bool isFullAccount,
                                          qint64 newStoreGeneration)
{
    if (newPlannerId == plannerId)
        return MacPlannerChange::unchanged;
    plannerId = newPlannerId;
    if (!newPlannerId || !isFullAccount)
        return MacPlannerChange::unchanged;
    const qint64 previous = storeGeneration;
    storeGeneration = newStoreGeneration;
    return previous == newStoreGeneration ? MacPlannerChange::switched : MacPlannerChange::switchedWithNewStore;
}

} // namespace tev
