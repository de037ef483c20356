/*
 * Fires, moves and retires the bullets of a match, drawing them from one fixed pool. Own shots go
 * into m_mine, while opponents' and bots' shots go into m_others; updateBullets fires when the
 * controls and the tank allow it and then steps both lists. An own shot is prepared, aimed, placed
 * at the muzzle, launched and then announced by an event, with m_direction, m_start and m_force as
 * shared scratch values, so the order of these steps matters. Shots from elsewhere arrive with
 * position and velocity and raise no event.
 */
#include "game/managers/BulletManager.h"

#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/display/DisplayObject.h"
#include "engine/physics/Body.h"
#include "engine/physics/Space.h"
#include "game/core/Root.h"
#include "game/data/BulletData.h"
#include "game/data/GameData.h"
#include "game/data/TankStates.h"
#include "game/events/GameEvent.h"
#include "game/objects/bullets/Bullet.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/utils/Log.h"
#include "game/utils/NumberConversion.h"
#include "game/utils/math/MathUtils.h"

#include <cmath>
#include <numbers>

BulletManager::BulletManager(kf::Space& space, kf::InteractionType bulletCollisionType,
                             kf::InteractionType botBulletType, kf::DisplayObject* container,
                             GameHud* gameHud, Tank* tank, QObject* parent)
    : QObject(parent), m_space(space), m_bulletType(bulletCollisionType), m_botBulletType(botBulletType),
      m_container(container), m_tank(tank), m_hudControls(gameHud), m_controls(&m_hudControls) {
    m_pool = std::make_unique<DisplayObjectPool>([] { return new Bullet(); }, BulletData::POOL_SIZE);
    // Each pooled bullet gets its body once, up front; later shots only add that body to the space
    // and take it out again.
    for (kf::DisplayObject* object : m_pool->all())
        static_cast<Bullet*>(object)->attachBody(m_space);
    m_mine.reserve(BulletData::POOL_SIZE);
    m_others.reserve(BulletData::POOL_SIZE);
    // Remembered so that despose removes the listener from the same object it was added to.
    m_triggerSource = Root::root();
    if (m_triggerSource)
        m_triggerSource->addEventListener(GameEvent::UPGRADE_TRIGGERED, this,
                                          &BulletManager::onUpgradeTriggered);
}

// The map is dereferenced at once and must not be null.
BulletManager::BulletManager(GameMap* map, kf::DisplayObject* container, GameHud* gameHud, Tank* tank,
                             QObject* parent)
    : BulletManager(*map->space(), map->bulletCollisionType, map->botBulletType, container, gameHud, tank,
                    parent) {}

BulletManager::~BulletManager() {
    despose();
}

// Null switches back to the HUD's controls, so m_controls always points at something usable.
void BulletManager::setControls(TankControls* controls) {
    m_controls = controls ? controls : &m_hudControls;
}

bool BulletManager::aimHeld() const {
    return GameData::isTapShooting ? m_controls->isShootPadTouched() : m_controls->isAimTouched();
}

void BulletManager::updateBullets(double elapsedTime) {
    // The cooldown and the on-screen limit are tested once per volley. The first addMyBullet
    // closes the cooldown, but the two side shots of weapon 2 do not ask again and still go out.
    if (m_tank && m_pool && aimHeld() && m_tank->isAbleToShoot() &&
        m_tank->tankStates().current != TankStates::DEMOLISH_STATE &&
        quint32(m_mine.size()) <= BulletData::bulletsOnScreen) {
        addMyBullet(0);
        if (m_tank->primaryWeaponID == 2) {
            addMyBullet(-BulletData::THREE_SHOT_SPREAD);
            addMyBullet(BulletData::THREE_SHOT_SPREAD);
        }
    }
    stepList(m_mine, elapsedTime);
    stepList(m_others, elapsedTime);
}

void BulletManager::stepList(QVector<Bullet*>& list, double elapsedTime) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        Bullet* bullet = list[i];
        if (!bullet->readyToDispose()) {
            bullet->update(elapsedTime);
            continue;
        }
        // The bullet leaves the space, the list and the display before it returns to the pool,
        // because from then on takeBullet may hand it out again.
        bullet->removeFromSpace(m_space);
        list.remove(i);
        bullet->removeFromParent();
        if (m_pool)
            m_pool->returnObject(bullet);
        return;
    }
}

// Returns null when the pool is empty or already disposed of, and callers then skip the shot. A
// reused bullet still carries its last flight's state; with the dispose flag left set, stepList
// would retire it on its next turn.
Bullet* BulletManager::takeBullet() {
    if (!m_pool || m_pool->counter() == 0) {
        log(this, "no bullet left in the pool, shot skipped");
        return nullptr;
    }
    auto* bullet = static_cast<Bullet*>(m_pool->getObject());
    bullet->resetProperties();
    bullet->setReadyToDispose(false);
    bullet->hitCount = 0;
    return bullet;
}

// Keeps the raw aim in m_aim and its unit vector in m_direction: (3, 4) becomes (0.6, 0.8). The
// speed is applied later, so how far the stick is pushed does not change it.
void BulletManager::unitAim(const QPointF& aim) {
    m_aim.Initialise(aim.x(), aim.y());
    m_direction = m_aim;
    m_direction.UnitTo();
    if (m_direction == Vector2d() && m_tank) {
        // A held stick with no deflection: along the turret, which then faces up.
        const double facing = m_tank->getTurretDirection();
        m_direction.Initialise(std::cos(facing), std::sin(facing));
    }
}

void BulletManager::launch(Bullet* bullet, const Vector2d& start, const Vector2d& velocity,
                           const Vector2d& force) {
    bullet->setStartPos(start.m_x, start.m_y);
    bullet->setStartVel(velocity.m_x, velocity.m_y, force.m_x, force.m_y);
    if (m_container)
        m_container->addChild(bullet);
}

// Must run before the caller sets damage or speed, since the weapon type is applied here. Once in
// m_mine, the bullet is stepped and retired by stepList.
void BulletManager::prepareOwn(Bullet* bullet, qint32 weaponID) {
    bullet->addCollisionType(m_bulletType);
    bullet->addToSpace(m_space);
    bullet->isEnemyBullet(false, m_damageUp);
    bullet->setbulletType(weaponID);
    m_mine.append(bullet);
}

void BulletManager::atMuzzle(Bullet* bullet) {
    // From the muzzle, whatever the deflection.
    m_start.Initialise(m_tank->x() + m_direction.m_x * BULLET_GUN_OFFSET,
                       m_tank->y() + m_direction.m_y * BULLET_GUN_OFFSET);
    // A bullet with no rotation points along positive y, hence the quarter turn: direction (0, 1)
    // gives 0, and (1, 0) gives -pi/2.
    bullet->setRotation(std::atan2(m_direction.m_y, m_direction.m_x) - std::numbers::pi / 2);
}

void BulletManager::sendShot(const Vector2d& velocity, qint32 type) {
    m_shotEvent.bulletStartPos = m_start;
    m_shotEvent.bulletVelocity = velocity;
    m_shotEvent.bulletDamageUp = m_damageUp;
    m_shotEvent.bulletType = type;
    m_shotEvent.damageFactor = m_damageFactor;
    dispatchEvent(m_shotEvent);
}

void BulletManager::addMyBullet(double deflectionDegrees) {
    if (!m_tank)
        return;
    Bullet* bullet = takeBullet();
    if (!bullet)
        return;
    prepareOwn(bullet, m_tank->primaryWeaponID);
    bullet->setDamageCount(quint32(bullet->damageCount() * m_damageFactor));
    unitAim(GameData::isTapShooting ? m_controls->shootingDirection(m_tank) : m_controls->aimDeflection());
    atMuzzle(bullet);

    const double vx = m_direction.m_x * bullet->currentBulletSpeed;
    const double vy = m_direction.m_y * bullet->currentBulletSpeed;
    const double d = MathUtils::deg2rad(deflectionDegrees);
    // Turns the velocity by the deflection and keeps its length: (10, 0) turned by 90 degrees
    // becomes (0, 10). m_direction itself is not turned, so a three-shot volley shares one muzzle
    // point and one sprite rotation.
    const Vector2d velocity(vx * std::cos(d) - vy * std::sin(d), vx * std::sin(d) + vy * std::cos(d));
    m_force.Initialise(0, 0);
    launch(bullet, m_start, velocity, m_force);

    m_tank->shoot(m_direction);
    m_tank->setIsAbleToShoot(false);
    QPointer<Tank> tank = m_tank;
    // Owned by the tank: a cooldown due after the tank is gone never runs.
    kf::Juggler::main().delayedCall(
        m_tank->rateOfFire * bullet->rateDelayFactor,
        [tank] {
            if (tank)
                tank->setIsAbleToShoot(true);
        },
        m_tank);

    // Sends the deflected velocity, so a three-shot volley is announced as three separate shots.
    sendShot(velocity, m_tank->primaryWeaponID);
}

void BulletManager::onUpgradeTriggered(kf::Event& event) {
    // Compared as text, so a numeric id 1 matches too; an event without an id gives an empty text
    // and fires nothing.
    if (event.data().toMap().value(QStringLiteral("id")).toString() == QLatin1String("1"))
        fireMissile();
}

// Needs a living tank and a free bullet, but neither waits for the gun's cooldown nor starts one,
// and does not count against the on-screen limit.
void BulletManager::fireMissile() {
    if (!m_tank || m_tank->tankStates().current == TankStates::DEMOLISH_STATE)
        return;
    Bullet* bullet = takeBullet();
    if (!bullet)
        return;
    prepareOwn(bullet, m_tank->secondaryWeaponID);
    bullet->setDamageCount(quint32(BulletData::MISSILE_DAMAGE * m_damageFactor));
    bullet->currentBulletSpeed = BulletData::MISSILE_SPEED;

    QPointF aim;
    // A touched but centred stick counts as no aim. The missile then follows the tank body's
    // heading, not the turret, or positive x when there is no body.
    if (m_controls->isAimTouched() && m_controls->aimDeflection() != QPointF()) {
        aim = m_controls->aimDeflection();
    } else {
        const double heading = m_tank->tankBody() ? m_tank->tankBody()->rotation() : 0;
        aim = QPointF(std::cos(heading), std::sin(heading));
    }
    unitAim(aim);
    atMuzzle(bullet);
    const Vector2d velocity = m_direction.MulScalar(BulletData::MISSILE_SPEED);
    // The force is half the velocity, in the same direction: a velocity of (400, 0) gives (200,
    // 0). Gun shots get no force.
    m_force = velocity.MulScalar(0.5);
    launch(bullet, m_start, velocity, m_force);

    sendShot(velocity, m_tank->secondaryWeaponID);
}

void BulletManager::addOppBullet(const QVariantMap& record) {
    // Clears ok when a value is missing, not numeric or not finite, and never sets it again, so
    // one test after all the reads covers the whole record.
    auto number = [&record](const char* key, bool& ok) {
        const QVariant value = record.value(QLatin1String(key));
        bool converted = false;
        const double n = value.toDouble(&converted);
        ok = ok && converted && std::isfinite(n);
        return n;
    };
    bool ok = true;
    const double x = number("x", ok), y = number("y", ok), xv = number("xv", ok), yv = number("yv", ok);
    const double type = number("bt", ok), factor = number("df", ok);
    // The range test comes before the cast to qint32, which cuts fractions: type 1.7 becomes 1.
    // The factor limit of 2 matches the highest one setIsDamageUp gives.
    ok = ok && type >= 0 && type < BulletData::PRIMARY_WEAPONS && factor >= 0 && factor <= 2;
    if (!ok) {
        log(this, "bullet record dropped: a value is missing or out of range");
        return;
    }
    Bullet* bullet = takeBullet();
    if (!bullet)
        return;
    bullet->addCollisionType(m_bulletType);
    bullet->addToSpace(m_space);
    bullet->isEnemyBullet(true, record.value(QStringLiteral("bdu")).toBool());
    bullet->setbulletType(qint32(type));
    // Scaled after setbulletType, and by the sender's factor rather than the local m_damageFactor;
    // the fraction is cut.
    bullet->setDamageCount(quint32(bullet->damageCount() * factor));
    m_others.append(bullet);
    bullet->setRotation(std::atan2(yv, xv) - std::numbers::pi / 2);
    m_start.Initialise(x, y);
    m_force.Initialise(0, 0);
    launch(bullet, m_start, Vector2d(xv, yv), m_force);
}

void BulletManager::addBotBullet(double x, double y, double velocityX, double velocityY, double damage) {
    // Tested before a bullet is taken, so a dropped shot costs the pool nothing.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(velocityX) || !std::isfinite(velocityY)) {
        log(this, "bot shot dropped: not a finite position or velocity");
        return;
    }
    Bullet* bullet = takeBullet();
    if (!bullet)
        return;
    bullet->setDamageCount(toUint32(damage));
    bullet->addCollisionType(m_botBulletType);
    bullet->addToSpace(m_space);
    bullet->setBotLook();
    m_others.append(bullet);
    bullet->setRotation(std::atan2(velocityY, velocityX) - std::numbers::pi / 2);
    m_start.Initialise(x, y);
    m_force.Initialise(0, 0);
    launch(bullet, m_start, Vector2d(velocityX, velocityY), m_force);
}

void BulletManager::setIsDamageUp(bool value) {
    // A pending end is cancelled first. Switching the boost on again while it runs therefore
    // restarts the full time instead of letting the earlier call end it too soon.
    if (m_damageUpEnd)
        kf::Juggler::main().remove(m_damageUpEnd);
    m_damageUpEnd = nullptr;
    m_damageUp = value;
    m_damageFactor = value ? 2 : 1;
    if (value)
        m_damageUpEnd = kf::Juggler::main().delayedCall(
            bulletDamageRetentionTime, [this] { setIsDamageUp(false); }, this);
}

void BulletManager::despose() {
    if (m_triggerSource)
        m_triggerSource->removeEventListener(GameEvent::UPGRADE_TRIGGERED, this,
                                             &BulletManager::onUpgradeTriggered);
    // Cleared so that a second run, such as the destructor's after an explicit call, does not
    // remove the listener twice.
    m_triggerSource = nullptr;
    // Drops the pending end of the damage boost, whose callback uses this object. The cooldown
    // calls belong to the tank and stay.
    kf::Juggler::main().removeByOwner(this);
    for (Bullet* bullet : m_mine) {
        bullet->removeFromParent();
        if (m_pool)
            m_pool->returnObject(bullet);
    }
    m_mine.clear();
    if (m_pool)
        m_pool->despose();
    m_pool.reset();
}
