#pragma once

#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"

#include <optional>

namespace kf {
class Image;
class TextField;
} // namespace kf

// A loading bar with its caption: the base picture, the fill picture clipped from the left to the
// ratio of its width, and "LOADING.. N %" above it (N the ratio in per cent, rounded up).
class LoadingBar : public kf::Sprite {
    Q_OBJECT
public:
    LoadingBar(const kf::Texture& base, const kf::Texture& fill, QObject* parent = nullptr);

    // Unset (nullopt) until first written.
    std::optional<double> ratio() const { return m_ratio; }
    void setRatio(double ratio);

    kf::TextField* caption() const { return m_caption; }
    // The fill's visible width.
    double fillWidth() const;

    // A ratio as a whole per cent, rounded up; the float error of the product (0.07 * 100 is a
    // hair above 7) never adds a point.
    static int percentUp(double ratio);

private:
    kf::TextField* m_caption;
    kf::Image* m_base;
    kf::Sprite* m_clip;
    kf::Image* m_fill;
    std::optional<double> m_ratio;
};
