/*
 * Builds a door from two copies of one leaf texture and a static body that counts as a wall in the
 * map's space. The constructor sets the closed positions, and openGate() works from them,
 * disabling the body and handing the slide to the main juggler.
 */
#include "game/objects/map/Gate.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Transitions.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/physics/Space.h"
#include "game/objects/map/GameMap.h"

Gate::Gate(GameMap* gameMap, const kf::TmxObject& object, kf::Space* space) : kf::Sprite(nullptr) {
    setPosition(object.x, object.y);
    m_orientation = object.width > object.height ? HORIZONTAL : VERTICAL;
    const QString textureName = m_orientation == HORIZONTAL ? QStringLiteral("gate/gate_02") : QStringLiteral("gate/gate_01");
    kf::AssetManager* assets = gameMap->assets();
    const kf::Texture texture = assets ? assets->getTexture(textureName) : kf::Texture();

    m_left = new kf::Image(texture, this);
    m_right = new kf::Image(texture, this);
    const double w = m_left->size().width();
    const double h = m_left->size().height();
    // The left leaf is mirrored left to right in both orientations.
    m_left->setScaleX(-1);
    // A negative scale draws back from the position, so x = w makes this leaf cover 0 to w.
    m_left->setPosition(w, 0);
    if (m_orientation == HORIZONTAL) {
        m_right->setPosition(w, 0);
    } else {
        m_right->setScaleX(-1);
        m_right->setScaleY(-1);
        // Flipped on both axes, this leaf covers y from h to 2h, directly below the left one.
        m_right->setPosition(w, 2 * h);
    }
    addChild(m_left);
    addChild(m_right);

    // The mask has the map object's size, so leaves sliding beyond that rectangle disappear
    // instead of covering the neighbouring walls.
    m_mask = new kf::Quad(object.width, object.height, Qt::white, this);
    setMask(m_mask);

    // The object's position is its top-left corner while the body is placed by its centre, hence
    // the half sizes.
    m_body = space->createBody(kf::Body::Kind::Static,
                               QPointF(object.x + object.width / 2, object.y + object.height / 2));
    m_body->addShape(kf::Shape::box(object.width, object.height));
    m_body->addInteractionType(gameMap->wallCollisionType);
    m_body->setUserData(this);
}

Gate::~Gate() {
    // Detaches the mask while the quad, owned as a child, still exists.
    setMask(nullptr);
}

void Gate::openGate() {
    // The targets below are relative to the current positions, so a second run would push the
    // leaves further.
    if (m_open)
        return;
    m_open = true;
    m_body->setEnabled(false);
    const double w = m_left->size().width();
    const double h = m_left->size().height();
    if (m_orientation == HORIZONTAL) {
        // With w = 40 the left leaf goes from x = 40 to 0 and then covers -40 to 0, just outside
        // the mask.
        kf::Juggler::main().tween(m_left, 0.5)->animate("x", m_left->x() - w)->ease(kf::Ease::Linear);
        kf::Juggler::main().tween(m_right, 0.5)->animate("x", m_right->x() + w)->ease(kf::Ease::Linear);
    } else {
        kf::Juggler::main().tween(m_left, 0.5)->animate("y", m_left->y() - h)->ease(kf::Ease::Linear);
        kf::Juggler::main().tween(m_right, 0.5)->animate("y", m_right->y() + h)->ease(kf::Ease::Linear);
    }
}
