#pragma once

#include <QImage>

#include <array>

namespace kf {

// A 4 x 5 colour matrix applied to every pixel (r', g', b', a' from r, g, b, a and an offset, all
// in 0..255, un-premultiplied), as a filter on a display object's subtree. A value type.
class ColorMatrixFilter {
public:
    using Matrix = std::array<float, 20>; // row-major: r' = m0 r + m1 g + m2 b + m3 a + m4 ...

    ColorMatrixFilter(); // the identity
    explicit ColorMatrixFilter(const Matrix& matrix) : m_matrix(matrix) {}

    // Grey by luminance: the picture loses all its colour.
    static ColorMatrixFilter desaturated();
    // s = 0 is grey, 1 the original, above 1 stronger colours.
    void adjustSaturation(float s);
    void reset();
    const Matrix& matrix() const { return m_matrix; }
    void setMatrix(const Matrix& matrix) { m_matrix = matrix; }
    bool isIdentity() const;

    // Filters a premultiplied ARGB32 image in place.
    void apply(QImage& image) const;

    bool operator==(const ColorMatrixFilter& other) const { return m_matrix == other.m_matrix; }

private:
    Matrix m_matrix;
};

} // namespace kf
