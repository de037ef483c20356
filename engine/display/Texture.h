#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

namespace kf {

// A picture to draw: a whole image, or a region of an atlas image with an optional frame (the
// untrimmed size and the offset of the region inside it, as Sparrow atlases give frameX/frameY/
// frameWidth/frameHeight). A value type over an implicitly shared pixmap, so a texture taken from
// an asset store stays valid after the store is disposed.
class Texture {
public:
    Texture() = default;
    explicit Texture(const QPixmap& image, double scale = 1.0);
    // `frame` is in the Sparrow sense: x and y are usually <= 0 (the region's offset is -x, -y).
    Texture(const QPixmap& atlas, const QRect& region, const QRect& frame = {}, double scale = 1.0);

    bool isNull() const { return m_atlas.isNull(); }
    // A picture of this texture's pixels alone, for code that needs one of its own (reading
    // pixels, saving): the image itself for a whole image, else a copy of the region made by
    // this call. Drawing never needs it: Image::drawTexture draws straight from the atlas with the
    // region as the source rectangle.
    QPixmap pixmap() const;
    const QPixmap& atlas() const { return m_atlas; }
    QRect region() const { return m_region; }
    QRect frame() const { return m_frame; }
    // Where the region's pixels sit inside the untrimmed frame.
    QPoint frameOffset() const { return m_frame.isNull() ? QPoint() : QPoint(-m_frame.x(), -m_frame.y()); }
    // The untrimmed size in points (frame size if there is one), divided by the scale.
    QSizeF size() const;
    double width() const { return size().width(); }
    double height() const { return size().height(); }
    double scale() const { return m_scale; }
    // Stable identity of the underlying image, for batching.
    qint64 cacheKey() const { return m_atlas.cacheKey(); }
    // The same pixels shown the same way: one image, region, frame and scale.
    bool isSamePicture(const Texture& other) const {
        return cacheKey() == other.cacheKey() && m_region == other.m_region && m_frame == other.m_frame &&
               m_scale == other.m_scale;
    }

    QString name; // the sub-texture or file name it was loaded as, for traces

private:
    QPixmap m_atlas;
    QRect m_region;
    QRect m_frame;
    double m_scale = 1.0;
};

} // namespace kf
