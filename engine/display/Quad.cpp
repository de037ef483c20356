/*
 * Fills the content rectangle with one colour; both setters report contentChanged() even for an
 * equal value, since neither compares old with new.
 */
#include "engine/display/Quad.h"

#include <QPainter>

namespace kf {

Quad::Quad(double width, double height, const QColor& color, QObject* parent)
    : DisplayObject(parent), m_size(width, height), m_color(color) {}

void Quad::setColor(const QColor& color) {
    m_color = color;
    contentChanged();
}

void Quad::setSize(const QSizeF& size) {
    m_size = size;
    contentChanged();
}

void Quad::drawContent(QPainter& painter) const {
    painter.fillRect(contentRect(), m_color);
}

} // namespace kf
