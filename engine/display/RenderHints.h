#pragma once

#include <QPainter>

#include <cmath>

namespace kf {

// The hints every painter of the display list uses. Edge antialiasing is left off: on transformed
// pictures the raster engine then takes a path-filling route that costs about six times as much,
// and our art has soft transparent borders of its own. Pictures are still filtered when scaled or
// rotated, and text is antialiased.
inline constexpr QPainter::RenderHints kRenderHints = QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing;

// Whether a picture of `sourceSize` pixels drawn into `target` lands one pixel to one on whole
// device pixels. Filtering gives the very same pixels there, yet the raster engine's filtered path
// costs several times its plain copy (and hands the rows of a large picture to helper threads).
inline bool landsOneToOne(const QTransform& toDevice, const QRectF& target, const QSizeF& sourceSize) {
    if (toDevice.type() > QTransform::TxTranslate || target.size() != sourceSize)
        return false;
    const QPointF at = toDevice.map(target.topLeft());
    return at == QPointF(std::round(at.x()), std::round(at.y()));
}

// Filters the pictures drawn next or not (the hint is only touched when it changes).
inline void setFiltered(QPainter& painter, bool filtered) {
    if (painter.testRenderHint(QPainter::SmoothPixmapTransform) != filtered)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, filtered);
}

} // namespace kf
