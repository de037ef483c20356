/*
 * Moves a callout on and off the stage: openList adds a transparent full-stage quad and then the
 * callout, and removeCallout disposes the quad and detaches or disposes the callout. Taps on the
 * button and touches that end on the quad reach these through onButtonTriggered and
 * onBlockerTouch. OPEN and CLOSE are sent last, when m_open and the display tree already show the
 * new state.
 */
#include "engine/ui/PickerList.h"

#include "engine/display/Button.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TouchEvent.h"
#include "engine/ui/ScrollList.h"

#include <algorithm>

namespace kf {

PickerList::PickerList(const Texture& buttonTexture, double listWidth, double listHeight, QObject* parent)
    : Sprite(parent) {
    m_button = new Button(buttonTexture);
    addChild(m_button);
    m_button->addEventListener(
        Button::TRIGGERED,
        [this](Event& e) {
            // The tap is used up here, so the button's event does not bubble on to the picker's
            // ancestors.
            e.stopPropagation();
            onButtonTriggered();
        },
        this);

    m_callout = new Sprite(this);
    m_back = new Sprite;
    m_callout->addChild(m_back);
    m_list = new ScrollList(listWidth, listHeight);
    m_callout->addChild(m_list);
    m_front = new Sprite;
    m_callout->addChild(m_front);

    m_lifetime = Lifetime::watch([this](const QObject* owner) {
        if (owner == this)
            removeCallout(true);
    });
}

PickerList::~PickerList() {
    // Unwatch first, as the callback captures this.
    Lifetime::unwatch(m_lifetime);
    removeCallout(true);
}

void PickerList::setBackground(DisplayObject* background) {
    m_back->removeChildren(true);
    if (background)
        m_back->addChild(background);
}

void PickerList::setListPosition(double x, double y) {
    m_list->setPosition(x, y);
}

void PickerList::setEnabled(bool enabled) {
    m_enabled = enabled;
    m_button->setTouchable(enabled);
}

void PickerList::onButtonTriggered() {
    if (!m_enabled)
        return;
    if (m_open)
        closeList();
    else
        openList();
}

void PickerList::openList() {
    Stage* s = stage();
    if (m_open || !s || !m_callout)
        return;
    m_open = true;
    m_blocker = new Quad(Stage::Width, Stage::Height, Qt::black);
    m_blocker->setAlpha(0);
    m_blocker->addEventListener(TouchEvent::TOUCH, this, &PickerList::onBlockerTouch);
    // The blocker goes on before the callout, or it would lie on top and take the touches meant
    // for the list.
    s->addChild(m_blocker);
    s->addChild(m_callout);
    placeCallout();
    m_list->layoutRows();
    dispatchEventWith(OPEN);
}

void PickerList::closeList() {
    if (!m_open)
        return;
    removeCallout(false);
    dispatchEventWith(CLOSE);
}

void PickerList::removeCallout(bool dispose) {
    m_open = false;
    if (m_blocker)
        m_blocker->dispose();
    m_blocker = nullptr;
    if (!m_callout)
        return;
    if (dispose) {
        m_callout->dispose();
        m_callout = nullptr;
    } else if (m_callout->parent()) {
        m_callout->removeFromParent();
        // Makes the picker the QObject parent again, as it was when the callout was made.
        m_callout->setParent(this);
    }
}

void PickerList::onBlockerTouch(TouchEvent& event) {
    if (event.getTouch(m_blocker, TouchPhase::Ended))
        closeList();
}

void PickerList::placeCallout() {
    const QRectF anchor = m_button->bounds(nullptr);
    const QRectF size = m_callout->bounds(m_callout);
    const double w = size.right();
    const double h = size.bottom();
    double x = anchor.center().x() - w / 2;
    // Say the stage is 400 by 300, the callout 100 by 120, and the button spans x 340 to 380 and y
    // 200 to 220. Then x is cut from 310 to 296, and since 224 + 120 passes 296, y becomes 200 - 4
    // - 120 = 76. The inner max keeps the bounds of the clamp in order when the callout is wider
    // than the stage.
    x = std::clamp(x, Margin, std::max(Margin, Stage::Width - Margin - w));
    double y = anchor.bottom() + Margin;
    if (y + h > Stage::Height - Margin && anchor.top() - Margin - h >= Margin)
        y = anchor.top() - Margin - h;
    y = std::clamp(y, Margin, std::max(Margin, Stage::Height - Margin - h));
    m_callout->setPosition(x, y);
}

} // namespace kf
