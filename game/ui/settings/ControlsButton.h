#pragma once

#include "engine/display/Sprite.h"

#include <QString>

namespace kf {
class Image;
class TextField;
class ToggleSwitch;
class TouchEvent;
} // namespace kf
class ControlIcon;

// One control scheme's card in the settings: the title above it, the card picture (pressed while
// its scheme is the chosen one, drawn 3.4 points lower), the navigation and shooting icons at the
// two ends of the card, and the movement-side switch in its lower part (on: movement on the right).
//
// A tap on the card picture flips the card's state and sends "change"; the settings pop-up then
// settles which scheme is chosen. Only a pressed card's switch can be moved: it sets the card's
// side and GameData::isLeftMovement. Made from the current flags; making it changes none.
class ControlsButton : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString SINGLE_TAP_CONTROL = QStringLiteral("singleTap");
    static inline const QString DOUBLE_TAP_CONTROL = QStringLiteral("doubleTap");
    static constexpr quint32 DOWN_STATE = 0;
    static constexpr quint32 UP_STATE = 1;
    static constexpr quint32 LEFT_NAV = 2;
    static constexpr quint32 RIGHT_NAV = 3;
    static inline const QString CHANGE = QStringLiteral("change");
    static constexpr double PressedDrop = 3.4;

    explicit ControlsButton(const QString& btnType = SINGLE_TAP_CONTROL, QObject* parent = nullptr);

    const QString& type() const { return m_type; }
    quint32 currentState() const { return m_state; }
    void setCurrentState(quint32 state);
    quint32 currentNavType() const { return m_nav; }

    kf::Image* pressedPicture() const { return m_pressed; }
    kf::Image* normalPicture() const { return m_normal; }
    kf::ToggleSwitch* sideSwitch() const { return m_switch; }
    ControlIcon* navigationIcon() const { return m_navIcon; }
    ControlIcon* shootingIcon() const { return m_shootIcon; }
    // The card picture that shows now.
    kf::Image* visiblePicture() const;

private:
    void onCardTouch(kf::TouchEvent& event);
    void onSwitch();
    void draw();

    QString m_type;
    quint32 m_state = UP_STATE;
    quint32 m_nav = LEFT_NAV;
    kf::TextField* m_title = nullptr;
    kf::Image* m_pressed = nullptr;
    kf::Image* m_normal = nullptr;
    ControlIcon* m_navIcon = nullptr;
    ControlIcon* m_shootIcon = nullptr;
    kf::ToggleSwitch* m_switch = nullptr;
};

// One icon of a card: its picture centred over its caption. Kinds "navigationIcon", "tapIcon"
// and "shootIcon". Takes no touches.
class ControlIcon : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString NAVIGATION_ICON = QStringLiteral("navigationIcon");
    static inline const QString TAP_ICON = QStringLiteral("tapIcon");
    static inline const QString SHOOT_ICON = QStringLiteral("shootIcon");

    explicit ControlIcon(const QString& kind, QObject* parent = nullptr);
    const QString& kind() const { return m_kind; }
    kf::TextField* caption() const { return m_caption; }

private:
    QString m_kind;
    kf::TextField* m_caption = nullptr;
};
