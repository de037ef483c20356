// Music and effects over a silent sound manager on a manual clock.

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/sound/SoundManager.h"
#include "game/data/GameData.h"
#include "game/data/GameSound.h"
#include "game/managers/SoundsManager.h"

#include <QSignalSpy>
#include <QtTest>

// Plays menu music, game tracks and effects through the static SoundsManager and checks what a
// sound manager with Null output reports as playing, looping or fading. Time moves only in
// advance(), which steps the millisecond clock, the juggler and the sound manager in that order,
// so delays and fades end at known steps. The random source reads m_random, which lets a case
// choose the game track. The cases share the manager and the loaded sounds, and init() clears the
// playback before each one.
class TestSounds : public QObject {
    Q_OBJECT
    kf::SoundManager* m_sounds = nullptr;
    qint64 m_ms = 0;
    double m_random = 0;

    // Runs whole steps of 0.1 s. The 1e-9 margin absorbs rounding: ten additions of 0.1 give
    // slightly less than 1.0, so advance(1) would otherwise take an eleventh step.
    void advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            m_ms += 100;
            kf::Juggler::main().advanceTime(0.1);
            m_sounds->update();
        }
    }

private slots:
    void initTestCase() {
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        kf::AssetManager store;
        store.enqueue(QStringLiteral("sounds"));
        QSignalSpy done(&store, &kf::AssetManager::completed);
        store.loadQueue();
        QVERIFY(done.wait(20000));
        m_sounds = new kf::SoundManager(this, kf::SoundManager::Output::Null);
        m_sounds->setClock([this] { return m_ms; });
        SoundsManager::setSoundManager(m_sounds);
        SoundsManager::setRandom([this] { return m_random; });
        // The store is local and gone when this function returns, so the cases can use only what
        // initSounds has put into the sound manager.
        SoundsManager::initSounds(&store);
        for (const QString& name : GameSound::MUSIC_GAME + GameSound::SFX + QStringList{GameSound::MUSIC_MENU})
            QVERIFY2(m_sounds->hasSound(name), qPrintable(name));
    }
    void init() {
        m_sounds->stopAll();
        // Drops fades and delayed starts left by the previous case, which could otherwise act in
        // this one. m_random keeps its value, so a case that expects a certain track sets it
        // first.
        kf::Juggler::main().purge();
        GameData::isMusicPlaying = true;
        GameData::isSFXPlaying = true;
        GameSound::CURRENT_MUSIC.clear();
    }

    void menuMusicRisesToHalfOverSevenSeconds() {
        SoundsManager::playMenuSound();
        QCOMPARE(GameSound::CURRENT_MUSIC, GameSound::MUSIC_MENU);
        QVERIFY(!m_sounds->isPlaying(GameSound::MUSIC_MENU)); // with the next frame
        advance(0.1);
        QVERIFY(m_sounds->isPlaying(GameSound::MUSIC_MENU));
        QVERIFY(m_sounds->isLooping(GameSound::MUSIC_MENU));
        // 3.6 s in all: a steady rise is then near 0.5 * 3.6 / 7, about 0.26.
        advance(3.5);
        QVERIFY(m_sounds->volume(GameSound::MUSIC_MENU) > 0.2 && m_sounds->volume(GameSound::MUSIC_MENU) < 0.3);
        advance(4);
        QCOMPARE(m_sounds->volume(GameSound::MUSIC_MENU), 0.5);
    }

    void musicOffAtStartThenSwitchedOn() {
        GameData::isMusicPlaying = false;
        SoundsManager::playMenuSound();
        advance(1);
        QVERIFY(!m_sounds->isPlaying(GameSound::MUSIC_MENU));
        GameData::isMusicPlaying = true;
        SoundsManager::resumeSound();
        advance(0.1);
        QVERIFY(m_sounds->isPlaying(GameSound::MUSIC_MENU));
        QVERIFY(m_sounds->volume(GameSound::MUSIC_MENU) < 0.05);
    }

    void gameTrackResumesWhereItWasPaused() {
        m_random = 0.7;
        SoundsManager::playGameSound();
        QCOMPARE(GameSound::CURRENT_MUSIC, GameSound::MUSIC_GAME_2);
        advance(2);
        GameData::isMusicPlaying = false;
        SoundsManager::pauseSound();
        // Read after the pause, so the 5 s that follow must not count. No step runs between
        // resuming and the last check, hence the exact match.
        const qint64 at = m_sounds->positionMs(GameSound::MUSIC_GAME_2);
        advance(5);
        GameData::isMusicPlaying = true;
        SoundsManager::resumeSound();
        QVERIFY(m_sounds->isPlaying(GameSound::MUSIC_GAME_2));
        QVERIFY(!m_sounds->isPlaying(GameSound::MUSIC_MENU));
        QCOMPARE(m_sounds->positionMs(GameSound::MUSIC_GAME_2), at);
    }

    void changingTracksFadesTheOldOne() {
        SoundsManager::playMenuSound();
        advance(8);
        m_random = 0.1;
        SoundsManager::stopSound();
        SoundsManager::playGameSound(2);
        QCOMPARE(GameSound::CURRENT_MUSIC, GameSound::MUSIC_GAME_1);
        QVERIFY(m_sounds->isFading(GameSound::MUSIC_MENU));
        // The new track waits out the 2 s given to playGameSound while the old one fades: silent
        // at 1.9 s, playing at 2.1 s.
        advance(1.9);
        QVERIFY(!m_sounds->isPlaying(GameSound::MUSIC_GAME_1));
        advance(0.2);
        QVERIFY(!m_sounds->isPlaying(GameSound::MUSIC_MENU));
        QVERIFY(m_sounds->isPlaying(GameSound::MUSIC_GAME_1));
    }

    void musicOffDuringTheDelay() {
        SoundsManager::playGameSound(2);
        advance(1);
        // Only the flag changes here, with no call to the manager, so it has to be read when the
        // delay ends at 2 s.
        GameData::isMusicPlaying = false;
        advance(1.5);
        QVERIFY(!m_sounds->isPlaying(GameSound::CURRENT_MUSIC));
    }

    void sameGameTrackMayFollow() {
        m_random = 0.2;
        SoundsManager::playGameSound();
        const QString first = GameSound::CURRENT_MUSIC;
        SoundsManager::playGameSound();
        QCOMPARE(GameSound::CURRENT_MUSIC, first);
        // Close to the upper end of the random range, the choice must still fall inside the track
        // list.
        m_random = 0.999999;
        SoundsManager::playGameSound();
        QCOMPARE(GameSound::CURRENT_MUSIC, GameSound::MUSIC_GAME_2);
    }

    void effectsFollowTheirSetting() {
        SoundsManager::playMenuSound();
        advance(0.1);
        GameData::isSFXPlaying = false;
        SoundsManager::playFx(GameSound::SFX_GAME_COIN_COLLECT);
        QVERIFY(!m_sounds->isPlaying(GameSound::SFX_GAME_COIN_COLLECT));
        QVERIFY(m_sounds->isPlaying(GameSound::MUSIC_MENU));
        GameData::isSFXPlaying = true;
        SoundsManager::playFx(GameSound::SFX_GAME_COIN_COLLECT);
        QVERIFY(m_sounds->isPlaying(GameSound::SFX_GAME_COIN_COLLECT));
    }
};

QTEST_MAIN(TestSounds)
#include "tst_sounds.moc"
