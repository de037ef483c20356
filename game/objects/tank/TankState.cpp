/*
 * Builds, watches and frees the single clip a tank state shows. The states call buildClip on
 * enter, may poll clipEnded on update, and call freeClip on exit.
 */
#include "game/objects/tank/TankState.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/MovieClip.h"
#include "game/objects/tank/Tank.h"

kf::MovieClip* TankState::buildClip(const QString& prefix, double fps, bool loop, bool onTop) {
    freeClip();
    // Without a store the clip has no frames and clipEnded is true at once, so missing pictures
    // cannot hold the tank in a state.
    const QVector<kf::Texture> frames = m_tank->assets() ? m_tank->assets()->getTextures(prefix)
                                                         : QVector<kf::Texture>();
    m_clip = new kf::MovieClip(frames, fps);
    m_clip->setLoop(loop);
    m_clip->setPivot(m_clip->width() / 2, m_clip->height() / 2);
    m_clip->setTouchable(false);
    if (onTop)
        m_tank->addChild(m_clip);
    else
        m_tank->addChildAt(m_clip, 0);
    m_clip->play();
    kf::Juggler::main().add(m_clip, m_clip);
    return m_clip;
}

void TankState::freeClip() {
    if (!m_clip)
        return;
    // Taken off the juggler before disposal, so it is not advanced afterwards.
    kf::Juggler::main().remove(m_clip);
    m_clip->dispose();
    m_clip = nullptr;
}

bool TankState::clipEnded() const {
    return !m_clip || m_clip->numFrames() == 0 || m_clip->isComplete();
}
