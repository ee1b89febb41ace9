#include "TevMac/Models/DayItem.h"

#include <QHash>

namespace tev {

std::int64_t dayItemKeySecond(Date start) { return start.wholeSecondsSince1970(); }

std::int64_t eventStateKeySecond(Date start) { return start.wholeSecondsSince2001(); }

QString eventItemKey(const QString& identifier, Date start, bool isDetached, std::int64_t ordinal)
{
    QString key = QStringLiteral("event-") + identifier + QLatin1Char('@') + QString::number(dayItemKeySecond(start));
    if (isDetached)
        key += QStringLiteral("-d");
    if (ordinal > 0)
        key += QLatin1Char('#') + QString::number(ordinal);
    return key;
}

DayItem::DayItem(Todo todo) : m_value(std::move(todo))
{
    m_id = QStringLiteral("todo-") + std::get<Todo>(m_value).id.uuidString();
}

DayItem::DayItem(Event event) : m_value(std::move(event))
{
    const Event& e = std::get<Event>(m_value);
    m_id = eventItemKey(e.event.id, e.event.startDate, e.event.isDetached, e.ordinal);
}

std::vector<std::int64_t> occurrenceOrdinals(const QStringList& keys)
{
    QHash<QString, std::int64_t> seen;
    std::vector<std::int64_t> ordinals;
    ordinals.reserve(keys.size());
    for (const QString& key : keys)
        ordinals.push_back(seen[key]++);
    return ordinals;
}

} // namespace tev
