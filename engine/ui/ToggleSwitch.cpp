/*
 * Keeps an on/off flag and derives the thumb's place from it. Taps and setSelected() both store
 * the flag first, then call placeThumb(), which reads it. Touches reach the switch itself through
 * hitTestLocal(), as both pictures are untouchable.
 */
#include "engine/ui/ToggleSwitch.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Image.h"
#include "engine/display/TouchEvent.h"

namespace kf {

ToggleSwitch::ToggleSwitch(const Texture& track, const Texture& thumb, QObject* parent)
    : Sprite(parent), m_track(new Image(track)), m_thumb(new Image(thumb)) {
    m_track->setTouchable(false);
    m_thumb->setTouchable(false);
    addChild(m_track);
    addChild(m_thumb);
    placeThumb(false);
    addEventListener(TouchEvent::TOUCH, this, &ToggleSwitch::onTouch);
}

double ToggleSwitch::thumbX(bool on) const {
    // A track 100 wide with a thumb 40 wide gives 60 for on.
    return on ? m_track->size().width() - m_thumb->size().width() : 0.0;
}

void ToggleSwitch::setSelected(bool on) {
    m_selected = on;
    placeThumb(false);
}

void ToggleSwitch::setEnabled(bool enabled) {
    m_enabled = enabled;
    setAlpha(enabled ? 1.0 : AlphaWhenDisabled);
}

DisplayObject* ToggleSwitch::hitTestLocal(const QPointF& local) {
    if (!visible() || !touchable())
        return nullptr;
    // The union keeps a thumb that overhangs the track tappable.
    const QRectF area = QRectF(QPointF(), m_track->size()).united(m_thumb->bounds(this));
    return area.contains(local) ? this : nullptr;
}

void ToggleSwitch::onTouch(TouchEvent& event) {
    if (!m_enabled)
        return;
    const auto ended = event.getTouch(this, TouchPhase::Ended);
    // The release point is tested again, so a finger that slid off changes nothing.
    if (!ended || hitTest(ended->globalPosition) != this)
        return;
    m_selected = !m_selected;
    placeThumb(true);
    dispatchEventWith(CHANGE);
}

void ToggleSwitch::placeThumb(bool animate) {
    // A slide still running would keep writing x and override the new position.
    Juggler::main().removeTweens(m_thumb);
    m_thumb->setY((m_track->size().height() - m_thumb->size().height()) / 2);
    const double x = thumbX(m_selected);
    if (animate)
        Juggler::main().tween(m_thumb, SlideSeconds, this)->animate("x", x);
    else
        m_thumb->setX(x);
}

} // namespace kf
