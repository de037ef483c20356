#pragma once

// The input module: the on-screen joystick and the keyboard it also follows on a desktop.
//
//   Joystick       base and handle pictures; read each frame: isHeld(), deflection(), angle()
//   KeyboardState  the keys that are down, fed by a window (attachTo) or by tests
//   KeySet         which keys a joystick follows: none, W A S D, or the arrows

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"
#include "engine/input/KeySet.h"

#include <QPointF>
#include <QPointer>

namespace kf {

class Image;
class KeyboardState;
class TouchEvent;

// An on-screen stick: a base picture with a handle picture over it. The widget's position is the
// centre of the base (its local origin), so setCentre() and the x/y properties place the centre.
//
// A touch that begins on the widget holds it until that finger lifts, wherever the finger goes;
// the handle follows the finger up to the travel radius and springs back to the centre on
// release. Each widget follows only the touch that began on it, so several sticks are used by
// several fingers at once, and a finger that began elsewhere never takes one over. While a finger
// holds it, a second finger landing on the same stick is ignored.
//
// Read each frame: isHeld(); deflection() as x to the right and y downwards, each a fraction of
// the full travel, of length at most 1, zero when released; angle() of the deflection (radians,
// clockwise, 0 along +x; 0 when released).
//
// With a key set the widget also follows the keyboard: W A S D or the arrow keys push it to
// full travel; two keys at right angles give the normalised diagonal, opposite keys cancel.
// While a finger holds the stick, the finger wins.
//
// Placement: minOffsetX()/minOffsetY() are how far the centre must stay from a screen edge for
// the base and the handle at full travel to be on screen. isRightHand() marks the stick that is
// placed on the right side of the screen; it does not change how the stick works.
class Joystick : public DisplayObject {
    Q_OBJECT
public:
    Joystick(const Texture& base, const Texture& handle, QObject* parent = nullptr);
    ~Joystick() override;

    // New pictures; a touch in progress keeps holding the stick.
    void setSkin(const Texture& base, const Texture& handle);
    Texture baseTexture() const;
    Texture handleTexture() const;

    bool isRightHand() const { return m_rightHand; }
    void setRightHand(bool rightHand) { m_rightHand = rightHand; }

    void setCentre(double x, double y) { setPosition(x, y); }
    double minOffsetX() const;
    double minOffsetY() const;

    // How far the handle's centre travels from the base's centre, in local points: half the base's
    // smaller side unless set (a value <= 0 goes back to that).
    double travelRadius() const;
    void setTravelRadius(double radius);

    KeySet keySet() const { return m_keySet; }
    void setKeySet(KeySet keys);
    // The keyboard followed (KeyboardState::shared() unless set; nullptr: none).
    KeyboardState* keyboard() const;
    void setKeyboard(KeyboardState* keyboard);

    bool isHeld() const;
    // Whether a finger holds it (the keyboard aside).
    bool isTouched() const;
    QPointF deflection() const;
    double angle() const;

private:
    void onTouch(TouchEvent& event);
    void follow(const QPointF& local);
    void releaseTouch() const;
    QPointF keyDeflection() const;
    bool keysHeld() const;
    void placeHandle() const;
    void layoutPictures();

    Image* m_base = nullptr;
    Image* m_handle = nullptr;
    double m_travel = 0; // 0: from the base
    bool m_rightHand = false;
    KeySet m_keySet = KeySet::None;
    QPointer<KeyboardState> m_keyboard;
    QMetaObject::Connection m_keyConnection;
    mutable int m_touchId = -1; // -1: no finger
    mutable QPointF m_touchDeflection;
};

} // namespace kf
