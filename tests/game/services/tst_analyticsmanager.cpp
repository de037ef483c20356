// The backend analytics over a recording backend door: the start, named events with booleans as
// texts, the three built events and the error report.

#include "engine/services/RecordingBackendService.h"
#include "game/data/GameData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/managers/AnalyticsManager.h"

#include <QtTest>

// A recording backend stands in for the real one: the manager turns a game event into a name and a
// property map, and the cases compare what was recorded. Backend and manager are new for each case
// and each data row, so counts start at zero. The game-over and upgrade events also read the
// static GameData, which therefore has to be filled before the call.
class TestAnalyticsManager : public QObject {
    Q_OBJECT

    std::shared_ptr<kf::RecordingBackendService> m_backend;
    // Shares the backend with the test, which keeps its own pointer to read the calls afterwards.
    std::unique_ptr<AnalyticsManager> m_manager;

    // Needs at least one recorded call, as last() must not be used on an empty list.
    const kf::RecordingBackendService::Call& last() const { return m_backend->calls.last(); }

private slots:
    void initTestCase() {
        GameData::totalMatchTypes = 6;
        // Both end up in the game-over events as the texts "2" and "11".
        GameData::currentTankNum = 2;
        GameData::primaryWeaponID = 11;
    }
    void init() {
        m_backend = std::make_shared<kf::RecordingBackendService>();
        m_manager = std::make_unique<AnalyticsManager>(m_backend, kf::BackendSettings{"GAMEID0123456789", "KEY0123456789abc", {}});
    }

    void initStartsTheBackendOnce() {
        QVERIFY(!m_manager->isInitialised());
        m_manager->init();
        QVERIFY(m_manager->isInitialised());
        QCOMPARE(m_backend->starts.size(), 1);
        QCOMPARE(m_backend->starts[0].gameId, QStringLiteral("GAMEID0123456789"));
        QCOMPARE(m_backend->starts[0].gameKey, QStringLiteral("KEY0123456789abc"));
        // The version is not passed in by this test, so raising it in the game means changing this
        // line as well.
        QCOMPARE(m_backend->starts[0].version, QStringLiteral("0.8.1"));
    }

    void namedEvents_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QVariantMap>("sent");
        QTest::newRow("no properties") << AnalyticsManager::PRACTICE_OVER_SHARE_CLICKED << QVariantMap{} << QVariantMap{};
        QTest::newRow("texts as they are")
            << AnalyticsManager::MENU_BUTTON_CLICKED << QVariantMap{{"buttonName", "garage"}}
            << QVariantMap{{"buttonName", "garage"}};
        // Only the booleans change, to the words "true" and "false"; the other rows show that
        // texts pass through as they are.
        QTest::newRow("booleans as texts")
            << AnalyticsManager::GAME_SETTINGS << QVariantMap{{"GameSound", false}, {"GameMusic", true}}
            << QVariantMap{{"GameSound", "false"}, {"GameMusic", "true"}};
        QTest::newRow("level as text") << AnalyticsManager::LEVEL_SELECTED << QVariantMap{{"levelNumber", "7"}}
                                       << QVariantMap{{"levelNumber", "7"}};
    }
    void namedEvents() {
        QFETCH(QString, name);
        QFETCH(QVariantMap, data);
        QFETCH(QVariantMap, sent);
        m_manager->logEvent(name, data);
        // One event makes exactly one call, so nothing is sent twice or alongside it.
        QCOMPARE(m_backend->calls.size(), 1);
        QCOMPARE(last().name, name);
        QCOMPARE(last().properties, sent);
    }

    void multiPlayerGameOver_data() {
        QTest::addColumn<qint64>("matchType");
        QTest::addColumn<bool>("won");
        QTest::addColumn<bool>("quit");
        QTest::addColumn<bool>("timeOver");
        QTest::addColumn<QString>("matchName");
        QTest::newRow("trophy win") << qint64(1) << true << false << false << "TrophyCollection";
        // The manager passes on won = true together with the time-over flag; deciding who won when
        // the time runs out is left to the caller.
        QTest::newRow("coins, time over, reported as won by the caller") << qint64(0) << true << false << true
                                                                          << "CoinCollection";
        // The name is compared letter by letter, so its spelling must stay as it is here.
        QTest::newRow("one on one, left") << qint64(5) << false << true << false << "OneOneOneMatch";
    }
    void multiPlayerGameOver() {
        QFETCH(qint64, matchType);
        QFETCH(bool, won);
        QFETCH(bool, quit);
        QFETCH(bool, timeOver);
        QFETCH(QString, matchName);
        m_manager->logMultiPlayerGameOverEvent(matchType, won, quit, 310, 4, 2, timeOver);
        QCOMPARE(last().name, QStringLiteral("MultiPlayerGameOver"));
        // Types are mixed on purpose: flags and the ids of tank and weapon go out as texts, the
        // counts as 64-bit integers.
        const QVariantMap expected{{"Won", won ? "true" : "false"},
                                   {"UserLeftTheGame", quit ? "true" : "false"},
                                   {"CoinsCollected", qint64(310)},
                                   {"Kills", qint64(4)},
                                   {"Deaths", qint64(2)},
                                   {"MatchType", matchName},
                                   {"CurrentTankId", "2"},
                                   {"CurrentPrimaryWeaponId", "11"},
                                   {"IsMatchTimeOver", timeOver ? "true" : "false"}};
        QCOMPARE(last().properties, expected);
    }

    void singlePlayerGameOver() {
        // The arguments go by position, so neighbours are easily swapped: level 12, won, not left,
        // 40 coins, 3 chips, 7 kills, 1 death, 2 stars, time not over, 95 for the game time.
        m_manager->logSinglePlayerGameOverEvent(12, true, false, 40, 3, 7, 1, 2, false, 95);
        // The level becomes part of the event's name and does not appear among the properties.
        QCOMPARE(last().name, QStringLiteral("SinglePlayerGameOverLevel_12"));
        const QVariantMap expected{{"Won", "true"},
                                   {"UserLeftTheGame", "false"},
                                   {"CoinsCollected", qint64(40)},
                                   {"ChipsCollected", qint64(3)},
                                   {"Kills", qint64(7)},
                                   {"Deaths", qint64(1)},
                                   {"Stars", "2"},
                                   {"CurrentGameTime", qint64(95)},
                                   {"CurrentTankId", "2"},
                                   {"CurrentPrimaryWeaponId", "11"},
                                   {"IsMatchTimeOver", "false"}};
        QCOMPARE(last().properties, expected);
    }

    void upgradeBoughtCarriesTheProfileAtTheCall() {
        auto profile = std::make_unique<UserProfile>();
        profile->setCoins(1200);
        profile->setAiChips(9);
        // Four levels with 3 + 2 + 1 + 0 = 6 stars; the event below has to give level 4 and a star
        // total of 6.
        profile->setSinglePlayerLevels({3, 2, 1, 0});
        // Seven matches follow in all, five won and two lost: type 5 and type 2 twice each, types
        // 0, 1 and 4 once each. The different counts show up a mix-up of one on one or practice
        // with another type.
        profile->setMatchData(5, true, 3, 1);
        profile->setMatchData(5, false, 0, 3);
        profile->setMatchData(0, true);
        profile->setMatchData(1, false);
        profile->setMatchData(4, true);
        profile->setMatchData(2, true);
        profile->setMatchData(2, true);
        // Ownership moves to GameData, where the manager reads it; the local pointer is null from
        // here on.
        GameData::playerProfile = std::move(profile);
        m_manager->logUpgradeBoughtEvent(QStringLiteral("7"));
        QCOMPARE(last().name, QStringLiteral("UpgradeBoughtEvent_7"));
        const QVariantMap expected{{"CurrentCoins", qint64(1200)},
                                   {"CurrentChips", qint64(9)},
                                   {"SinglePlayerLevel", qint64(4)},
                                   {"MatchesPlayed", qint64(7)},
                                   {"MatchesWon", qint64(5)},
                                   {"MatchesLost", qint64(2)},
                                   {"TotalStars", qint64(6)},
                                   {"OneOnOneMatchesPlayed", qint64(2)},
                                   {"CoinsCollectionMatchesPlayed", qint64(1)},
                                   {"TrophyCollectionMatchesPlayed", qint64(1)},
                                   {"InfiltrationMatchesPlayed", qint64(1)},
                                   {"PracticeMatchesPlayed", qint64(2)}};
        QCOMPARE(last().properties, expected);
        // Leaves no profile behind, so the cases after it run without one.
        GameData::playerProfile.reset();
    }

    void errorReport() {
        m_manager->logLog({{"message", "no user variable"}}, QStringLiteral("[GarageSection] Setting user variable"));
        // Error reports land in the same list of calls as events; the empty name tells them apart,
        // and the content is in the error and message fields.
        QVERIFY(last().name.isEmpty());
        QCOMPARE(last().error, (QVariantMap{{"message", "no user variable"}}));
        QCOMPARE(last().message, QStringLiteral("[GarageSection] Setting user variable"));
    }

    // A manager made without a backend has to take the same calls as a real one, so that callers
    // need no check of their own.
    void withoutABackendEverythingGoesNowhere() {
        AnalyticsManager manager;
        manager.init();
        manager.logEvent(AnalyticsManager::USER_LOGGED_IN, {{"userAs", "guest"}});
        manager.logLog({}, {});
        // In a full run the upgrade case before has released the profile, so this event is also
        // built without one.
        manager.logUpgradeBoughtEvent("1");
        QVERIFY(manager.isInitialised());
        // The pointer is set even though none was given, so code that passes the backend on need
        // not expect null.
        QVERIFY(manager.backend());
    }
};

// A core application without a window is enough, as nothing here draws.
QTEST_GUILESS_MAIN(TestAnalyticsManager)
#include "tst_analyticsmanager.moc"
