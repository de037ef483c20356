/*
 * Turns a whole image or a clipped atlas region into pixels to copy out and a size in points.
 */
#include "engine/display/Texture.h"

namespace kf {

Texture::Texture(const QPixmap& image, double scale)
    : m_atlas(image), m_region(image.rect()), m_scale(scale) {}

Texture::Texture(const QPixmap& atlas, const QRect& region, const QRect& frame, double scale)
    : m_atlas(atlas), m_region(region.intersected(atlas.rect())), m_frame(frame), m_scale(scale) {}

QPixmap Texture::pixmap() const {
    return m_region == m_atlas.rect() ? m_atlas : m_atlas.copy(m_region);
}

QSizeF Texture::size() const {
    const QSize s = m_frame.isNull() ? m_region.size() : m_frame.size();
    // A 200 pixel wide frame at scale 2 measures 100 points; a scale of zero or less counts as 1.
    return QSizeF(s) / (m_scale > 0 ? m_scale : 1.0);
}

} // namespace kf
