/*
 * Builds a crate from a map object as a picture with a static body, and lowers its health hit by
 * hit until it breaks. Breaking hides and disables the parts rather than removing them, which lets
 * respawn() bring the same crate back.
 */
#include "game/objects/map/CrateBlock.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/physics/Space.h"
#include "game/objects/map/GameMap.h"

CrateBlock::CrateBlock(GameMap* gameMap, const kf::TmxObject& object)
    : kf::Sprite(nullptr), m_map(gameMap), m_crateType(object.properties.string(QStringLiteral("type"))) {
    setPosition(object.x, object.y);
    bool ok = false;
    m_health = object.properties.value(QStringLiteral("health")).toDouble(&ok);
    // NaN fails each comparison made on the ratio, so a crate without a readable health keeps its
    // "_01" look and does not break.
    if (!ok)
        m_health = std::numeric_limits<double>::quiet_NaN();
    m_maxHealth = m_health;

    m_image = new kf::Image(kf::Texture(), this);
    addChild(m_image);
    setLook(QStringLiteral("_01"));

    // The body is placed by its centre: an object at (100, 200) sized 80 by 80 puts it at (140,
    // 240).
    m_body = gameMap->space()->createBody(kf::Body::Kind::Static,
                                          QPointF(object.x + object.width / 2, object.y + object.height / 2));
    m_body->addShape(kf::Shape::box(object.width, object.height));
    m_body->addInteractionType(gameMap->wallCollisionType);
    // Stored as CrateBlock*, the type GameMap::onBulletToWall asks for to tell a crate from a
    // plain wall.
    m_body->setUserData(this);
}

CrateBlock::~CrateBlock() = default;

// With a full health of 100, 95 left gives "_01", 90 gives "_02" and 30 gives "_03", as both
// limits belong to the more worn look.
QString CrateBlock::lookFor(double ratio) {
    if (ratio <= 0.3)
        return QStringLiteral("_03");
    if (ratio <= 0.9)
        return QStringLiteral("_02");
    return QStringLiteral("_01");
}

void CrateBlock::setLook(const QString& suffix) {
    kf::AssetManager* assets = m_map->assets();
    m_image->setTexture(assets ? assets->getTexture(QStringLiteral("crates/") + m_crateType + suffix) : kf::Texture());
    m_image->readjustSize();
}

void CrateBlock::getHit(quint32 damageCount) {
    if (m_destroyed)
        return;
    m_health -= damageCount;
    const double ratio = m_health / m_maxHealth;
    setLook(lookFor(ratio));
    // Written as a negated test so that a NaN ratio also returns here.
    if (!(ratio <= 0))
        return;
    m_destroyed = true;
    m_body->setEnabled(false);
    m_image->setVisible(false);

    kf::AssetManager* assets = m_map->assets();
    auto* clip = new kf::MovieClip(
        assets ? assets->getTextures(QStringLiteral("crates/anims/WallDestroyAnimation_000")) : QVector<kf::Texture>(),
        20, this);
    clip->setLoop(false);
    clip->setPivot(clip->size().width() / 2, clip->size().height() / 2);
    clip->setPosition(m_image->size().width() / 2, m_image->size().height() / 2);
    addChild(clip);
    clip->addEventListener(kf::MovieClip::COMPLETE, [clip](kf::Event&) { clip->removeFromParent(true); }, this);
    kf::Juggler::main().add(clip, clip);
    clip->play();
    // With no frames to play, the clip is taken out at once instead of waiting for COMPLETE.
    if (clip->numFrames() == 0)
        clip->removeFromParent(true);
}

void CrateBlock::respawn() {
    m_health = m_maxHealth;
    m_destroyed = false;
    setLook(QStringLiteral("_01"));
    m_image->setVisible(true);
    m_body->setEnabled(true);
}
