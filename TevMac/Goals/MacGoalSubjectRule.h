#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Kit/MacRowSelection.h"

#include <optional>
#include <vector>

namespace tev {

using MacGoalSelection = MacRowSelection<Uuid>;

// What stands beside the goals list: the page of one item, the set page of several, or
// nothing; and what Escape does to the list's selection while such a page shows.
namespace MacGoalSubjectRule {

struct Shown {
    enum class Case { item, set, nothing };
    Case kind = Case::nothing;
    std::vector<Uuid> ids; // item: one id; set: the selected rows in list order

    static Shown item(const Uuid& id) { return {Case::item, {id}}; }
    static Shown set(std::vector<Uuid> ids) { return {Case::set, std::move(ids)}; }
    static Shown nothing() { return {}; }
    bool operator==(const Shown&) const = default;
};

Shown shown(const MacGoalSelection& selection, const std::vector<Uuid>& rows);
// None: Escape is not taken here and passes on.
std::optional<MacGoalSelection> selectionAfterEscape(const MacGoalSelection& selection, bool besidePage);

} // namespace MacGoalSubjectRule

} // namespace tev
