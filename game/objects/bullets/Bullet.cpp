/*
 * Sets up a pooled shot once and re-dresses it for each use. The constructor makes both pictures
 * and both clips, and later calls show, hide, retexture or rescale them. Position, velocity and
 * interaction type reach the physics only after attachBody has run, so that call comes before the
 * start values. While the shot flies, the space moves the body and update copies its position to
 * the sprite. Between uses the body stays in the space, disabled and at rest.
 */
#include "game/objects/bullets/Bullet.h"
#include "game/utils/Pictures.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/physics/Body.h"
#include "engine/physics/Space.h"
#include "game/core/Root.h"
#include "game/data/BulletData.h"
#include "game/objects/bullets/BulletOnMap.h"

#include <QPointer>

#include <numbers>

namespace {
kf::Texture texture(kf::AssetManager* store, const QString& name) {
    return Pictures::texture(store, name);
}

// With the pivot at half the size, the picture turns and scales about the bullet's own position,
// not its top left corner.
void centre(kf::DisplayObject* object) {
    object->setPivot(object->width() / 2, object->height() / 2);
    object->setTouchable(false);
}
} // namespace

Bullet::Bullet(QObject* parent) : kf::Sprite(parent), m_onMap(std::make_unique<BulletOnMap>(*this)) {
    kf::AssetManager* store = Root::currentAssets();
    m_gun = texture(store, QStringLiteral("GunBullet"));
    m_shotgun = texture(store, QStringLiteral("Shotgun_bullet_blue"));
    m_botGun = texture(store, QStringLiteral("GunBullet_01"));

    m_bulletImg = new kf::Image(m_gun);
    centre(m_bulletImg);
    m_missileImg = new kf::Image(texture(store, QStringLiteral("Missile")));
    centre(m_missileImg);
    m_missileImg->setRotation(std::numbers::pi);
    m_missileImg->setVisible(false);
    // Without a store the clips are still made, from an empty frame list, so the member pointers
    // can be used without a check.
    auto frames = [store](const char* prefix) {
        return store ? store->getTextures(QString::fromLatin1(prefix)) : QVector<kf::Texture>();
    };
    m_blueClip = new kf::MovieClip(frames("HighDamageBullet_Blue/HighDamageBullet_01_000"), HIGH_DAMAGE_FPS);
    m_redClip = new kf::MovieClip(frames("HighDamageBullet_Red/HighDamageBullet_02_000"), HIGH_DAMAGE_FPS);
    for (kf::MovieClip* clip : {m_blueClip, m_redClip}) {
        centre(clip);
        clip->setVisible(false);
    }
    addChild(m_blueClip);
    addChild(m_redClip);
    addChild(m_bulletImg);
    addChild(m_missileImg);
    setTouchable(false);
}

Bullet::~Bullet() {
    // showClip adds the clips to the shared juggler with this bullet as owner, so they are taken
    // out here before the bullet goes.
    kf::Juggler::main().removeByOwner(this);
}

MapBullet& Bullet::onMap() {
    return *m_onMap;
}

Bullet* Bullet::fromBody(const kf::Body& body) {
    // The pointer form of any_cast gives nullptr, not an exception, when the body carries another
    // kind of user data. The QPointer inside gives nullptr once its bullet has been destroyed.
    const auto* bullet = std::any_cast<QPointer<Bullet>>(&body.userData());
    return bullet ? bullet->data() : nullptr;
}

void Bullet::setIsMissile(bool missile) {
    m_isMissile = missile;
    m_missileImg->setVisible(missile);
    m_bulletImg->setVisible(!missile);
}

void Bullet::setPicture(const kf::Texture& texture, double scale) {
    m_bulletImg->setTexture(texture);
    m_bulletImg->readjustSize();
    m_bulletImg->setPivot(m_bulletImg->width() / 2, m_bulletImg->height() / 2);
    m_bulletImg->setScale(scale);
}

// A primary weapon sets picture, damage, speed and delay factor together. The missile changes only
// which picture shows, and an id outside both cases changes nothing, so values of an earlier use
// remain unless resetProperties or a setter replaces them.
void Bullet::setbulletType(qint32 weaponID) {
    if (weaponID >= 0 && weaponID < BulletData::PRIMARY_WEAPONS) {
        const BulletData::Weapon& weapon = BulletData::WEAPONS[weaponID];
        setPicture(QLatin1String(weapon.picture) == QLatin1String("GunBullet") ? m_gun : m_shotgun,
                   weapon.scale);
        m_damage = weapon.damage;
        currentBulletSpeed = weapon.speed;
        rateDelayFactor = weapon.delayFactor;
        // A table value of 1 or less leaves the count as it was, which is 1 after resetProperties.
        if (weapon.reflections > 1)
            bulletReflectionsCount = weapon.reflections;
        setIsMissile(false);
    } else if (weaponID == BulletData::MISSILE_ID) {
        setIsMissile(true);
    }
}

void Bullet::showClip(kf::MovieClip* clip, bool shown) {
    clip->setVisible(shown);
    if (shown) {
        clip->play();
        kf::Juggler::main().add(clip, this);
    } else {
        clip->stop();
        kf::Juggler::main().remove(clip);
    }
}

void Bullet::isEnemyBullet(bool value, bool isDamageUp) {
    m_enemyBullet = value;
    // The two conditions exclude each other, so at most one clip runs. Without a damage-up both
    // calls pass false, which stops a clip left over from the last use.
    showClip(m_blueClip, !value && isDamageUp);
    showClip(m_redClip, value && isDamageUp);
}

void Bullet::setBotLook() {
    m_enemyBullet = true;
    showClip(m_blueClip, false);
    showClip(m_redClip, false);
    setPicture(m_botGun, 1);
    setIsMissile(false);
}

void Bullet::resetProperties() {
    setIsMissile(false);
    setPicture(m_gun, 1);
    m_damage = quint32(BulletData::NORMAL_BULLET_DAMAGE);
    currentBulletSpeed = BulletData::BULLET_SPEED;
    rateDelayFactor = 1;
    bulletReflectionsCount = 1;
}

// A second call returns at once, so the body stays in the space it was first made in.
void Bullet::attachBody(kf::Space& space) {
    if (m_body)
        return;
    m_body = space.createBody(kf::Body::Kind::Dynamic);
    m_body->setBullet(true);
    // As bits, -7 clears 2 and 4 and keeps 1 and everything above 4. That leaves out pickups
    // (group 2) and other bullets (group 4).
    m_body->addShape(kf::Shape::box(SIZE, SIZE)
                         .setFilter(COLLISION_GROUP, COLLISION_MASK)
                         .setElasticity(1)
                         .setFriction(0));
    m_body->setMass(MASS);
    // The stored type must stay exactly QPointer<Bullet>, because fromBody casts to that type and
    // would find nothing under another.
    m_body->setUserData(QPointer<Bullet>(this));
    m_body->setEnabled(false);
}

void Bullet::addToSpace(kf::Space& space) {
    attachBody(space);
    m_body->setEnabled(true);
}

// The body is not taken out of the space. Clearing velocity and force keeps the last flight's
// motion from carrying over into the next use.
void Bullet::removeFromSpace(kf::Space&) {
    if (!m_body)
        return;
    m_body->setEnabled(false);
    m_body->setVelocity({});
    m_body->setConstantForce({});
}

void Bullet::addCollisionType(kf::InteractionType type) {
    if (!m_body)
        return;
    const QVector<kf::InteractionType>& types = m_body->interactionTypes();
    if (types.size() == 1 && types.first() == type)
        return;
    // The loop ends because types refers to the body's own list, which shrinks with each removal.
    // A copy taken here would never become empty.
    while (!types.isEmpty())
        m_body->removeInteractionType(types.first());
    m_body->addInteractionType(type);
}

void Bullet::setStartPos(double x, double y) {
    m_bulletPos.Initialise(x, y);
    if (m_body)
        m_body->setPosition(QPointF(x, y));
    // The sprite is placed at once as well, so it does not show at its old place until the next
    // update.
    setPosition(x, y);
}

void Bullet::setStartVel(double vx, double vy, double forceX, double forceY) {
    m_bulletVelocity.Initialise(vx, vy);
    if (!m_body)
        return;
    m_body->setVelocity(QPointF(vx, vy));
    m_body->setConstantForce(QPointF(forceX, forceY));
}

void Bullet::update(double) {
    if (!m_body)
        return;
    const QPointF at = m_body->position();
    setPosition(at.x(), at.y());
}
