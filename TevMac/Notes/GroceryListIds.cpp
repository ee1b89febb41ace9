#include "TevMac/Notes/GroceryListIds.h"

#include <algorithm>

namespace tev {

std::optional<Uuid> groceryEndItemId(bool last, const std::vector<Uuid>& ids)
{
    if (ids.empty())
        return std::nullopt;
    return last ? ids.back() : ids.front();
}

std::optional<Uuid> groceryNeighbourId(const Uuid& id, const std::vector<Uuid>& ids)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end())
        return std::nullopt;
    if (it + 1 != ids.end())
        return *(it + 1);
    if (it != ids.begin())
        return *(it - 1);
    return std::nullopt;
}

} // namespace tev
