/*
 * Turns raw touches on one display object into a press with a shrink effect and a callback. A
 * touch that begins while presses are enabled starts the tracking; moves then switch the scale by
 * whether the finger is still on the area, and the lift ends the tracking.
 */
#include "game/ui/uistates/garage/GaragePress.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/TouchEvent.h"

GaragePress::GaragePress(kf::DisplayObject* area, kf::DisplayObject* scaled, double scale,
                         std::function<void()> released)
    : QObject(area), m_area(area), m_scaled(scaled), m_scale(scale), m_released(std::move(released)) {
    area->addEventListener(kf::TouchEvent::TOUCH, this, &GaragePress::onTouch);
}

void GaragePress::setScaled(kf::DisplayObject* scaled) {
    // A swap in mid-press gives the old object its size back first. The resting scale is taken to
    // be 1, so an object handed in here should have no scale of its own.
    if (m_down && m_scaled)
        m_scaled->setScale(1);
    m_scaled = scaled;
    if (m_down && m_scaled)
        m_scaled->setScale(m_scale);
}

void GaragePress::setDown(bool down) {
    m_down = down;
    if (m_scaled)
        m_scaled->setScale(down ? m_scale : 1);
}

void GaragePress::onTouch(kf::TouchEvent& event) {
    if (!m_area)
        return;
    const std::optional<kf::Touch> touch = event.getTouch(m_area);
    if (!touch)
        return;
    if (touch->phase == kf::TouchPhase::Began) {
        if (enabled && !enabled())
            return;
        m_tracking = true;
        setDown(true);
        return;
    }
    if (!m_tracking)
        return;
    const bool inside = m_area->hitTest(touch->globalPosition) != nullptr;
    if (touch->phase == kf::TouchPhase::Moved) {
        setDown(inside);
    } else if (touch->phase == kf::TouchPhase::Ended) {
        // The state is reset before the callback runs, so the callback finds the press finished.
        // `enabled` is asked again because it may have changed since the touch began.
        m_tracking = false;
        setDown(false);
        if (inside && (!enabled || enabled()) && m_released)
            m_released();
    }
}
