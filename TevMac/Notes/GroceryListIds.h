#pragma once

#include "Platform/Foundation/Uuid.h"

#include <optional>
#include <vector>

namespace tev {

// The grocery list page's rows by item id, in the order shown (the items on the list, then the
// crossed-off ones). Pure: any list, the empty one included.

// Command+Up (the first) and Command+Down (the last); none for an empty list.
std::optional<Uuid> groceryEndItemId(bool last, const std::vector<Uuid>& ids);
// The item selected once `id` is deleted: the one after it, else the one before; none.
std::optional<Uuid> groceryNeighbourId(const Uuid& id, const std::vector<Uuid>& ids);

} // namespace tev
