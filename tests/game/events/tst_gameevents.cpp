/*
 * Checks the text of the event type constants, the default payload of a play event, and how the
 * dispatcher delivers events to a typed member listener. The text checks are data-driven: each row
 * pairs a constant with the literal it must equal. The dispatch checks register the test object
 * itself as listener; it appends the id it receives to a list, and the test then compares that
 * list. Each of them makes its own dispatcher, so no registration carries over, but the list
 * belongs to the object and does.
 */
#include "engine/event/EventDispatcher.h"
#include "game/events/CustomSFXEvent.h"
#include "game/events/GameEvent.h"
#include "game/events/GamePlayEvent.h"
#include "game/events/MatchSelectionEvent.h"

#include <QtTest>

class TestGameEvents : public QObject {
    Q_OBJECT

    QList<int> heardIds;
    // Copies the id out during the call. The sender may change the same event object afterwards,
    // so a kept reference would show only the latest id.
    void onUnlocked(GameEvent& e) { heardIds << e.achievementID; }

private slots:
    // Qt Test runs this first and then calls typeNames() once per row. The column names must match
    // the names given to QFETCH there.
    void typeNames_data() {
        QTest::addColumn<QString>("constant");
        QTest::addColumn<QString>("expected");
        QTest::newRow("challenge recieved") << CustomSFXEvent::CHALLENGE_RECIEVED << "challengeRecieved";
        QTest::newRow("prepare") << CustomSFXEvent::PREPARE_FOR_FIGHT << "prepareForFight";
        QTest::newRow("fb failed") << CustomSFXEvent::FB_LOGGED_FAILED << "fbLoggedFailed";
        QTest::newRow("unlocked") << GameEvent::ACHIEVEMENT_UNLOCKED << "achievementUnlocked";
        QTest::newRow("ad reward") << GameEvent::ON_ADS_REWARD << "onAdsReward";
        QTest::newRow("ad finished") << GameEvent::ON_ADS_FINISHED << "onAdsFinished";
        QTest::newRow("single") << MatchSelectionEvent::SINGLEPLAYER_MATCH_SELECTED << "singleplayerSelected";
        QTest::newRow("multi") << MatchSelectionEvent::MULTIPLAYER_MATCH_SELECTED << "multiplayerSelected";
        QTest::newRow("bullet damage")
            << GamePlayEvent::BULLET_DAMAGE_COLLECTION_EVENT << "bulletDamageCollectionEvent";
        QTest::newRow("time over") << GamePlayEvent::TIME_OVER << "timeOver";
        QTest::newRow("i left") << GamePlayEvent::I_LEFT_THE_GAME << "iLeftTheGame";
    }
    void typeNames() {
        QFETCH(QString, constant);
        QFETCH(QString, expected);
        QCOMPARE(constant, expected);
    }

    void gamePlayDefaults() {
        GamePlayEvent e(GamePlayEvent::TROPHY_DROP_EVENT);
        QVERIFY(!e.bubbles());
        QCOMPARE(e.bulletVelocity, Vector2d(0, 0));
        QCOMPARE(e.dropPoint, QPointF(0, 0));
        QCOMPARE(e.bulletDamageUp, false);
    }

    // A sender keeps one event object and sends it again; a listener sees the payload of the call.
    void reusedEventCarriesEachPayload() {
        kf::EventDispatcher bus;
        bus.addEventListener(GameEvent::ACHIEVEMENT_UNLOCKED, this, &TestGameEvents::onUnlocked);
        GameEvent event(GameEvent::ACHIEVEMENT_UNLOCKED);
        event.achievementID = 3;
        bus.dispatchEvent(event);
        // Only the payload changes between the two sends; type and registration stay, so the
        // listener adds 8 after 3.
        event.achievementID = 8;
        bus.dispatchEvent(event);
        // The exact comparison needs an empty list at the start. Test functions run in declaration
        // order, and the earlier ones dispatch nothing.
        QCOMPARE(heardIds, (QList<int>{3, 8}));
        QCOMPARE(event.target(), &bus);
    }

    // A typed listener does not receive an event of another class under the same type name.
    void typedListenerIgnoresOtherClasses() {
        kf::EventDispatcher bus;
        // Qt Test runs all functions on one object, so the ids 3 and 8 of the previous test would
        // still be in the list.
        heardIds.clear();
        bus.addEventListener(GameEvent::ACHIEVEMENT_UNLOCKED, this, &TestGameEvents::onUnlocked);
        kf::Event plain(GameEvent::ACHIEVEMENT_UNLOCKED);
        bus.dispatchEvent(plain);
        QVERIFY(heardIds.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGameEvents)
#include "tst_gameevents.moc"
