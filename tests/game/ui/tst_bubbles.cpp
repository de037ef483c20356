// Notification bubbles: stacking, standing times, the repeat rule, taps, the flag, the table of
// texts and icons, and the bubbles raised from the multiplayer client.

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"

#include <QSignalSpy>
#include <QtTest>

using B = BubbleNotifications;

// Drives the bubbles on a hand-turned clock: the tests raise them through NotificationManager or
// through events on a ServerClient, step the shared Juggler with advance(), and read the result
// back from the stage with bubbles(). init() builds a new stage, root, client and manager for each
// test and resets the static counter, flag and user list, since those outlive a test. The asset
// store is loaded once and shared. advance() runs no event loop, so a bubble waiting for a
// deferred deletion can still be asked whether it is gone.
class TestBubbles : public QObject {
    Q_OBJECT
    kf::AssetManager* m_store = nullptr;
    kf::Stage* m_stage = nullptr;
    Root* m_root = nullptr;
    kf::ServerClient* m_client = nullptr;
    NotificationManager* m_manager = nullptr;

    // Hands the time to the Juggler in steps of at most `step`, so that chained tweens and delays
    // start near their proper moment and are not crossed in one jump. The last step is cut to what
    // is left: 0.12 s goes as 0.05, 0.05 and 0.02. The 1e-9 keeps the rounding error of the summed
    // t from adding one more, almost empty step. Zero or negative time makes no step.
    static void advance(double seconds, double step = 0.05) {
        for (double t = 0; t < seconds - 1e-9; t += step)
            kf::Juggler::main().advanceTime(std::min(step, seconds - t));
    }
    // The order is the stage's child order, so in these tests index 0 is the bubble raised first.
    // A finished bubble is left out even if it is still a child of the stage, and the root and
    // other children fall out at the cast.
    QList<B*> bubbles() const {
        QList<B*> out;
        for (kf::DisplayObject* child : m_stage->children())
            if (auto* b = qobject_cast<B*>(child); b && !b->isGone())
                out << b;
        return out;
    }

private slots:
    void initTestCase() {
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        m_store = new kf::AssetManager(1.0, this);
        m_store->enqueue(QStringLiteral("permcontent"));
        m_store->enqueue(QStringLiteral("fonts"));
        // The spy has to stand before loadQueue() is called. wait() answers true only for a signal
        // that arrives while it waits, so the store must complete from the event loop, within 20
        // s.
        QSignalSpy done(m_store, &kf::AssetManager::completed);
        m_store->loadQueue();
        QVERIFY(done.wait(20000));
        Root::setAssets(m_store);
        // One known texture stands for the whole load; if it were missing, the icon rows further
        // down would fail far from the cause.
        QVERIFY(!m_store->getTexture(QStringLiteral("floating notification/Bg")).isNull());
    }
    void init() {
        // The Juggler is shared by the whole process, so tweens left from the previous test would
        // run on into this one.
        kf::Juggler::main().purge();
        NotificationManager::numOfTopNotifications = 0;
        GameData::showNotifications = true;
        GameData::currentUserList.clear();
        m_stage = new kf::Stage(this);
        m_root = new Root;
        m_stage->addChild(m_root);
        Root::setRoot(m_root);
        m_client = new kf::ServerClient(this);
        m_manager = new NotificationManager(m_client, m_stage, this);
    }
    // The manager goes first, while the client and the stage it was given still exist. Deletions
    // posted during the test are carried out last, so that none is left over for the next one.
    void cleanup() {
        delete m_manager;
        delete m_client;
        delete m_stage;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void threeAtOnceStack() {
        m_manager->connectionBubble(B::CONNECTION_ERROR, {B::WIFI_ERROR});
        m_manager->connectionBubble(B::COMING_SOON);
        m_manager->showTrophyBubble();
        // The counter rises inside the calls, before any time has passed, which is why three
        // requests in a row get three different places.
        QCOMPARE(NotificationManager::numOfTopNotifications, 3u);
        // After 1.2 s the entry is over and the bubbles stand still. Place n lies at 50 + 80 * n,
        // so the three stand at 50, 130 and 210.
        advance(1.2);
        const QList<B*> shown = bubbles();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0]->y(), 50.0);
        QCOMPARE(shown[1]->y(), 130.0);
        QCOMPARE(shown[2]->y(), 210.0);
        for (B* b : shown) {
            QCOMPARE(b->x(), 415.0);
            QCOMPARE(b->panel()->x(), 36.0);
        }
        QVERIFY(m_stage->renderToImage().save(QStringLiteral(KF_BINARY_DIR "/screens/bubbles.png")));
    }

    // goneAt is the whole life of a bubble: 1.2 s to enter, the standing time, 1.2 s to leave.
    // Standing for 1 s gives 3.4, standing for 3 s gives 5.4.
    void standingTimes_data() {
        QTest::addColumn<QString>("subType");
        QTest::addColumn<double>("goneAt");
        QTest::newRow("connectionOn 1 s") << B::CONNECTION_ON << 3.4;
        QTest::newRow("connectionError 1 s") << B::CONNECTION_ERROR << 3.4;
        QTest::newRow("comingSoon 1 s") << B::COMING_SOON << 3.4;
        QTest::newRow("displayNameError 1 s") << B::DISPLAY_NAME_ERROR << 3.4;
        QTest::newRow("feedbackSent 1 s") << B::FEEBACK_SENT << 3.4;
        QTest::newRow("connectionLost 3 s") << B::CONNECTION_LOST << 5.4;
        QTest::newRow("userOnline 3 s") << B::USER_ONLINE << 5.4;
    }
    // Closes in on the end from both sides. For a goneAt of 3.4 the clock is read at 2.15 s, just
    // before the exit begins at 2.2, then at 3.35, when the bubble must still be there, and at
    // 3.45, when it must be gone. Changing the entry or exit time moves all three readings.
    void standingTimes() {
        QFETCH(QString, subType);
        QFETCH(double, goneAt);
        m_manager->connectionBubble(subType, {QStringLiteral("x")});
        QPointer<B> bubble = bubbles().value(0);
        QSignalSpy complete(bubble.data(), &QObject::destroyed);
        int completes = 0;
        // Counted and not just noted, so that a COMPLETE sent twice would show up as 2.
        bubble->addEventListener(B::COMPLETE, [&completes](kf::Event&) { ++completes; });
        advance(goneAt - 1.25);
        QCOMPARE(bubble->x(), 415.0); // still fully in place
        QVERIFY(!bubble->isLeaving());
        advance(1.2);
        QVERIFY(!bubble->isGone());
        advance(0.1);
        QVERIFY(bubble->isGone());
        QCOMPARE(completes, 1);
        QCOMPARE(NotificationManager::numOfTopNotifications, 0u);
        // With the remembered sub-type cleared, the same kind of bubble no longer counts as a
        // repeat.
        QVERIFY(m_manager->activeSubType().isEmpty());
    }

    // A request counts as a repeat when its sub-type equals the one the manager remembers as
    // active. The parameters are not compared: FB_ERROR straight after WIFI_ERROR is dropped too,
    // and the text of the first bubble stays.
    void repeatRule() {
        m_manager->connectionBubble(B::CONNECTION_ERROR, {B::WIFI_ERROR});
        m_manager->connectionBubble(B::CONNECTION_ERROR, {B::FB_ERROR});
        QCOMPARE(bubbles().size(), 1);
        QCOMPARE(bubbles()[0]->text(), QStringLiteral("No internet connection !!"));
        // Only one sub-type is remembered. COMING_SOON takes that place, so the next
        // CONNECTION_ERROR is compared with it and passes.
        m_manager->connectionBubble(B::COMING_SOON);
        QCOMPARE(bubbles().size(), 2);
        m_manager->connectionBubble(B::CONNECTION_ERROR, {B::FB_ERROR});
        QCOMPARE(bubbles().size(), 3); // shown although the first error still stands
        QCOMPARE(m_manager->activeSubType(), B::CONNECTION_ERROR);
    }

    // The flag is asked in the manager's own show calls. Bubbles raised from the client's events
    // take a way round it, so switching notifications off does not silence challenges or arrivals.
    void notificationsOffDropsOnlyTheManagersOwnRequests() {
        GameData::showNotifications = false;
        m_manager->connectionBubble(B::CONNECTION_LOST);
        m_manager->showProgressBubble(B::CONNECTING_PROGRESS);
        m_manager->showTrophyBubble();
        QVERIFY(bubbles().isEmpty());
        // A dropped progress request leaves no bubble behind, so progressBubble() may be null even
        // right after showProgressBubble().
        QVERIFY(!m_manager->progressBubble());

        // The client's bubbles still come.
        kf::NetEvent invitation(kf::NetEvent::INVITATION);
        invitation.invitation.params.putByte(Constants::CHALLENGE_MATCH_TYPE, 1);
        invitation.invitation.params.putUtf(Constants::CHALLENGE_SENDER_NAME, QStringLiteral("Rook"));
        m_client->dispatchEvent(invitation);
        // An arrival makes a bubble only while exactly one user is listed; without this entry the
        // second bubble would be missing for a reason that has nothing to do with the flag.
        GameData::currentUserList = {QVariant(QStringLiteral("someone"))};
        kf::NetEvent enter(kf::NetEvent::USER_ENTER_ROOM);
        enter.user.id = 7;
        kf::proto::DataObject uo;
        uo.putUtf(Constants::USER_DISPLAY_NAME, QStringLiteral("Wren"));
        enter.user.variables.putObject(Constants::USER_OBJECT, uo);
        m_client->dispatchEvent(enter);
        QCOMPARE(bubbles().size(), 2);
        QCOMPARE(bubbles()[0]->text(), QStringLiteral("Rook has sent you a challenge !!"));
        QCOMPARE(bubbles()[1]->text(), QStringLiteral("Wren has entered the Lobby !!"));
    }

    // The rule is an exact count, not a minimum: 0 and 2 listed users both give no bubble. The
    // last row has the right count but leaves out the user object that carries the name, and then
    // nothing is shown either.
    void userOnlineOnlyWithOneUserListed_data() {
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("withVariable");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none listed") << 0 << true << false;
        QTest::newRow("one listed") << 1 << true << true;
        QTest::newRow("two listed") << 2 << true << false;
        QTest::newRow("one listed, no uo") << 1 << false << false;
    }
    void userOnlineOnlyWithOneUserListed() {
        QFETCH(int, listed);
        QFETCH(bool, withVariable);
        QFETCH(bool, shown);
        // Bare numbers do as entries, since only the length of the list matters here.
        for (int i = 0; i < listed; ++i)
            GameData::currentUserList.append(QVariant(i));
        kf::NetEvent enter(kf::NetEvent::USER_ENTER_ROOM);
        enter.user.id = 9;
        if (withVariable) {
            kf::proto::DataObject uo;
            // The name has 29 letters, of which the bubble keeps the first 12, "AVeryLongDis".
            uo.putUtf(Constants::USER_DISPLAY_NAME, QStringLiteral("AVeryLongDisplayNameFromAPeer"));
            enter.user.variables.putObject(Constants::USER_OBJECT, uo);
        }
        m_client->dispatchEvent(enter);
        QCOMPARE(bubbles().size(), shown ? 1 : 0);
        if (shown) // a peer's name is cut to a display name's length
            QCOMPARE(bubbles()[0]->text(), QStringLiteral("AVeryLongDis has entered the Lobby !!"));
        // The player's own arrival never makes one.
        enter.user.isItMe = true;
        m_client->dispatchEvent(enter);
        QCOMPARE(bubbles().size(), shown ? 1 : 0);
    }

    // Parameters go by position. For CONNECTION_ERROR the first is the error code and the second
    // an optional text that replaces the standard one; for CHALLENGE_INCOMING the first is the
    // match type as a number in text form and the second the sender's name. A row with an empty
    // icon name expects a bubble without an icon.
    void textsAndIcons_data() {
        QTest::addColumn<QString>("subType");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::newRow("fbError with text") << B::CONNECTION_ERROR
                                           << QStringList{B::FB_ERROR, QStringLiteral("Some error occured during fb login !!")}
                                           << QStringLiteral("Some error occured during fb login !!")
                                           << QStringLiteral("floating notification/Error_icon");
        QTest::newRow("fbError") << B::CONNECTION_ERROR << QStringList{B::FB_ERROR}
                                 << QStringLiteral("FaceBook is not supported !!")
                                 << QStringLiteral("floating notification/Error_icon");
        // A code the table does not know falls back to the general text and still gets the error
        // icon.
        QTest::newRow("unknown code") << B::CONNECTION_ERROR << QStringList{QStringLiteral("connectionLost")}
                                      << QStringLiteral("Some error occurred !!")
                                      << QStringLiteral("floating notification/Error_icon");
        QTest::newRow("challenge, infiltration: no icon")
            << B::CHALLENGE_INCOMING << QStringList{QStringLiteral("4"), QStringLiteral("Kite")}
            << QStringLiteral("Kite has sent you a challenge !!") << QString();
        QTest::newRow("challenge, coins") << B::CHALLENGE_INCOMING << QStringList{QStringLiteral("0"), QStringLiteral("Kite")}
                                          << QStringLiteral("Kite has sent you a challenge !!")
                                          << QStringLiteral("floating notification/CoinMode_2");
        QTest::newRow("challenge, one on one")
            << B::CHALLENGE_INCOMING << QStringList{QStringLiteral("5"), QStringLiteral("Kite")}
            << QStringLiteral("Kite has sent you a challenge !!")
            << QStringLiteral("floating notification/OneOnOne_Icon_Notification");
        QTest::newRow("fbSuccess") << B::FB_SUCCESS << QStringList{QStringLiteral("Ada")} << QStringLiteral("Welcome Ada !!")
                                   << QStringLiteral("floating notification/Fb_icon");
        QTest::newRow("feedbackSent") << B::FEEBACK_SENT << QStringList{} << QStringLiteral("Thank you for your feedback !!")
                                      << QStringLiteral("feedback_icon");
        QTest::newRow("connecting") << B::CONNECTING_PROGRESS << QStringList{} << QStringLiteral("Connecting to the server..")
                                    << QStringLiteral("floating notification/Connecting_icon");
    }
    void textsAndIcons() {
        QFETCH(QString, subType);
        QFETCH(QStringList, params);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        // Built directly, without manager, stage or clock, so text and icon must be complete when
        // the constructor returns.
        B bubble(B::BUBBLE_NOTIFICATION, subType, params);
        QCOMPARE(bubble.text(), text);
        QCOMPARE(bubble.bubbleSubType(), subType);
        QCOMPARE(bubble.bubbleType(), B::BUBBLE_NOTIFICATION);
        QCOMPARE(bool(bubble.icon()), !icon.isEmpty());
        if (bubble.icon()) {
            QVERIFY(!bubble.icon()->texture().isNull());
            // The name is compared as well, because a wrong but existing picture would pass the
            // null check.
            QCOMPARE(bubble.icon()->texture().name, icon);
        }
    }

    // The tap comes at 0.5 s, in the middle of the 1.2 s entry. The exit starts from there and
    // takes its full 1.2 s: at 1.15 s after the tap the bubble is still there, at 1.25 s it is
    // gone.
    void tapDuringEntryLeavesAtOnce() {
        m_manager->connectionBubble(B::CONNECTION_LOST);
        QPointer<B> bubble = bubbles().value(0);
        advance(0.5);
        bubble->panel()->dispatchEventWith(kf::Button::TRIGGERED, true);
        bubble->panel()->dispatchEventWith(kf::Button::TRIGGERED, true); // a second tap changes nothing
        QVERIFY(bubble->isLeaving());
        advance(1.15);
        QVERIFY(!bubble->isGone());
        advance(0.1);
        QVERIFY(bubble->isGone());
        // The counter is unsigned. An exit counted twice would not give -1 but wrap round to a
        // huge number, and the next bubble would be placed far off the stage.
        QCOMPARE(NotificationManager::numOfTopNotifications, 0u);
        // Untapped, this bubble would begin to leave at 4.2 s and be gone at 5.4 s. The clock runs
        // from 1.75 to 6.75 s here and so passes both moments.
        advance(5); // the cancelled timed exit does not run again
        QCOMPARE(NotificationManager::numOfTopNotifications, 0u);
    }

    // A progress bubble has no timed exit; it leaves only when the manager is told to hide it, and
    // its text can be changed while it stands.
    void progressBubbleStaysUntilHidden() {
        m_manager->showProgressBubble(B::CONNECTING_PROGRESS);
        QPointer<B> progress = m_manager->progressBubble();
        QVERIFY(progress);
        m_manager->setProgressMsg(QStringLiteral("Logging in.."));
        QCOMPARE(progress->text(), QStringLiteral("Logging in.."));
        advance(20);
        QVERIFY(!progress->isLeaving());
        // It is not remembered as the active sub-type either, so it takes no part in the repeat
        // rule.
        QVERIFY(m_manager->activeSubType().isEmpty());
        m_manager->hideProgressBubble();
        // The second call meets a bubble that is already leaving. It must neither restart the exit
        // nor lower the counter again.
        m_manager->hideProgressBubble();
        advance(1.25);
        QVERIFY(progress->isGone());
        QCOMPARE(NotificationManager::numOfTopNotifications, 0u);
        m_manager->hideProgressBubble(); // nothing to hide
        m_manager->hideProfileBubble();
    }

    // The place is taken from the counter when a bubble is raised and never revised. When the
    // upper one has gone at 3.4 s the lower one stays at 130, and the counter drops to 1.
    void noClosingOfGaps() {
        m_manager->connectionBubble(B::COMING_SOON);   // 1 s: gone at 3.4 s
        m_manager->connectionBubble(B::CONNECTION_LOST); // 3 s: stands at 130
        advance(3.5);
        QCOMPARE(bubbles().size(), 1);
        QCOMPARE(bubbles()[0]->y(), 130.0);
        m_manager->showTrophyBubble();
        // The new bubble gets place 1, that is 50 + 80 = 130, although that place is taken. At 4.3
        // s the older one has begun to leave but is not gone before 5.4 s, so both can be read.
        advance(0.8);
        QCOMPARE(bubbles().size(), 2);
        QCOMPARE(bubbles()[1]->y(), 130.0); // where the count now says, over the standing one
        QCOMPARE(bubbles()[0]->y(), 130.0);
    }

    // Saves a picture of both looks for the eye; the test itself only checks that the files could
    // be written.
    void renderLoadingPopUps() {
        for (const QString& type : {AssetsLoadingPopUp::BASIC_LOADER, AssetsLoadingPopUp::GAMEPLAY_LOADER}) {
            PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP, {{QStringLiteral("type"), type}});
            auto* popup = static_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
            PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
            popup->setProgress(0.341);
            advance(0.3);
            QVERIFY(m_stage->renderToImage().save(QStringLiteral(KF_BINARY_DIR "/screens/loading_") + type + ".png"));
            // The registry ignores the data of an id that already exists, so without this the
            // second round would show the first look again.
            PopUpManager::destroyPopUp(PopUps::ASSETS_LOADING_POPUP);
        }
    }
};

// The test class is declared in this source file, so its moc output has to be included below for
// the Q_OBJECT parts to be defined.
QTEST_MAIN(TestBubbles)
#include "tst_bubbles.moc"
