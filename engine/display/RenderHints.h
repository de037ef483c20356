#pragma once

#include <QPainter>

namespace kf {

// The hints every painter of the display list uses. Edge antialiasing is left off: on transformed
// pictures the raster engine then takes a path-filling route that costs about six times as much,
// and our art has soft transparent borders of its own. Pictures are still filtered when scaled or
// rotated, and text is antialiased.
inline constexpr QPainter::RenderHints kRenderHints = QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing;

} // namespace kf
