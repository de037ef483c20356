#pragma once

#include "engine/display/Texture.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QTransform>

#include <functional>

namespace kf {

class DisplayObject;

// A texture one draws display objects into (e.g. tank tracks painted onto the ground). Objects are
// drawn with their own transform (or a given matrix) and alpha, whether or not they are on a
// stage. Images made from it show its current contents; changed() tells them to redraw.
class RenderTexture : public QObject {
    Q_OBJECT
public:
    RenderTexture(int width, int height, const QColor& fill = Qt::transparent, QObject* parent = nullptr);

    void draw(const DisplayObject* object, const QTransform* matrix = nullptr, double alpha = 1.0);
    // Many draws with one change notice.
    void drawBundled(const std::function<void()>& drawing);
    void clear(const QColor& color = Qt::transparent);

    Texture texture() const { return Texture(m_pixmap); }
    // The pixels themselves, shared, for drawing them where they are.
    const QPixmap& pixmap() const { return m_pixmap; }
    QImage toImage() const { return m_pixmap.toImage(); }
    int width() const { return m_pixmap.width(); }
    int height() const { return m_pixmap.height(); }

signals:
    void changed();

private:
    void notify();

    QPixmap m_pixmap;
    int m_bundling = 0;
};

} // namespace kf
