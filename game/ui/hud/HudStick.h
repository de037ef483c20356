#pragma once
#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"

#include <QPointF>
#include <array>
#include <optional>

namespace kf {
class Image;
class TouchEvent;
} // namespace kf

// An on-screen stick: a base picture with a handle that a finger drags. Its position is its centre.
// Read each frame: whether it is held, and its deflection (x right, y down, each a fraction of the
// handle's full travel, of length at most 1; zero when released). The finger that began on it owns
// it until lifted, wherever it moves. On a desktop it also follows four keys (setKeys), so the game
// can be played without a touch screen; a held finger wins over the keys.
class HudStick : public kf::Sprite {
    Q_OBJECT
public:
    HudStick(const kf::Texture& base, const kf::Texture& handle, QObject* parent = nullptr);

    // New pictures for the base and the handle.
    void setSkin(const kf::Texture& base, const kf::Texture& handle);
    const kf::Texture& baseTexture() const { return m_baseTexture; }
    const kf::Texture& handleTexture() const { return m_handleTexture; }

    bool isRightHand() const { return m_rightHand; }
    void setRightHand(bool right) { m_rightHand = right; }

    void setCenter(double x, double y) { setPosition(x, y); }
    // The least distance of the centre from the screen edges that keeps the base on screen with a
    // small margin.
    double minOffsetX() const;
    double minOffsetY() const;
    // How far the handle travels from the centre at full deflection, in points.
    double travel() const;

    bool isTouched() const;
    QPointF deflection() const;

    // Keys for up, left, down and right (Qt::Key values); none by default.
    void setKeys(int up, int left, int down, int right);
    // A key went down or up; true when it is one of this stick's keys.
    bool keyEvent(int key, bool pressed);
    // Lets go of every key and finger (e.g. when the window loses the keyboard).
    void release();

private:
    void onTouch(kf::TouchEvent& event);
    void follow(const QPointF& stagePoint);
    void placeHandle();
    QPointF keyDeflection() const;

    kf::Image* m_base;
    kf::Image* m_handle;
    kf::Texture m_baseTexture;
    kf::Texture m_handleTexture;
    bool m_rightHand = false;
    std::optional<int> m_touchId;
    QPointF m_touchDeflection;
    std::array<int, 4> m_keys{0, 0, 0, 0};
    std::array<bool, 4> m_keyDown{false, false, false, false};
};
