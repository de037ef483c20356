/*
 * Builds a bot from layered pictures, gives it a solid body and a radar sensor in the map's space,
 * and handles its aiming, firing, damage, freezing and removal. The order is the one in
 * fromRecord: construct, set tankPos, create the bodies, then place the bot. After that updateTank
 * steps the state machine, shoot fires while the range flag is set, and getHit switches to the
 * demolish state when health runs out. Tweens and timers that call back into the bot are owned by
 * it, so its destructor can drop them together.
 */
#include "game/objects/enemybot/BasicEnemyBot.h"
#include "game/utils/Pictures.h"
#include "game/objects/enemybot/PatrollingEnemyBot.h"

#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/physics/Body.h"
#include "engine/physics/Space.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/managers/BulletManager.h"
#include "game/objects/enemybot/EnemyDemolishState.h"
#include "game/objects/enemybot/EnemyStandNSeekState.h"
#include "game/objects/enemybot/EnemyStates.h"
#include "game/objects/map/GameMap.h"
#include "game/utils/Log.h"
#include "game/utils/NumberConversion.h"
#include "game/utils/ProgressBar.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double GlowInSeconds = 0.5;
constexpr double GlowOutSeconds = 0.3;
constexpr double DisappearSeconds = 0.5;
constexpr double BaseFps = 25;
constexpr double SkullFps = 1;
constexpr double FreezeFps = 15;

kf::Texture texture(kf::AssetManager* store, const QString& name) {
    return Pictures::texture(store, name);
}

struct KindLook {
    QString basePrefix;
    QPointF basePivot;
    QString gun;
    QPointF gunPivot;
};

// A type other than "enemy_1" gets the fixed look, including that of the default record used when
// the constructor receives no data.
KindLook lookOf(const QString& type) {
    if (type == QLatin1String("enemy_1"))
        return {QStringLiteral("bots/Dumb_base/Dumb_base_000"), QPointF(26, 31), QStringLiteral("bots/Dumb_gun"),
                QPointF(20, 7)};
    return {QStringLiteral("bots/fixed_base/fixed_base_000"), QPointF(31, 31), QStringLiteral("bots/fixed_gun"),
            QPointF(20, 17)};
}
} // namespace

// A null record is replaced by a default one, so the other methods read m_data without checking
// it.
BasicEnemyBot::BasicEnemyBot(std::shared_ptr<BasicEnemyBotData> data, QObject* parent)
    : kf::Sprite(parent), m_data(data ? std::move(data) : std::make_shared<BasicEnemyBotData>()),
      m_assets(Root::currentAssets()) {
    m_health = m_data->health;
    buildParts();
    // The qualified call runs this class's version whatever a derived class defines, so a derived
    // bot has to register its further states itself.
    BasicEnemyBot::initTankStates();
}

BasicEnemyBot::~BasicEnemyBot() {
    // Recoil, fade and freeze entries point at this bot or its parts and must leave the shared
    // juggler before those are destroyed.
    kf::Juggler::main().removeByOwner(this);
    removeBodies();
}

BasicEnemyBot* BasicEnemyBot::fromBody(kf::Body& body) {
    // Other bodies carry other user data, so the lookup can fail at either step: no MapBot pointer
    // on the body, or a MapBot that is not of this class.
    MapBot** bot = body.userDataAs<MapBot*>();
    return bot ? dynamic_cast<BasicEnemyBot*>(*bot) : nullptr;
}

kf::AssetManager* BasicEnemyBot::assets() const {
    return m_assets;
}

GameMap* BasicEnemyBot::map() const {
    return m_map;
}

kf::MovieClip* BasicEnemyBot::freezeClip() const {
    return m_freezeClip;
}

kf::MovieClip* BasicEnemyBot::makeClip(const QString& prefix, double fps, bool loop) {
    auto* clip = new kf::MovieClip(m_assets ? m_assets->getTextures(prefix) : QVector<kf::Texture>(), fps);
    clip->setLoop(loop);
    clip->setTouchable(false);
    clip->play();
    // The clip is registered as its own owner, so removeByOwner on the bot does not stop it.
    kf::Juggler::main().add(clip, clip);
    return clip;
}

// Children are drawn in the order they are added: the glow lies beneath the base, then come gun
// and skull, and the health bar is on top.
void BasicEnemyBot::buildParts() {
    const KindLook look = lookOf(m_data->type);

    m_glow = new kf::Image(texture(m_assets, QStringLiteral("anims/vehicle/RedGlow")));
    m_glow->setPivot(m_glow->width() / 2, m_glow->height() / 2);
    m_glow->setTouchable(false);
    m_glow->setAlpha(0);
    m_glow->setVisible(false);
    addChild(m_glow);

    m_base = makeClip(look.basePrefix, BaseFps, true);
    m_base->setPivot(look.basePivot.x(), look.basePivot.y());
    addChild(m_base);

    m_turret = new kf::Image(texture(m_assets, look.gun));
    m_turret->setPivot(look.gunPivot.x(), look.gunPivot.y());
    m_turret->setTouchable(false);
    addChild(m_turret);
    // Recoil slides both the gun and the skull back to this point.
    m_turretHome = QPointF(m_turret->x(), m_turret->y());

    m_skull = makeClip(QStringLiteral("bots/skull/skull_000"), SkullFps, true);
    m_skull->setPivot(m_skull->width() / 2, m_skull->height() / 2);
    addChild(m_skull);

    m_healthBar = new ProgressBar(texture(m_assets, QStringLiteral("anims/LifeBar/Health_base")),
                                  texture(m_assets, QStringLiteral("anims/LifeBar/Health_fill")));
    m_healthBar->setPivot(m_healthBar->width() / 2, m_healthBar->height() / 2);
    m_healthBar->setY(-HEALTH_BAR_RISE);
    m_healthBar->setTouchable(false);
    m_healthBar->setMinimum(0);
    m_healthBar->setMaximum(toInt32(m_data->health));
    m_healthBar->setFillYOffset(2);
    m_healthBar->setBaseMaskRect(
        QRectF(0, 0, m_healthBar->fillImg()->width(), m_healthBar->baseImg()->height() + 5));
    m_healthBar->setValue(m_data->health);
    addChild(m_healthBar);
}

void BasicEnemyBot::initTankStates() {
    m_standNSeekState = std::make_unique<EnemyStandNSeekState>(this);
    m_demolishState = std::make_unique<EnemyDemolishState>(this);
    m_states.addState(EnemyStates::STAND_AND_SEEK_STATE, m_standNSeekState.get());
    m_states.addState(EnemyStates::DEMOLISH_STATE, m_demolishState.get(),
                      {EnemyStates::STAND_AND_SEEK_STATE, EnemyStates::WANDER_STATE});
}

void BasicEnemyBot::setNativeState() {
    m_states.setState(EnemyStates::STAND_AND_SEEK_STATE);
}

// Needs tankPos to be set, because both bodies are created there. A second call returns early, so
// the bodies are made once. Without a space it returns before m_map is stored, and map() stays as
// it was.
void BasicEnemyBot::initTankMechanics(GameMap& map) {
    kf::Space* space = map.space();
    if (!space || m_body)
        return;
    m_map = &map;
    const QPointF at(tankPos.m_x, tankPos.m_y);
    // fromBody reads the user data back as a MapBot pointer, so it is stored under that type and
    // not as a BasicEnemyBot pointer.
    MapBot* self = this;

    // The radar is a body of its own, a sensor that detects without pushing. Nothing ties it to
    // the solid body, so setPosition has to move both.
    m_radar = space->createBody(kf::Body::Kind::Kinematic, at);
    m_radar->addShape(kf::Shape::circle(m_data->damageRadius).setSensor(true).setFilter(RADAR_GROUP, RADAR_MASK));
    m_radar->addInteractionType(map.enemyRadarType);
    m_radar->setUserData(self);

    const bool patrolling = m_data->type == QLatin1String("enemy_1");
    // The patrolling kind has to move and is dynamic, while other bots are static and stay where
    // they are put.
    m_body = space->createBody(patrolling ? kf::Body::Kind::Dynamic : kf::Body::Kind::Static, at);
    // The radius is half the width of the collision area and its height plays no part: a width of
    // 60 gives a circle of radius 30.
    m_body->addShape(
        kf::Shape::circle(m_data->collisionArea.width() / 2).setElasticity(1).setFilter(BODY_GROUP, BODY_MASK));
    m_body->addInteractionType(map.enemyCollisionType);
    m_body->setUserData(self);
}

// May run twice, from demolish and again from the destructor. The pointers are cleared at the end,
// so the second run finds nothing to remove.
void BasicEnemyBot::removeBodies() {
    if (m_map && m_map->space()) {
        kf::Space* space = m_map->space();
        for (kf::Body* body : {m_body, m_radar})
            if (body && space->contains(body))
                space->removeBody(body);
    }
    m_body = nullptr;
    m_radar = nullptr;
}

void BasicEnemyBot::updateTank() {
    // Each call advances the states by the same 0.06, whatever time has really passed, so their
    // pace follows how often this is called.
    m_states.update(0.06);
}

// Turns the gun on every call that passes the guard, but fires only on some of them. The counter
// moves on just for those calls, so it stands still while the target is out of range.
void BasicEnemyBot::shoot(BulletManager* bulletManager, double tankX, double tankY) {
    if (isDisposed() || !m_enemyInRange || m_states.current == EnemyStates::DEMOLISH_STATE)
        return;
    const double dx = tankX - x();
    const double dy = tankY - y();
    const double theta = std::atan2(dy, dx);
    moveTurretTo(theta);

    // The rate is in shots per 60 calls. A rate of 4 gives a period of 15, so shots fall at counts
    // 0, 15, 30 and 45.
    const double period = 60.0 / m_data->rateOfFire;
    if (std::fmod(double(m_shootingCounter), period) == 0) {
        Vector2d velocity(dx, dy);
        // The offset is reduced to length 1 and then scaled, so distance does not affect speed.
        // For an offset of (30, 40) and a speed of 500, the unit vector (0.6, 0.8) becomes (300,
        // 400).
        velocity.UnitTo().MulScalarTo(m_data->bulletSpeed);
        // The shot starts MUZZLE_GAP beyond the bot's own collision circle, on the line to the
        // target.
        const double r = m_data->collisionArea.width() / 2 + MUZZLE_GAP;
        if (bulletManager)
            bulletManager->addBotBullet(x() + std::cos(theta) * r, y() + std::sin(theta) * r, velocity.m_x,
                                        velocity.m_y, m_data->damageCapacity);

        // Recoil: the gun and the skull jump back from the shot and slide home.
        Vector2d back(dx, dy);
        // The map direction can serve as an offset inside the container because aiming turns the
        // base and gun pictures, not the container.
        back.UnitTo().MulScalarTo(-RECOIL);
        for (kf::DisplayObject* part : {static_cast<kf::DisplayObject*>(m_turret),
                                        static_cast<kf::DisplayObject*>(m_skull)}) {
            // A slide from the previous shot may still be running and would pull the part against
            // the new one.
            kf::Juggler::main().removeTweens(part);
            part->setPosition(back.m_x, back.m_y);
            kf::Juggler::main()
                .tween(part, RECOIL_SECONDS, this)
                ->animate("x", m_turretHome.x())
                ->animate("y", m_turretHome.y());
        }
    }
    m_shootingCounter += 1;
    // After the wrap the next call that passes the guard fires whatever the period, since the
    // remainder of 0 is 0.
    if (m_shootingCounter >= SHOOTING_COUNTER_WRAP)
        m_shootingCounter = 0;
}

// Returns true when the bot is out of health, also for hits that land after it has already been
// beaten. Those return before the state change, so demolition is requested once.
bool BasicEnemyBot::getHit(double damage) {
    if (m_health <= 0)
        return true;
    m_health -= toInt32(damage);
    log(this, "Health", m_health);
    m_healthBar->setValue(m_health);
    if (m_health <= 0) {
        // Set to 0 before the state change, so the demolish state does not meet a negative health.
        m_health = 0;
        m_states.setState(EnemyStates::DEMOLISH_STATE);
        return true;
    }
    return false;
}

void BasicEnemyBot::demolish() {
    log(this, "Demolished");
    // The bodies go first, so the space holds none that point to this bot once it is disposed.
    removeBodies();
    removeFromParent(true);
    // A bot that was never on the display list is disposed all the same.
    if (!isDisposed())
        dispose();
}

void BasicEnemyBot::setPosition(double x, double y) {
    const QPointF at(x, y);
    if (m_body)
        m_body->setPosition(at);
    if (m_radar)
        m_radar->setPosition(at);
    // The sprite takes its place from the solid body when there is one, which keeps picture and
    // physics together. Before initTankMechanics only the sprite moves.
    const QPointF shown = m_body ? m_body->position() : at;
    kf::Sprite::setPosition(shown.x(), shown.y());
}

void BasicEnemyBot::moveTankTo(double angle) {
    m_base->setRotation(angle);
}

void BasicEnemyBot::moveTurretTo(double angle) {
    m_turret->setRotation(angle == 0 ? -std::numbers::pi / 2 : angle);
}

double BasicEnemyBot::getTurretAngle() const {
    return m_turret->rotation();
}

void BasicEnemyBot::disappear(bool instantly) {
    // The glow is not in this list; its alpha is driven by setEnemyInRange.
    for (kf::DisplayObject* part : {static_cast<kf::DisplayObject*>(m_base), static_cast<kf::DisplayObject*>(m_turret),
                                    static_cast<kf::DisplayObject*>(m_skull),
                                    static_cast<kf::DisplayObject*>(m_healthBar)}) {
        if (instantly)
            part->setAlpha(0);
        else
            kf::Juggler::main().tween(part, DisappearSeconds, this)->animate("alpha", 0);
    }
}

void BasicEnemyBot::setEnemyInRange(bool inRange) {
    if (isDisposed())
        return;
    m_enemyInRange = inRange;
    // A fade-out still under way must go first, or its completion would hide the glow just after
    // it was shown again.
    kf::Juggler::main().removeTweens(m_glow);
    if (inRange) {
        m_glow->setVisible(true);
        kf::Juggler::main().tween(m_glow, GlowInSeconds, this)->animate("alpha", 1);
    } else {
        kf::Juggler::main()
            .tween(m_glow, GlowOutSeconds, this)
            ->animate("alpha", 0)
            ->onComplete([glow = m_glow] { glow->setVisible(false); });
    }
}

void BasicEnemyBot::setIsFreezed(bool freezed) {
    m_freezed = freezed;
    // Freezing a bot that is already frozen drops the old countdown and starts a full new one,
    // while the existing clip is kept.
    if (m_freezeCall) {
        kf::Juggler::main().remove(m_freezeCall);
        m_freezeCall = nullptr;
    }
    if (!freezed) {
        m_maxVelocity = MAX_VELOCITY;
        if (m_freezeClip) {
            kf::Juggler::main().remove(m_freezeClip);
            m_freezeClip->removeFromParent(true);
            m_freezeClip = nullptr;
        }
        return;
    }
    m_maxVelocity = FROZEN_VELOCITY;
    if (!m_freezeClip) {
        m_freezeClip = makeClip(QStringLiteral("anims/vehicle/Freeze/Freeze_000"), FreezeFps, true);
        m_freezeClip->setPivot(m_freezeClip->width() / 2, m_freezeClip->height() / 2);
    }
    addChild(m_freezeClip);
    m_freezeCall = kf::Juggler::main().delayedCall(
        FREEZE_TICK_SECONDS,
        [this] {
            kf::DelayedCall* call = m_freezeCall;
            if (!call)
                return;
            // The call repeats every FREEZE_TICK_SECONDS and the tick that reaches the repeat
            // count thaws the bot, so the freeze lasts FREEZE_TICKS times that interval.
            const bool done = call->callCount() >= call->repeatCount();
            log(this, "Freeze tick", call->currentTime(), done);
            if (done)
                setIsFreezed(false);
        },
        this, FREEZE_TICKS);
}

// Returns nullptr for a missing record, an unknown type, or an "enemy_1" record that is not a
// PatrollingBotData. The bot is made without a parent, so the caller has to take it over.
BasicEnemyBot* BasicEnemyBot::fromRecord(const std::shared_ptr<BasicEnemyBotData>& record, GameMap& map) {
    if (!record)
        return nullptr;
    BasicEnemyBot* bot = nullptr;
    if (record->type == QLatin1String("enemy_0")) {
        bot = new BasicEnemyBot(record);
    } else if (record->type == QLatin1String("enemy_1")) {
        auto patrol = std::dynamic_pointer_cast<PatrollingBotData>(record);
        if (!patrol)
            return nullptr;
        bot = new PatrollingEnemyBot(patrol);
    } else {
        return nullptr;
    }
    // Set before initTankMechanics, which reads tankPos to create the bodies. The setPosition call
    // afterwards brings the sprite to the same place.
    bot->tankPos = Vector2d(record->pos.x(), record->pos.y());
    bot->initTankMechanics(map);
    bot->setPosition(record->pos.x(), record->pos.y());
    return bot;
}
