#include "TevMac/Models/WeekStart.h"

#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/Models/MacWeekStartSignal.h"

namespace tev::WeekStarts {

std::optional<WeekStart> fromRawValue(const QString& text)
{
    if (text == QLatin1String("sunday"))
        return WeekStart::sunday;
    if (text == QLatin1String("monday"))
        return WeekStart::monday;
    return std::nullopt;
}

QString rawValue(WeekStart weekStart)
{
    return weekStart == WeekStart::monday ? QStringLiteral("monday") : QStringLiteral("sunday");
}

int firstWeekday(WeekStart weekStart) { return weekStart == WeekStart::monday ? 2 : 1; }

WeekStart read(const UserDefaults& defaults)
{
    const QVariant stored = defaults.object(QString::fromLatin1(defaultsKey));
    if (stored.typeId() == QMetaType::QString && stored.toString() == QLatin1String("monday"))
        return WeekStart::monday;
    return WeekStart::sunday;
}

WeekStart current()
{
    MacWeekStartSignal::shared();
    return read(appDefaults());
}

} // namespace tev::WeekStarts
