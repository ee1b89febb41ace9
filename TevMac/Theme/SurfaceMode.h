#pragma once

namespace tev {

// Whether a surface is a light or a dark ground.
enum class SurfaceMode { light, dark };

} // namespace tev
