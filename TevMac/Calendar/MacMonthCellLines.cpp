#include "TevMac/Calendar/MacMonthCellLines.h"

#include "TevMac/Models/ModelText.h"

#include <algorithm>

namespace tev {

std::vector<MacMonthSummary> MacMonthSummary::folding(const std::vector<MacMonthEntry>& entries, Kind kind)
{
    if (entries.empty())
        return {};
    const bool allDone = std::all_of(entries.begin(), entries.end(), [](const MacMonthEntry& e) { return e.isCompleted; });
    return {MacMonthSummary{kind, int(entries.size()), allDone}};
}

QString MacMonthSummary::title(Kind kind, int count)
{
    return ModelText::plural(kind == Kind::routine ? QStringLiteral("%lld repeating to-dos") : QStringLiteral("%lld to-dos"),
                             count);
}

namespace MacMonthCellLines {

Folded foldedLines(const std::vector<MacMonthEntry>& entries, bool showsTodos)
{
    using Kind = MacMonthEntry::Kind;
    Folded folded;
    if (showsTodos) {
        std::vector<MacMonthEntry> lines, repeating;
        for (const MacMonthEntry& entry : entries)
            (entry.kind == Kind::todo && entry.repeats ? repeating : lines).push_back(entry);
        folded.lines = MacMonthEntry::cellOrdered(std::move(lines));
        folded.summaries = MacMonthSummary::folding(repeating, MacMonthSummary::Kind::routine);
        return folded;
    }
    std::vector<MacMonthEntry> timed, todos;
    for (const MacMonthEntry& entry : entries) {
        if (entry.kind == Kind::allDay)
            folded.lines.push_back(entry);
        else
            (entry.kind == Kind::timed ? timed : todos).push_back(entry);
    }
    MacMonthEntry::sortByStart(timed);
    folded.lines.insert(folded.lines.end(), timed.begin(), timed.end());
    folded.summaries = MacMonthSummary::folding(todos, MacMonthSummary::Kind::todos);
    return folded;
}

Fit fit(const std::vector<MacMonthEntry>& lines, const std::vector<MacMonthSummary>& summaries, int capacity)
{
    const int n = int(lines.size());
    const int c = std::max(0, capacity);
    const int keep = std::min<int>(int(summaries.size()), n > 0 ? std::max(0, c - 1) : c);
    Fit out;
    out.summaries.assign(summaries.begin(), summaries.begin() + keep);
    const int r = c - keep;
    if (r >= n) {
        out.shown = lines;
    } else if (r == 0) {
        out.hidden = n;
    } else {
        out.shown.assign(lines.begin(), lines.begin() + (r - 1));
        out.hidden = n - r + 1;
    }
    return out;
}

} // namespace MacMonthCellLines

} // namespace tev
