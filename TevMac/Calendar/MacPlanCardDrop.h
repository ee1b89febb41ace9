#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Day/MacPlanOccurrence.h"
#include "TevMac/Models/DayItem.h"

#include <QString>
#include <optional>

class QMimeData;
class QObject;

namespace tev {

// What a day card takes from a drop: a plan row dragged in this program (the first one the
// drag carries, as its occurrence text), else plain text from anywhere, as it came.
struct MacPlanCardDrop {
    enum class Kind { row, text };
    Kind kind = Kind::text;
    QString value;

    // Plan rows first (only from drags this program started, `source` set), then text; none
    // when the drag offers neither. A drag of plan rows is never read as its text.
    static std::optional<MacPlanCardDrop> read(const QMimeData* mime, const QObject* source);
    // Whether a drag entering a card could be taken.
    static bool accepts(const QMimeData* mime, const QObject* source) { return read(mime, source).has_value(); }

    bool operator==(const MacPlanCardDrop&) const = default;
};

// The text a plan row carries when dragged: its occurrence in `calendar`; none for a done item
// and for an event whose calendar takes no changes (the row cannot be dragged).
std::optional<QString> weekRowDragText(const DayItem& item, bool completed, const MacPlanOccurrence& occurrence,
                                       const Calendar& calendar);

} // namespace tev
