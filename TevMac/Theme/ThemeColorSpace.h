#pragma once

#include <QString>
#include <optional>

namespace tev {

// The RGB space a theme colour's components are expressed in.
enum class ThemeColorSpace { displayP3, sRGB };

inline QString rawValue(ThemeColorSpace space)
{
    return space == ThemeColorSpace::displayP3 ? QStringLiteral("displayP3") : QStringLiteral("sRGB");
}

inline std::optional<ThemeColorSpace> themeColorSpaceFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("displayP3"))
        return ThemeColorSpace::displayP3;
    if (raw == QLatin1String("sRGB"))
        return ThemeColorSpace::sRGB;
    return std::nullopt;
}

} // namespace tev
