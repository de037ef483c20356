#pragma once

#include "engine/display/Sprite.h"

class QPixmap;

namespace kf {
class Image;
class Quad;
} // namespace kf

// The splash screen's progress bar: the back picture, the fill picture and a 408 x 20 mask at the
// bar's origin whose horizontal scale is the ratio, so the fill shows from the left: none at 0,
// all 408 points at 1.
class LoaderProgressBar : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double MASK_WIDTH = 408;
    static constexpr double MASK_HEIGHT = 20;

    LoaderProgressBar(const QPixmap& back, const QPixmap& fill, QObject* parent = nullptr);
    ~LoaderProgressBar() override;

    double ratio() const;
    void setRatio(double ratio);

    // Drops the fill and the mask and removes all children.
    void disposeBar();

    kf::Image* back() const { return m_back; }
    kf::Image* fill() const { return m_fill; }

private:
    kf::Image* m_back = nullptr;
    kf::Image* m_fill = nullptr;
    kf::Quad* m_mask = nullptr;
};
