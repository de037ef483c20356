#pragma once

#include <QByteArray>

class QImage;

namespace kf {

// Encodes a picture as PNG bytes. A null picture gives empty bytes.
class PngEncoder {
public:
    static QByteArray encode(const QImage& image);
};

} // namespace kf
