/*
 * Writes the picture through Qt's PNG writer into memory; a failed write gives empty bytes, never
 * a partial result.
 */
#include "engine/runtime/PngEncoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace kf {

QByteArray PngEncoder::encode(const QImage& image) {
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace kf
