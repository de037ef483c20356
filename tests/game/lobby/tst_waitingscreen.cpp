// The waiting screen in its two uses: the challenger's wait for an answer, counting the 20 s of
// the invitation, and the opponent's pause in a match, counting the time the opponent has to come
// back.

#include "tests/game/PopUpStage.h"

#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/PopUps.h"
#include "game/events/GamePlayEvent.h"
#include "game/ui/uistates/lobby/LobbySection.h"
#include "game/ui/waiting/WaitingScreen.h"

#include <QtTest>

namespace {
const QString WAITING = QStringLiteral("Waiting for the opponent to accept your challenge...");
const QString BUSY = QStringLiteral("Opponent is busy \ntry again later !!");
QString waitCount(int n) {
    return WAITING + QStringLiteral("\n%1 sec left !!").arg(n);
}
QString pausedCount(int n) {
    return QStringLiteral("Opponent has minimized the game !! \nWaiting...%1 sec left !!").arg(n);
}
} // namespace

class TestWaitingScreen : public QObject {
    Q_OBJECT
    PopUpStage m_s;
    int m_opponentLeft = 0;

    WaitingScreen* waiting() const {
        return qobject_cast<WaitingScreen*>(PopUpManager::popUp(PopUps::WAITING_SCREEN));
    }
    WaitingScreen* paused() const {
        return qobject_cast<WaitingScreen*>(PopUpManager::popUp(PopUps::PAUSED_SCREEN));
    }
    WaitingScreen* openWait() {
        PopUpManager::initPopUp(PopUps::WAITING_SCREEN);
        PopUpManager::showPopUp(PopUps::WAITING_SCREEN);
        return waiting();
    }
    WaitingScreen* openPause(double duration = 10) {
        PopUpManager::initPopUp(PopUps::PAUSED_SCREEN, {{QStringLiteral("pausedDuration"), duration}});
        auto* screen = paused();
        if (screen && screen->use() != PopUps::PAUSED_SCREEN)
            return nullptr;
        PopUpManager::showPopUp(PopUps::PAUSED_SCREEN);
        return screen;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_s.load(
            {QStringLiteral("fonts"), QStringLiteral("permcontent"), QStringLiteral("lobbycontent")}));
    }
    void init() {
        m_s.setUp(this);
        LobbySection::lobbyAssets = m_s.store.get();
        WaitingScreen::registerPopUps();
        // Outside a match the registry's maker makes a challenge wait; the pause is made under its
        // id here the way the match state's UI state would make it.
        PopUpManager::registerPopUp(PopUps::PAUSED_SCREEN, [](const QVariantMap& data) {
            auto* screen = new WaitingScreen(PopUps::PAUSED_SCREEN);
            screen->setDuration(data.value(QStringLiteral("pausedDuration"), 5).toDouble());
            return screen;
        });
        m_opponentLeft = 0;
        m_s.root->addEventListener(GamePlayEvent::OPPONENT_LEFT, [this](kf::Event&) { ++m_opponentLeft; });
    }
    void cleanup() {
        m_s.tearDown();
        LobbySection::lobbyAssets = nullptr;
    }

    // The challenger whose opponent does not answer sees 20 down to 1, once a second, and the
    // last count stays; an acceptance then fades the screen out and closes it.
    void challengeWaitCountsTheInvitationTime() {
        WaitingScreen* screen = openWait();
        QVERIFY(screen);
        QCOMPARE(screen->use(), PopUps::WAITING_SCREEN);
        QCOMPARE(screen->store(), m_s.store.get());
        QVERIFY(!screen->panel()->texture().isNull());
        QVERIFY(screen->visible());
        QVERIFY(!screen->okButton()->visible());
        QCOMPARE(screen->message()->text(), WAITING);
        PopUpStage::advance(0.3);
        QCOMPARE(screen->alpha(), 1.0);
        PopUpStage::advance(0.7);
        QCOMPARE(screen->message()->text(), waitCount(20));
        QCOMPARE(screen->message()->fontSize(), 30.0);
        PopUpStage::advance(9);
        QCOMPARE(screen->message()->text(), waitCount(11));
        PopUpStage::advance(10);
        QCOMPARE(screen->message()->text(), waitCount(1));
        QVERIFY(!screen->isCounting());
        PopUpStage::advance(4.5);
        QCOMPARE(screen->message()->text(), waitCount(1));
        QVERIFY(screen->visible());

        screen->setChallengeResult(WaitingScreen::RESULT_ACCEPTED);
        QCOMPARE(screen->challengeResult(), WaitingScreen::RESULT_ACCEPTED);
        // The empty result that follows at once (the lobby state leaving) closes nothing more.
        screen->setChallengeResult({});
        QCOMPARE(screen->challengeResult(), WaitingScreen::RESULT_ACCEPTED);
        PopUpStage::advance(0.15);
        QVERIFY(waiting()); // still fading
        QVERIFY(screen->alpha() < 1);
        PopUpStage::advance(0.1);
        QVERIFY(!waiting());
        PopUpStage::flush();
    }

    // A refusal during the count stops it at the number last shown and shows the busy message
    // with OK; OK closes the screen.
    void refusalShowsBusyUntilOK_data() {
        QTest::addColumn<QString>("result");
        QTest::newRow("rejected") << WaitingScreen::RESULT_REJECTED;
        QTest::newRow("reply error") << WaitingScreen::RESULT_ERROR;
    }
    void refusalShowsBusyUntilOK() {
        QFETCH(QString, result);
        WaitingScreen* screen = openWait();
        PopUpStage::advance(7);
        QCOMPARE(screen->message()->text(), waitCount(14));
        screen->setChallengeResult(result);
        QVERIFY(!screen->isCounting());
        QCOMPARE(screen->message()->text(), BUSY);
        PopUpStage::advance(0.3);
        QCOMPARE(screen->messageHolder()->y(), -40.0);
        QVERIFY(screen->okButton()->visible());
        QCOMPARE(screen->okButton()->alpha(), 1.0);
        QCOMPARE(screen->okButton()->y(), 25.0);
        QCOMPARE(screen->okButton()->text(), QStringLiteral("OK"));
        // The count does not come back; a later result changes nothing.
        PopUpStage::advance(30);
        QCOMPARE(screen->message()->text(), BUSY);
        screen->setChallengeResult(WaitingScreen::RESULT_ACCEPTED);
        PopUpStage::advance(1);
        QVERIFY(waiting());
        QCOMPARE(screen->alpha(), 1.0);

        const QString shot = QStringLiteral(KF_BINARY_DIR "/screens/lobby/waiting_busy_%1.png").arg(result);
        QDir().mkpath(QFileInfo(shot).path());
        QVERIFY(m_s.stage->renderToImage().save(shot));

        m_s.tap(screen->okButton());
        QVERIFY(!waiting());
        PopUpStage::flush();
    }

    // Without any answer the wait ends by itself a few seconds after the count, as a refusal, and
    // says so first.
    void waitEndsByItselfWithoutAnAnswer() {
        WaitingScreen* screen = openWait();
        int timeOuts = 0;
        screen->addEventListener(WaitingScreen::WAIT_TIMED_OUT, [&timeOuts](kf::Event&) { ++timeOuts; });
        PopUpStage::advance(20 + WaitingScreen::WAIT_GRACE_SECONDS - 0.1);
        QCOMPARE(timeOuts, 0);
        QCOMPARE(screen->message()->text(), waitCount(1));
        PopUpStage::advance(0.1);
        QCOMPARE(timeOuts, 1);
        QCOMPARE(screen->message()->text(), BUSY);
        PopUpStage::advance(10);
        QCOMPARE(timeOuts, 1);
        QVERIFY(waiting());
    }

    // The opponent's pause: 10 down to 1, then "opponentLeft" once and the screen closes.
    void pausedCountEndsWithOpponentLeft() {
        WaitingScreen* screen = openPause(10);
        QVERIFY(screen);
        QCOMPARE(screen->message()->text(), QStringLiteral("Opponent has minimized the game !! Waiting..."));
        PopUpStage::advance(1);
        QCOMPARE(screen->message()->text(), pausedCount(10));
        QCOMPARE(screen->message()->fontSize(), 27.0);
        PopUpStage::advance(8);
        QCOMPARE(screen->message()->text(), pausedCount(2));
        QCOMPARE(m_opponentLeft, 0);
        PopUpStage::advance(1);
        QCOMPARE(screen->message()->text(), pausedCount(1));
        QCOMPARE(m_opponentLeft, 1);
        PopUpStage::advance(0.25);
        QVERIFY(!paused());
        PopUpStage::flush();
        PopUpStage::advance(10);
        QCOMPARE(m_opponentLeft, 1);
    }

    // A pause that ends in time hides the screen without "opponentLeft"; the next pause counts
    // afresh; a second show of one screen stops its first count.
    void pauseEndsInTimeAndCountsAfresh() {
        WaitingScreen* screen = openPause(10);
        PopUpStage::advance(4);
        screen->hide();
        PopUpStage::advance(0.25);
        QVERIFY(!paused());
        PopUpStage::flush();
        PopUpStage::advance(20);
        QCOMPARE(m_opponentLeft, 0);

        screen = openPause(10);
        PopUpStage::advance(1);
        QCOMPARE(screen->message()->text(), pausedCount(10));
        PopUpStage::advance(2);
        screen->showPausedScreen();
        PopUpStage::advance(1);
        QCOMPARE(screen->message()->text(), pausedCount(10));
        PopUpStage::advance(8.5);
        QCOMPARE(m_opponentLeft, 0);
        PopUpStage::advance(0.5);
        QCOMPARE(m_opponentLeft, 1);
        PopUpStage::advance(15);
        QCOMPARE(m_opponentLeft, 1);
    }

    void pausedDurationIsWholeSecondsFromOne_data() {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("kept");
        QTest::newRow("the match state's 10") << 10.0 << 10.0;
        QTest::newRow("fraction cut") << 10.7 << 10.0;
        QTest::newRow("zero") << 0.0 << 1.0;
        QTest::newRow("negative") << -3.0 << 1.0;
        QTest::newRow("not a number") << qQNaN() << 5.0;
        QTest::newRow("infinite") << qInf() << 5.0;
        QTest::newRow("huge") << 1e9 << WaitingScreen::MAX_PAUSED_DURATION;
    }
    void pausedDurationIsWholeSecondsFromOne() {
        QFETCH(double, given);
        WaitingScreen screen(PopUps::PAUSED_SCREEN);
        screen.setDuration(given);
        QTEST(screen.pausedDuration(), "kept");
    }

    void waitingScreenPicture() {
        openWait();
        PopUpStage::advance(3);
        const QString shot = QStringLiteral(KF_BINARY_DIR "/screens/lobby/waiting_count.png");
        QDir().mkpath(QFileInfo(shot).path());
        QVERIFY(m_s.stage->renderToImage().save(shot));
    }
};

QTEST_MAIN(TestWaitingScreen)
#include "tst_waitingscreen.moc"
