#pragma once

#include "TevMac/Theme/SurfaceMode.h"

namespace tev {

// The light or dark appearance a window and its views are drawn in.
enum class ColorScheme { light, dark };

inline ColorScheme colorSchemeFor(SurfaceMode mode)
{
    return mode == SurfaceMode::dark ? ColorScheme::dark : ColorScheme::light;
}

} // namespace tev
