#include "TevMac/Calendar/MacMonthEntry.h"

#include <algorithm>

namespace tev {

namespace {

// Whether `x` comes before `y` in a cell; equal entries keep their input order (stable sort).
bool cellBefore(const MacMonthEntry& x, const MacMonthEntry& y)
{
    using Kind = MacMonthEntry::Kind;
    const bool xAllDay = x.kind == Kind::allDay;
    const bool yAllDay = y.kind == Kind::allDay;
    if (xAllDay != yAllDay)
        return xAllDay;
    if (xAllDay)
        return false;
    if (x.isPinned != y.isPinned)
        return x.isPinned;
    if (x.order != y.order)
        return x.order < y.order;
    if ((x.kind == Kind::timed) != (y.kind == Kind::timed))
        return x.kind == Kind::todo;
    return false;
}

} // namespace

std::vector<MacMonthEntry> MacMonthEntry::entries(const MacTimelineDayPreview& preview, const QSet<Uuid>& repeating)
{
    std::vector<MacMonthEntry> out;
    out.reserve(preview.allDay.size() + preview.pinned.size() + preview.plan.size() + preview.record.size());
    for (const MacTimelinePreviewChip& chip : preview.allDay) {
        MacMonthEntry entry;
        entry.id = chip.id;
        entry.event = chip.occurrence;
        entry.kind = Kind::allDay;
        entry.title = chip.title;
        out.push_back(std::move(entry));
    }
    int number = 0;
    for (const auto* rows : {&preview.pinned, &preview.plan, &preview.record}) {
        for (const MacTimelinePreviewRow& row : *rows) {
            MacMonthEntry entry;
            entry.id = row.id;
            entry.title = row.title;
            entry.isCompleted = row.isCompleted;
            entry.order = number++;
            if (const auto* occurrence = std::get_if<EventOccurrenceRef>(&row.kind)) {
                entry.kind = Kind::timed;
                entry.event = *occurrence;
                if (occurrence->start >= preview.day)
                    entry.timeLabel = row.timeLabel;
                entry.isPinned = row.isPinned;
            } else {
                entry.kind = Kind::todo;
                entry.repeats = repeating.contains(std::get<Uuid>(row.kind));
            }
            out.push_back(std::move(entry));
        }
    }
    return cellOrdered(std::move(out));
}

std::vector<MacMonthEntry> MacMonthEntry::cellOrdered(std::vector<MacMonthEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), cellBefore);
    return entries;
}

void MacMonthEntry::sortByStart(std::vector<MacMonthEntry>& entries)
{
    const auto key = [](const MacMonthEntry& entry) { return entry.event ? entry.event->start : Date::distantFuture(); };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const MacMonthEntry& a, const MacMonthEntry& b) { return key(a) < key(b); });
}

std::vector<MacMonthEntry> MacMonthEntry::planEntries(const std::vector<MacMonthEntry>& entries)
{
    std::vector<MacMonthEntry> plan;
    for (MacMonthEntry& entry : cellOrdered(entries))
        if (entry.kind != Kind::allDay)
            plan.push_back(std::move(entry));
    return plan;
}

size_t qHash(const MacMonthEntry::LineKey& key, size_t seed) noexcept
{
    if (!key.event)
        return qHashMulti(seed, key.id, false);
    return qHashMulti(seed, key.id, true, key.event->identifier, key.event->start.secondsSince2001(),
                      key.event->isDetached);
}

} // namespace tev
