#pragma once

namespace tev {

// The heights, in points, of the fades at a scroll area's top and bottom edges: each edge
// fades only while content lies beyond it.
struct MacScrollEdgeFade {
    double top = 0;
    double bottom = 0;
    bool operator==(const MacScrollEdgeFade&) const = default;

    // From how far the content is scrolled from its top (`visibleTop`) and how much lies below
    // the visible part (`below`): each at most `largest`, in whole points (halves away from
    // zero); negative or not a number gives 0.
    static MacScrollEdgeFade of(double visibleTop, double below, double largest);
};

} // namespace tev
