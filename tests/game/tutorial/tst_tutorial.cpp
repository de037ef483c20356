/*
 * Drives the onboarding step held by PracticeManager and the pop-up that depends on it, moving
 * time by hand through the shared juggler. The page is fixed by the step at construction, while a
 * hide acts on the step at that moment, so tests set the step before building and may change it
 * before hiding. For each case init makes a fresh stage and root and attaches two counters, one to
 * the SHOW_TUTORIAL event and one to the menu fade callback. Only the asset store is loaded once
 * and reused by every case.
 */
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/GameEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"
#include "game/ui/tutorial/TutorialPopUp.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The onboarding steps and the tutorial pop-up: which page each step builds, what a hide does at
// each step, the fades, and renders of both pages under build/tutorial-renders.
class TestTutorial : public QObject {
    Q_OBJECT

    std::unique_ptr<Root> m_root;
    std::unique_ptr<kf::Stage> m_stage;
    int m_shown = 0;
    int m_greyed = 0;

    static kf::AssetManager* sharedStore() {
        // The static initialiser runs on the first call only, and the store then stays for the
        // whole process.
        static kf::AssetManager* store = [] {
            kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
            auto* s = new kf::AssetManager();
            s->enqueue(QStringLiteral("permcontent"));
            s->enqueue(QStringLiteral("fonts"));
            // The spy is attached before loading starts, so that the signal cannot slip by unseen;
            // the wait then runs the event loop for up to 20 s.
            QSignalSpy done(s, &kf::AssetManager::completed);
            s->loadQueue();
            done.wait(20000);
            return s;
        }();
        return store;
    }

    static QString out(const QString& name) {
        const QString dir = QStringLiteral(KF_BINARY_DIR "/tutorial-renders");
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name;
    }

    // Sets the step first, because the constructor picks the page from it. The caller disposes of
    // the pop-up when done.
    TutorialPopUp* popUpAt(quint32 step) {
        PracticeManager::setCurrentObjective(step);
        auto* popup = new TutorialPopUp;
        m_stage->addChild(popup);
        return popup;
    }

    static void advance(double seconds) {
        // Steps one frame of 1/60 s at a time, so 0.35 s makes 21 steps. The small tolerance keeps
        // rounding in the running sum from adding one frame too many; a time that is not a whole
        // number of frames is rounded up.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60)
            kf::Juggler::main().advanceTime(1.0 / 60);
    }

private slots:
    void init() {
        // Clears tweens left by the previous case before new objects exist. The step itself is not
        // reset here, so each test has to set its own.
        kf::Juggler::main().purge();
        m_stage = std::make_unique<kf::Stage>();
        m_root = std::make_unique<Root>();
        Root::setRoot(m_root.get());
        Root::setAssets(sharedStore());
        m_stage->addChild(m_root.get());
        m_shown = 0;
        m_root->addEventListener(GameEvent::SHOW_TUTORIAL, [this](kf::Event&) { ++m_shown; });
        m_greyed = 0;
        // This callback is static but captures the test object, so cleanup empties it again.
        TutorialPopUp::fadeOutMenuLayer = [this] { ++m_greyed; };
        GameData::showNotifications = true;
        GameData::fbIsLoggedIn = false;
        PopUpManager::reset();
    }

    void cleanup() {
        // The order matters: pop-ups go while the stage and root still exist, then the root leaves
        // the stage and the shared pointer to it is cleared, and only then are both destroyed.
        PopUpManager::reset();
        TutorialPopUp::fadeOutMenuLayer = {};
        m_stage->removeChild(m_root.get());
        Root::setRoot(nullptr);
        m_root.reset();
        m_stage.reset();
        ServiceHooks::reset();
    }

    void theCheckpointShowsTheTutorialUntilItIsDone_data() {
        QTest::addColumn<quint32>("step");
        QTest::addColumn<int>("shown");
        QTest::newRow("welcome") << 0u << 1;
        QTest::newRow("practice") << 1u << 1;
        QTest::newRow("share") << 2u << 1;
        // Step 3 is the end of the onboarding, and a larger stored number is treated the same way.
        QTest::newRow("done") << 3u << 0;
        QTest::newRow("stored above done") << 7u << 0;
    }
    void theCheckpointShowsTheTutorialUntilItIsDone() {
        QFETCH(quint32, step);
        QFETCH(int, shown);
        PracticeManager::setCurrentObjective(step);
        PracticeManager::checkForPracticeCheckpoint();
        QCOMPARE(m_shown, shown);
    }

    void completingAStepMovesPastIt_data() {
        QTest::addColumn<quint32>("from");
        QTest::addColumn<quint32>("completed");
        QTest::addColumn<quint32>("to");
        // Completing step n leads to n + 1 as long as the counter is not past it: 0 gives 1, 2
        // gives 3. The last two rows show that completing an earlier step does not pull a finished
        // counter back, so 5 stays 5.
        QTest::newRow("login closes on a fresh install") << 0u << 0u << 1u;
        QTest::newRow("practice finished") << 1u << 1u << 2u;
        QTest::newRow("login closes at step 1") << 1u << 1u << 2u;
        QTest::newRow("share page hidden") << 2u << 2u << 3u;
        QTest::newRow("done stays done") << 3u << 1u << 3u;
        QTest::newRow("above done stays") << 5u << 0u << 5u;
    }
    void completingAStepMovesPastIt() {
        QFETCH(quint32, from);
        QFETCH(quint32, completed);
        QFETCH(quint32, to);
        PracticeManager::setCurrentObjective(from);
        PracticeManager::setCompletedObjective(completed);
        QCOMPARE(PracticeManager::currentObjective(), to);
    }

    void theStepTravelsWithTheLocalStore() {
        PracticeManager::connectStore();
        PracticeManager::setCurrentObjective(2);
        // The link is tried both ways: a step set in the manager shows up in the hooks, and one
        // set in the hooks shows up in the manager.
        QCOMPARE(ServiceHooks::practiceObjective(), 2u);
        ServiceHooks::setPracticeObjective(1);
        QCOMPARE(PracticeManager::currentObjective(), 1u);
    }

    void thePageFollowsTheStepWhenBuilt_data() {
        QTest::addColumn<quint32>("step");
        QTest::addColumn<bool>("sharePage");
        QTest::newRow("0: practice page") << 0u << false;
        QTest::newRow("1: practice page") << 1u << false;
        QTest::newRow("2: share page") << 2u << true;
    }
    void thePageFollowsTheStepWhenBuilt() {
        QFETCH(quint32, step);
        QFETCH(bool, sharePage);
        TutorialPopUp* popup = popUpAt(step);
        QCOMPARE(popup->isSharePage(), sharePage);
        // The two buttons exist on the share page only; elsewhere the accessors return null, so
        // check before using them.
        QCOMPARE(popup->shareButton() != nullptr, sharePage);
        QCOMPARE(popup->inviteButton() != nullptr, sharePage);
        const QString picture = sharePage ? QStringLiteral("character") : QStringLiteral("tutorial_img");
        // The width of the texture tells which of the two pictures the page was built with.
        QCOMPARE(popup->picture()->width(), sharedStore()->getTexture(picture).width());
        // The page's background is centred on the stage; backdrop and panel start unseen.
        QCOMPARE(popup->panel()->x(), kf::Stage::Width / 2.0);
        QCOMPARE(popup->panel()->y(), kf::Stage::Height / 2.0);
        QCOMPARE(popup->backdrop()->alpha(), 0.0);
        QCOMPARE(popup->panel()->alpha(), 0.0);
        QVERIFY(!popup->picture()->touchable());
        if (sharePage)
            QCOMPARE(popup->inviteButton()->scaleX(), 0.79);
        popup->dispose();
    }

    void showFadesInAndSilencesTheBubbles() {
        TutorialPopUp* popup = popUpAt(0);
        popup->show();
        QVERIFY(!GameData::showNotifications);
        // Checked before any time passes: show itself lifts the panel 100 above its resting place,
        // and the tween then brings it down.
        QCOMPARE(popup->panel()->y(), kf::Stage::Height / 2.0 - 100);
        advance(0.35);
        QCOMPARE(popup->backdrop()->alpha(), 1.0);
        QCOMPARE(popup->panel()->alpha(), 0.0); // the panel waits 0.4 s
        // That makes 0.35 + 0.3 = 0.65 s in all, so a panel that starts at 0.4 s has at most 0.25
        // s to arrive.
        advance(0.3);
        QCOMPARE(popup->panel()->y(), kf::Stage::Height / 2.0);
        QCOMPARE(popup->panel()->alpha(), 1.0);
        popup->dispose();
    }

    void whatAHideDoesFollowsTheStepThen_data() {
        QTest::addColumn<quint32>("builtAt");
        QTest::addColumn<quint32>("hiddenAt");
        QTest::addColumn<int>("greyed");
        QTest::addColumn<quint32>("after");
        // The step at the time of hiding decides: 1 greys the menu and stays at 1, 2 moves on to
        // 3, and 0 or 3 change nothing. The second row shows that the step the page was built at
        // does not matter.
        QTest::newRow("fresh install: greys the menu") << 0u << 1u << 1 << 1u;
        QTest::newRow("built at 1, hidden at 2: ends, greys nothing") << 1u << 2u << 0 << 3u;
        QTest::newRow("share page: ends the onboarding") << 2u << 2u << 0 << 3u;
        QTest::newRow("hidden at 0: nothing") << 0u << 0u << 0 << 0u;
        QTest::newRow("hidden when done: nothing") << 2u << 3u << 0 << 3u;
    }
    void whatAHideDoesFollowsTheStepThen() {
        QFETCH(quint32, builtAt);
        QFETCH(quint32, hiddenAt);
        QFETCH(int, greyed);
        QFETCH(quint32, after);
        TutorialPopUp* popup = popUpAt(builtAt);
        QCOMPARE(popup->pageStep(), builtAt);
        popup->show();
        advance(1);
        // Changed after the page is built and shown, to set the two steps apart.
        PracticeManager::setCurrentObjective(hiddenAt);
        QList<QString> closes;
        popup->addEventListener(PopUp::CLOSE, [&](kf::Event& e) {
            closes << e.data().toMap().value(QStringLiteral("popupName")).toString();
        });
        popup->hide();
        popup->hide(); // a second tap while it fades changes nothing
        QCOMPARE(m_greyed, greyed);
        QCOMPARE(PracticeManager::currentObjective(), after);
        // The bubbles are allowed again as soon as hide is called, not when the fade ends.
        QVERIFY(GameData::showNotifications);
        advance(0.45);
        QVERIFY(closes.isEmpty()); // the backdrop fades out 0.2 s late, over 0.3 s
        // The total is now 0.55 s, past the 0.2 + 0.3 = 0.5 s of the fade. Exactly one close event
        // must have come, although hide was called twice.
        advance(0.1);
        QCOMPARE(closes, QList<QString>{PopUps::TUTORIAL_POPUP});
        // The panel leaves downwards, ending 100 below the centre, having come in from 100 above
        // it.
        QCOMPARE(popup->panel()->y(), kf::Stage::Height / 2.0 + 100);
        popup->dispose();
    }

    void aTapOnTheBackdropHidesAndTheRegistryDestroysThePopUp() {
        TutorialPopUp::registerPopUp();
        PracticeManager::setCurrentObjective(1);
        PopUpManager::initPopUp(PopUps::TUTORIAL_POPUP);
        PopUpManager::showPopUp(PopUps::TUTORIAL_POPUP);
        auto* popup = qobject_cast<TutorialPopUp*>(PopUpManager::popUp(PopUps::TUTORIAL_POPUP));
        QVERIFY(popup);
        advance(1);
        // A touch that begins and ends at one point makes a tap; this point lies in the stage's
        // corner, away from the centred panel.
        m_stage->injectTouch(1, kf::TouchPhase::Began, QPointF(20, 20));
        m_stage->injectTouch(1, kf::TouchPhase::Ended, QPointF(20, 20));
        QVERIFY(popup->isHiding());
        QCOMPARE(m_greyed, 1);
        // Longer than the 0.5 s fade, after which the registry must have let the pop-up go. The
        // pointer held above must not be used from here on.
        advance(0.6);
        QVERIFY(!PopUpManager::popUp(PopUps::TUTORIAL_POPUP));
    }

    void aTapOnTheTextHidesButTheButtonsKeepThePage() {
        TutorialPopUp* popup = popUpAt(2);
        popup->show();
        advance(1);
        for (kf::Button* button : {popup->shareButton(), popup->inviteButton()}) {
            // The button's centre is mapped to the stage, so the tap hits it wherever the page
            // places it.
            const QPointF at = button->localToGlobal(QPointF(button->width() / 2, button->height() / 2));
            m_stage->injectTouch(1, kf::TouchPhase::Began, at);
            m_stage->injectTouch(1, kf::TouchPhase::Ended, at);
            // A tap on a button must not also count as a tap on the page, which would hide it.
            QVERIFY(!popup->isHiding());
        }
        QCOMPARE(PracticeManager::currentObjective(), 2u);
        // Given in the panel's own space, whose origin sits at the stage centre, so the point is
        // right of the middle and above it.
        const QPointF onText = popup->panel()->localToGlobal(QPointF(100, -60));
        m_stage->injectTouch(2, kf::TouchPhase::Began, onText);
        m_stage->injectTouch(2, kf::TouchPhase::Ended, onText);
        QVERIFY(popup->isHiding());
        // This hide happens at step 2, so it ends the onboarding.
        QCOMPARE(PracticeManager::currentObjective(), 3u);
        popup->dispose();
    }

    void renderBothPages() {
        m_stage->setColor(QColor(0xF5, 0xEC, 0xD7));
        // Steps 0 and 2 are enough to get both pages, as step 1 builds the same page as 0.
        for (quint32 step : {0u, 2u}) {
            TutorialPopUp* popup = popUpAt(step);
            popup->show();
            advance(1);
            const QImage image = m_stage->renderToImage();
            QVERIFY(image.save(out(QStringLiteral("step_%1.png").arg(step))));
            QVERIFY(popup->background()->width() > 600);
            // Disposed of before the next round, so that the second picture does not show both
            // pages.
            popup->dispose();
        }
    }
};

QTEST_MAIN(TestTutorial)
#include "tst_tutorial.moc"
