#include "TevMac/Goals/MacGoalSubjectRule.h"

namespace tev {

MacGoalSubjectRule::Shown MacGoalSubjectRule::shown(const MacGoalSelection& selection, const std::vector<Uuid>& rows)
{
    const MacGoalSelection kept = selection.keepingOnly(rows);
    if (kept.ids.size() >= 2) {
        std::vector<Uuid> ids;
        for (const Uuid& id : rows)
            if (kept.contains(id))
                ids.push_back(id);
        return Shown::set(std::move(ids));
    }
    if (kept.ids.size() == 1)
        return Shown::item(*kept.ids.begin());
    if (!rows.empty())
        return Shown::item(rows.front());
    return Shown::nothing();
}

std::optional<MacGoalSelection> MacGoalSubjectRule::selectionAfterEscape(const MacGoalSelection& selection,
                                                                          bool besidePage)
{
    if (selection.isEmpty())
        return std::nullopt;
    if (!besidePage)
        return MacGoalSelection {};
    if (selection.ids.size() == 1)
        return std::nullopt;
    if (selection.lead)
        return MacGoalSelection::only(*selection.lead);
    return std::nullopt;
}

} // namespace tev
