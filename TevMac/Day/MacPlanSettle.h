#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Models/DayItem.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace tev {

// One row of a day as the settle rule sees it.
struct MacPlanSlot {
    QString id;
    bool isCompleted = false;
    bool isPinned = false;

    // Events are pinned when the list keeps them apart from the to-dos.
    static MacPlanSlot of(const DayItem& item, bool isCompleted, bool pinsEvents);
    bool operator==(const MacPlanSlot&) const = default;
};

// The rows of a day that are settling after a completion, and the active group as it stood
// when the settle began. The lists that hold one begin and end it themselves.
struct MacPlanSettle {
    QSet<QString> ids;
    QStringList formerActives;
    bool operator==(const MacPlanSettle&) const = default;

    struct Groups {
        QStringList pinned;
        QStringList active;
        QStringList completed;
    };
    // Pinned rows stay pinned, done or not; done rows go to the completed group unless the
    // list keeps them in place. The settle does not change the split.
    static Groups settledOrder(const std::vector<MacPlanSlot>& planSlots, const std::optional<MacPlanSettle>& settle,
                               bool keepsCompletedInPlace);
    // The 1-based place of each active row.
    static QHash<QString, int> rowNumbers(const std::vector<MacPlanSlot>& planSlots, const std::optional<MacPlanSettle>& settle,
                                          bool keepsCompletedInPlace);
};

// The line shown on a day with nothing planned, judged against the open day of `now` (the day
// before while the hour is below `boundaryHour`).
QString emptyDayLine(Date day, Date now, const Calendar& calendar, int boundaryHour);

} // namespace tev
