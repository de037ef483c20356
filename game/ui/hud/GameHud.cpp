/*
 * Builds every part of the match overlay up front, mostly at alpha 0, then shows the set that fits
 * the match type. showHud() fades the parts in, calls updateHud() for names, coins and trophy
 * state, and slides the controls in; hideHud() reverses this and finishHide() disposes of the
 * controls. Match state is read from the GameData statics on each call, so callers must call
 * updateHud() after changing it. All motion runs on the main juggler, where older tweens of an
 * object are mostly removed before new ones start. Touches and keys are only stored here, for
 * others to read.
 */
#include "game/ui/hud/GameHud.h"
#include "game/data/Constants.h"
#include "game/utils/Pictures.h"

#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TouchEvent.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/UIStates.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/hud/PlayerBar.h"
#include "game/ui/hud/PowerUpBar.h"
#include "game/ui/hud/ScoreBar.h"
#include "game/ui/hud/TimerBar.h"
#include "game/utils/Log.h"

#include <QCoreApplication>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {
constexpr qint32 CoinCollection = qint32(Constants::MATCH_COINS);
constexpr qint32 CaptureTheTrophy = qint32(Constants::MATCH_TROPHY);
constexpr qint32 Practice = qint32(Constants::MATCH_PRACTICE);
constexpr qint32 Infiltration = qint32(Constants::MATCH_INFILTRATE);
constexpr qint32 OneOnOne = qint32(Constants::MATCH_ONE_ON_ONE);

constexpr double TrophyScale = 0.6;
constexpr double MarkScale = 0.8;
constexpr double StandY = 100;

kf::Texture texture(kf::AssetManager* assets, const QString& name) {
    return Pictures::texture(assets, name);
}

// A tint covers the whole stage, so it must not take touches; it starts at alpha 0 and is brought
// in by tweens.
kf::Image* overlay(kf::AssetManager* assets, const QString& name) {
    auto* image = new kf::Image(texture(assets, name));
    image->setSize({GameHud::W, GameHud::H});
    image->setTouchable(false);
    image->setAlpha(0);
    return image;
}
} // namespace

GameHud::GameHud(QObject* parent) : kf::Sprite(parent), m_assets(Root::currentAssets()) {
    m_blue = overlay(Root::assets(), QStringLiteral("BlueEffect"));
    m_red = overlay(m_assets, QStringLiteral("RedEffect"));
    m_freeze = overlay(m_assets, QStringLiteral("FreezingEffect"));
    addChild(m_blue);
    addChild(m_red);
    addChild(m_freeze);

    m_leftBar = new PlayerBar(m_assets);
    addChild(m_leftBar);

    m_trophy = new kf::Image(texture(m_assets, QStringLiteral("Hud/Trophy")));
    m_trophy->setScale(TrophyScale);
    m_trophy->setTouchable(false);
    // Half the trophy's width, read after scaling. The spots are the trophy's top left corner, so
    // adding this gives the vertical line on which stand, mark and trophy are all centred.
    const double trophyHalf = m_trophy->width() / 2;
    m_leftStand = new kf::Image(texture(m_assets, QStringLiteral("Hud/TrophyStand_Blue")));
    m_leftStand->setPosition(LeftTrophySpot.x() + trophyHalf - m_leftStand->width() / 2, StandY);
    m_rightStand = new kf::Image(texture(m_assets, QStringLiteral("Hud/TrophyStand_Red")));
    m_rightStand->setPosition(RightTrophySpot.x() + trophyHalf - m_rightStand->width() / 2, StandY);
    m_leftMark = new kf::Image(texture(m_assets, QStringLiteral("Hud/ExclamationMark")));
    m_rightMark = new kf::Image(texture(m_assets, QStringLiteral("Hud/ExclamationMark")));
    // Both spots have the same y, so one middle height serves both marks.
    const double trophyMidY = LeftTrophySpot.y() + m_trophy->height() / 2;
    for (auto [mark, spot] : {std::pair{m_leftMark, LeftTrophySpot}, std::pair{m_rightMark, RightTrophySpot}}) {
        // With the pivot in the middle, scale and position both refer to the mark's centre. The
        // pivot is taken before the scale is set, from the unscaled size.
        mark->setPivot(mark->width() / 2, mark->height() / 2);
        mark->setScale(MarkScale);
        mark->setPosition(spot.x() + trophyHalf, trophyMidY);
        mark->setTouchable(false);
    }
    for (kf::Image* image : {m_leftStand, m_rightStand})
        image->setTouchable(false);
    addChild(m_leftStand);
    addChild(m_rightStand);
    addChild(m_trophy);
    addChild(m_leftMark);
    addChild(m_rightMark);

    m_rightBar = new PlayerBar(m_assets);
    // Placed by its right edge: a bar 300 wide starts at 1212 - 300 = 912.
    m_rightBar->setX(RightBarEnd - m_rightBar->width());
    addChild(m_rightBar);

    m_timer = new TimerBar(m_assets);
    m_timer->setPosition(W / 2 - m_timer->width() / 2, 0);
    m_timer->setTouchable(false);
    addChild(m_timer);
    m_score = new ScoreBar(m_assets);
    m_score->setPosition(W / 2 - m_score->width() / 2, 0);
    m_score->setTouchable(false);
    addChild(m_score);

    // Covers the stage but for a 25 margin on each side, 1230 by 670. It is added before the
    // sticks and the back button, so these come after it in the child order.
    m_pad = new kf::Quad(W - 2 * PadMargin, H - 2 * PadMargin, Qt::transparent);
    m_pad->setPosition(PadMargin, PadMargin);
    m_pad->setAlpha(0);
    m_pad->addEventListener(kf::TouchEvent::TOUCH, this, &GameHud::onPadTouch);
    addChild(m_pad);

    m_moveBase = texture(m_assets, QStringLiteral("Hud/LeftHand_Controller"));
    m_moveHandle = texture(m_assets, QStringLiteral("Hud/Steer_left"));
    m_aimBase = texture(m_assets, QStringLiteral("Hud/RightHand_Controller"));
    m_aimHandle = texture(m_assets, QStringLiteral("Hud/Steer_right"));
    m_bottomRight = new kf::Joystick(m_moveBase, m_moveHandle);
    m_bottomRight->setRightHand(true);
    m_bottomLeft = new kf::Joystick(m_aimBase, m_aimHandle);
    // The sticks stay at alpha 0 until slideInControls() brings them in.
    for (kf::Joystick* stick : {m_bottomRight.data(), m_bottomLeft.data()}) {
        stick->setAlpha(0);
        addChild(stick);
    }
    // Resting places 50 nearer the corner than the offsets ask for: with both offsets at 120 the
    // centres are at x 1210 and 70, y 650. slideInControls() sets its own start and end points.
    m_bottomRight->setCentre(W + 50 - m_bottomRight->minOffsetX(), H + 50 - m_bottomRight->minOffsetY());
    m_bottomLeft->setCentre(m_bottomLeft->minOffsetX() - 50, H + 50 - m_bottomLeft->minOffsetY());

    m_back = new kf::Button(texture(m_assets, QStringLiteral("Hud/Close_btn")));
    m_back->setName(BACK_BUTTON_NAME);
    // Past the right edge of the 1280 wide stage, where the slide in starts.
    m_back->setPosition(1300, 0);
    m_back->setAlpha(0);
    addChild(m_back);

    // The skins given above suit movement on the right; this sets skins and keys to the side now
    // chosen in GameData.
    switchSticks();
    m_powerUps.clear();
    addEventListener(kf::Button::TRIGGERED, this, &GameHud::onTriggered);
    connect(&kf::KeyboardState::shared(), &kf::KeyboardState::changed, this, &GameHud::followKeys);
}

GameHud::~GameHud() = default;

// Runs on each change of the shared keyboard and goes through all eight keys, not only the one
// that changed. A key held while the HUD refused touches is therefore pressed at the next keyboard
// change after it takes them again.
void GameHud::followKeys() {
    if (isDisposed())
        return;
    const kf::KeyboardState& shared = kf::KeyboardState::shared();
    // Turning off touch on the HUD or on its direct parent also shuts out new key presses.
    const bool takes = touchable() && (!parent() || parent()->touchable());
    auto pass = [&](kf::Joystick* stick, std::initializer_list<int> keys) {
        for (int key : keys) {
            if (!shared.isDown(key))
                m_keys.release(key);
            else if (takes && stick && stick->visible())
                m_keys.press(key);
        }
    };
    // The keys on the movement stick's side of the keyboard move: W A S D while it is on the left,
    // the arrow keys while it is on the right; the others aim.
    const std::initializer_list<int> wasd{Qt::Key_W, Qt::Key_A, Qt::Key_S, Qt::Key_D};
    const std::initializer_list<int> arrows{Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right};
    pass(rightStick(), GameData::isLeftMovement ? wasd : arrows);
    pass(leftStick(), GameData::isLeftMovement ? arrows : wasd);
}

// The two stick objects keep their corners; only skin and key set change roles. rightStick() and
// leftStick() read GameData::isLeftMovement on every call, so whoever changes that flag must call
// this too, or the looks and keys no longer match the roles. Both sticks share m_keys and are told
// apart by their key sets. After finishHide() the sticks are null and nothing happens.
void GameHud::switchSticks() {
    kf::Joystick* move = GameData::isLeftMovement ? m_bottomLeft.data() : m_bottomRight.data();
    kf::Joystick* aim = GameData::isLeftMovement ? m_bottomRight.data() : m_bottomLeft.data();
    const kf::KeySet moveKeys = GameData::isLeftMovement ? kf::KeySet::Wasd : kf::KeySet::Arrows;
    const kf::KeySet aimKeys = GameData::isLeftMovement ? kf::KeySet::Arrows : kf::KeySet::Wasd;
    if (move) {
        move->setSkin(m_moveBase, m_moveHandle);
        move->setKeySet(moveKeys);
        move->setKeyboard(&m_keys);
    }
    if (aim) {
        aim->setSkin(m_aimBase, m_aimHandle);
        aim->setKeySet(aimKeys);
        aim->setKeyboard(&m_keys);
    }
}

// The name stands for a role and not a side: with isLeftMovement set this is the stick in the
// bottom left corner.
kf::Joystick* GameHud::rightStick() const {
    return GameData::isLeftMovement ? m_bottomLeft.data() : m_bottomRight.data();
}

kf::Joystick* GameHud::leftStick() const {
    return GameData::isLeftMovement ? m_bottomRight.data() : m_bottomLeft.data();
}

// Drops all running tweens of the object first, slides included, so two tweens never pull at the
// same alpha. The object is made visible even for a fade to 0 and stays visible, merely
// transparent, when that ends.
void GameHud::fade(kf::DisplayObject* object, double alpha, double seconds, double delay) {
    kf::Juggler::main().removeTweens(object);
    object->setVisible(true);
    kf::Juggler::main().tween(object, seconds, this)->animate("alpha", alpha)->delay(delay);
}

void GameHud::showHud() {
    // The parts that depend on the match type are hidden first; the fades below make those wanted
    // visible again.
    for (kf::DisplayObject* part : std::initializer_list<kf::DisplayObject*>{
             m_trophy, m_leftStand, m_rightStand, m_leftMark, m_rightMark, m_timer, m_score})
        part->setVisible(false);
    m_leftBar->setPlayerBarType();
    m_rightBar->setPlayerBarType();
    // Aligned anew after the bar's type is set, so that the right edge stays at RightBarEnd
    // whatever the width is now.
    m_rightBar->setX(RightBarEnd - m_rightBar->width());

    auto fadeIn = [this](std::initializer_list<kf::DisplayObject*> parts) {
        for (kf::DisplayObject* part : parts) {
            part->setAlpha(0);
            fade(part, 1, 0.5);
        }
    };
    const qint32 type = GameData::CURRENT_MATCH_TYPE;
    QString view;
    switch (type) {
    case CoinCollection:
        fadeIn({m_leftBar, m_rightBar, m_timer});
        view = QStringLiteral("viewGameCoinsSection");
        break;
    case CaptureTheTrophy:
        // The trophy is not in this list because updateHud() places and fades it according to who
        // holds it.
        fadeIn({m_leftStand, m_rightStand, m_leftMark, m_rightMark, m_leftBar, m_rightBar});
        view = QStringLiteral("viewGameTrophySection");
        break;
    case Practice:
    case Infiltration:
        // Both single-player kinds show one player bar; only infiltration adds the clock.
        fadeIn(type == Infiltration ? std::initializer_list<kf::DisplayObject*>{m_leftBar, m_timer}
                                    : std::initializer_list<kf::DisplayObject*>{m_leftBar});
        m_rightBar->setVisible(false);
        view = QStringLiteral("viewSinglePlayerSection");
        break;
    case OneOnOne:
        fadeIn({m_leftBar, m_rightBar, m_score});
        view = QStringLiteral("viewGameOneOnOneSection");
        break;
    default:
        log(this, QStringLiteral("no HUD parts for match type"), type);
        break;
    }
    if (type == CoinCollection || type == Infiltration)
        addEventListener(GamePlayEvent::TIME_OVER, this, &GameHud::onTimeOver);
    if (!view.isEmpty() && HudLinks::trackPageView)
        HudLinks::trackPageView(view);

    // Must follow the fades above: in a trophy match it replaces the marks' fades with its own.
    // The other way round, both marks would end at full alpha even while a player holds the
    // trophy.
    updateHud();
    fade(m_blue, 1, 0.5);
    slideInControls();
}

// Puts each shown stick beyond its corner and slides it in after 0.8 seconds, when the 0.5 second
// fades of the bars are over. The sticks must still exist, so this has to run before finishHide().
void GameHud::slideInControls() {
    auto slide = [this](kf::Joystick* stick, QPointF from, QPointF to, double alpha) {
        stick->setPosition(from.x(), from.y());
        stick->setVisible(true);
        kf::Juggler::main()
            .tween(stick, 0.5, this)
            ->animate("x", to.x())
            ->animate("y", to.y())
            ->animate("alpha", alpha)
            ->delay(0.8)
            ->ease(kf::Ease::StrongOut);
    };
    kf::Joystick* left = m_bottomLeft;
    kf::Joystick* right = m_bottomRight;
    // A left stick 200 wide and high starts at (-220, 940), wholly off the stage. With offsets of
    // 120 it comes to rest at (125, 605), and the right one at (1160, 605).
    const QPointF leftFrom(-left->width() - 20, H + left->height() + 20);
    const QPointF leftTo(left->minOffsetX() + 5, H + 5 - left->minOffsetY());
    const QPointF rightFrom(W + right->width() + 20, H + right->height() + 20);
    const QPointF rightTo(W - right->minOffsetX(), H + 5 - right->minOffsetY());
    // When tapping shoots, the pad takes over aiming, so only the movement stick slides in. The
    // end alpha goes with the corner and not the role: 0.5 on the left, 1 on the right.
    if (GameData::isTapShooting) {
        if (GameData::isLeftMovement) {
            slide(left, leftFrom, leftTo, 0.5);
            right->setVisible(false);
        } else {
            slide(right, rightFrom, rightTo, 1.0);
            left->setVisible(false);
        }
        m_pad->setVisible(true);
        kf::Juggler::main().tween(m_pad, 0.5, this)->animate("alpha", 1)->delay(0.8);
    } else {
        slide(left, leftFrom, leftTo, 0.5);
        slide(right, rightFrom, rightTo, 1.0);
    }
    m_back->setPosition(1300, 0);
    // Ends at 1218, just right of RightBarEnd at 1212.
    kf::Juggler::main()
        .tween(m_back, 0.5, this)
        ->animate("x", 1218)
        ->animate("alpha", 0.8)
        ->delay(0.8)
        ->ease(kf::Ease::StrongOut);
}

// Works once: m_hiding is never cleared, and after finishHide() the controls are null.
void GameHud::hideHud() {
    if (m_hiding || !m_back || !m_bottomLeft || !m_bottomRight)
        return;
    m_hiding = true;
    auto& juggler = kf::Juggler::main();
    for (kf::DisplayObject* part :
         std::initializer_list<kf::DisplayObject*>{m_leftBar, m_rightBar, m_blue, m_red}) {
        juggler.removeTweens(part);
        juggler.tween(part, 0.3, this)->animate("alpha", 0);
    }
    // The slide in may still be waiting or running, for instance when the HUD is left within the
    // first second; without this it would pull the button back in.
    juggler.removeTweens(m_back);
    juggler.tween(m_back, 0.3, this)->animate("x", 1300)->animate("alpha", 0)->ease(kf::Ease::StrongIn);
    kf::Joystick* left = m_bottomLeft;
    kf::Joystick* right = m_bottomRight;
    juggler.removeTweens(left);
    juggler.tween(left, 0.3, this)
        ->animate("x", -left->width() - 20)
        ->animate("y", H + left->height() + 20)
        ->animate("alpha", 0)
        ->ease(kf::Ease::StrongIn);
    // The tweens here all last 0.3 seconds, so the one started last can stand for the end of them
    // all.
    kf::Tween* last = nullptr;
    if (GameData::isTapShooting) {
        juggler.removeTweens(m_pad);
        last = juggler.tween(m_pad, 0.3, this)->animate("alpha", 0)->ease(kf::Ease::StrongIn);
    } else {
        juggler.removeTweens(right);
        last = juggler.tween(right, 0.3, this)
                   ->animate("x", W + right->width() + 20)
                   ->animate("y", H + right->height() + 20)
                   ->animate("alpha", 0)
                   ->ease(kf::Ease::StrongIn);
    }
    // The controls are removed only after the tweens, which still move them until then.
    last->onComplete([this] { finishHide(); });
}

// Ends the HUD's control of the game: marks the game as left, disposes of the controls and, in the
// single-player state, asks for the menu.
void GameHud::finishHide() {
    GameData::iLeftTheGame = true;
    // Each pointer is checked because an object may have been destroyed while the tweens ran.
    for (kf::DisplayObject* part :
         std::initializer_list<kf::DisplayObject*>{m_back.data(), m_bottomLeft.data(), m_bottomRight.data()})
        if (part)
            part->removeFromParent(true);
    // A QPointer clears itself only when its object is destroyed. Setting null here makes the
    // accessors report the removal at once.
    m_back = nullptr;
    m_bottomLeft = nullptr;
    m_bottomRight = nullptr;
    // No touch end may arrive any more, so the pad is released by hand.
    m_padTouched = false;
    removeEventListener(kf::Button::TRIGGERED, this, &GameHud::onTriggered);
    if (HudLinks::uiState() == UIStates::SINGLEPLAYER_SECTION_STATE && HudLinks::enterUIState)
        HudLinks::enterUIState(UIStates::MENU_SECTION_STATE);
}

// Rewrites both bars from GameData, with coins as "3/10" for 3 of 10. In a trophy match it also
// sets trophy, marks and exits, in a one-on-one match the score. It may be called at any time, as
// each fade replaces the one before.
void GameHud::updateHud() {
    const QString total = QString::number(GameData::totalCoins);
    const QString mine = QString::number(GameData::myCoins) + QLatin1Char('/') + total;
    const QString theirs = QString::number(GameData::oppCoins) + QLatin1Char('/') + total;
    const QString myName = GameData::playerProfile ? GameData::playerProfile->displayName() : QString();
    m_leftBar->updateData(myName, mine);
    m_rightBar->updateData(GameData::oppDisplayName, theirs);

    if (GameData::CURRENT_MATCH_TYPE == CaptureTheTrophy) {
        // Player 2 owns the second exit; any other player number is treated as player 1.
        const quint32 own = GameData::I_AM_PLAYER == 2 ? GameData::indexOfExit2 : GameData::indexOfExit1;
        const quint32 other = GameData::I_AM_PLAYER == 2 ? GameData::indexOfExit1 : GameData::indexOfExit2;
        // Both hooks and both pickups are needed; if one is lacking, neither exit is touched.
        const bool exitsFound = HudLinks::hasPickup && HudLinks::setPickupVisible &&
                                HudLinks::hasPickup(own) && HudLinks::hasPickup(other);
        auto showExits = [&](bool ownShown, bool otherShown) {
            if (!exitsFound)
                return;
            HudLinks::setPickupVisible(own, ownShown);
            HudLinks::setPickupVisible(other, otherShown);
        };
        if (GameData::iHaveTrophy || GameData::oppHaveTrophy) {
            const QPointF spot = GameData::iHaveTrophy ? LeftTrophySpot : RightTrophySpot;
            m_trophy->setPosition(spot.x(), spot.y());
            fade(m_trophy, 1, 0.3);
            fade(m_leftMark, GameData::iHaveTrophy ? 0 : 1, GameData::iHaveTrophy ? 0.1 : 0.3);
            fade(m_rightMark, GameData::iHaveTrophy ? 1 : 0, GameData::iHaveTrophy ? 0.3 : 0.1);
            showExits(GameData::iHaveTrophy, !GameData::iHaveTrophy);
        } else {
            // Nobody holds the trophy: both stands carry a mark and both exits are hidden.
            fade(m_trophy, 0, 0.3);
            fade(m_leftMark, 1, 0.3);
            fade(m_rightMark, 1, 0.3);
            showExits(false, false);
        }
    } else if (GameData::CURRENT_MATCH_TYPE == OneOnOne) {
        m_score->updateScore();
    }
}

// Adds a bar at the bottom of the stack and moves the older ones up. With bars 60 high, the new
// one starts below the stage at y 790 and slides to 690, the one before it to 630, the next to
// 570. A kind without an icon is logged and shows nothing.
void GameHud::showPowerup(const QString& kind, qint32 retentionTime) {
    if (PowerUpBar::iconName(kind).isEmpty()) {
        log(this, QStringLiteral("no power-up bar of kind"), kind);
        return;
    }
    auto* bar = new PowerUpBar(m_assets, kind, retentionTime);
    // The pivot is in the middle, so the y values below are those of the bar's centre.
    bar->setPivot(bar->width() / 2, bar->height() / 2);
    bar->addEventListener(PowerUpBar::COMPLETE, this, &GameHud::onPowerUpComplete);
    addChild(bar);
    // The front of the list is the bottom of the stack, since the index gives the height.
    m_powerUps.prepend(bar);
    bar->setId(m_nextPowerUpId++);
    const double h = bar->height();
    bar->setPosition(W / 2, H + h + 10);
    for (int i = 0; i < m_powerUps.size(); ++i) {
        PowerUpBar* each = m_powerUps.at(i);
        // Older bars may still be sliding to their former place; only the new target may remain.
        kf::Juggler::main().removeTweens(each);
        kf::Juggler::main()
            .tween(each, 0.2, this)
            ->animate("y", H - (h * i + h / 2))
            ->ease(kf::Ease::StrongOut);
    }
}

// Removes one bar, the newest of this kind; older ones of the same kind stay.
void GameHud::hidePowerUp(const QString& kind) {
    for (PowerUpBar* bar : std::as_const(m_powerUps)) {
        if (bar->powerUpType() == kind) {
            removePowerUp(bar);
            // Must return at once, because removePowerUp() has just changed the list this loop
            // runs over.
            return;
        }
    }
}

void GameHud::onPowerUpComplete(kf::Event& event) {
    if (auto* bar = dynamic_cast<PowerUpBar*>(event.target()))
        removePowerUp(bar);
}

// Used both for a bar that has run out and for one hidden by its kind. Taking it out of the list
// is also the guard: a bar no longer listed is not disposed of twice. The remaining bars keep
// their places until showPowerup() stacks them anew.
void GameHud::removePowerUp(PowerUpBar* bar) {
    if (!m_powerUps.removeOne(bar))
        return;
    bar->removeEventListener(PowerUpBar::COMPLETE, this, &GameHud::onPowerUpComplete);
    bar->removeFromParent(true);
}

void GameHud::setTimerAndStart(quint32 total) {
    m_timer->setTotalTime(total);
    m_timer->startTimer();
}

void GameHud::pauseTimer() {
    m_timer->pauseTimer();
}

void GameHud::resumeTimer() {
    m_timer->resumeTimer();
}

quint32 GameHud::getGameTime() const {
    return m_timer->getCurrentGameTime();
}

void GameHud::onTimeOver(GamePlayEvent& event) {
    // The event bubbles, so one from another source could arrive here too; only the HUD's own
    // clock counts.
    if (event.target() != m_timer)
        return;
    // In a coin match the listener is set as well, but nothing is sent from here. The flag limits
    // "complete" to one for the life of the HUD.
    if (GameData::CURRENT_MATCH_TYPE == Infiltration && !m_levelTimeOverSent) {
        m_levelTimeOverSent = true;
        dispatchEventWith(COMPLETE);
    }
}

// Swaps the blue tint for a red flash: red rises until 0.2 seconds, holds until 0.3 and is gone at
// 0.4, when blue starts its return, full again at 0.6. A new alert during an old one starts this
// course afresh.
void GameHud::redAlert() {
    auto& juggler = kf::Juggler::main();
    juggler.removeTweens(m_blue);
    juggler.removeTweens(m_red);
    m_blue->setAlpha(0);
    juggler.tween(m_red, 0.2, this)->animate("alpha", 1);
    juggler.tween(m_red, 0.1, this)->animate("alpha", 0)->delay(0.3);
    juggler.tween(m_blue, 0.2, this)->animate("alpha", 1)->delay(0.4);
}

void GameHud::freezeAlert(qint32 duration) {
    auto& juggler = kf::Juggler::main();
    // In seconds; a negative duration counts as 0.
    const double t = std::max(0, duration);
    juggler.removeTweens(m_blue);
    juggler.removeTweens(m_freeze);
    // A new freeze cancels the end of the previous one, which would otherwise cut it short.
    if (m_freezeEnd)
        juggler.remove(m_freezeEnd);
    m_blue->setAlpha(0);
    juggler.tween(m_freeze, 0.2, this)->animate("alpha", 1);
    // Pulses between full and 0.3, each pass a tenth of the duration. For 10 seconds the 11 passes
    // of 1 second after a 0.3 delay would last 11.3, so the pulse never stops before the delayed
    // call ends it at 10.
    juggler.tween(m_freeze, t / 10, this)->animate("alpha", 0.3)->delay(0.3)->reverse(true)->repeatCount(11);
    m_freezeEnd = juggler.delayedCall(
        t,
        [this] {
            auto& j = kf::Juggler::main();
            // The pulse is still running at this point and would fight the fade out.
            j.removeTweens(m_freeze);
            j.tween(m_freeze, 0.2, this)->animate("alpha", 0);
            j.removeTweens(m_blue);
            j.tween(m_blue, 0.2, this)->animate("alpha", 1);
        },
        this);
}

// The result refers to m_direction, so a caller that keeps it must copy it before the next call.
// Without a tank the last direction is returned unchanged.
const QPointF& GameHud::getShootingDirection(const kf::DisplayObject* tank) {
    if (!tank)
        return m_direction;
    const QPointF local(tank->x(), tank->y());
    // The touch is in global coordinates, so the tank's place is converted from its parent's space
    // before the two are compared.
    const QPointF at = tank->parent() ? tank->parent()->localToGlobal(local) : local;
    // Screen y grows downwards, so the y difference is taken the other way round for the angle;
    // the quarter turn then lets sine give x and cosine give y. A touch 100 straight below the
    // tank gives atan2(-100, 0) = -90 degrees, theta 0 and the direction (0, 1).
    const double theta = std::atan2(at.y() - m_shootPoint.y(), m_shootPoint.x() - at.x()) + M_PI / 2;
    m_direction = QPointF(std::sin(theta), std::cos(theta));
    return m_direction;
}

// The touch point outlives the touch: after the finger lifts, getShootingDirection() still aims at
// the last place. The phases are tested one by one, with the end last, so it decides m_padTouched.
void GameHud::onPadTouch(kf::TouchEvent& event) {
    if (auto t = event.getTouch(m_pad, kf::TouchPhase::Began)) {
        m_padTouched = true;
        m_shootPoint = t->globalPosition;
    }
    if (auto t = event.getTouch(m_pad, kf::TouchPhase::Moved))
        m_shootPoint = t->globalPosition;
    if (auto t = event.getTouch(m_pad, kf::TouchPhase::Ended)) {
        m_shootPoint = t->globalPosition;
        m_padTouched = false;
    }
}

void GameHud::onTriggered(kf::Event& event) {
    auto* button = dynamic_cast<kf::DisplayObject*>(event.target());
    // Other buttons' presses can reach this listener too, so the back button is known by its name.
    if (!button || button->name() != BACK_BUTTON_NAME || m_backUsed)
        return;
    m_backUsed = true;
    const QString state = HudLinks::uiState();
    // The single-player way goes through the hiding animation, and finishHide() then sets the flag
    // and asks for the menu. In a multiplayer match the flag is set at once and the root is told,
    // while the HUD stays up.
    if (state == UIStates::SINGLEPLAYER_SECTION_STATE) {
        hideHud();
    } else if (state == UIStates::GAME_STATE) {
        GameData::iLeftTheGame = true;
        if (Root* root = Root::root())
            root->dispatchEvent(m_leftEvent);
    }
}
