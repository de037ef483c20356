// The single-player game end to end, in one process on a manual frame clock and a manual
// millisecond clock: start-up of a returning player (onboarding done) who plays offline and
// passes the first-start login screen with a name, the menu map's single-player gate and the
// chooser's PRACTICE run
// under scripted stick input, then INFILTRATION through the level selection, the objectives card, a scripted drive to the exit,
// the result with its stars and Home back to the menu; then levels 1 to 5 played through by a
// scripted driver, each to at least one star.

#include "LevelDriver.h"

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "engine/input/Joystick.h"
#include "engine/physics/Body.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/sound/SoundManager.h"
#include "game/core/KestrelField.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/enemybot/BasicEnemyBot.h"
#include "game/objects/enemybot/PatrollingEnemyBot.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/UIManager.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/levelselection/LevelIcon.h"
#include "game/ui/levelselection/LevelSelectionPopUp.h"
#include "game/ui/objectives/ObjectivesPopUp.h"
#include "game/ui/singleplayergameover/GameOverScreen.h"
#include "game/ui/GameUI.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/modeselection/MatchBox.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/login/LoginScreen.h"
#include "game/ui/tutorial/TutorialPopUp.h"
#include "engine/ui/TextInput.h"
#include "game/ui/uistates/menu/MenuSection.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSinglePlayerRun : public QObject {
    Q_OBJECT

    static constexpr double Frame = 0.016;
    static constexpr int MoveFinger = 1;
    static constexpr int AimFinger = 2;

    QTemporaryDir m_data;
    qint64 m_ms = 0;
    kf::Stage* m_stage = nullptr;
    kf::FrameClock* m_clock = nullptr;
    KestrelField* m_game = nullptr;
    bool m_moveDown = false, m_aimDown = false;
    QPointF m_aimAt;

    void frame() {
        m_ms += qint64(std::llround(Frame * 1000));
        m_clock->advance(Frame);
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += Frame)
            frame();
    }
    void tap(const kf::DisplayObject* o) {
        const QPointF at = o->bounds(nullptr).center();
        m_stage->injectTouch(0, kf::TouchPhase::Began, at);
        m_stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    void save(const QString& name) {
        const QString path = QStringLiteral(KF_BINARY_DIR "/screens/") + name;
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(m_stage->renderToImage().save(path));
    }
    UIManager* ui() const { return m_game->root()->uiManager(); }
    QString uiState() const { return ui()->uiMachine().current; }
    MenuSection* menu() const { return ui()->menuSection(); }
    SinglePlayerSection* section() const {
        return static_cast<SinglePlayerSection*>(ui()->state(UIStates::SINGLEPLAYER_SECTION_STATE));
    }
    GameOverScreen* result() const {
        return qobject_cast<GameOverScreen*>(PopUpManager::popUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP));
    }

    // A finger on a stick, pushed along `dir` (length at most 1); a null direction lifts it.
    void holdStick(kf::Joystick* stick, int finger, bool& down, std::optional<QPointF> dir) {
        const QPointF centre = stick->localToGlobal(QPointF());
        if (!dir) {
            if (down)
                m_stage->injectTouch(finger, kf::TouchPhase::Ended, centre);
            down = false;
            return;
        }
        if (!down)
            m_stage->injectTouch(finger, kf::TouchPhase::Began, centre);
        down = true;
        m_stage->injectTouch(finger, kf::TouchPhase::Moved, stick->localToGlobal(*dir * stick->travelRadius()));
    }
    // Fires along `dir` at the bot at `world` (map coordinates): with tap shooting (the stored
    // default) a finger on the shooting pad over the bot, otherwise the aim stick.
    void aimAt(GameHud* hud, std::optional<QPointF> dir, std::optional<QPointF> world, SinglePlayerScreen* screen) {
        if (!GameData::isTapShooting) {
            holdStick(hud->leftStick(), AimFinger, m_aimDown, dir);
            return;
        }
        if (!dir || !world) {
            if (m_aimDown)
                m_stage->injectTouch(AimFinger, kf::TouchPhase::Ended, m_aimAt);
            m_aimDown = false;
            return;
        }
        m_aimAt = screen->camContainer->localToGlobal(*world);
        m_stage->injectTouch(AimFinger, m_aimDown ? kf::TouchPhase::Moved : kf::TouchPhase::Began, m_aimAt);
        m_aimDown = true;
    }
    void letGo() {
        if (GameHud* hud = section()->hud()) {
            holdStick(hud->rightStick(), MoveFinger, m_moveDown, std::nullopt);
            if (GameData::isTapShooting && m_aimDown)
                m_stage->injectTouch(AimFinger, kf::TouchPhase::Ended, m_aimAt);
            else
                holdStick(hud->leftStick(), AimFinger, m_aimDown, std::nullopt);
        }
        m_moveDown = m_aimDown = false;
    }

    // Waits for the section to build the level and for the objectives card of an infiltration
    // level; taps the card away and runs until the level is live.
    void startLevel() {
        QTRY_VERIFY_WITH_TIMEOUT(section()->screen() != nullptr, 20000);
        run(1.2); // the loader's one second
        if (GameData::CURRENT_MATCH_TYPE == 4) {
            auto* card = qobject_cast<ObjectivesPopUp*>(PopUpManager::popUp(PopUps::OBJECTIVES_POPUP));
            QVERIFY(card);
            QVERIFY(!section()->isGameScreenLoaded());
            card->hide();
        }
        for (int i = 0; i < 200 && !section()->isGameScreenLoaded(); ++i)
            frame();
        QVERIFY(section()->isGameScreenLoaded());
        run(1.5); // the tank's spawn
    }

    // Drives the live level with the scripted player until the result opens; false on time out.
    bool playToResult(double maxSeconds, const QString& screenshotWithBots = {}) {
        SinglePlayerScreen* screen = section()->screen();
        const QString name = GameMap::mapAssetName(GameData::CURRENT_MATCH_TYPE, GameData::currentMapNumber);
        LevelDriver driver(SinglePlayerSection::singlePlayerAssets->getTileMapPath(name));
        bool shot = screenshotWithBots.isEmpty();
        for (double t = 0; t < maxSeconds && !result(); t += Frame) {
            if (!section()->screen() || section()->screen() != screen)
                return false;
            Tank* tank = screen->tank;
            if (tank && tank->tankBody()) {
                QList<QPointF> bots;
                for (ScreenBot* bot : screen->enemyBots())
                    bots.append(QPointF(bot->botDisplay()->x(), bot->botDisplay()->y()));
                const auto cmd = driver.step(tank->tankBody()->position(), tank->tankBody()->velocity(), bots);
                GameHud* hud = section()->hud();
                holdStick(hud->rightStick(), MoveFinger, m_moveDown,
                          cmd.move.isNull() ? std::nullopt : std::optional<QPointF>(cmd.move));
                aimAt(hud, cmd.aim, cmd.aim ? std::optional<QPointF>(bots.at(cmd.target)) : std::nullopt, screen);
                if (!shot && cmd.aim && t > 3) {
                    save(screenshotWithBots);
                    shot = true;
                }
            }
            frame();
        }
        letGo();
        return result() != nullptr;
    }

    // Offline, a name and "ENTER": the player enters as a guest and the screen ends (it tries the
    // server, which without a network only shows its bubble).
    void passTheLoginScreen() {
        auto* login = qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        QVERIFY(login && login->visible());
        save(QStringLiteral("e2e_menu_login.png"));
        kf::NetworkInfo::setForcedAnswer(false);
        login->nameField()->setText(QStringLiteral("Tester"));
        tap(login->enterButton());
        run(1.5);
        QVERIFY(!PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        QVERIFY(GameData::isGameStarted);
        QVERIFY(!PopUpManager::popUp(PopUps::TUTORIAL_POPUP)); // the onboarding is done
        run(3.5); // the bubble goes
        kf::NetworkInfo::setForcedAnswer(true);
    }

    // Waits until the menu map stands again after a run (it is rebuilt behind the loading pop-up)
    // and closes the onboarding page that the return may open, as a player does.
    void backInTheMenu() {
        QTRY_VERIFY_WITH_TIMEOUT(ui()->gameUI() && !menu()->isLoadingMap(), 20000);
        run(1.5); // the map fades in, the tank spawns
        if (auto* tutorial = qobject_cast<TutorialPopUp*>(PopUpManager::popUp(PopUps::TUTORIAL_POPUP))) {
            tap(tutorial->backdrop());
            run(1.5);
        }
        QVERIFY(menu()->isAtRest());
    }

    // The single-player gate on the map opens the chooser; the card of `matchType` is tapped.
    void chooseMode(int matchType) {
        QVERIFY(menu()->isAtRest());
        tap(ui()->gameUI()->buttonsLayer()->getButton(QStringLiteral("btnSinglePlayerClosed")));
        auto* chooser =
            qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER));
        QVERIFY(chooser);
        run(0.3);
        for (MatchBox* card : chooser->cards())
            if (card->matchType() == quint32(matchType)) {
                tap(card);
                return;
            }
        QFAIL("no card of that match type");
    }

    // INFILTRATION through the gate and the chooser, then level 1 in the level selection.
    void chooseLevelOneFromTheMenu() {
        chooseMode(4);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(GameData::CURRENT_MATCH_TYPE, 4);
        auto* selection = qobject_cast<LevelSelectionPopUp*>(PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
        QVERIFY(selection);
        run(1.0);
        tap(selection->icons().first());
        QCOMPARE(uiState(), UIStates::MENU_SECTION_STATE); // the tank drives to the gate first
        run(MenuSection::LEVEL_DRIVE_DELAY + MenuSection::TO_SINGLE_PLAYER + 0.1);
        QCOMPARE(uiState(), UIStates::SINGLEPLAYER_SECTION_STATE);
        QVERIFY(!PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
    }

    // Runs until the result has counted up and its buttons take taps.
    GameOverScreen* settledResult() {
        run(3.5);
        return result();
    }

private slots:
    void initTestCase() {
        kf::LocalStore::setFolder(m_data.path());
        // A returning player: the onboarding was done in an earlier run.
        QFile store(m_data.filePath(QStringLiteral("kestrelObject.json")));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(R"({"practiceObjective": 3})");
        store.close();
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        kf::Application::setClock([this] { return m_ms; });
        kf::NetworkInfo::setForcedAnswer(true);
        auto* sounds = new kf::SoundManager(this, kf::SoundManager::Output::Null);
        sounds->setClock([this] { return m_ms; });
        SoundsManager::setSoundManager(sounds);
        SoundsManager::setRandom([] { return 0.25; });
        SinglePlayerSection::random = [] { return 0.5; };
        m_stage = new kf::Stage(this);
        m_clock = new kf::FrameClock(kf::FrameClock::Mode::Manual, this);
        connect(m_clock, &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);
        m_game = new KestrelField(m_stage, m_clock, this);
        run(4.2); // the splash; loading starts
        QTRY_VERIFY_WITH_TIMEOUT(m_game->root()->isStarted(), 20000);
        run(0.5);
        QCOMPARE(uiState(), UIStates::MENU_SECTION_STATE);
        run(2.0); // the map comes in, the tank spawns at the start, the login screen comes
        QVERIFY(ui()->gameUI());
        passTheLoginScreen();
        save(QStringLiteral("e2e_menu_start.png"));
    }

    void startUpRegistersTheLevelPopUpsAndBots() {
        QVERIFY(SinglePlayerScreen::botMaker);
        for (const QString& id : {PopUps::SINGLE_PLAYER_GAME_OVER_POPUP, PopUps::LEVEL_SELECTION_POPUP,
                                  PopUps::TUTORIAL_POPUP, PopUps::OBJECTIVES_POPUP}) {
            PopUpManager::initPopUp(id);
            QVERIFY2(PopUpManager::popUp(id), qPrintable(id));
            PopUpManager::destroyPopUp(id);
        }
    }

    void practiceRunPlaysWithTheSticks() {
        chooseMode(2);
        QCOMPARE(uiState(), UIStates::MENU_SECTION_STATE); // the tank drives to the gate first
        run(MenuSection::TO_SINGLE_PLAYER + 0.1);
        QCOMPARE(GameData::CURRENT_MATCH_TYPE, 2);
        QCOMPARE(uiState(), UIStates::SINGLEPLAYER_SECTION_STATE);
        startLevel();
        QVERIFY(!PopUpManager::popUp(PopUps::OBJECTIVES_POPUP));
        Tank* tank = section()->screen()->tank;
        const QPointF start = tank->tankBody()->position();
        GameHud* hud = section()->hud();
        for (int i = 0; i < 120; ++i) {
            holdStick(hud->rightStick(), MoveFinger, m_moveDown, QPointF(1, 0));
            frame();
        }
        QVERIFY(tank->tankBody()->position().x() > start.x() + 50);
        const QPointF ahead = tank->tankBody()->position() + QPointF(0, -200);
        for (int i = 0; i < 30; ++i) {
            aimAt(hud, QPointF(0, -1), ahead, section()->screen());
            frame();
        }
        QVERIFY(section()->screen()->bulletManager());
        letGo();
        save(QStringLiteral("e2e_practice.png"));
        ui()->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        QCOMPARE(uiState(), UIStates::MENU_SECTION_STATE);
        backInTheMenu();
    }

    void infiltrationLevelOneFromTheMenuAndHome() {
        chooseLevelOneFromTheMenu();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(GameData::currentMapNumber, 1u);
        startLevel();
        QVERIFY(playToResult(90));
        GameOverScreen* popup = settledResult();
        QVERIFY(popup);
        QVERIFY2(popup->numOfStars() >= 1, qPrintable(QString::number(popup->numOfStars())));
        save(QStringLiteral("e2e_level1_result.png"));
        tap(popup->homeButton());
        run(1.0);
        QCOMPARE(uiState(), UIStates::MENU_SECTION_STATE);
        QVERIFY(!section()->screen());
        backInTheMenu();
    }

    void levelsOneToFivePlayedThrough() {
        chooseLevelOneFromTheMenu();
        if (QTest::currentTestFailed())
            return;
        for (quint32 level = 1; level <= 5; ++level) {
            QCOMPARE(GameData::currentMapNumber, level);
            startLevel();
            const QString shot = QStringLiteral("e2e_level%1_play.png").arg(level);
            QVERIFY2(playToResult(150, shot), qPrintable(QStringLiteral("level %1: no result").arg(level)));
            GameOverScreen* popup = settledResult();
            QVERIFY(popup);
            QVERIFY2(popup->numOfStars() >= 1, qPrintable(QStringLiteral("level %1: %2 stars, %3 kills, %4 deaths")
                                                              .arg(level)
                                                              .arg(popup->numOfStars())
                                                              .arg(GameData::myKills)
                                                              .arg(GameData::myDeaths)));
            if (level < 5) {
                tap(popup->nextButton());
                run(0.5);
            } else {
                save(QStringLiteral("e2e_level5_result.png"));
                tap(popup->homeButton());
                run(1.0);
            }
        }
        QCOMPARE(uiState(), UIStates::MENU_SECTION_STATE);
        QVERIFY(GameData::playerProfile);
        backInTheMenu();
    }

    // A level with turrets and patrolling bots, entered straight from the menu: the screen makes
    // both kinds from the map's records, the patrollers drive, and the picture shows them.
    void bothKindsOfBotInPlay() {
        GameData::CURRENT_MATCH_TYPE = 4;
        GameData::currentMapNumber = 9;
        ui()->uiMachine().setState(UIStates::SINGLEPLAYER_SECTION_STATE);
        startLevel();
        SinglePlayerScreen* screen = section()->screen();
        QList<PatrollingEnemyBot*> patrollers;
        int turrets = 0;
        for (ScreenBot* bot : screen->enemyBots()) {
            QVERIFY(dynamic_cast<BasicEnemyBot*>(bot));
            if (auto* p = dynamic_cast<PatrollingEnemyBot*>(bot))
                patrollers.append(p);
            else
                ++turrets;
        }
        QVERIFY(turrets >= 1);
        QVERIFY(!patrollers.isEmpty());
        QList<QPointF> starts;
        for (PatrollingEnemyBot* p : patrollers) {
            QVERIFY(std::isfinite(p->mass) && p->mass > 0);
            starts.append(QPointF(p->x(), p->y()));
        }
        run(2.0);
        for (qsizetype i = 0; i < patrollers.size(); ++i)
            QVERIFY2(QPointF(patrollers.at(i)->x(), patrollers.at(i)->y()) != starts.at(i), qPrintable(QString::number(i)));
        save(QStringLiteral("e2e_level9_bots.png"));
        ui()->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        QCOMPARE(uiState(), UIStates::MENU_SECTION_STATE);
        backInTheMenu();
    }
};

QTEST_MAIN(TestSinglePlayerRun)
#include "tst_singleplayerrun.moc"
