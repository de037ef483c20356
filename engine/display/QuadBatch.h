#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"

#include <QColor>

#include <vector>

namespace kf {

class Image;
class Quad;

// Many textured or coloured rectangles drawn by one graphics item in one paint call: the
// pictures are taken in (their textures shared, with their transform and alpha at the time) and
// the originals may go. Every texture is drawn straight from its atlas. Emptying the batch keeps
// its storage, so a batch refilled every frame (the pickups) allocates nothing once it is warm.
class QuadBatch : public DisplayObject {
    Q_OBJECT
public:
    explicit QuadBatch(QObject* parent = nullptr) : DisplayObject(parent) {}

    // Adds the image/quad as it looks in its parent's space, or placed by `matrix` when given.
    void addImage(const Image* image, const QTransform* matrix = nullptr, double alpha = 1.0);
    void addQuad(const Quad* quad, const QTransform* matrix = nullptr, double alpha = 1.0);
    // A texture or a colour drawn into (0, 0, size) under `matrix`.
    void addTexture(const Texture& texture, const QSizeF& size, const QTransform& matrix, double alpha = 1.0);
    void addRect(const QColor& color, const QSizeF& size, const QTransform& matrix, double alpha = 1.0);
    void reset();
    int numQuads() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

protected:
    QRectF contentRect() const override {
        m_boundsSeen = true;
        return m_bounds;
    }
    void drawContent(QPainter& painter) const override;

private:
    struct Entry {
        Texture texture; // null for a coloured rectangle
        QColor color;
        QSizeF size;
        QTransform matrix;
        double alpha = 1;
        bool smooth = true;
    };
    void add(const Texture& texture, const QColor& color, const QSizeF& size, const QTransform& matrix, double alpha,
             bool smooth);

    // The quads are the first m_count entries; a refill writes over the entries of the last fill
    // (the same pictures, mostly: nothing to copy) and drops what is left of older ones.
    std::vector<Entry> m_entries;
    int m_count = 0;
    QRectF m_bounds;
    // Whether the bounds were asked since the scene last heard they would change: only then
    // does a growth need telling again.
    mutable bool m_boundsSeen = true;
    // Whether a repaint was asked since the last draw.
    mutable bool m_repaintAsked = false;
};

} // namespace kf
