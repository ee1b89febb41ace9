#pragma once

#include <QString>

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

class QMouseEvent;

namespace tev {

// How a click on a row acts on the selection.
enum class MacRowClick { plain, toggle, extend };

struct MacRowClickKind {
    int clickCount = 1;
    std::optional<MacRowClick> kind;
};

// Which kind a mouse event is: Control is a context click (no kind), Command toggles (also
// with Shift), Shift extends. No event, or one that is not a left press/release, is a plain
// single click.
MacRowClickKind macClassifyRowClick(const QMouseEvent* event);

// Runs a row's click: single clicks select, the second click of a double click opens, later
// clicks do nothing.
template <class Select, class Open>
void macRouteRowClick(const MacRowClickKind& click, Select&& select, Open&& open)
{
    if (!click.kind)
        return;
    if (click.clickCount < 2)
        select(*click.kind);
    else if (click.clickCount == 2)
        open();
}

// The row that takes the place of `row` when it leaves `list`: the row after it, else the one
// before it; none when it is not listed or is the only row. The first occurrence counts.
template <class Id>
std::optional<Id> macNeighbour(const Id& row, const std::vector<Id>& list)
{
    const auto it = std::find(list.begin(), list.end(), row);
    if (it == list.end())
        return std::nullopt;
    if (std::next(it) != list.end())
        return *std::next(it);
    if (it != list.begin())
        return *std::prev(it);
    return std::nullopt;
}

// The row that takes the place of several leaving rows: the first row after the last of them
// that stays, else the nearest staying row before the first of them; none when every row
// leaves or none of them is listed. `leaving` is any set with count().
template <class Id, class Set>
std::optional<Id> macNeighbourLeaving(const Set& leaving, const std::vector<Id>& list)
{
    std::optional<size_t> first, last;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!leaving.count(list[i]))
            continue;
        if (!first)
            first = i;
        last = i;
    }
    if (!first)
        return std::nullopt;
    for (size_t i = *last + 1; i < list.size(); ++i)
        if (!leaving.count(list[i]))
            return list[i];
    for (size_t i = *first; i-- > 0;)
        if (!leaving.count(list[i]))
            return list[i];
    return std::nullopt;
}

// The sections of the application; the raw values tag undo actions.
enum class MacSection { today, habits, goals, notes, journal };
QString macSectionRaw(MacSection section);
std::optional<MacSection> macSectionFromRaw(const QString& raw);

// A list's selection: the selected rows, the fixed end of range selection (anchor) and the
// moving end (lead). Order is never stored; operations that need it take the list's rows.
template <class Id, class Hash = std::hash<Id>>
struct MacRowSelection {
    using Order = std::vector<Id>;

    std::unordered_set<Id, Hash> ids;
    std::optional<Id> anchor;
    std::optional<Id> lead;

    MacRowSelection() = default;
    static MacRowSelection only(const Id& id)
    {
        MacRowSelection s;
        s.ids.insert(id);
        s.anchor = id;
        s.lead = id;
        return s;
    }

    bool operator==(const MacRowSelection& o) const { return ids == o.ids && anchor == o.anchor && lead == o.lead; }
    bool isEmpty() const { return ids.empty(); }
    bool contains(const Id& id) const { return ids.count(id) > 0; }

    void apply(MacRowClick click, const Id& id, const Order& order)
    {
        switch (click) {
        case MacRowClick::plain: *this = only(id); break;
        case MacRowClick::toggle: toggle(id, order); break;
        case MacRowClick::extend: extendTo(id, order); break;
        }
    }

    void toggle(const Id& id, const Order& order)
    {
        if (ids.erase(id) > 0) {
            if (lead == id)
                lead = firstSelected(order);
        } else {
            ids.insert(id);
            lead = id;
        }
        anchor = id;
    }

    void extendTo(const Id& id, const Order& order)
    {
        const auto a = anchor ? position(*anchor, order) : std::nullopt;
        const auto b = position(id, order);
        if (!a || !b) {
            *this = only(id);
            return;
        }
        selectRange(*a, *b, order);
        lead = id;
    }

    // Shift+Up/Down: moves the lead by `step` rows without wrapping; answers whether anything
    // changed.
    bool extendLead(int step, const Order& order)
    {
        if (step == 0 || order.empty())
            return false;
        const std::optional<Id> start = lead ? lead : anchor;
        const auto i = start ? position(*start, order) : std::nullopt;
        if (!i) {
            *this = only(step < 1 ? order.back() : order.front());
            return true;
        }
        const long t = long(*i) + step;
        if (t < 0 || t >= long(order.size()))
            return false;
        auto a = anchor ? position(*anchor, order) : std::nullopt;
        if (!a) {
            anchor = *start;
            a = i;
        }
        selectRange(*a, size_t(t), order);
        lead = order[size_t(t)];
        return true;
    }

    void selectAll(const Order& order)
    {
        if (order.empty()) {
            *this = MacRowSelection();
            return;
        }
        ids = {order.begin(), order.end()};
        if (!anchor || !position(*anchor, order))
            anchor = order.front();
        if (!lead || !position(*lead, order))
            lead = anchor;
    }

    // The selection pruned to the rows still listed.
    MacRowSelection keepingOnly(const Order& order) const
    {
        MacRowSelection s;
        for (const Id& id : order)
            if (ids.count(id))
                s.ids.insert(id);
        const bool anchorListed = anchor && position(*anchor, order);
        if (!s.ids.empty()) {
            s.lead = lead && s.ids.count(*lead) ? lead : s.firstSelected(order);
            s.anchor = anchorListed ? anchor : s.lead;
        } else {
            s.anchor = anchorListed ? anchor : std::nullopt;
        }
        return s;
    }

private:
    static std::optional<size_t> position(const Id& id, const Order& order)
    {
        const auto it = std::find(order.begin(), order.end(), id);
        if (it == order.end())
            return std::nullopt;
        return size_t(it - order.begin());
    }
    std::optional<Id> firstSelected(const Order& order) const
    {
        for (const Id& id : order)
            if (ids.count(id))
                return id;
        return std::nullopt;
    }
    void selectRange(size_t a, size_t b, const Order& order)
    {
        ids.clear();
        for (size_t k = std::min(a, b); k <= std::max(a, b); ++k)
            ids.insert(order[k]);
    }
};

} // namespace tev
