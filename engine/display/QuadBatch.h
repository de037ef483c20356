#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"

#include <QColor>

namespace kf {

class Image;
class Quad;

// Many textured or coloured rectangles drawn by one graphics item in one paint call: the
// pictures are copied in (with their transform and alpha at the time) and the originals may go.
// For static scenery of many pieces, e.g. a tile layer.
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
    int numQuads() const { return int(m_entries.size()); }

protected:
    QRectF contentRect() const override { return m_bounds; }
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
    void add(Entry entry);

    QVector<Entry> m_entries;
    QRectF m_bounds;
};

} // namespace kf
