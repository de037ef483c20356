#pragma once

#include "engine/display/DisplayObject.h"

#include <QPixmap>
#include <QPointer>
#include <QVector>

#include <optional>

namespace kf {

// Static scenery drawn from one cached picture. flatten() draws the layer's children once into a
// picture, and from then on the layer draws only the part of that picture that is on screen, one
// draw whatever the number of pieces. The children leave the display tree but stay with the layer
// (it owns them) so that the picture can be drawn again; unflatten() gives them back as children.
//
// A picture filter is run over the cached picture once, when it is set, instead of over the screen
// on every frame as a display object's own filter() is; the pieces stay unfiltered, so the filter
// can be changed or removed later. Flatten again after changing a piece.
class StaticLayer : public DisplayObject {
    Q_OBJECT
public:
    explicit StaticLayer(QObject* parent = nullptr);

    void flatten();
    void unflatten();
    bool isFlattened() const { return m_flattened; }

    void setPictureFilter(const std::optional<ColorMatrixFilter>& filter);
    const std::optional<ColorMatrixFilter>& pictureFilter() const { return m_pictureFilter; }

    // The cached picture and where it lies in the layer's space (empty while not flattened).
    const QPixmap& picture() const { return m_picture; }
    QRectF pictureRect() const { return m_rect; }
    // How often the picture has been drawn from the pieces.
    int pictureDraws() const { return m_draws; }
    // The pieces of a flattened layer, in drawing order.
    QVector<DisplayObject*> pieces() const;

protected:
    QRectF contentRect() const override { return m_rect; }
    void drawContent(QPainter& painter) const override;

private:
    void drawPicture();

    QVector<QPointer<DisplayObject>> m_pieces;
    std::optional<ColorMatrixFilter> m_pictureFilter;
    QPixmap m_picture;
    QRectF m_rect;
    bool m_flattened = false;
    int m_draws = 0;
};

} // namespace kf
