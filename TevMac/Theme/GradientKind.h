#pragma once

namespace tev {

// A point in the unit square of a painted area: x from the leading (0) to the trailing
// edge (1), y from the top (0) to the bottom (1).
struct UnitPoint {
    double x = 0;
    double y = 0;

    bool operator==(const UnitPoint&) const = default;

    static constexpr UnitPoint top() { return { 0.5, 0 }; }
    static constexpr UnitPoint bottom() { return { 0.5, 1 }; }
    static constexpr UnitPoint topLeading() { return { 0, 0 }; }
    static constexpr UnitPoint topTrailing() { return { 1, 0 }; }
    static constexpr UnitPoint bottomLeading() { return { 0, 1 }; }
    static constexpr UnitPoint bottomTrailing() { return { 1, 1 }; }
    static constexpr UnitPoint center() { return { 0.5, 0.5 }; }
};

// The geometry of a gradient: linear from start to end, or radial around a centre.
struct GradientKind {
    enum class Type { linear, radial };

    Type type = Type::linear;
    UnitPoint start;   // linear only
    UnitPoint end;     // linear only
    UnitPoint center;  // radial only

    static constexpr GradientKind linear(UnitPoint start, UnitPoint end)
    {
        return GradientKind { Type::linear, start, end, {} };
    }
    static constexpr GradientKind radial(UnitPoint center)
    {
        return GradientKind { Type::radial, {}, {}, center };
    }

    bool operator==(const GradientKind& other) const
    {
        if (type != other.type)
            return false;
        return type == Type::linear ? start == other.start && end == other.end : center == other.center;
    }
};

} // namespace tev
