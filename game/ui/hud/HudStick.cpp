/*
 * Turns one touch or four keys into a deflection, a vector of length 0 to 1, and draws the handle
 * to match. Touches pass through onTouch() and follow(), keys through keyEvent(); both end in
 * placeHandle(), which reads deflection(). While a touch is held it overrides the keys.
 */
#include "game/ui/hud/HudStick.h"

#include "engine/display/Image.h"
#include "engine/display/TouchEvent.h"

#include <QtMath>
#include <algorithm>

namespace {
constexpr double EdgeMargin = 20;

// Shortens to length 1 but keeps the direction: (1, 1) becomes about (0.71, 0.71), so diagonals
// are no stronger.
QPointF limited(QPointF v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 1.0 ? v / length : v;
}
} // namespace

HudStick::HudStick(const kf::Texture& base, const kf::Texture& handle, QObject* parent) : kf::Sprite(parent) {
    m_base = new kf::Image();
    m_handle = new kf::Image();
    addChild(m_base);
    addChild(m_handle);
    setSkin(base, handle);
    addEventListener(kf::TouchEvent::TOUCH, this, &HudStick::onTouch);
}

void HudStick::setSkin(const kf::Texture& base, const kf::Texture& handle) {
    m_baseTexture = base;
    m_handleTexture = handle;
    m_base->setTexture(base);
    m_base->readjustSize();
    m_handle->setTexture(handle);
    m_handle->readjustSize();
    // Needs the sizes just readjusted. The middle pivot makes the stick's position its centre,
    // which follow() relies on.
    setPivot(m_base->width() / 2, m_base->height() / 2);
    placeHandle();
}

double HudStick::minOffsetX() const {
    return m_base->width() / 2 + EdgeMargin;
}

double HudStick::minOffsetY() const {
    return m_base->height() / 2 + EdgeMargin;
}

// How far the handle's centre may move: base 200, handle 80 gives 100 - 20 = 80. At least 1, as
// follow() divides by it.
double HudStick::travel() const {
    return std::max(1.0, std::min(m_base->width(), m_base->height()) / 2 - m_handle->width() / 4);
}

bool HudStick::isTouched() const {
    return m_touchId.has_value() || keyDeflection() != QPointF();
}

QPointF HudStick::deflection() const {
    return m_touchId ? m_touchDeflection : keyDeflection();
}

// The order up, left, down, right fixes the indexes that keyDeflection() reads. A key of 0 is
// unbound.
void HudStick::setKeys(int up, int left, int down, int right) {
    m_keys = {up, left, down, right};
    m_keyDown = {false, false, false, false};
    placeHandle();
}

bool HudStick::keyEvent(int key, bool pressed) {
    bool mine = false;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] != 0 && m_keys[i] == key) {
            m_keyDown[i] = pressed;
            mine = true;
        }
    }
    if (mine)
        placeHandle();
    return mine;
}

void HudStick::release() {
    m_touchId.reset();
    m_touchDeflection = {};
    m_keyDown = {false, false, false, false};
    placeHandle();
}

void HudStick::onTouch(kf::TouchEvent& event) {
    for (const kf::Touch& touch : event.getTouches(this)) {
        // The first finger down claims the stick; others are ignored until it lifts.
        if (!m_touchId && touch.phase == kf::TouchPhase::Began) {
            m_touchId = touch.id;
            follow(touch.globalPosition);
        } else if (m_touchId && touch.id == *m_touchId) {
            if (touch.phase == kf::TouchPhase::Ended) {
                m_touchId.reset();
                m_touchDeflection = {};
                placeHandle();
            } else if (touch.phase == kf::TouchPhase::Moved) {
                follow(touch.globalPosition);
            }
        }
    }
}

void HudStick::follow(const QPointF& stagePoint) {
    // Measured in the parent's space, where the stick's position is its centre.
    const QPointF local = parent() ? parent()->globalToLocal(stagePoint) : stagePoint;
    const QPointF offset = local - QPointF(x(), y());
    // Keeps the divisor above zero and ignores mirroring.
    const double scale = std::max(1e-6, std::abs(scaleX()));
    // With a travel of 80 at scale 1, a touch 40 to the right gives 0.5, and one 160 away is held
    // at 1.
    m_touchDeflection = limited(offset / (travel() * scale));
    placeHandle();
}

void HudStick::placeHandle() {
    const QPointF d = deflection() * travel();
    m_handle->setPosition(m_base->width() / 2 - m_handle->width() / 2 + d.x(),
                          m_base->height() / 2 - m_handle->height() / 2 + d.y());
}

// Opposite keys held together cancel out.
QPointF HudStick::keyDeflection() const {
    const double dx = (m_keyDown[3] ? 1.0 : 0.0) - (m_keyDown[1] ? 1.0 : 0.0);
    const double dy = (m_keyDown[2] ? 1.0 : 0.0) - (m_keyDown[0] ? 1.0 : 0.0);
    return limited(QPointF(dx, dy));
}
