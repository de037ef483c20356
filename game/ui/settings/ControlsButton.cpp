/*
 * Builds a control scheme's card and keeps its look in step with two values, the pressed state and
 * the movement side. Touches and the switch change those values, and draw() then derives the
 * pictures, icon places and switch setting from them. A tap is reported through CHANGE, leaving
 * the choice of scheme to the listener, while the switch writes GameData::isLeftMovement directly.
 */
#include "game/ui/settings/ControlsButton.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/ui/ToggleSwitch.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/utils/Pictures.h"

namespace {
// The icons' centres, from the card's ends, and their height on the card.
constexpr double IconInset = 78;
constexpr double IconY = 92;
// The switch's centre, above the card's bottom.
constexpr double SwitchLift = 42;
// Also sets how far the title is lifted above the card.
constexpr double TitleHeight = 34;

} // namespace

// A kind that is neither TAP_ICON nor SHOOT_ICON gets the navigation picture and caption, though
// kind() still returns the string as given.
ControlIcon::ControlIcon(const QString& kind, QObject* parent) : kf::Sprite(parent), m_kind(kind) {
    QString picture = QStringLiteral("Settings/Navigation_Icon");
    QString caption = QStringLiteral("NAVIGATION");
    if (kind == TAP_ICON) {
        picture = QStringLiteral("Settings/Tap_Icon");
        caption = QStringLiteral("TAP TO SHOOT");
    } else if (kind == SHOOT_ICON) {
        picture = QStringLiteral("Settings/Shooting_Icon");
        caption = QStringLiteral("SHOOT");
    }
    kf::Image* image = Pictures::centred(PopUpParts::texture(picture));
    addChild(image);
    m_caption = PopUpParts::label(caption, 15);
    // The sprite's origin is the picture's centre, so half the picture's height plus 2 puts the
    // caption just under it.
    m_caption->setPosition(-m_caption->width() / 2, image->height() / 2 + 2);
    addChild(m_caption);
    // Lets a tap on an icon reach the card picture beneath.
    setTouchable(false);
}

// Any type other than DOUBLE_TAP_CONTROL becomes the single card. The card starts pressed when
// GameData::isTapShooting fits its scheme: with the flag true, the single card is down and the
// double card up.
ControlsButton::ControlsButton(const QString& btnType, QObject* parent)
    : kf::Sprite(parent), m_type(btnType == DOUBLE_TAP_CONTROL ? DOUBLE_TAP_CONTROL : SINGLE_TAP_CONTROL) {
    const bool single = m_type == SINGLE_TAP_CONTROL;
    m_normal = new kf::Image(PopUpParts::texture(QStringLiteral("Settings/Normal_btn")));
    m_pressed = new kf::Image(PopUpParts::texture(QStringLiteral("Settings/Pressed_btn")));
    m_pressed->setY(PressedDrop);
    addChild(m_normal);
    addChild(m_pressed);
    const double width = m_normal->size().width();
    const double height = m_normal->size().height();

    m_title =
        PopUpParts::text(width, TitleHeight,
                         single ? QStringLiteral("SINGLE JOYSTICK") : QStringLiteral("DOUBLE JOYSTICKS"), 20);
    // At y -38 the title's box ends 4 above the card's top edge.
    m_title->setPosition(0, -TitleHeight - 4);
    addChild(m_title);

    m_navIcon = new ControlIcon(ControlIcon::NAVIGATION_ICON);
    m_shootIcon = new ControlIcon(single ? ControlIcon::TAP_ICON : ControlIcon::SHOOT_ICON);
    addChild(m_navIcon);
    addChild(m_shootIcon);

    m_switch = new kf::ToggleSwitch(PopUpParts::texture(QStringLiteral("Settings/SlideBar")),
                                    PopUpParts::texture(QStringLiteral("Settings/Slide_btn")));
    // Centres the track across the card and puts its middle 42 above the bottom: a card 200 high
    // with a track 30 high gives y 143, so the middle is at 158.
    m_switch->setPosition((width - m_switch->track()->size().width()) / 2,
                          height - SwitchLift - m_switch->track()->size().height() / 2);
    addChild(m_switch);

    // From the flags as they are; the switch is set before this card listens to it.
    m_state = (GameData::isTapShooting == single) ? DOWN_STATE : UP_STATE;
    m_nav = GameData::isLeftMovement ? LEFT_NAV : RIGHT_NAV;
    m_switch->setSelected(!GameData::isLeftMovement);
    m_switch->addEventListener(
        kf::ToggleSwitch::CHANGE, [this](kf::Event&) { onSwitch(); }, this);
    // Both pictures need the listener, since the one on view changes with the state.
    m_normal->addEventListener(kf::TouchEvent::TOUCH, this, &ControlsButton::onCardTouch);
    m_pressed->addEventListener(kf::TouchEvent::TOUCH, this, &ControlsButton::onCardTouch);
    draw();
}

kf::Image* ControlsButton::visiblePicture() const {
    return m_state == DOWN_STATE ? m_pressed : m_normal;
}

// Any value but DOWN_STATE counts as up. It sends no CHANGE, so a listener can call it while
// handling one without setting off another. The side is not read again from GameData.
void ControlsButton::setCurrentState(quint32 state) {
    m_state = state == DOWN_STATE ? DOWN_STATE : UP_STATE;
    draw();
}

void ControlsButton::onCardTouch(kf::TouchEvent& event) {
    if (!PopUpParts::endsOn(event, visiblePicture()))
        return;
    // The new state is set and drawn before the event goes out, so listeners already read it from
    // currentState().
    m_state = m_state == DOWN_STATE ? UP_STATE : DOWN_STATE;
    draw();
    dispatchEventWith(CHANGE);
}

// The state check keeps a change to an unpressed card's switch from altering the shared movement
// flag. No CHANGE is sent for a new side.
void ControlsButton::onSwitch() {
    if (m_state != DOWN_STATE)
        return;
    const bool right = m_switch->isSelected();
    m_nav = right ? RIGHT_NAV : LEFT_NAV;
    GameData::isLeftMovement = !right;
    draw();
}

// Must run after every change of m_state or m_nav, as nothing else updates the children.
void ControlsButton::draw() {
    const bool down = m_state == DOWN_STATE;
    m_pressed->setVisible(down);
    m_normal->setVisible(!down);
    m_switch->setEnabled(down);
    const double width = m_normal->size().width();
    // The icons follow the pressed picture down, from y 92 to 95.4; the title and switch stay
    // where they are.
    const double drop = down ? PressedDrop : 0;
    const double left = IconInset;
    const double right = width - IconInset;
    const bool navLeft = m_nav == LEFT_NAV;
    // The two icons always take opposite ends: on a card 400 wide with movement on the left,
    // navigation is at x 78 and shooting at 322, and the other side swaps them.
    m_navIcon->setPosition(navLeft ? left : right, IconY + drop);
    m_shootIcon->setPosition(navLeft ? right : left, IconY + drop);
}
