/*
 * Recolours images with a 4 x 5 matrix that maps red, green, blue and alpha plus a constant to new
 * channel values. Adjustments are multiplied into the one stored matrix, so apply() makes a single
 * pass over the pixels however many were made.
 */
#include "engine/display/ColorMatrixFilter.h"

#include <algorithm>

namespace kf {

namespace {
// Stored row by row: a row is an output channel, its first four columns weigh the inputs and the
// fifth is an offset in 0 to 255 units.
constexpr ColorMatrixFilter::Matrix Identity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
// Luminance weights of red, green and blue.
constexpr float LumR = 0.299f, LumG = 0.587f, LumB = 0.114f;

// a . b as 5 x 5 matrices with an implied last row (0 0 0 0 1): applies b first, then a.
ColorMatrixFilter::Matrix multiply(const ColorMatrixFilter::Matrix& a, const ColorMatrixFilter::Matrix& b) {
    ColorMatrixFilter::Matrix out{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            float v = 0;
            for (int k = 0; k < 4; ++k)
                v += a[row * 5 + k] * b[k * 5 + col];
            // The implied last row of b is 1 only in the offset column, so a's own offset enters
            // only there.
            if (col == 4)
                v += a[row * 5 + 4];
            out[row * 5 + col] = v;
        }
    }
    return out;
}
} // namespace

ColorMatrixFilter::ColorMatrixFilter() : m_matrix(Identity) {}

ColorMatrixFilter ColorMatrixFilter::desaturated() {
    ColorMatrixFilter f;
    f.adjustSaturation(0);
    return f;
}

void ColorMatrixFilter::adjustSaturation(float s) {
    // The weights add up to 1, so each row does too and greys keep their value. At s = 0 pure red
    // (255, 0, 0) becomes 76 in all three channels; s = 1 gives the identity.
    const float i = 1 - s;
    const Matrix sat{i * LumR + s,
                     i * LumG,
                     i * LumB,
                     0,
                     0, //
                     i * LumR,
                     i * LumG + s,
                     i * LumB,
                     0,
                     0, //
                     i * LumR,
                     i * LumG,
                     i * LumB + s,
                     0,
                     0, //
                     0,
                     0,
                     0,
                     1,
                     0};
    // Stacks on earlier adjustments instead of replacing them: 0.5 applied twice leaves a
    // saturation of about 0.25.
    m_matrix = multiply(sat, m_matrix);
}

void ColorMatrixFilter::reset() {
    m_matrix = Identity;
}

bool ColorMatrixFilter::isIdentity() const {
    return m_matrix == Identity;
}

void ColorMatrixFilter::apply(QImage& image) const {
    if (isIdentity() || image.isNull())
        return;
    // The loop reads pixels as 32-bit QRgb with premultiplied alpha, so the caller's image may
    // come back in a different format.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const Matrix& m = m_matrix;
    auto clamp255 = [](float v) { return std::clamp(int(v + 0.5f), 0, 255); };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int a0 = qAlpha(px);
            // A fully transparent pixel has no colour to weigh, so only the alpha offset could
            // make it visible.
            if (a0 == 0 && m[19] <= 0)
                continue;
            // Premultiplied colours are already scaled by alpha, and the offsets would be wrong on
            // them; half-transparent red is stored as about 128 but must enter as 255.
            const QRgb straight = qUnpremultiply(px);
            const float r = qRed(straight), g = qGreen(straight), b = qBlue(straight), a = a0;
            const int nr = clamp255(m[0] * r + m[1] * g + m[2] * b + m[3] * a + m[4]);
            const int ng = clamp255(m[5] * r + m[6] * g + m[7] * b + m[8] * a + m[9]);
            const int nb = clamp255(m[10] * r + m[11] * g + m[12] * b + m[13] * a + m[14]);
            const int na = clamp255(m[15] * r + m[16] * g + m[17] * b + m[18] * a + m[19]);
            line[x] = qPremultiply(qRgba(nr, ng, nb, na));
        }
    }
}

} // namespace kf
