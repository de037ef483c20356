/*
 * Plays out the end of a bot as one state: enter() strips the bot and starts a clip, update()
 * polls that clip each tick, and exit() takes it off the juggler and the display list.
 */
#include "game/objects/enemybot/EnemyDemolishState.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/MovieClip.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/enemybot/BasicEnemyBot.h"
#include "game/utils/Log.h"

namespace {
const QString kDestroyPrefix = QStringLiteral("anims/vehicle/Destroy/Destroy_00");
}

void EnemyDemolishState::enter() {
    // The freeze has to end first, because its clip is not among the parts that disappear() fades.
    if (m_bot->isFreezed())
        m_bot->setIsFreezed(false);
    m_bot->disappear(true);
    exit(); // a clip of an earlier entry never stays
    m_clip = new kf::MovieClip(m_bot->assets() ? m_bot->assets()->getTextures(kDestroyPrefix)
                                               : QVector<kf::Texture>(),
                               CLIP_FPS);
    m_clip->setLoop(false);
    m_clip->setTouchable(false);
    m_clip->setPivot(m_clip->width() / 2, m_clip->height() / 2);
    m_clip->setY(-CLIP_RISE);
    m_bot->addChildAt(m_clip, 0);
    m_clip->play();
    kf::Juggler::main().add(m_clip, m_clip);
    SoundsManager::playFx(QStringLiteral("tankexplosion"));
}

void EnemyDemolishState::update(double) {
    // A clip with no frames, or one that is already gone, counts as finished, so a bot without
    // destroy textures is marked demolished on its first tick here.
    if (m_clip && m_clip->numFrames() > 0 && !m_clip->isComplete())
        return;
    m_bot->isDemolished = true;
    log("EnemyDemolishState", "Demolision complete");
}

void EnemyDemolishState::exit() {
    if (!m_clip)
        return;
    kf::Juggler::main().remove(m_clip);
    m_clip->removeFromParent(true);
    m_clip = nullptr;
}

kf::MovieClip* EnemyDemolishState::destroyClip() const {
    return m_clip;
}
