// The services as the running game starts them: the real start-up on the shipped assets, with
// local settings that switch analytics on towards a collector on this machine.

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/services/InstallId.h"
#include "engine/services/ServiceSettings.h"
#include "engine/sound/SoundManager.h"
#include "game/core/GATracker.h"
#include "game/core/KestrelField.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/events/GameEvent.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/AdsManager.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/SoundsManager.h"
#include "tests/engine/assets/MessageCapture.h"
#include "tests/engine/services/LocalCollector.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// Brings the whole game up once in initTestCase and lets the test slots inspect that one running
// instance. Time is driven by hand: m_ms feeds the application clock and m_clock feeds the frames,
// which move the main Juggler. Local settings written before the game is built send its analytics
// to m_collector, and m_capture keeps what it logs. The slots share this state and run in the
// order written; the achievements test changes the profile and therefore comes last.
class TestServicesStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    // Milliseconds handed to the application clock; they move only when initTestCase adds a
    // frame's length.
    qint64 m_ms = 0;
    kf::Stage* m_stage = nullptr;
    kf::FrameClock* m_clock = nullptr;
    KestrelField* m_game = nullptr;
    LocalCollector m_collector;
    // Held by pointer so that capturing starts just before the game is built and can be ended in
    // cleanupTestCase.
    std::unique_ptr<MessageCapture> m_capture;

    // Usable only after initTestCase has made m_game.
    Root* root() const { return m_game->root(); }

private slots:
    void initTestCase() {
        kf::LocalStore::setFolder(m_data.path());
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        // The function reads m_ms through this, so cleanupTestCase has to take it out again before
        // the object goes.
        kf::Application::setClock([this] { return m_ms; });
        kf::NetworkInfo::setForcedAnswer(true);
        // Null output lets the sounds run on a machine without an audio device.
        SoundsManager::setSoundManager(new kf::SoundManager(this, kf::SoundManager::Output::Null));
        // This installation's own settings: analytics on, towards the local collector.
        QFile local(kf::ServiceSettings::localFile());
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write(QJsonDocument(QJsonObject{{"analytics", QJsonObject{{"propertyId", "KF-12345678-01"},
                                                                         {"collectorHost", m_collector.host()},
                                                                         {"apiSecret", "local-secret"}}}})
                        .toJson());
        // Closing writes out the buffered text; the game would otherwise find an empty or partial
        // settings file.
        local.close();

        m_capture = std::make_unique<MessageCapture>();
        m_stage = new kf::Stage(this);
        m_clock = new kf::FrameClock(kf::FrameClock::Mode::Manual, this);
        connect(m_clock, &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);
        m_game = new KestrelField(m_stage, m_clock, this);
        // 90 frames of 50 ms make 4.5 seconds of game time. Both clocks move by the same amount,
        // so code that reads the time and code that counts frames agree.
        for (int i = 0; i < 90; ++i) {
            m_ms += 50;
            m_clock->advance(0.05);
        }
        // What is left of the start-up needs the event loop rather than more frames, so it is
        // awaited in real time.
        QTRY_VERIFY_WITH_TIMEOUT(root()->isStarted(), 20000);
    }

    void analyticsStartsWithTheStartUpPage() {
        QVERIFY(GATracker::isAvailable());
        QCOMPARE(m_capture->lines("[GA "), QStringList{QStringLiteral("[GA Initialized]")});
        QTRY_VERIFY_WITH_TIMEOUT(!m_collector.requests.isEmpty(), 10000);
        const QJsonObject first = m_collector.requests.first().json();
        // Being first is the point: no other report may go out before the start-up page.
        QCOMPARE(first.value("events").toArray().first().toObject().value("params").toObject().value("page_title"),
                 QJsonValue(GATracker::ROOT_GA_ON));
        QCOMPARE(m_collector.requests.first().query.queryItemValue("api_secret"), QStringLiteral("local-secret"));
        QVERIFY(root()->analyticsManager()->isInitialised());
        // Compares pointers: the analytics manager has to use the root's own backend, not one of
        // its own.
        QCOMPARE(root()->analyticsManager()->backend(), root()->backendService().get());
        for (const QString& line : m_capture->lines())
            QVERIFY2(!line.contains("local-secret"), qPrintable(line));
    }

    void adsAreSetUpForTheInstallationAndFail() {
        AdsManager* ads = root()->adsManager();
        QVERIFY(ads && ads->isInitialised());
        QVERIFY(kf::InstallId::isValid(ads->userID()));
        // The advertising id is the one of the installation and must not be the player's social
        // id.
        QVERIFY(ads->userID() != GameData::playerProfile->socialID());
        // Both set-ups fail asynchronously. Waiting for the total of two first lets the next lines
        // check that there is one for each kind.
        QTRY_COMPARE(m_capture->lines("[AdsManager]").size(), 2);
        QCOMPARE(m_capture->lines("[AdsManager] rewarded-video set-up failed").size(), 1);
        QCOMPARE(m_capture->lines("[AdsManager] interstitial set-up failed").size(), 1);
    }

    void aBookedMatchReachesTheAchievements() {
        QCOMPARE(AchievementsManager::achievementsData().size(), size_t(10));
        // The asset store has no XML under this name, yet the ten records are there, so they do
        // not depend on that asset.
        QVERIFY(!Root::assets()->hasXml(AchievementsManager::DATA_NAME));
        QVERIFY(AchievementsManager::achievementsStack().isEmpty());
        QList<int> announced;
        root()->addEventListener(GameEvent::ACHIEVEMENT_UNLOCKED, [&](kf::Event& e) {
            announced.append(static_cast<GameEvent&>(e).achievementID);
        }, this);
        // A new profile holds 2000 coins: a trophy win with 3000 more passes 5000 and is the first win.
        GameData::playerProfile->updateProfile(1, true, 3000, 3, 1);
        // Achievement 8 was put on the stack before 1. The announcements below come as 1, 8, so
        // the last one in is the first one out.
        QCOMPARE(AchievementsManager::achievementsStack(), (QList<int>{8, 1}));
        // Each call announces one achievement, so two waiting entries take two calls.
        AchievementsManager::checkAchievementsStack();
        AchievementsManager::checkAchievementsStack();
        QCOMPARE(announced, (QList<int>{1, 8}));
        // The listener writes to the local list announced, so it has to be gone before this
        // function returns.
        root()->removeListenersOwnedBy(this);
    }

    void cleanupTestCase() {
        m_capture.reset();
        GATracker::reset();
        kf::Application::setClock({});
        kf::NetworkInfo::setForcedAnswer(std::nullopt);
    }
};

QTEST_MAIN(TestServicesStartup)
#include "tst_servicesstartup.moc"
