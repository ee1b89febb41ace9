#pragma once

#include "Platform/Foundation/Uuid.h"

#include <optional>

namespace tev {

// What one observation of the planner found.
enum class MacPlannerChange { unchanged, switched, switchedWithNewStore };

// The planner (profile) and store last seen, so a switch to another full account can drop the
// state of the previous one.
struct MacPlannerWatch {
    std::optional<Uuid> plannerId;
    qint64 storeGeneration = 0;

    // A reading of a non-full account moves the id but not the store generation.
    MacPlannerChange observe(const std::optional<Uuid>& newPlannerId, bool isFullAccount, qint64 newStoreGeneration);

    bool operator==(const MacPlannerWatch&) const = default;
};

// A flag that can be claimed once.
struct MacOnceLatch {
    bool isClaimed = false;
    bool claim()
    {
        if (isClaimed)
            return false;
        isClaimed = true;
        return true;
    }
};

} // namespace tev
