#include "TevMac/Store/AccountCalendarChoice.h"

namespace tev {

std::optional<QString> AccountCalendarChoice::calendarId(const AccountCalendarChoice& choice,
                                                         const std::vector<Candidate>& candidates)
{
    for (const auto& candidate : candidates) {
        if (candidate.title == choice.title && candidate.account == choice.account)
            return candidate.id;
    }
    const Candidate* only = nullptr;
    for (const auto& candidate : candidates) {
        if (candidate.title != choice.title)
            continue;
        if (only)
            return std::nullopt;
        only = &candidate;
    }
    return only ? std::optional<QString>(only->id) : std::nullopt;
}

} // namespace tev
