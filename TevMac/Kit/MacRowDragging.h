#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QDropEvent;
class QObject;
class QMimeData;
class QObject;

namespace tev {

// The private type under which dragged plan rows travel: a JSON array of {"value": key}
// objects, the pressed row first. Nothing else is written under it.
inline constexpr const char* macPlanRowsMimeType = "application/x-tev.plan-rows";

struct MacRowDropTarget {
    QString rowId;
    bool above = true;
    bool operator==(const MacRowDropTarget&) const = default;
};

// A list's optional string held elsewhere (the id of the row being dragged).
struct MacRowBinding {
    std::function<std::optional<QString>()> get = [] { return std::optional<QString>(); };
    std::function<void(std::optional<QString>)> set = [](std::optional<QString>) {};
};

// What a row hands its drag source.
struct MacRowDragHandle {
    QString id;
    std::set<QString> carried;
    bool isActive = true;
    MacRowBinding draggingId;
};

namespace MacRowDragging {

QByteArray encodePayloads(const std::vector<QString>& values);
// The values of the payloads that decode; an item without a string "value" is skipped, other
// members are ignored.
std::vector<QString> decodePayloads(const QByteArray& data);

// The first dropped row of a drop this program started, when the list holds it. Drags offered
// by other programs (no source here) and keys the list does not hold are refused.
std::optional<QString> droppedRow(const QDropEvent& event, const std::function<bool(const QString&)>& listed);
std::optional<QString> droppedRow(
    const QMimeData* mime, const QObject* source, const std::function<bool(const QString&)>& listed);

// The order after dropping the carried rows on a half of `target`, or none when nothing
// would change or the drop is not allowed.
std::optional<std::vector<QString>> reordered(
    const std::vector<QString>& order, const std::set<QString>& carried, const QString& target, bool above);
// What a drop before the first (atStart) or after the last remaining row stands for.
std::optional<MacRowDropTarget> edgeTarget(const std::vector<QString>& order, const std::set<QString>& carried, bool atStart);

// Which half of a row (with drop zones reaching `outset` beyond its top and bottom) a point at
// `y` targets; none outside the zones.
std::optional<bool> zoneAbove(double rowTop, double rowHeight, double outset, double y);

// Zone targeting: entering sets the target; leaving clears it only when it is still this zone's.
void enterZone(std::optional<MacRowDropTarget>& target, const MacRowDropTarget& zone);
void leaveZone(std::optional<MacRowDropTarget>& target, const MacRowDropTarget& zone);

} // namespace MacRowDragging

} // namespace tev
