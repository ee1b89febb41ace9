#include "TevMac/Models/QueryMatchRanges.h"

namespace tev {

QList<TextRange> queryMatchRanges(const QString& query, const QString& text, const Locale& locale)
{
    const QString needle = query.trimmed();
    if (needle.isEmpty() || text.isEmpty())
        return {};
    const FoldingOptions options =
        FoldingOptions(FoldingOption::caseInsensitive) | FoldingOption::diacriticInsensitive;
    QList<TextRange> ranges;
    for (const TextRange& range : rangesOfFolded(needle, text, options, locale)) {
        if (range.length <= 0)
            break;
        ranges.append(range);
    }
    return ranges;
}

} // namespace tev
