#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Models/Goal.h"

#include <optional>
#include <vector>

namespace tev {

// The road of open goals (or countdowns) from today to the same day a year on, in fractions
// of its length.
struct GoalsRoad {
    struct Stop {
        Uuid id;
        int day = 0;
        double fraction = 0;
        bool isLead = false;
        bool operator==(const Stop&) const = default;
    };
    struct Month {
        double fraction = 0;
        int month = 1;
        int year = 0;
        bool operator==(const Month&) const = default;
    };
    struct Cluster {
        double fraction = 0;
        int first = 0;
        int count = 1;
        bool operator==(const Cluster&) const = default;
    };

    std::vector<Goal> items;
    std::vector<Stop> stops;
    int spanDays = 1;
    bool reachesBeyond = false;
    std::vector<Month> months;

    bool operator==(const GoalsRoad&) const = default;

    // None when no open goal is dated today or later.
    static std::optional<GoalsRoad> make(const std::vector<Goal>& goals, Date today, const Calendar& calendar);
    int nearestStopIndex(double fraction) const;
    std::vector<Cluster> clusters(double width, double minGap) const;
    std::vector<Month> labeledMonths(int limit, double from) const;

    static QString aheadCaption(int count, GoalKind kind);
    static QString positionLabel(int index, int count);
};

struct GoalsRoadScrub {
    std::vector<Uuid> selected;
    bool operator==(const GoalsRoadScrub&) const = default;
};

// One drag along the road: the stop under the finger and every stop touched, once each.
struct GoalsRoadFinger {
    std::optional<Uuid> current;
    GoalsRoadScrub scrub;

    bool move(const Uuid& stop);
    bool operator==(const GoalsRoadFinger&) const = default;
};

} // namespace tev
