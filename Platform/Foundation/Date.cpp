#include "Platform/Foundation/Date.h"

#include <QTimeZone>

#include <cmath>

namespace tev {

Date Date::fromQDateTime(const QDateTime& dateTime)
{
    return fromSecondsSince1970(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

Date Date::now()
{
    return fromQDateTime(QDateTime::currentDateTimeUtc());
}

std::int64_t Date::wholeSecondsSince2001() const
{
    return static_cast<std::int64_t>(std::floor(m_seconds));
}

std::int64_t Date::wholeSecondsSince1970() const
{
    return static_cast<std::int64_t>(std::floor(secondsSince1970()));
}

std::int64_t Date::millisecondsSince1970() const
{
    return static_cast<std::int64_t>(std::floor(secondsSince1970() * 1000.0 + 0.5));
}

QDateTime Date::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSince1970(), Qt::UTC);
}

Date Date::roundedDownToSecond() const
{
    return Date(std::floor(m_seconds));
}

} // namespace tev
