#pragma once

#include <QString>
#include <array>
#include <optional>

namespace tev {

// The group a gradient is listed under in the paper library.
enum class GradientFamily { soft, vibrant, prism, moody };

inline constexpr std::array<GradientFamily, 4> allGradientFamilies {
    GradientFamily::soft, GradientFamily::vibrant, GradientFamily::prism, GradientFamily::moody
};

QString rawValue(GradientFamily family);
std::optional<GradientFamily> gradientFamilyFromRawValue(const QString& raw);

} // namespace tev
