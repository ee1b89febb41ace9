#pragma once

#include <functional>

namespace tev {

// The find actions of a rewind page (the Timeline, the Journal) for the Find menu: its search
// field, and its hits when there are some to step through (unset otherwise).
struct MacRewindFindActions {
    std::function<void()> focusSearch;
    std::function<void()> next;
    std::function<void()> previous;
};

} // namespace tev
