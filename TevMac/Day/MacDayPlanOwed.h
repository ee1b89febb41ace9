#pragma once

namespace tev {

// Refresh work a Day list postponed while it was not the live page; the largest is paid once
// it becomes live.
struct MacDayPlanOwed {
    static constexpr int reload = 1;
    static constexpr int stateMaps = 2;
    static constexpr int events = 4;

    int rawValue = 0;
    bool contains(int bit) const { return (rawValue & bit) != 0; }
    bool isEmpty() const { return rawValue == 0; }
    bool operator==(const MacDayPlanOwed&) const = default;
};

} // namespace tev
