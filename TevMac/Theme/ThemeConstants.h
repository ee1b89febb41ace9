#pragma once

#include "TevMac/Theme/ThemeRGBA.h"

namespace tev::ThemeConstants {

inline constexpr ThemeRGBA lightDefaultBase = ThemeRGBA::p3(0.98, 0.96, 0.90);
inline constexpr ThemeRGBA darkDefaultBase = ThemeRGBA::p3(0.13, 0.10, 0.08);
inline constexpr ThemeRGBA navyInk = ThemeRGBA::p3(0.12, 0.14, 0.28);
inline constexpr ThemeRGBA warmInk = ThemeRGBA::p3(1.0, 0.941, 0.941);
inline constexpr ThemeRGBA paperWhite = ThemeRGBA::p3(0.99, 0.98, 0.97);
inline constexpr ThemeRGBA cottonAccent = ThemeRGBA::srgb(0.89, 0.898, 0.922);
inline constexpr ThemeRGBA defaultSRGBInkLight = ThemeRGBA::srgb(31.0 / 255, 35.0 / 255, 72.0 / 255);
inline constexpr ThemeRGBA defaultSRGBInkDark = ThemeRGBA::srgb(255.0 / 255, 240.0 / 255, 240.0 / 255);

} // namespace tev::ThemeConstants
