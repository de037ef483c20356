/*
 * Chooses the current music track and drives the engine's sound manager with it.
 * GameSound::CURRENT_MUSIC is the shared state: the play methods set it at once, while the delayed
 * start, stop, pause and resume read it when they run. initSounds registers names with the manager
 * in use at that moment, so setSoundManager belongs before it.
 */
#include "game/managers/SoundsManager.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/sound/SoundManager.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/GameSound.h"
#include "game/utils/Log.h"

#include <QPointer>
#include <QRandomGenerator>

#include <cmath>

namespace {
QPointer<kf::SoundManager> s_manager;
std::function<double()> s_random;

// Owns the delayed starts of tracks, so that they can be told apart from other juggler entries.
QObject& delayOwner() {
    static QObject owner;
    return owner;
}
} // namespace

// The pointer is weak: after a manager that was set has been destroyed, or after null was set, the
// next call makes a new one, which starts without the sounds registered earlier.
kf::SoundManager* SoundsManager::soundManager() {
    if (!s_manager)
        s_manager = new kf::SoundManager(); // lives for the whole run
    return s_manager;
}

void SoundsManager::setSoundManager(kf::SoundManager* manager) {
    s_manager = manager;
}

void SoundsManager::setRandom(std::function<double()> random) {
    s_random = std::move(random);
}

void SoundsManager::initSounds() {
    initSounds(Root::assets());
}

void SoundsManager::initSounds(kf::AssetManager* store) {
    if (!store) {
        log("SoundsManager", "no asset store: no sounds registered");
        return;
    }
    QStringList names = GameSound::MUSIC_GAME;
    names += GameSound::SFX;
    names += GameSound::MUSIC_MENU;
    for (const QString& name : names) {
        // An empty path is never registered. A missing sound is only logged, and the loop goes on
        // with the rest.
        const QString path = store->getSoundPath(name);
        if (path.isEmpty() || !soundManager()->registerSound(name, path))
            log("SoundsManager", "sound missing", name);
    }
}

// A negative delay counts as zero. The track name is also read when the delay ends, so if two
// starts are pending, both ask for the track chosen last.
void SoundsManager::playCurrentAfter(double delay) {
    kf::Juggler::main().delayedCall(
        std::max(0.0, delay),
        [] {
            // The setting is read when the delay ends, not when the call was made.
            if (GameData::isMusicPlaying && !GameSound::CURRENT_MUSIC.isEmpty())
                soundManager()->playMusic(GameSound::CURRENT_MUSIC, MUSIC_FADE_IN_MS, MUSIC_VOLUME);
        },
        &delayOwner());
}

void SoundsManager::playMenuSound(double delay) {
    GameSound::CURRENT_MUSIC = GameSound::MUSIC_MENU;
    playCurrentAfter(delay);
}

void SoundsManager::playGameSound(double delay) {
    const double r = s_random ? s_random() : QRandomGenerator::global()->generateDouble();
    const int count = int(GameSound::MUSIC_GAME.size());
    // With two tracks, r = 0.7 gives floor(1.4) = 1. The clamp covers a random source that returns
    // 1.0, which would give 2. The list must hold at least one track.
    const int index = std::clamp(int(std::floor(r * count)), 0, count - 1);
    GameSound::CURRENT_MUSIC = GameSound::MUSIC_GAME.at(index);
    playCurrentAfter(delay);
}

// The name stays current after the fade, so a later resumeSound tries this track first.
void SoundsManager::stopSound() {
    if (GameData::isMusicPlaying && !GameSound::CURRENT_MUSIC.isEmpty())
        soundManager()->stop(GameSound::CURRENT_MUSIC, MUSIC_FADE_OUT_MS);
}

void SoundsManager::playFx(const QString& fxName) {
    if (GameData::isSFXPlaying)
        soundManager()->playEffect(fxName);
}

void SoundsManager::pauseAll() {
    soundManager()->pauseAll();
}

void SoundsManager::resumeAll() {
    soundManager()->resumeAll();
}

void SoundsManager::pauseSound() {
    if (!GameSound::CURRENT_MUSIC.isEmpty())
        soundManager()->pause(GameSound::CURRENT_MUSIC);
}

void SoundsManager::resumeSound() {
    if (!GameData::isMusicPlaying)
        return;
    if (!GameSound::CURRENT_MUSIC.isEmpty())
        soundManager()->resume(GameSound::CURRENT_MUSIC);
    // Checked after the resume attempt, because its outcome decides: a track that is still not
    // playing gives way to the menu track, which then becomes the current one.
    if (GameSound::CURRENT_MUSIC.isEmpty() || !soundManager()->isPlaying(GameSound::CURRENT_MUSIC))
        playMenuSound();
}
