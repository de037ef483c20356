/*
 * Takes a destroyed tank out of play while the destroy clip runs, then brings it back. enter hides
 * the tank and starts the clip; update waits for the clip's end and picks the point list by match
 * type; scheduleRespawn chooses a point and starts the delay; respawn moves the tank and hands it
 * to the spawn state. m_once keeps update from scheduling a second respawn during the delay.
 */
#include "game/objects/tank/TankDemolishState.h"

#include "engine/anim/Juggler.h"
#include "engine/display/MovieClip.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/TankStates.h"
#include "game/objects/tank/Tank.h"
#include "game/objects/tank/TankLinks.h"
#include "game/utils/Log.h"

#include <QRandomGenerator>

#include <cmath>

void TankDemolishState::enter() {
    m_once = false;
    // The idle state polls this flag, so left set it would destroy the tank again right after its
    // respawn.
    m_tank->m_deathPending = false;
    if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_INFILTRATE))
        ++GameData::myDeaths;
    m_tank->disappear(true);
    buildClip(CLIP_PREFIX, FPS, false, false);
    m_clip->setY(-CLIP_RISE);
    TankLinks::fx(QStringLiteral("tankexplosion"));
}

void TankDemolishState::update(double) {
    if (m_once || !clipEnded())
        return;
    switch (GameData::CURRENT_MATCH_TYPE) {
    case 0:
    case 1:
    case 5:
        // Only the own tank respawns by itself; the opponent's waits for its owner's message.
        if (m_tank->playerName == GameData::myUserName)
            scheduleRespawn(GameData::I_AM_PLAYER == 1 ? GameData::player1SpawnPoints
                                                       : GameData::player2SpawnPoints);
        break;
    case 2:
    case 4:
        scheduleRespawn(GameData::player1SpawnPoints);
        break;
    default:
        break;
    }
}

void TankDemolishState::scheduleRespawn(const QList<QPointF>& points) {
    m_once = true;
    if (points.isEmpty()) {
        // A map without spawn points for this side: come back where the tank was destroyed.
        log("TankDemolishState", "no spawn points, respawning in place");
        m_spawnPoint = QPointF(m_tank->tankPos().m_x, m_tank->tankPos().m_y);
    } else {
        // generateDouble is below 1: with 3 points, 0.7 gives 2.1 and so index 2. The cap on the
        // next line keeps a product rounded up to the size inside the list.
        const auto index =
            qsizetype(std::floor(QRandomGenerator::global()->generateDouble() * points.size()));
        m_spawnPoint = points.at(std::min(index, points.size() - 1));
    }
    // Owned by the tank: a respawn due after the tank is gone never runs.
    kf::Juggler::main().delayedCall(
        RESPAWN_DELAY, [this] { respawn(); }, m_tank);
}

void TankDemolishState::respawn() {
    // The state can change during the delay; the respawn is then dropped.
    if (m_tank->tankStates().current != TankStates::DEMOLISH_STATE)
        return;
    m_spawnEvent.spawnPoint = m_spawnPoint;
    m_tank->dispatchEvent(m_spawnEvent);
    m_tank->setTankPos(Vector2d(m_spawnPoint.x(), m_spawnPoint.y()));
    m_tank->setPosition(m_spawnPoint.x(), m_spawnPoint.y());
    m_tank->tankStates().setState(TankStates::SPAWN_STATE);
}

void TankDemolishState::exit() {
    freeClip();
    TankLinks::track();
}
