/*
 * Plays SinglePlayerSection through its life in the fixture: loading, the pop-up that holds back
 * the start, retry, next level, and leaving after or during the load. The tests steer it through
 * the GameData globals and through events dispatched on the fixture's root, and read the results
 * back from the section, GameData and the PopUpManager registry. The match type therefore has to
 * be set before the section is entered. Game time is stepped by hand, while the load itself needs
 * the real event loop. The last two tests build an ObjectiveLayer alone and never enter the
 * section.
 */
#include "SpFixture.h"

#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "game/managers/GameRulesManager.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/TimerBar.h"
#include "game/ui/objectives/ObjectiveIcon.h"
#include "game/ui/objectives/ObjectiveLayer.h"
#include "game/ui/objectives/ObjectivesPopUp.h"
#include "game/ui/objectives/StarObjective.h"
#include "engine/camera/Camera.h"
#include "engine/input/Joystick.h"
#include "engine/input/KeyboardState.h"
#include "engine/physics/Body.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"

#include <QDir>
#include <QImage>

class TestSinglePlayerSection : public QObject {
    Q_OBJECT
    std::unique_ptr<SpFixture> fx;
    // Declared after fx, so it would also be destroyed first if cleanup had not run.
    std::unique_ptr<SinglePlayerSection> section;

    // Enters the section and waits for its store; the level is built when the load completes.
    void enterAndLoad() {
        // enter() only begins the load. The QTRY macro keeps the event loop turning until the
        // screen exists, for at most 20 seconds.
        section->enter();
        QTRY_VERIFY_WITH_TIMEOUT(section->screen() != nullptr, 20000);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Each step is a sixtieth of a second, given first to the main juggler and then to the
            // section, so frames(60) plays one second.
            kf::Juggler::main().advanceTime(1.0 / 60);
            section->update(1.0 / 60);
        }
    }
    void savePng(const QString& name) {
        const QImage image = fx->stage.renderToImage();
        QVERIFY(!image.isNull());
        // QImage::save does not create folders, and mkpath also succeeds when the folder is
        // already there.
        QDir().mkpath(QStringLiteral(KF_BINARY_DIR "/screens"));
        QVERIFY(image.save(QStringLiteral(KF_BINARY_DIR "/screens/") + name));
    }
    // An infiltration level in the section's store, as level 1.
    void addInfiltrationLevel() {
        // The first label belongs to one star, the second to two, the third to three; the pop-up
        // test reads the second one back.
        const QString path = fx->level({{"obj_1", "2"}, {"obj_2", "7"}, {"obj_3", "8"}, {"obj_4", "b"}, {"obj_5", "9"},
                                        {"levelcompletion", "7"}, {"1starstring", "7"}, {"2starstring", "72*"},
                                        {"3starstring", "72*8*"}, {"gametime", "120"}, {"primaryObjTime", "60"},
                                        {"label1star", "Reach the exit"}, {"label2star", "Take every coin too"},
                                        {"label3star", "And every checkpoint"}},
                                       {SpFixture::pickup("coin", 300), SpFixture::pickup("health", 400)});
        // QFile::copy never overwrites, so this name must still be free in the fixture's folder.
        const QString named = fx->dir.filePath("singleplayer_map_1.tmx");
        QFile::copy(path, named);
        // A static of the class, so it outlives the section. It is filled before enterAndLoad, and
        // init and cleanup both empty it to keep this map out of the next test.
        SinglePlayerSection::extraFolders = {named};
    }

private slots:
    void init() {
        fx = std::make_unique<SpFixture>();
        section = std::make_unique<SinglePlayerSection>();
        // A constant in place of chance, so that whatever the section draws from it comes out the
        // same on each run.
        SinglePlayerSection::random = [] { return 0.25; };
        SinglePlayerSection::extraFolders.clear();
    }
    void cleanup() {
        // The section goes while the fixture it was used with still exists, the reverse of init.
        section.reset();
        SinglePlayerSection::extraFolders.clear();
        fx.reset();
    }

    void practiceStartsAtOnceAndRunsHeadless() {
        GameData::CURRENT_MATCH_TYPE = 2;
        enterAndLoad();
        // Type 2 counts as loaded as soon as the screen is there, with no objectives pop-up and no
        // running timer. Type 4 has to have its pop-up hidden first.
        QVERIFY(section->isGameScreenLoaded());
        QVERIFY(!PopUpManager::popUp(PopUps::OBJECTIVES_POPUP));
        QVERIFY(!section->hud()->timerBar()->isStarted());
        QCOMPARE(section->camera()->zoom(), 0.8);
        QVERIFY(GameData::totalCoins > 0);
        const QPointF start = section->screen()->tank->tankBody()->position();
        // Scripted input: hold the movement stick to the right for the run (the keys on the
        // movement stick's side: W A S D on the left, the arrows on the right).
        const int right = GameData::isLeftMovement ? Qt::Key_D : Qt::Key_Right;
        // The keyboard state is shared by the whole process, so the key is released after the run;
        // otherwise it would stay down for later tests.
        kf::KeyboardState::shared().press(right);
        QVERIFY(section->hud()->rightStick()->isHeld());
        // 300 frames are five seconds of play, and the match must still be on after them.
        frames(300);
        kf::KeyboardState::shared().release(right);
        QVERIFY(!GameData::isGameOver);
        QVERIFY(section->screen()->tank->tankBody()->position() != start);
        savePng(QStringLiteral("practice_run.png"));
    }

    void infiltrationWaitsForTheObjectivesPopUp() {
        GameData::CURRENT_MATCH_TYPE = 4;
        GameData::currentMapNumber = 1;
        addInfiltrationLevel();
        enterAndLoad();
        // The cast gives null both when nothing is registered and when the pop-up is of another
        // class, so the one check below covers both.
        auto* popup = qobject_cast<ObjectivesPopUp*>(PopUpManager::popUp(PopUps::OBJECTIVES_POPUP));
        QVERIFY(popup);
        QCOMPARE(popup->heading()->text(), QStringLiteral("LEVEL 1"));
        // star() counts from 0, so star(1) carries label2star.
        QCOMPARE(popup->star(1)->label()->text(), QStringLiteral("Take every coin too"));
        QVERIFY(!section->isGameScreenLoaded());
        const QPointF start = section->screen()->tank->tankBody()->position();
        frames(60);
        QCOMPARE(section->screen()->tank->tankBody()->position(), start); // the world stands still
        savePng(QStringLiteral("infiltration_objectives.png"));
        // Tapping twice hides once; the level starts half a second after the tap.
        popup->hide();
        popup->hide();
        // 20 frames are a third of a second, short of the half second; the next 20 make two thirds
        // and pass it.
        frames(20);
        QVERIFY(!section->isGameScreenLoaded());
        frames(20);
        QVERIFY(section->isGameScreenLoaded());
        QVERIFY(section->hud()->timerBar()->isStarted());
        frames(200);
        savePng(QStringLiteral("infiltration_level.png"));
    }

    void retryRebuildsTheLevel() {
        GameData::CURRENT_MATCH_TYPE = 4;
        addInfiltrationLevel();
        enterAndLoad();
        // A QPointer turns null when its object is deleted, so the old screen can be compared
        // later whether or not the retry has destroyed it.
        QPointer<SinglePlayerScreen> first = section->screen();
        // Values a finished match could leave behind; the retry has to put each of them back.
        GameData::myCoins = 1;
        GameData::myDeaths = 2;
        GameData::isGameOver = true;
        // Removed by hand, so that the pop-up found at the end can only be the one the retry
        // brought.
        PopUpManager::destroyPopUp(PopUps::OBJECTIVES_POPUP);
        GamePlayEvent retry(GamePlayEvent::RELOAD_MATCH);
        // The rebuild happens inside the dispatch: the new screen is checked straight afterwards,
        // without waiting.
        fx->root->dispatchEvent(retry);
        QVERIFY(section->screen() && section->screen() != first.data());
        QCOMPARE(GameData::myCoins, 0u);
        QCOMPARE(GameData::myDeaths, 0u);
        QCOMPARE(GameData::totalSinglePlayerLives, 3.0);
        QVERIFY(!GameData::isGameOver);
        // The loader shows the fixed ratio for a second, then the objectives pop-up comes.
        QVERIFY(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        QVERIFY(!PopUpManager::popUp(PopUps::OBJECTIVES_POPUP));
        SpFixture::advance(1.05);
        // Deferred deletions normally wait for the event loop. They are sent by hand here, with
        // nullptr meaning for all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(PopUpManager::popUp(PopUps::OBJECTIVES_POPUP));
        QVERIFY(!section->isGameScreenLoaded());
    }

    void nextLevel_data() {
        QTest::addColumn<quint32>("from");
        QTest::addColumn<quint32>("to");
        QTest::newRow("middle") << 7u << 8u;
        QTest::newRow("last stays") << 20u << 20u;
    }
    void nextLevel() {
        QFETCH(quint32, from);
        QFETCH(quint32, to);
        // The only entry in the match list. Its twenty levels are the limit that the row "last
        // stays" starts from.
        MatchType infiltration;
        infiltration.id = 4;
        infiltration.totalLevels = 20;
        GameData::singlePlayerMatches = {infiltration};
        GameData::totalSinglePlayerMatches = 1;
        GameData::CURRENT_MATCH_TYPE = 2; // the practice map stands in for every level here
        enterAndLoad();
        // Set after the load and just before the event, so the step is counted from this number: 7
        // goes to 8, 20 stays.
        GameData::currentMapNumber = from;
        GamePlayEvent next(GamePlayEvent::NEXT_MATCH);
        fx->root->dispatchEvent(next);
        QCOMPARE(GameData::currentMapNumber, to);
        QVERIFY(section->screen());
    }

    void exitTearsDownAndStepsTheRateCounter_data() {
        QTest::addColumn<quint32>("counter");
        QTest::addColumn<quint32>("after");
        QTest::newRow("0") << 0u << 1u;
        QTest::newRow("3") << 3u << 4u;
        // 4 is the last value before the counter starts over at 0.
        QTest::newRow("4 resets") << 4u << 0u;
    }
    void exitTearsDownAndStepsTheRateCounter() {
        QFETCH(quint32, counter);
        QFETCH(quint32, after);
        GameData::CURRENT_MATCH_TYPE = 2;
        enterAndLoad();
        GameData::rateAppCounter = counter;
        section->exit();
        QVERIFY(!section->screen());
        QVERIFY(!section->isGameScreenLoaded());
        // The screen is gone at once, but the counter steps about four seconds after exit:
        // unchanged at 3.9, changed at 4.1.
        SpFixture::advance(3.9);
        QCOMPARE(GameData::rateAppCounter, counter);
        SpFixture::advance(0.2);
        QCOMPARE(GameData::rateAppCounter, after);
    }

    void exitDuringTheLoadBuildsNothing() {
        GameData::CURRENT_MATCH_TYPE = 2;
        section->enter();
        QVERIFY(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        // The asset manager is a static, so it can finish after the section has left.
        // QSignalSpy::wait counts only signals that arrive while it waits, so the load must still
        // be running then.
        QSignalSpy loaded(SinglePlayerSection::singlePlayerAssets.data(), &kf::AssetManager::completed);
        section->exit();
        QVERIFY(!PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        QVERIFY(loaded.wait(20000)); // the load runs to its end
        QVERIFY(!section->screen());
        QVERIFY(!section->isGameScreenLoaded());
    }

    void objectiveColumnShowsFourAndMovesUp() {
        GameData::CURRENT_MATCH_TYPE = 4;
        // QVariantMap orders its keys as text; the one-digit keys "1" to "5" keep the order of the
        // ids.
        QVariantMap objectives;
        const QStringList ids{"2", "8", "x", "9", "0"};
        for (int i = 0; i < ids.size(); ++i)
            objectives.insert(QString::number(i + 1), ids[i]);
        GameData::singlePlayerObjectives = {{"objectives", objectives}};
        ObjectiveLayer layer(nullptr);
        layer.init();
        layer.showAll();
        SpFixture::advance(2.5);
        QCOMPARE(layer.icons().size(), 5);
        // All five icons exist from the start, but the fifth stays transparent until a place is
        // free.
        QCOMPARE(layer.icons().at(3)->alpha(), 1.0);
        QCOMPARE(layer.icons().at(4)->alpha(), 0.0);
        QVERIFY(!layer.icons().at(2)->pictureButton()); // an unknown id has no picture
        QCOMPARE(layer.icons().at(2)->messageText()->text(), QStringLiteral("-"));
        // Kept only to compare addresses after the icon has left the list; it must not be
        // dereferenced then.
        ObjectiveIcon* done = layer.icons().at(1);
        layer.markAsDone("8");
        layer.markAsDone("8"); // marked again while it waits: still one leave
        // At 1.6 seconds the marked icon is still listed; by 2.2 seconds it has left.
        SpFixture::advance(1.6);
        QCOMPARE(layer.icons().size(), 5);
        SpFixture::advance(0.6);
        QCOMPARE(layer.icons().size(), 4);
        QVERIFY(!layer.icons().contains(done));
        SpFixture::advance(1.0);
        QCOMPARE(layer.icons().at(3)->alpha(), 1.0); // the fifth moved up and faded in
        layer.markAsDone("8"); // gone from the list: nothing
        layer.markAsDone("7"); // never listed: nothing
        SpFixture::advance(3);
        QCOMPARE(layer.icons().size(), 4);
    }

    void messageStaysOpenOnlyInPractice_data() {
        QTest::addColumn<int>("matchType");
        QTest::addColumn<double>("alphaAfter");
        QTest::newRow("practice") << 2 << 1.0;
        QTest::newRow("infiltration") << 4 << 0.0;
    }
    void messageStaysOpenOnlyInPractice() {
        QFETCH(int, matchType);
        QFETCH(double, alphaAfter);
        GameData::CURRENT_MATCH_TYPE = matchType;
        GameData::singlePlayerObjectives = {{"objectives", QVariantMap{{"1", "5"}}}};
        ObjectiveLayer layer(nullptr);
        layer.init();
        layer.showAll();
        SpFixture::advance(2);
        QCOMPARE(layer.icons().first()->messageText()->alpha(), 1.0);
        // Six seconds in all: by now the message has faded for type 4 and is still open for type
        // 2.
        SpFixture::advance(4);
        QCOMPARE(layer.icons().first()->messageText()->alpha(), alphaAfter);
    }
};

// Rendering needs a GUI application, which QTEST_MAIN creates. The moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSinglePlayerSection)
#include "tst_singleplayersection.moc"
