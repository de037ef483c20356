#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class Image;
}

// One star under a level button: the grey star, and over it the lit star while enabled. Takes no
// touches.
class LevelStar : public kf::Sprite {
    Q_OBJECT
public:
    explicit LevelStar(QObject* parent = nullptr);

    bool isEnabled() const;
    void setIsEnabled(bool enabled);

private:
    kf::Image* m_gray;
    kf::Image* m_lit;
};
