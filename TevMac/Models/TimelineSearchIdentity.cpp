#include "TevMac/Models/TimelineSearchIdentity.h"

#include "TevMac/Models/DayItem.h"

namespace tev::TimelineSearchIdentity {

QString key(const Occurrence& occurrence, std::int64_t ordinal)
{
    return eventItemKey(occurrence.identifier, occurrence.start, occurrence.isDetached, ordinal);
}

QStringList keys(const std::vector<Occurrence>& occurrences)
{
    QStringList base;
    for (const Occurrence& occurrence : occurrences)
        base << key(occurrence, 0);
    const std::vector<std::int64_t> ordinals = occurrenceOrdinals(base);
    QStringList result;
    for (std::size_t i = 0; i < occurrences.size(); ++i)
        result << key(occurrences[i], ordinals[i]);
    return result;
}

} // namespace tev::TimelineSearchIdentity
