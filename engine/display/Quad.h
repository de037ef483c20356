#pragma once

#include "engine/display/DisplayObject.h"

#include <QColor>

namespace kf {

// A filled rectangle of a colour, from (0, 0) to (width, height) in its own space.
class Quad : public DisplayObject {
    Q_OBJECT
public:
    Quad(double width, double height, const QColor& color = Qt::white, QObject* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size);

protected:
    QRectF contentRect() const override { return {QPointF(), m_size}; }
    void drawContent(QPainter& painter) const override;

private:
    QSizeF m_size;
    QColor m_color;
};

} // namespace kf
