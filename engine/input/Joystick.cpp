/*
 * Turns one finger's position, or the keys held, into a stick deflection and moves the handle
 * picture to match. Touch events claim or release the finger and store its deflection, while key
 * deflection is computed from the keyboard state when read. Both are fractions of the travel
 * radius, and placeHandle() scales them back to local points, so it must run after a change of
 * touch, keys, skin or radius.
 */
#include "engine/input/Joystick.h"

#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/TouchEvent.h"
#include "engine/input/KeyboardState.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace kf {

namespace {
struct Keys {
    int up, left, down, right;
};

Keys keysOf(KeySet set) {
    if (set == KeySet::Arrows)
        return {Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right};
    return {Qt::Key_W, Qt::Key_A, Qt::Key_S, Qt::Key_D};
}
} // namespace

Joystick::Joystick(const Texture& base, const Texture& handle, QObject* parent)
    : DisplayObject(parent), m_base(new Image(base)), m_handle(new Image(handle)) {
    addChild(m_base);
    addChild(m_handle);
    m_handle->setTouchable(false); // the base is the touch area
    layoutPictures();
    addEventListener(TouchEvent::TOUCH, this, &Joystick::onTouch);
    setKeyboard(&KeyboardState::shared());
}

Joystick::~Joystick() {
    disconnect(m_keyConnection);
}

void Joystick::setSkin(const Texture& base, const Texture& handle) {
    m_base->setTexture(base);
    m_base->readjustSize();
    m_handle->setTexture(handle);
    m_handle->readjustSize();
    layoutPictures();
}

Texture Joystick::baseTexture() const {
    return m_base->texture();
}

Texture Joystick::handleTexture() const {
    return m_handle->texture();
}

void Joystick::layoutPictures() {
    m_base->setPivot(m_base->size().width() / 2, m_base->size().height() / 2);
    m_base->setPosition(0, 0);
    m_handle->setPivot(m_handle->size().width() / 2, m_handle->size().height() / 2);
    placeHandle();
}

double Joystick::travelRadius() const {
    if (m_travel > 0)
        return m_travel;
    const QSizeF s = m_base->size();
    // A 120 by 80 base gives 40. The floor of 1 keeps follow() from dividing by zero when the base
    // has no size.
    return std::max(1.0, std::min(s.width(), s.height()) / 2);
}

void Joystick::setTravelRadius(double radius) {
    // Zero stands for the base's own radius, so NaN and infinity also fall back to it.
    m_travel = std::isfinite(radius) && radius > 0 ? radius : 0;
    placeHandle();
}

double Joystick::minOffsetX() const {
    // With a base 100 wide, a travel of 50 and a handle 40 wide, the handle reaches 50 + 20 = 70,
    // past the base's 50; a horizontal scale of 2 makes that 140.
    const double reach = std::max(m_base->size().width() / 2, travelRadius() + m_handle->size().width() / 2);
    return reach * std::abs(scaleX());
}

double Joystick::minOffsetY() const {
    const double reach =
        std::max(m_base->size().height() / 2, travelRadius() + m_handle->size().height() / 2);
    return reach * std::abs(scaleY());
}

void Joystick::setKeySet(KeySet keys) {
    m_keySet = keys;
    placeHandle();
}

KeyboardState* Joystick::keyboard() const {
    return m_keyboard.data();
}

void Joystick::setKeyboard(KeyboardState* keyboard) {
    disconnect(m_keyConnection);
    m_keyboard = keyboard;
    if (keyboard)
        m_keyConnection = connect(keyboard, &KeyboardState::changed, this, [this] { placeHandle(); });
    placeHandle();
}

void Joystick::onTouch(TouchEvent& event) {
    if (m_touchId >= 0) {
        for (const Touch& t : event.touches()) {
            if (t.id != m_touchId)
                continue;
            if (t.phase == TouchPhase::Ended)
                releaseTouch();
            else
                follow(t.location(this));
            break;
        }
    }
    // A separate test, not an else: if the held finger lifted above, a touch that begins in this
    // same event can take the stick at once.
    if (m_touchId < 0) {
        // Only a finger that lands on this stick takes it.
        if (const auto began = event.getTouch(this, TouchPhase::Began)) {
            m_touchId = began->id;
            follow(began->location(this));
        }
    }
}

void Joystick::follow(const QPointF& local) {
    const double radius = travelRadius();
    // With a radius of 50, a finger at (60, 80) gives (1.2, 1.6), length 2, which is cut to (0.6,
    // 0.8): full travel, same direction.
    QPointF d = local / radius;
    const double length = std::hypot(d.x(), d.y());
    if (length > 1)
        d /= length;
    m_touchDeflection = d;
    placeHandle();
}

// Const, over mutable fields, because isTouched() calls it from a getter; placeHandle() reads
// m_touchId directly, so the two do not recurse.
void Joystick::releaseTouch() const {
    m_touchId = -1;
    m_touchDeflection = {};
    placeHandle();
}

bool Joystick::isTouched() const {
    if (m_touchId < 0)
        return false;
    // Touches dropped by the stage (the application went to the background) never end here.
    const Stage* s = stage();
    if (!s || s->numActiveTouches() == 0) {
        releaseTouch();
        return false;
    }
    return true;
}

// True even when opposite keys cancel, so isHeld() can be true while deflection() is zero.
bool Joystick::keysHeld() const {
    if (m_keySet == KeySet::None || !m_keyboard)
        return false;
    const Keys k = keysOf(m_keySet);
    return m_keyboard->isDown(k.up) || m_keyboard->isDown(k.left) || m_keyboard->isDown(k.down) ||
           m_keyboard->isDown(k.right);
}

QPointF Joystick::keyDeflection() const {
    if (m_keySet == KeySet::None || !m_keyboard)
        return {};
    const Keys k = keysOf(m_keySet);
    // Right alone gives 1, right with left 0; right with down gives (1, 1), scaled below to about
    // (0.71, 0.71).
    const double x = double(m_keyboard->isDown(k.right)) - double(m_keyboard->isDown(k.left));
    const double y = double(m_keyboard->isDown(k.down)) - double(m_keyboard->isDown(k.up));
    const double length = std::hypot(x, y);
    return length > 0 ? QPointF(x, y) / length : QPointF();
}

bool Joystick::isHeld() const {
    return isTouched() || keysHeld();
}

QPointF Joystick::deflection() const {
    if (isTouched())
        return m_touchDeflection;
    return keyDeflection();
}

double Joystick::angle() const {
    const QPointF d = deflection();
    // y points down, so the down key gives pi/2 and the up key -pi/2.
    return d.isNull() ? 0.0 : std::atan2(d.y(), d.x());
}

void Joystick::placeHandle() const {
    const QPointF d = (m_touchId >= 0 ? m_touchDeflection : keyDeflection()) * travelRadius();
    m_handle->setPosition(d.x(), d.y());
}

} // namespace kf
