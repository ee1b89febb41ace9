#include "MacPageStrip.h"

#include <algorithm>
#include <cstdlib>

namespace tev {

std::optional<int> MacPageStrip::unitOf(QDate page) const
{
    if (page == shown)
        return 0;
    for (const Still& s : stills)
        if (s.page == page)
            return s.unit;
    return std::nullopt;
}

int MacPageStrip::loneUnit() const
{
    return stills.size() == 1 && !target ? stills.front().unit : 0;
}

void MacPageStrip::peek(int step, std::optional<QDate> page)
{
    target.reset();
    if (step == 0)
        return;
    if (!page || *page == shown) {
        stills.clear();
        return;
    }
    std::vector<Still> next{Still{*page, step, step}};
    if (stills != next)
        stills = std::move(next);
}

bool MacPageStrip::returnHome()
{
    if (stills.empty() && !target)
        return false;
    target = shown;
    return true;
}

bool MacPageStrip::aim(QDate p)
{
    if (target == p)
        return false;
    if (p == shown)
        return returnHome();
    for (const Still& s : stills)
        if (s.page == p) {
            target = p;
            return true;
        }

    std::optional<int> lo, hi;
    auto note = [&](QDate page, int unit) {
        if (page < p)
            lo = lo ? std::max(*lo, unit) : unit;
        else if (page > p)
            hi = hi ? std::min(*hi, unit) : unit;
    };
    note(shown, 0);
    for (const Still& s : stills)
        note(s.page, s.unit);

    int unit = 0;
    if (!lo) {
        if (!hi)
            return false;
        unit = *hi - 1;
    } else if (!hi || *hi - *lo >= 2) {
        unit = *lo + 1;
    } else {
        // No free unit between the neighbours: take the place of the one that is not the
        // shown page.
        const int taken = *hi != 0 ? *hi : *lo;
        std::erase_if(stills, [&](const Still& s) { return s.unit == taken; });
        unit = taken;
    }
    stills.push_back(Still{p, unit, unit < 1 ? -1 : 1});
    target = p;
    if (stills.size() > 3) {
        std::stable_sort(stills.begin(), stills.end(), [](const Still& a, const Still& b) { return a.unit < b.unit; });
        std::stable_sort(stills.begin(), stills.end(), [unit](const Still& a, const Still& b) {
            return std::abs(a.unit - unit) < std::abs(b.unit - unit);
        });
        stills.resize(3);
    }
    std::stable_sort(stills.begin(), stills.end(), [](const Still& a, const Still& b) { return a.unit < b.unit; });
    return true;
}

std::optional<MacPageStrip::Landing> MacPageStrip::land()
{
    if (!target)
        return std::nullopt;
    const QDate t = *target;
    std::optional<Still> found;
    for (const Still& s : stills)
        if (s.page == t) {
            found = s;
            break;
        }
    target.reset();
    stills.clear();
    if (t == shown || !found)
        return Landing::back();
    shown = t;
    cover = Still{t, 0, found->side};
    return Landing::on(t);
}

void MacPageStrip::uncover(QDate page)
{
    if (cover && cover->page == page)
        cover.reset();
}

} // namespace tev
