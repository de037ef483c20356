#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"

#include <QPixmap>
#include <QPointer>

namespace kf {

class RenderTexture;

// A texture drawn as a rectangle from (0, 0) to its size. A trimmed atlas region is drawn at its
// frame offset, so trimmed and untrimmed pictures line up. The size is the texture's when the
// image is made; setTexture() keeps it (readjustSize() takes the new texture's size). An image of a
// RenderTexture always shows that texture's current contents.
class Image : public DisplayObject {
    Q_OBJECT
public:
    explicit Image(const Texture& texture = {}, QObject* parent = nullptr);
    explicit Image(const QPixmap& pixmap, QObject* parent = nullptr);
    explicit Image(RenderTexture* renderTexture, QObject* parent = nullptr);

    // The texture shown (for a RenderTexture, a texture of its current pixels).
    Texture texture() const;
    void setTexture(const Texture& texture);
    void setTexture(RenderTexture* renderTexture);
    // Sets the size back to the texture's.
    void readjustSize();
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size);
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool smooth);

    // Draws a texture into the rectangle (0, 0, size), trimmed frames honoured.
    static void drawTexture(QPainter& painter, const Texture& texture, const QSizeF& size, bool smooth);

protected:
    // The texture set with setTexture(const Texture&) (null while a RenderTexture is shown).
    const Texture& ownTexture() const { return m_texture; }
    QRectF contentRect() const override { return {QPointF(), m_size}; }
    void drawContent(QPainter& painter) const override;

private:
    friend class QuadBatch;
    void watchRenderTexture();

    Texture m_texture;
    QPointer<RenderTexture> m_renderTexture;
    QMetaObject::Connection m_renderConnection;
    QSizeF m_size;
    bool m_smoothing = true;
};

} // namespace kf
