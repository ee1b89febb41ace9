#include "MacRowDragging.h"

#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <algorithm>

namespace tev::MacRowDragging {

QByteArray encodePayloads(const std::vector<QString>& values)
{
    QJsonArray array;
    for (const QString& v : values)
        array.append(QJsonObject{{QStringLiteral("value"), v}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::vector<QString> decodePayloads(const QByteArray& data)
{
    std::vector<QString> values;
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    for (const QJsonValue& item : doc.array()) {
        const QJsonValue v = item.toObject().value(QStringLiteral("value"));
        if (v.isString())
            values.push_back(v.toString());
    }
    return values;
}

std::optional<QString> droppedRow(const QDropEvent& event, const std::function<bool(const QString&)>& listed)
{
    return droppedRow(event.mimeData(), event.source(), listed);
}

std::optional<QString> droppedRow(
    const QMimeData* mime, const QObject* source, const std::function<bool(const QString&)>& listed)
{
    if (!source || !mime || !mime->hasFormat(QLatin1String(macPlanRowsMimeType)))
        return std::nullopt;
    const std::vector<QString> values = decodePayloads(mime->data(QLatin1String(macPlanRowsMimeType)));
    if (values.empty() || !listed(values.front()))
        return std::nullopt;
    return values.front();
}

std::optional<std::vector<QString>> reordered(
    const std::vector<QString>& order, const std::set<QString>& carried, const QString& target, bool above)
{
    std::vector<QString> moving, remaining;
    for (const QString& id : order)
        (carried.count(id) ? moving : remaining).push_back(id);
    if (moving.empty() || carried.count(target))
        return std::nullopt;
    const auto at = std::find(remaining.begin(), remaining.end(), target);
    if (at == remaining.end())
        return std::nullopt;
    const auto k = (at - remaining.begin()) + (above ? 0 : 1);
    remaining.insert(remaining.begin() + k, moving.begin(), moving.end());
    if (remaining == order)
        return std::nullopt;
    return remaining;
}

std::optional<MacRowDropTarget> edgeTarget(const std::vector<QString>& order, const std::set<QString>& carried, bool atStart)
{
    std::vector<QString> remaining;
    for (const QString& id : order)
        if (!carried.count(id))
            remaining.push_back(id);
    if (remaining.empty())
        return std::nullopt;
    const MacRowDropTarget candidate{atStart ? remaining.front() : remaining.back(), atStart};
    if (!reordered(order, carried, candidate.rowId, candidate.above))
        return std::nullopt;
    return candidate;
}

std::optional<bool> zoneAbove(double rowTop, double rowHeight, double outset, double y)
{
    if (y < rowTop - outset || y >= rowTop + rowHeight + outset)
        return std::nullopt;
    return y < rowTop + rowHeight / 2;
}

void enterZone(std::optional<MacRowDropTarget>& target, const MacRowDropTarget& zone)
{
    target = zone;
}

void leaveZone(std::optional<MacRowDropTarget>& target, const MacRowDropTarget& zone)
{
    if (target == zone)
        target.reset();
}

} // namespace tev::MacRowDragging
