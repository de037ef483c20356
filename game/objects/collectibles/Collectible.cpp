/*
 * Takes a pickup through idle, taken and returned by switching its sensor and tweening its two
 * pictures. The collidable flag and the sensor change at the moment of taking or return, while the
 * pictures follow over up to half a second. Bobbing, collect and return tweens and the respawn
 * call belong to m_phaseOwner; the glow's turn belongs to the pickup. Phase changes cancel tweens
 * by picture, which leaves both the pending respawn and the turn running.
 */
#include "game/objects/collectibles/Collectible.h"

#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Transitions.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/physics/Body.h"
#include "engine/physics/Space.h"
#include "game/data/GameData.h"

#include <QRandomGenerator>

namespace {
const QString kGlowTexture = QStringLiteral("PowerUps/BackLight_Effect");
constexpr double kBobHeight = 10;
constexpr double kBobSeconds = 1;
// 360 radians in 60 seconds is 6 radians a second, a little under one full turn each second.
constexpr double kGlowTurnRadians = 360;
constexpr double kGlowTurnSeconds = 60;

kf::Image* centredImage(const kf::Texture& texture, QObject* parent) {
    auto* image = new kf::Image(texture, parent);
    image->setPivot(image->size().width() / 2, image->size().height() / 2);
    return image;
}
} // namespace

Collectible::Collectible(const QString& type, const CollisionObject& colRect,
                         kf::InteractionType collectibleCollisionType, kf::Space* space, kf::AssetManager* assets,
                         QObject* parent)
    : kf::Sprite(parent), m_type(type), m_rect(colRect), m_space(space) {
    m_rect.objectType = type;
    QString imgPath;
    // Without a record the three numbers stay at -1, so the pickup does not come back once taken
    // unless setSpawningTime gives it a time.
    if (const CollectibleData* data = GameData::mapData.getCollectibleData(type)) {
        m_hasRecord = true;
        m_spawningTime = data->reSpawnTime;
        m_retentionTime = data->retentionTime;
        m_capacity = data->capacity;
        imgPath = data->imgPath;
    }
    setTouchable(false);
    const QPointF centre(m_rect.x + m_rect.width / 2, m_rect.y + m_rect.height / 2);
    setPosition(centre.x(), centre.y());

    m_phaseOwner = new QObject(this);
    m_glow = centredImage(assets ? assets->getTexture(kGlowTexture) : kf::Texture(), this);
    m_img = centredImage(assets ? assets->getTexture(imgPath) : kf::Texture(), this);
    // Taken before the bobbing starts, so the return animation has a fixed height to aim for
    // wherever the bob was cut off.
    m_imgRestY = m_img->y();
    addChild(m_glow);
    addChild(m_img);

    m_body = space->createBody(kf::Body::Kind::Static, centre);
    // As bits, -8 clears 1, 2 and 4, so the sensor ignores bullets, which are in group 4.
    m_body->addShape(kf::Shape::box(m_rect.width, m_rect.height).setSensor(true).setFilter(2, -8));
    m_body->addInteractionType(collectibleCollisionType);
    m_body->setUserData(this);

    // Counted when the pickup is made, so a coin that respawns does not raise the total again.
    if (type == QLatin1String("coin"))
        GameData::totalCoins += 1;

    // The glow turns for ever; each pass continues from where the last one ended.
    kf::Juggler::main()
        .tween(this, kGlowTurnSeconds)
        ->animate([this](double v) { m_glow->setRotation(m_glowRotationBase + v); }, 0, kGlowTurnRadians)
        ->ease(kf::Ease::Linear)
        ->repeatCount(0)
        ->onRepeat([this] { m_glowRotationBase += kGlowTurnRadians; });
    startBobbing();
}

Collectible::~Collectible() = default;

// Clearing the pointer lets a later getCollected or respawn skip the body, and makes a second call
// harmless.
void Collectible::removeBody() {
    if (m_body && m_space && m_space->contains(m_body))
        m_space->removeBody(m_body);
    m_body = nullptr;
}

void Collectible::setIsVisible(bool visible) {
    m_isVisible = visible;
    m_glow->setVisible(visible);
    m_img->setVisible(visible);
}

// Both pictures share one random delay below a second, which keeps them in step with each other
// but lets pickups differ. The bob runs between the current height and 10 above it, so it must
// start with the pictures at rest.
void Collectible::startBobbing() {
    const double delay = QRandomGenerator::global()->bounded(1.0);
    for (kf::Image* image : {m_glow, m_img}) {
        // Set straight, not by property name: dozens of pickups bob every frame.
        kf::Juggler::main()
            .tween(image, kBobSeconds, m_phaseOwner)
            ->animate([image](double y) { image->setY(y); }, image->y(), image->y() - kBobHeight)
            ->ease(kf::Ease::Linear)
            ->reverse(true)
            ->repeatCount(0)
            ->delay(delay);
    }
}

void Collectible::getCollected() {
    // The sensor goes off before any animation starts, so a pickup that is still fading is not
    // taken twice.
    m_rect.isCollidable = false;
    if (m_body)
        m_body->setEnabled(false);
    if (m_spawningTime != -1)
        kf::Juggler::main().delayedCall(m_spawningTime, [this] { respawn(); }, m_phaseOwner.data());

    // Cancels the bobbing (and a return still under way) but not a pending respawn: that one
    // was just made and is owned the same way, so take the tweens aimed at the pictures only.
    kf::Juggler::main().removeTweens(m_glow);
    kf::Juggler::main().removeTweens(m_img);
    kf::Juggler::main().tween(m_glow, 0.5, m_phaseOwner)->animate("scaleX", 0)->animate("scaleY", 0)->animate("alpha", 0);
    if (m_type == QLatin1String("coin")) {
        kf::Juggler::main()
            .tween(m_img, 0.5, m_phaseOwner)
            ->animate("y", m_imgRestY - 100)
            ->animate("scaleX", 0)
            ->animate("scaleY", 0)
            ->animate("alpha", 0);
    } else {
        // Other pickups swell to five times their size while fading. The end of this tween hides
        // both pictures, the glow included.
        kf::Juggler::main()
            .tween(m_img, 0.3, m_phaseOwner)
            ->animate("scaleX", 5)
            ->animate("scaleY", 5)
            ->animate("alpha", 0)
            ->onComplete([this] { setIsVisible(false); });
    }
}

void Collectible::respawn() {
    m_rect.isCollidable = true;
    if (m_body)
        m_body->setEnabled(true);
    // With a spawning time of 0.2 seconds, the 0.3 second collect tween would still be running
    // here. Left in place it would work against the return and then hide the pickup.
    kf::Juggler::main().removeTweens(m_glow);
    kf::Juggler::main().removeTweens(m_img);
    kf::Juggler::main().tween(m_glow, 0.5, m_phaseOwner)->animate("y", 0)->animate("scaleX", 1)->animate("scaleY", 1)->animate("alpha", 1);
    kf::Juggler::main()
        .tween(m_img, 0.5, m_phaseOwner)
        ->animate("y", m_imgRestY)
        ->animate("scaleX", 1)
        ->animate("scaleY", 1)
        ->animate("alpha", 1)
        ->onComplete([this] {
            setIsVisible(true);
            // Bobbing waits for the end of the return because it takes the current height as its
            // base; started earlier, it would settle around a height on the way.
            startBobbing();
        });
}
