#include "TevMac/Calendar/MacPlanCardDrop.h"

#include "TevMac/Kit/MacRowDragging.h"

#include <QMimeData>

namespace tev {

std::optional<MacPlanCardDrop> MacPlanCardDrop::read(const QMimeData* mime, const QObject* source)
{
    if (!mime)
        return std::nullopt;
    const QString rows = QString::fromLatin1(macPlanRowsMimeType);
    if (mime->hasFormat(rows)) {
        // Rows come only from this program's own drags; another program offering the type
        // (or a payload that does not decode) is no row, and its text is not read instead.
        if (!source)
            return std::nullopt;
        const std::vector<QString> values = MacRowDragging::decodePayloads(mime->data(rows));
        if (values.empty())
            return std::nullopt;
        return MacPlanCardDrop{Kind::row, values.front()};
    }
    if (mime->hasText())
        return MacPlanCardDrop{Kind::text, mime->text()};
    return std::nullopt;
}

std::optional<QString> weekRowDragText(const DayItem& item, bool completed, const MacPlanOccurrence& occurrence,
                                       const Calendar& calendar)
{
    if (completed)
        return std::nullopt;
    if (const auto* event = item.asEvent(); event && !event->event.allowsModifications)
        return std::nullopt;
    return occurrence.occurrenceId(calendar);
}

} // namespace tev
