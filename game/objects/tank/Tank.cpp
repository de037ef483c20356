/*
 * Builds a tank from its model data, moves it and takes its damage. Parts exist first, then the
 * states, then, through initTankMechanics, the body. Each frame the own tank turns stick
 * deflection into a velocity, hands that to the body and draws itself where the body is; the
 * opponent's tank is moved from a given velocity instead. Hits go to the shield or the health
 * depending on the current state, and events report the outcome. Timed effects run on the main
 * juggler.
 */
#include "game/objects/tank/Tank.h"
#include "game/data/Constants.h"
#include "game/utils/Pictures.h"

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
#include "game/data/TankProp.h"
#include "game/data/TankStates.h"
#include "game/data/UIStates.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/HudTankControls.h"
#include "game/objects/tank/TankDemolishState.h"
#include "game/objects/tank/TankFreezeState.h"
#include "game/objects/tank/TankIdleState.h"
#include "game/objects/tank/TankLinks.h"
#include "game/objects/tank/TankOnMap.h"
#include "game/objects/tank/TankShieldState.h"
#include "game/objects/tank/TankSpawnState.h"
#include "game/utils/Log.h"
#include "game/utils/ProgressBar.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double Pi = std::numbers::pi;
constexpr double AppearSeconds = 0.8;
constexpr double DisappearSeconds = 0.5;
constexpr double RecoilSeconds = 0.2;
constexpr double GlowLowAlpha = 0.3;
constexpr double GlowPulseSeconds = 1;
constexpr double NitrousFps = 40;
// A negative pivot lies 30 px above the picture's top edge, so the flame is drawn behind the
// tank's centre.
constexpr double NitrousPivotY = -30;
constexpr double CoinClipFps = 20;
constexpr double TrophyDropOffset = 40;

// Only an exact 0 is replaced; a tiny non-zero angle is drawn as it is, pointing right.
double drawnAngle(double angle) {
    return angle == 0 ? -Pi / 2 : angle;
}

kf::Texture texture(kf::AssetManager* store, const QString& name) {
    return Pictures::texture(store, name);
}

kf::Image* centredImage(kf::AssetManager* store, const QString& name) {
    return Pictures::centred(texture(store, name));
}

// Returns a clip even when the store or the prefix is missing; it then has no frames, so callers
// need no null check but may see numFrames() of 0.
kf::MovieClip* clip(kf::AssetManager* store, const QString& prefix, double fps) {
    // An empty prefix (no tank table read) would match every texture of the store.
    if (prefix.isEmpty())
        log("Tank", "no frame prefix for a clip; it stays empty");
    const QVector<kf::Texture> frames =
        store && !prefix.isEmpty() ? store->getTextures(prefix) : QVector<kf::Texture>();
    auto* movie = new kf::MovieClip(frames, fps);
    movie->setTouchable(false);
    return movie;
}
} // namespace

Tank::Tank(QObject* parent)
    : kf::Sprite(parent), m_assets(Root::currentAssets()), m_maxSpeed(TankProp::TANK_MAX_SPEED),
      m_speedLimit(TankProp::TANK_MAX_SPEED), m_onMap(std::make_unique<TankOnMap>(*this)) {
    // The parts must exist before disappear can hide them and before the states, which are handed
    // this tank, are created.
    setTankType(GameData::currentTankNum);
    disappear(true);

    m_spawnState = std::make_unique<TankSpawnState>(this);
    m_idleState = std::make_unique<TankIdleState>(this);
    m_shieldState = std::make_unique<TankShieldState>(this);
    m_freezeState = std::make_unique<TankFreezeState>(this);
    m_demolishState = std::make_unique<TankDemolishState>(this);
    // The list names the states from which the new one may be entered. Demolish is reachable only
    // from idle, which is why hitBullet has to postpone a death that comes in another state.
    m_states.addState(TankStates::SPAWN_STATE, m_spawnState.get(), {TankStates::DEMOLISH_STATE});
    m_states.addState(TankStates::IDLE_STATE, m_idleState.get(),
                      {TankStates::SPAWN_STATE, TankStates::SHIELD_STATE, TankStates::FREEZE_STATE});
    m_states.addState(TankStates::SHIELD_STATE, m_shieldState.get(), {TankStates::IDLE_STATE});
    m_states.addState(TankStates::FREEZE_STATE, m_freezeState.get(), {TankStates::IDLE_STATE});
    m_states.addState(TankStates::DEMOLISH_STATE, m_demolishState.get(), {TankStates::IDLE_STATE});

    // A freshly built glow is visible; DUMMY is neither ME nor OPP, so this call hides it.
    setTankGlowType(DUMMY);
    m_speedLimit = m_maxSpeed;
    m_healthLimit = m_maxHealth;
}

// Juggler entries owned by the tank, such as the call that ends a speed-up, capture this and must
// not run after it is destroyed.
Tank::~Tank() {
    // The body stays with its space; its user data stops naming this tank (see fromBody).
    kf::Juggler::main().removeByOwner(this);
}

// The cast works only for the exact type QPointer<Tank>, which initTankMechanics stores; changing
// it there means changing it here. The guarded pointer turns null when the tank is destroyed.
Tank* Tank::fromBody(const kf::Body& body) {
    const auto* tank = std::any_cast<QPointer<Tank>>(&body.userData());
    return tank ? tank->data() : nullptr;
}

// The old parts go first because their pointers are overwritten below. With an empty tank table
// the id becomes 0, the data are defaults, and the maximum speed and rate of fire keep their
// previous values.
void Tank::setTankType(quint32 id) {
    disposeTank();
    if (id >= quint32(GameData::tankData.size())) {
        log(this, "no tank model", id, "falling back to model 0");
        id = 0;
    }
    m_modelId = id;
    m_data = GameData::tankData.isEmpty() ? TankData() : GameData::tankData.at(qsizetype(id));

    m_hull = clip(m_assets, m_data.baseImgPrefix, m_data.fps > 0 ? m_data.fps : 25);
    m_hull->setPivot(m_hull->width() / 2, m_hull->height() / 2);
    m_hull->setLoop(true);
    kf::Juggler::main().add(m_hull, m_hull);

    m_turret = new kf::Image(
        texture(m_assets, QStringLiteral("Turret/turret_%1_%2").arg(m_modelId).arg(primaryWeaponID)));
    m_turret->setPivot(m_data.turretPivotX, m_data.turretPivotY);
    m_turret->setTouchable(false);
    m_turretHome = QPointF(0, 0);
    m_turret->setPosition(m_turretHome.x(), m_turretHome.y());

    // The table's speed is scaled by 100 to the units of the velocity: a speed of 3 gives a limit
    // of 300.
    if (!GameData::tankData.isEmpty())
        m_maxSpeed = m_data.speed * 100;
    m_speedLimit = m_maxSpeed + (m_speedUp ? TankProp::tankSpeedUpValue : 0);
    if (!GameData::tankData.isEmpty())
        rateOfFire = m_data.rateOfFire;

    // A new glow keeps the blue look, unpulsed, until the glow type is set again.
    m_glow = centredImage(m_assets, QStringLiteral("anims/vehicle/BlueGlow"));
    // The order of adding is the drawing order: glow at the bottom, then hull, then turret.
    addChild(m_glow);
    addChild(m_hull);
    addChild(m_turret);

    // Outside play the nitrous clip, health bar and arrows stay null, so the methods that use them
    // check first.
    if (TankLinks::inPlayState())
        buildPlayParts();
}

void Tank::buildPlayParts() {
    m_nitrous = clip(m_assets, QStringLiteral("Nitrous/Nitrous_000"), NitrousFps);
    m_nitrous->setPivot(m_nitrous->width() / 2, NitrousPivotY);
    m_nitrous->setVisible(false);
    addChild(m_nitrous);

    m_healthBar = new ProgressBar(texture(m_assets, QStringLiteral("anims/LifeBar/Health_base")),
                                  texture(m_assets, QStringLiteral("anims/LifeBar/Health_fill")));
    m_healthBar->setPivot(m_healthBar->width() / 2, m_healthBar->height() / 2);
    m_healthBar->setY(-HEALTH_BAR_RISE);
    m_healthBar->setAlpha(0);
    m_healthBar->setTouchable(false);
    // Health starts full from the model's armor, so changing the model during play also resets
    // current, limit and maximum health.
    m_maxHealth = m_healthLimit = m_health = qint32(m_data.armor);
    m_healthBar->setMinimum(0);
    m_healthBar->setMaximum(m_healthLimit);
    m_healthBar->setFillYOffset(2);
    m_healthBar->setBaseMaskRect(
        QRectF(0, 0, m_healthBar->fillImg()->width(), m_healthBar->baseImg()->height() + 5));
    m_healthBar->setValue(m_health);
    addChild(m_healthBar);

    // The order must match the Arrow enum, because updateArrows picks pictures by that index: Red
    // is OppArrow, Golden TrophyArrow, Red_GoldenGlow OppWithTrophyArrow and Green ExitArrow.
    const QString names[] = {QStringLiteral("Red"), QStringLiteral("Golden"),
                             QStringLiteral("Red_GoldenGlow"), QStringLiteral("Green")};
    for (int i = 0; i < 4; ++i) {
        auto* arrow = new kf::Image(texture(m_assets, names[i]));
        // The pivot lies 80 px below the picture's centre, so turning the arrow circles the tank.
        arrow->setPivot(arrow->width() / 2, arrow->height() / 2 + TankProp::MAX_ARROW_DIST);
        arrow->setVisible(false);
        arrow->setTouchable(false);
        m_arrows[i] = arrow;
        addChild(arrow);
    }
}

// Clears every pointer after disposing of the part, so a second call finds nothing to do. The body
// and the state machine are left alone.
void Tank::disposeTank() {
    if (m_speedUpEnd)
        kf::Juggler::main().remove(m_speedUpEnd);
    m_speedUpEnd = nullptr;
    kf::DisplayObject* parts[] = {m_glow,      m_hull,      m_turret,    m_nitrous,   m_healthBar,
                                  m_arrows[0], m_arrows[1], m_arrows[2], m_arrows[3], m_coinClip};
    for (kf::DisplayObject* part : parts) {
        if (part)
            part->dispose();
    }
    m_glow = nullptr;
    m_hull = nullptr;
    m_turret = nullptr;
    m_nitrous = nullptr;
    m_healthBar = nullptr;
    m_arrows = {};
    m_coinClip = nullptr;
    // A clip disposed of while playing cannot report its completion; without this reset
    // showCoinsCollectionAnim would go on returning early.
    m_coinShowing = false;
}

void Tank::setTankGlowType(const QString& type) {
    m_glowType = type;
    applyGlowLook();
}

void Tank::applyGlowLook() {
    if (!m_glow)
        return;
    if (m_glowType == ME || m_glowType == OPP) {
        m_glow->setTexture(texture(m_assets, m_glowType == ME ? QStringLiteral("anims/vehicle/BlueGlow")
                                                              : QStringLiteral("anims/vehicle/RedGlow")));
        // The new texture may differ in size, so the size is refreshed before the pivot is
        // computed from it.
        m_glow->readjustSize();
        m_glow->setPivot(m_glow->width() / 2, m_glow->height() / 2);
        m_glow->setVisible(true);
    } else {
        m_glow->setVisible(false);
    }
    // The old pulse is dropped and alpha set back to 1, so the new one swings between 1 and 0.3
    // instead of starting from wherever the last was interrupted, and pulses do not pile up.
    kf::Juggler::main().removeTweens(m_glow);
    m_glow->setAlpha(1);
    kf::Juggler::main()
        .tween(m_glow, GlowPulseSeconds)
        ->animate("alpha", GlowLowAlpha)
        ->ease(kf::Ease::Linear)
        ->reverse(true)
        ->repeatCount(0);
}

// The body is created at m_tankPos, so that has to be set beforehand. A second call would put
// another body into the space while the first is still there.
void Tank::initTankMechanics(kf::Space& space, kf::InteractionType tankCollisionType) {
    m_body = space.createBody(kf::Body::Kind::Dynamic, QPointF(m_tankPos.m_x, m_tankPos.m_y));
    m_body->addShape(
        kf::Shape::circle(BODY_RADIUS).setFilter(COLLISION_GROUP, COLLISION_MASK).setElasticity(1));
    m_body->setMass(TankProp::TANK_MASS);
    m_body->addInteractionType(tankCollisionType);
    m_body->setUserData(QPointer<Tank>(this));
    m_velocity.Initialise(0, 0);
    m_body->setVelocity({});
    kf::Sprite::setPosition(m_tankPos.m_x, m_tankPos.m_y);
    setTankHealth(m_healthLimit);
    m_ableToShoot = true;
    m_speedUp = false;
    m_speedLimit = m_maxSpeed;
}

// Without a map or space nothing is set up: m_body stays null and updateTankMechanics then returns
// at once.
void Tank::initTankMechanics(GameMap* map) {
    if (!map || !map->space()) {
        log(this, "initTankMechanics: no map space");
        return;
    }
    initTankMechanics(*map->space(), map->tankCollisionType);
}

MapTank& Tank::onMap() {
    return *m_onMap;
}

// Reads the position back from the body so that sprite and body agree. m_tankPos is not changed,
// and updateTankByVelocity sets the position from m_tankPos, replacing one that was set only here.
void Tank::setPosition(double x, double y) {
    if (m_body) {
        m_body->setPosition(QPointF(x, y));
        const QPointF at = m_body->position();
        kf::Sprite::setPosition(at.x(), at.y());
    } else {
        kf::Sprite::setPosition(x, y);
    }
}

void Tank::updateTank() {
    m_states.update(0.06);
}

void Tank::updateTankMechanics(double elapsedTime, GameHud* gameHud) {
    HudTankControls controls(gameHud);
    updateTankMechanics(elapsedTime, controls);
}

// The order matters: acceleration, speed limit, position, damping, then the body. The velocity is
// kept in m_velocity and written to the body on each call, replacing whatever a collision left
// there.
void Tank::updateTankMechanics(double elapsedTime, TankControls& controls) {
    if (m_states.current == TankStates::DEMOLISH_STATE || !m_body)
        return;
    const QPointF stick = controls.moveDeflection();
    m_force.Initialise(stick.x() * TankProp::TANK_FORCE_FACTOR, stick.y() * TankProp::TANK_FORCE_FACTOR);
    m_acceleration.Initialise(m_force.m_x / TankProp::TANK_MASS, m_force.m_y / TankProp::TANK_MASS);
    m_velocity.m_x += m_acceleration.m_x * elapsedTime;
    m_velocity.m_y += m_acceleration.m_y * elapsedTime;
    m_velocity.ClampMagnitude(m_speedLimit);
    // m_tankPos follows this arithmetic alone, while the drawn position below comes from the body,
    // which collisions can hold back.
    m_tankPos.m_x += m_velocity.m_x * elapsedTime;
    m_tankPos.m_y += m_velocity.m_y * elapsedTime;
    // Friction applies only once the stick is released, and per call rather than per second: with
    // 0.8, a speed of 100 becomes 80 and then 64. The freeze factor applies on every call, and its
    // default of 1 changes nothing.
    if (!controls.isMoveTouched())
        m_velocity.MulScalarTo(m_friction);
    m_velocity.MulScalarTo(m_freezeDamp);

    const double heading = m_velocity.ToAngle();
    m_body->setVelocity(QPointF(m_velocity.m_x, m_velocity.m_y));
    m_body->setRotation(heading);
    // This is where the space last left the body; the velocity set just above shows only after the
    // space's next step.
    const QPointF at = m_body->position();
    kf::Sprite::setPosition(at.x(), at.y());

    // Tap shooting takes press and direction from the shoot pad, the other mode from the aim
    // stick. While neither is pressed the turret follows the heading.
    const bool tap = GameData::isTapShooting;
    const bool aimPressed = tap ? controls.isShootPadTouched() : controls.isAimTouched();
    if (aimPressed) {
        const QPointF aim = tap ? controls.shootingDirection(this) : controls.aimDeflection();
        m_aim.Initialise(aim.x(), aim.y());
        moveTurretTo(m_aim.ToAngle());
    } else {
        moveTurretTo(heading);
    }
    moveTankTo(heading);
}

// Advances by the given velocity first and damps it afterwards. The caller's vector itself
// shrinks, so without fresh values the tank coasts to a halt: with friction 0.8, 100 becomes 80,
// then 64.
void Tank::updateTankByVelocity(double elapsedTime, Vector2d& velocity) {
    m_tankPos.m_x += velocity.m_x * elapsedTime;
    m_tankPos.m_y += velocity.m_y * elapsedTime;
    velocity.MulScalarTo(m_friction);
    moveTankTo(velocity.ToAngle());
    setPosition(m_tankPos.m_x, m_tankPos.m_y);
}

void Tank::moveTankTo(double angle) {
    if (m_hull)
        m_hull->setRotation(drawnAngle(angle));
    // The clip is drawn for a tank facing up: a heading of -pi/2 gives a rotation of 0.
    if (m_nitrous)
        m_nitrous->setRotation(angle + Pi / 2);
}

void Tank::moveTurretTo(double angle) {
    if (m_turret)
        m_turret->setRotation(drawnAngle(angle));
}

// Sets the angle as given, so 0 points right, unlike moveTurretTo. It pairs with
// getTurretDirection, which returns the drawn angle: after moveTurretTo(0) that is -pi/2, and
// passing it here gives the same look.
void Tank::setTurretDirection(double angle) {
    if (m_turret)
        m_turret->setRotation(angle);
}

double Tank::getTurretDirection() const {
    return m_turret ? m_turret->rotation() : 0;
}

double Tank::getBaseDirection() const {
    return m_hull ? m_hull->rotation() : 0;
}

void Tank::shoot(const Vector2d& direction) {
    if (!m_turret)
        return;
    Vector2d unit = direction;
    unit.UnitTo();
    kf::Juggler::main().removeTweens(m_turret);
    // The kick is measured from the home position, not the current one, so rapid fire cannot push
    // the turret further and further away. For direction (3, 4) the unit vector is (0.6, 0.8), and
    // the turret starts 12 px left of and 16 px above home.
    m_turret->setPosition(m_turretHome.x() - RECOIL * unit.m_x, m_turretHome.y() - RECOIL * unit.m_y);
    kf::Juggler::main()
        .tween(m_turret, RecoilSeconds, this)
        ->animate("x", m_turretHome.x())
        ->animate("y", m_turretHome.y());
}

// Fades the hull and turret only; the glow has its own pulse on alpha, and the health bar is
// switched by enableHealth and disableHealth.
void Tank::fadeParts(double alpha, double seconds) {
    for (kf::DisplayObject* part :
         {static_cast<kf::DisplayObject*>(m_hull), static_cast<kf::DisplayObject*>(m_turret)}) {
        if (!part)
            continue;
        // Only the fade: a running recoil of the turret stays.
        if (seconds <= 0) {
            part->setAlpha(alpha);
            continue;
        }
        kf::Juggler::main().tween(part, seconds, this)->animate("alpha", alpha);
    }
}

void Tank::appear() {
    fadeParts(1, AppearSeconds);
    const QString state = TankLinks::uiState();
    if (state == UIStates::MENU_SECTION_STATE || state == UIStates::LOBBY_SECTION_STATE || !m_healthBar)
        return;
    enableHealth();
    // This has to follow enableHealth, which refills to the limit. Practice starts at half the
    // armor, rounded down: 101 gives 50.
    if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_PRACTICE))
        setTankHealth(qint32(m_data.armor) / 2);
}

void Tank::disappear(bool instantly) {
    fadeParts(0, instantly ? 0 : DisappearSeconds);
    disableHealth();
}

// A call while the effect is still running is ignored. The clip is built on first use and reused
// until disposeTank.
void Tank::showCoinsCollectionAnim() {
    if (m_coinShowing)
        return;
    if (!m_coinClip) {
        m_coinClip =
            clip(m_assets, QStringLiteral("Collecting_effect_animation/Collecting_effect_00"), CoinClipFps);
        m_coinClip->setLoop(false);
        m_coinClip->setPivot(m_coinClip->width() / 2, m_coinClip->height() / 2);
        m_coinClip->addEventListener(kf::MovieClip::COMPLETE, [this](kf::Event&) {
            kf::Juggler::main().remove(m_coinClip);
            m_coinClip->setVisible(false);
            m_coinShowing = false;
        });
    }
    addChild(m_coinClip); // on top
    m_coinClip->stop();
    m_coinClip->setVisible(true);
    m_coinClip->play();
    // A clip without frames is hidden at once and not marked as showing, so a later call is not
    // blocked waiting for a completion.
    m_coinShowing = m_coinClip->numFrames() > 0;
    if (m_coinShowing)
        kf::Juggler::main().add(m_coinClip, m_coinClip);
    else
        m_coinClip->setVisible(false);
}

// The four arrows are built together, so testing one covers them all. The target points must be in
// the coordinates of the tank's own x() and y().
void Tank::updateArrows(const QPointF& oppPos, const QPointF& trophyPoint, const QPointF& exitPoint) {
    if (!m_arrows[OppArrow])
        return;
    auto point = [this](Arrow which, const QPointF* target) {
        kf::Image* arrow = m_arrows[which];
        arrow->setVisible(target != nullptr);
        // At rotation 0 the arrow sits above the tank, hence the quarter turn: a target straight
        // up has atan2 of -pi/2 and gives 0, one to the right gives pi/2.
        if (target)
            arrow->setRotation(std::atan2(target->y() - y(), target->x() - x()) + Pi / 2);
    };
    // Holding the trophy shows the opponent and the exit; the opponent holding it shows only the
    // golden-glow arrow. Each branch sets all four arrows, so none stays visible from an earlier
    // situation.
    if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_TROPHY) && GameData::iHaveTrophy) {
        point(OppArrow, &oppPos);
        point(ExitArrow, &exitPoint);
        point(TrophyArrow, nullptr);
        point(OppWithTrophyArrow, nullptr);
    } else if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_TROPHY) && GameData::oppHaveTrophy) {
        point(OppWithTrophyArrow, &oppPos);
        point(OppArrow, nullptr);
        point(TrophyArrow, nullptr);
        point(ExitArrow, nullptr);
    } else if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_TROPHY)) {
        point(OppArrow, &oppPos);
        point(TrophyArrow, &trophyPoint);
        point(OppWithTrophyArrow, nullptr);
        point(ExitArrow, nullptr);
    } else {
        point(OppArrow, &oppPos);
        point(TrophyArrow, nullptr);
        point(OppWithTrophyArrow, nullptr);
        point(ExitArrow, nullptr);
    }
}

void Tank::setTankHealth(qint32 value) {
    // With a limit of 100, 130 is stored as 100 and -5 as 0. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp does not allow.
    m_health = std::clamp(value, 0, std::max(0, m_healthLimit));
    log(this, "Health set to", m_health, "of", m_healthLimit);
    if (m_healthBar)
        m_healthBar->setValue(m_health);
}

void Tank::setTankMaxHealth(qint32 value) {
    m_maxHealth = value;
    // The limit is raised before the health is set, or setTankHealth would cut the new value to
    // the old limit.
    m_healthLimit = value;
    if (m_healthBar)
        m_healthBar->setMaximum(value);
    setTankHealth(value);
}

void Tank::enableHealth() {
    if (!m_healthBar)
        return;
    m_healthBar->setAlpha(1);
    setTankHealth(m_healthLimit);
}

void Tank::disableHealth() {
    if (m_healthBar)
        m_healthBar->setAlpha(0);
}

void Tank::setShieldCapacity(qint32 value) {
    m_shieldCapacity = value;
    m_shieldHealth = value;
}

// A shield at 0 ends the shield state only if the tank is in it; otherwise the value is just
// stored. Listeners of the event run while the tank is still in the shield state.
void Tank::setShieldHealth(qint32 value) {
    m_shieldHealth = std::max(0, value);
    if (m_shieldHealth == 0 && m_states.current == TankStates::SHIELD_STATE) {
        log(this, "Shield Health goes down !!");
        dispatch(m_shieldOverEvent);
        m_states.setState(TankStates::IDLE_STATE);
    }
}

// A second start during a speed-up neither adds speed nor extends the time. Both the timer and an
// early stop by a caller end it through the false branch.
void Tank::setIsSpeedUp(bool value) {
    if (value) {
        if (m_speedUp)
            return; // one speed-up at a time: the limit is raised once
        m_speedUp = true;
        m_speedLimit = m_maxSpeed + TankProp::tankSpeedUpValue;
        if (m_nitrous) {
            m_nitrous->setVisible(true);
            m_nitrous->play();
            kf::Juggler::main().add(m_nitrous, m_nitrous);
        }
        m_speedUpEnd = kf::Juggler::main().delayedCall(
            speedUpDuration, [this] { setIsSpeedUp(false); }, this);
        return;
    }
    m_speedUp = false;
    // After an early stop the pending call must go, or it would cut short the next speed-up.
    if (m_speedUpEnd)
        kf::Juggler::main().remove(m_speedUpEnd);
    m_speedUpEnd = nullptr;
    if (m_nitrous) {
        m_nitrous->setVisible(false);
        m_nitrous->stop();
        kf::Juggler::main().remove(m_nitrous);
    }
    m_speedLimit = m_maxSpeed;
}

// Ignoring hits once a death is pending keeps the killed event from being sent again.
void Tank::hitBullet(qint32 damage) {
    if (m_states.current == TankStates::DEMOLISH_STATE || m_deathPending)
        return;
    if (m_states.current == TankStates::SHIELD_STATE) {
        // The shield takes the whole hit: with 30 left and 50 damage it drops to 0 and the surplus
        // 20 does not reach the health. In that case the shield-over event comes before the hit
        // event.
        setShieldHealth(m_shieldHealth - damage);
        log(this, "ShieldHealth", m_shieldHealth, "ShieldCapacity:", m_shieldCapacity,
            "TankHealth:", m_health);
        dispatch(m_hitEvent);
        return;
    }
    // Reaching exactly 0 is lethal: at 50 health, 30 damage leaves 20, while 50 damage goes on to
    // the destruction below.
    if (m_health - damage > 0) {
        setTankHealth(m_health - damage);
        dispatch(m_hitEvent);
        return;
    }
    log(this, "hit");
    dispatch(m_killedEvent);
    m_states.setState(TankStates::DEMOLISH_STATE);
    // Spawning or frozen: the machine refuses the destruction now; it follows once the tank idles.
    m_deathPending = m_states.current != TankStates::DEMOLISH_STATE;
    if (GameData::iHaveTrophy) {
        // The event object is reused, so its point is filled in before each dispatch: a tank at
        // (500, 300) drops the trophy at (460, 260).
        m_trophyDropEvent.dropPoint = QPointF(x() - TrophyDropOffset, y() - TrophyDropOffset);
        dispatch(m_trophyDropEvent);
    }
}
