#pragma once

#include <QString>

#include <functional>

namespace kf {
class AssetManager;
class SoundManager;
} // namespace kf

// The game's music and effects over the engine's sound manager: one looping track at a time
// (the menu track, or one of the two game tracks at random), fades, effects, pause and resume.
// Static only. The settings GameData::isMusicPlaying and isSFXPlaying govern it; delays run as
// delayed calls of the main juggler, fades on the sound manager's clock.
class SoundsManager {
public:
    SoundsManager() = delete;

    static constexpr int MUSIC_FADE_IN_MS = 7000;
    static constexpr int MUSIC_FADE_OUT_MS = 2000;
    static constexpr double MUSIC_VOLUME = 0.5;

    // The sound manager used (made on first use with the automatic output unless one is set).
    static kf::SoundManager* soundManager();
    // Uses this manager from now on (tests: a null or recording backend and a manual clock).
    static void setSoundManager(kf::SoundManager* manager);
    // The uniform random number in [0, 1) that picks a game track (tests fix it).
    static void setRandom(std::function<double()> random);

    // Registers every game track, every effect and the menu track with the sounds of the root store.
    static void initSounds();
    static void initSounds(kf::AssetManager* store);

    // Makes the menu track (a random game track) current at once and starts it after `delay`
    // seconds as an endless loop rising to half volume over 7 s, if the music setting is on then.
    static void playMenuSound(double delay = 0);
    static void playGameSound(double delay = 0);
    // With music on: fades the current track out over 2 s and stops it.
    static void stopSound();
    // With effects on: plays the effect once.
    static void playFx(const QString& fxName);
    static void pauseAll();
    static void resumeAll();
    // Pauses the current track whatever the settings say.
    static void pauseSound();
    // With music on: resumes the current track, or starts the menu track when it does not resume.
    static void resumeSound();

private:
    static void playCurrentAfter(double delay);
};
