/*
 * Turns touches on a picture with optional text into a pressed look and a "triggered" event.
 * onTouch() follows one press through m_tracking and leaves the look to setDown(). Picture and
 * text share an inner sprite that takes the shrinking and fading, so the button's own transform
 * and touch area stay unchanged during a press.
 */
#include "engine/display/Button.h"

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"

namespace kf {

Button::Button(const Texture& upState, const QString& text, const Texture& downState, QObject* parent)
    : DisplayObject(parent), m_contents(new Sprite), m_image(new Image(upState)), m_up(upState),
      m_downTexture(downState) {
    m_contents->addChild(m_image);
    addChild(m_contents);
    if (!text.isEmpty())
        setText(text);
    addEventListener(TouchEvent::TOUCH, this, &Button::onTouch);
}

QRectF Button::area() const {
    return QRectF(QPointF(), m_up.size());
}

void Button::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) {
        // Forgetting the press means that a finger still down cannot trigger the button, even if
        // it is enabled again before lifting.
        m_tracking = false;
        setDown(false);
    }
    m_contents->setAlpha(enabled ? 1.0 : m_alphaWhenDisabled);
}

void Button::setAlphaWhenDisabled(double alpha) {
    m_alphaWhenDisabled = alpha;
    if (!m_enabled)
        m_contents->setAlpha(alpha);
}

QString Button::text() const {
    return m_text ? m_text->text() : QString();
}

void Button::setText(const QString& text) {
    textField()->setText(text);
}

TextField* Button::textField() {
    if (!m_text) {
        const QSizeF size = m_up.size();
        m_text = new TextField(size.width(), size.height());
        m_contents->addChild(m_text);
    }
    return m_text;
}

void Button::setUpState(const Texture& texture) {
    m_up = texture;
    // During a press the picture is left alone; setDown(false) brings in the new up texture on
    // release.
    if (!m_down)
        m_image->setTexture(texture);
    m_image->readjustSize();
}

void Button::setDownState(const Texture& texture) {
    m_downTexture = texture;
    if (m_down && !texture.isNull())
        m_image->setTexture(texture);
}

DisplayObject* Button::hitTestLocal(const QPointF& local) {
    if (!visible() || !touchable())
        return nullptr;
    // Returns the button itself, not the image or text, so touches on either are aimed at the
    // button.
    return area().contains(local) ? this : nullptr;
}

void Button::setDown(bool down) {
    if (down == m_down)
        return;
    m_down = down;
    const QSizeF size = m_up.size();
    if (down) {
        // Pivot and position both at the centre make the scaling keep that point fixed: at width
        // 100 and scale 0.9 the contents span 5 to 95.
        m_contents->setPivot(size.width() / 2, size.height() / 2);
        m_contents->setPosition(size.width() / 2, size.height() / 2);
        m_contents->setScale(m_scaleWhenDown);
        if (!m_downTexture.isNull())
            m_image->setTexture(m_downTexture);
    } else {
        m_contents->setPivot(0, 0);
        m_contents->setPosition(0, 0);
        m_contents->setScale(1);
        m_image->setTexture(m_up);
    }
}

void Button::onTouch(TouchEvent& event) {
    if (!m_enabled)
        return;
    const std::optional<Touch> touch = event.getTouch(this);
    if (!touch)
        return;
    // Tested against the unshrunk area, so a finger near the edge does not fall outside because
    // the contents got smaller.
    const bool inside = area().contains(touch->location(this));
    switch (touch->phase) {
    case TouchPhase::Began:
        m_tracking = true;
        setDown(true);
        break;
    case TouchPhase::Moved:
        if (m_tracking)
            setDown(inside);
        break;
    case TouchPhase::Ended:
        // Reached without a tracked press when the button was disabled during it.
        if (!m_tracking)
            break;
        // The press is cleared before the event goes out, so a listener finds the button already
        // up and can disable it or change its textures.
        m_tracking = false;
        setDown(false);
        if (inside)
            dispatchEventWith(TRIGGERED, true);
        break;
    case TouchPhase::Hover:
    case TouchPhase::Stationary:
        break;
    }
}

} // namespace kf
