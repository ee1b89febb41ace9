#include "TevMac/Theme/GradientFamily.h"

namespace tev {

QString rawValue(GradientFamily family)
{
    switch (family) {
    case GradientFamily::soft: return QStringLiteral("Soft");
    case GradientFamily::vibrant: return QStringLiteral("Vibrant");
    case GradientFamily::prism: return QStringLiteral("Prism");
    case GradientFamily::moody: return QStringLiteral("Moody");
    }
    return {};
}

std::optional<GradientFamily> gradientFamilyFromRawValue(const QString& raw)
{
    for (GradientFamily family : allGradientFamilies) {
        if (rawValue(family) == raw)
            return family;
    }
    return std::nullopt;
}

} // namespace tev
