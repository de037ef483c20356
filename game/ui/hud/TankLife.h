#pragma once
#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"

namespace kf {
class Image;
}

// One life of the infiltration bar: a lit tank while the life is left, a faded one once lost. Its
// pivot is its centre. Takes its pictures from the single-player store.
class TankLife : public kf::Sprite {
    Q_OBJECT
public:
    explicit TankLife(QObject* parent = nullptr);

    bool isLive() const { return m_live; }
    void setIsLive(bool live);

private:
    kf::Image* m_image;
    kf::Texture m_lit;
    kf::Texture m_lost;
    bool m_live = true;
};
