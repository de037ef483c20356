/*
 * Paints display objects over what a pixmap already holds and emits changed() after each draw or
 * clear, or once when the outermost bundle ends.
 */
#include "engine/display/RenderHints.h"
#include "engine/display/RenderTexture.h"

#include "engine/display/DisplayObject.h"

#include <QPainter>

namespace kf {

RenderTexture::RenderTexture(int width, int height, const QColor& fill, QObject* parent)
    : QObject(parent), m_pixmap(std::max(1, width), std::max(1, height)) {
    m_pixmap.fill(fill);
}

void RenderTexture::draw(const DisplayObject* object, const QTransform* matrix, double alpha) {
    if (!object)
        return;
    {
        // The painter's scope closes before notify(), so a listener reading the pixmap does not
        // find it still being painted on.
        QPainter painter(&m_pixmap);
        painter.setRenderHints(kRenderHints);
        if (matrix) {
            if (object->visible())
                object->render(painter, *matrix, alpha * object->alpha());
        } else {
            object->renderTo(painter, QTransform(), alpha);
        }
    }
    notify();
}

void RenderTexture::drawBundled(const std::function<void()>& drawing) {
    // A count, not a flag: nested bundles stay silent until the outermost one ends.
    ++m_bundling;
    drawing();
    --m_bundling;
    notify();
}

void RenderTexture::clear(const QColor& color) {
    m_pixmap.fill(color);
    notify();
}

void RenderTexture::notify() {
    if (m_bundling == 0)
        emit changed();
}

} // namespace kf
