#pragma once
#include "engine/display/Button.h"
#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"
#include "engine/input/Joystick.h"
#include "engine/input/KeyboardState.h"
#include "game/events/GamePlayEvent.h"
#include "game/ui/hud/PowerUpBar.h"

#include <QList>
#include <QPointF>
#include <QPointer>

namespace kf {
class AssetManager;
class DelayedCall;
class Image;
class Quad;
class TouchEvent;
} // namespace kf
class PlayerBar;
class ScoreBar;
class TimerBar;

// The overlay above the battlefield in every match and level: the sticks (or one stick and the
// tap-to-shoot pad), both player bars, the match clock, the one-on-one score bar, the trophy
// stands, the stack of power-up bars, the blue, red and freeze tints and the back button.
//
// It polls nothing per frame. The tank and the bullet manager read rightStick() (always the
// movement stick), leftStick() (always the aim stick), isShootPadTouched() and
// getShootingDirection() each frame; the world screens and play states call the bar, tint,
// power-up and clock operations. Its pictures come from the current UI state's store, the blue tint
// from the shared store. On a desktop the sticks also follow the shared keyboard
// (kf::KeyboardState::shared()) on their own sides: the movement stick W A S D while it is on the
// left (GameData::isLeftMovement) and the arrow keys while it is on the right, the aim stick the
// other keys; a key goes down for a stick only while the HUD takes touches and that stick is shown;
// releases always reach it, so no key sticks.
//
// Events: "complete" on the HUD when the clock runs out in an infiltration level; the clock's
// bubbling "timeOver" passes through the HUD; "iLeftTheGame" on the root object when the back button
// is pressed in a multiplayer match. The back button acts once.
class GameHud : public kf::Sprite {
    Q_OBJECT
public:
    // The power-up kinds, shared with the bars.
    static inline const QString& TROPHY_BUBBLE = PowerUpBar::TROPHY_BUBBLE;
    static inline const QString& FREEZE_BUBBLE = PowerUpBar::FREEZE_BUBBLE;
    static inline const QString& SHIELD_BUBBLE = PowerUpBar::SHIELD_BUBBLE;
    static inline const QString& TANK_SPEED_BUBBLE = PowerUpBar::TANK_SPEED_BUBBLE;
    static inline const QString& BULLET_DAMAGE_BUBBLE = PowerUpBar::BULLET_DAMAGE_BUBBLE;
    static inline const QString& COMPLETE = PowerUpBar::COMPLETE;
    static inline const QString BACK_BUTTON_NAME = QStringLiteral("btnSinglePlayerBack");

    static constexpr double W = 1280, H = 720;
    static constexpr double PadMargin = 25;
    // The right player bar ends left of the back button.
    static constexpr double RightBarEnd = 1212;
    static inline const QPointF LeftTrophySpot{40, 115};
    static inline const QPointF RightTrophySpot{1213, 115};

    explicit GameHud(QObject* parent = nullptr);
    ~GameHud() override;

    void showHud();
    void hideHud();
    void updateHud();

    void showPowerup(const QString& kind, qint32 retentionTime);
    void hidePowerUp(const QString& kind);

    void setTimerAndStart(quint32 total = 180);
    void pauseTimer();
    void resumeTimer();
    quint32 getGameTime() const;

    void redAlert();
    void freezeAlert(qint32 duration = 10);

    // The unit vector from the tank's place on the screen to the last touch on the pad; (1, 0) when
    // the touch is on the tank. One point, reused by every call.
    const QPointF& getShootingDirection(const kf::DisplayObject* tank);

    // The movement and the aim stick (null once hideHud has removed them).
    kf::Joystick* rightStick() const;
    kf::Joystick* leftStick() const;
    bool isShootPadTouched() const { return m_padTouched; }
    void switchSticks();

    // The parts, for the screens that place things around them and for tests.
    kf::Joystick* bottomRightStick() const { return m_bottomRight; }
    kf::Joystick* bottomLeftStick() const { return m_bottomLeft; }
    kf::Quad* shootPad() const { return m_pad; }
    kf::Button* backButton() const { return m_back; }
    PlayerBar* leftBar() const { return m_leftBar; }
    PlayerBar* rightBar() const { return m_rightBar; }
    TimerBar* timerBar() const { return m_timer; }
    ScoreBar* scoreBar() const { return m_score; }
    kf::Image* trophy() const { return m_trophy; }
    kf::Image* leftStand() const { return m_leftStand; }
    kf::Image* rightStand() const { return m_rightStand; }
    kf::Image* leftMark() const { return m_leftMark; }
    kf::Image* rightMark() const { return m_rightMark; }
    kf::Image* blueOverlay() const { return m_blue; }
    kf::Image* redOverlay() const { return m_red; }
    kf::Image* freezeOverlay() const { return m_freeze; }
    // Newest first.
    const QList<PowerUpBar*>& powerUps() const { return m_powerUps; }

private:
    void onTriggered(kf::Event& event);
    // Passes the shared keyboard's keys on to the sticks' own keyboard (see the class comment).
    void followKeys();
    void onPadTouch(kf::TouchEvent& event);
    void onTimeOver(GamePlayEvent& event);
    void onPowerUpComplete(kf::Event& event);
    void removePowerUp(PowerUpBar* bar);
    void slideInControls();
    void finishHide();
    void fade(kf::DisplayObject* object, double alpha, double seconds, double delay = 0);

    kf::AssetManager* m_assets;
    kf::Image* m_blue;
    kf::Image* m_red;
    kf::Image* m_freeze;
    PlayerBar* m_leftBar;
    kf::Image* m_leftStand;
    kf::Image* m_rightStand;
    kf::Image* m_trophy;
    kf::Image* m_leftMark;
    kf::Image* m_rightMark;
    PlayerBar* m_rightBar;
    TimerBar* m_timer;
    ScoreBar* m_score;
    kf::Quad* m_pad;
    QPointer<kf::Joystick> m_bottomRight;
    QPointer<kf::Joystick> m_bottomLeft;
    QPointer<kf::Button> m_back;
    QList<PowerUpBar*> m_powerUps;
    quint32 m_nextPowerUpId = 1;
    kf::Texture m_moveBase, m_moveHandle, m_aimBase, m_aimHandle;
    kf::KeyboardState m_keys;
    bool m_padTouched = false;
    QPointF m_shootPoint;
    QPointF m_direction{1, 0};
    bool m_backUsed = false;
    bool m_hiding = false;
    bool m_levelTimeOverSent = false;
    QPointer<kf::DelayedCall> m_freezeEnd;
    GamePlayEvent m_leftEvent{GamePlayEvent::I_LEFT_THE_GAME};
};
