// The whole start-up on a manual frame clock and a manual millisecond clock: splash, loading,
// the start-up order's dependencies, the frame loop across pauses and sleep, and the wake handler.

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/net/ServerClient.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/sound/SoundManager.h"
#include "game/core/KestrelField.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/GameSound.h"
#include "game/data/UIStates.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/PracticeManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/objects/tank/TankLinks.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/UIManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/GameUI.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/modeselection/MatchBox.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/uistates/menu/MenuSection.h"
#include "game/ui/levelselection/LevelIcon.h"
#include "game/ui/levelselection/LevelSelectionPopUp.h"
#include "game/managers/PopUpManager.h"
#include "game/data/PopUps.h"
#include "game/utils/LoaderProgressBar.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Drives one game from splash to menu, then through single-player entry, pause, sleep and wake,
// with time moved only by the test. The cases run in declaration order and share that game:
// splashThenLoading creates it, startUpOrder waits for its root to start, and later cases work on
// the menu the earlier ones left. A case that swaps a state, hook or setting therefore puts it
// back before it ends. RecordingState stands in for the menu state in the frame loop case and
// keeps the elapsed time of each update it receives.
class RecordingState : public IState {
public:
    void enter() override {}
    void update(double elapsed) override { updates.append(elapsed); }
    void exit() override {}
    QVector<double> updates;
};
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    // Read by the application clock. It can be moved without a frame, which is how the frame loop
    // case lets a minute of sleep go by.
    qint64 m_ms = 0;
    // Follows m_ms only inside frame(), so the sounds do not see time that passes between frames.
    qint64 m_soundMs = 0;
    kf::Stage* m_stage = nullptr;
    kf::FrameClock* m_clock = nullptr;
    KestrelField* m_game = nullptr;
    RecordingState m_recorder;

    // One frame of `seconds` on both clocks.
    void frame(double seconds) {
        // Both clocks move before the frame goes out, so whatever reads them during the frame sees
        // its end time. Rounding keeps 0.016 s at 16 ms even if the product falls just below a
        // whole number.
        m_ms += qint64(std::llround(seconds * 1000));
        m_soundMs = m_ms;
        // Emits the frame signal, which also advances the juggler through the connection made in
        // initTestCase. The sounds are updated afterwards, with the volumes and starts of this
        // frame already set.
        m_clock->advance(seconds);
        SoundsManager::soundManager()->update();
    }
    // Splits the time into frames, 20 of them for one second at the default step. The small margin
    // keeps rounding in the sum from adding one more.
    void run(double seconds, double step = 0.05) {
        for (double t = 0; t < seconds - 1e-9; t += step)
            frame(step);
    }
    void save(const QString& name) {
        const QString path = QStringLiteral(KF_BINARY_DIR "/screens/") + name;
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(m_stage->renderToImage().save(path));
    }
    // Valid only after splashThenLoading has created the game.
    Root* root() const { return m_game->root(); }

private slots:
    void initTestCase() {
        // The store goes to a temporary folder, so the run begins without saved data and leaves
        // the user's own untouched.
        kf::LocalStore::setFolder(m_data.path());
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        kf::Application::setClock([this] { return m_ms; });
        kf::NetworkInfo::setForcedAnswer(true);
        auto* sounds = new kf::SoundManager(this, kf::SoundManager::Output::Null);
        sounds->setClock([this] { return m_soundMs; });
        SoundsManager::setSoundManager(sounds);
        SoundsManager::setRandom([] { return 0.25; });
        m_stage = new kf::Stage(this);
        m_clock = new kf::FrameClock(kf::FrameClock::Mode::Manual, this);
        // Connected before the game exists. Qt calls slots in connection order, so tweens have
        // moved by the time anything connected to this clock later sees the frame.
        connect(m_clock, &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);
    }

    void splashThenLoading() {
        m_game = new KestrelField(m_stage, m_clock, this);
        QVERIFY(m_game->logo());
        QCOMPARE(m_game->logo()->alpha(), 1.0);
        QCOMPARE(m_game->background()->alpha(), 0.0);
        QCOMPARE(m_game->caption()->y(), 618.0);
        QCOMPARE(m_game->progressBar()->y(), 648.0);
        // Centred on the stage width of 1280: a caption 200 wide would stand at x = 540.
        QCOMPARE(m_game->caption()->x(), (1280 - m_game->caption()->size().width()) / 2);
        QVERIFY(!m_game->logo()->texture().isNull());
        QVERIFY(!m_game->background()->texture().isNull());
        run(1.0);
        save(QStringLiteral("splash_logo.png"));
        run(2.5); // 3.5 s: logo faded out, loading screen not yet in
        QCOMPARE(m_game->logo()->alpha(), 0.0);
        QCOMPARE(m_game->background()->alpha(), 0.0);
        QVERIFY(!m_game->isLoading());
        run(0.25);
        QVERIFY(m_game->background()->alpha() > 0 && m_game->background()->alpha() < 1);
        QVERIFY(!m_game->isLoading());
        run(0.25); // 4 s: the bar has faded in; loading starts
        QCOMPARE(m_game->background()->alpha(), 1.0);
        QVERIFY(m_game->isLoading());
        // Set by hand for the picture only; the loading sets the ratio itself, and startUpOrder
        // expects it at 1.0.
        m_game->progressBar()->setRatio(0.6);
        save(QStringLiteral("splash_loading.png"));
        QVERIFY(!root()->isStarted());
    }

    void startUpOrder() {
        // Waits in real time and lets events run, but no frame() is called meanwhile. The start-up
        // therefore ends with both clocks where the splash left them, which is why the menu music
        // is still silent further down.
        QTRY_VERIFY_WITH_TIMEOUT(root()->isStarted(), 20000);
        QCOMPARE(Root::root(), root());
        QCOMPARE(Root::assets(), m_game->store());
        QCOMPARE(m_game->progressBar()->ratio(), 1.0);
        // The white background is the first child.
        QVERIFY(root()->numChildren() >= 2);
        // The stored profile was read after the match types (a record per type) and after the
        // achievements (their values restored into a read table).
        QVERIFY(GameData::totalMatchTypes > 0);
        // Checked before it is used: the next line compares its number of match records with the
        // number of match types.
        QVERIFY(GameData::playerProfile);
        QCOMPARE(quint32(GameData::playerProfile->matchesData().size()), GameData::totalMatchTypes);
        QVERIFY(AchievementsManager::isDataRead());
        QVERIFY(AchievementsManager::wasSetFromDataAfterRead());
        // The copied data files are dropped, the garage data kept.
        QVERIFY(!Root::assets()->hasXml(QStringLiteral("BadWords")));
        QVERIFY(!Root::assets()->hasXml(QStringLiteral("MatchData")));
        QVERIFY(!Root::assets()->hasXml(QStringLiteral("MapData")));
        QVERIFY(!Root::assets()->hasObject(QStringLiteral("GameText")));
        QVERIFY(Root::assets()->hasXml(QStringLiteral("GarageData")));
        QCOMPARE(root()->gameText().value(QStringLiteral("AS_GUEST")), QStringLiteral("ENTER AS A GUEST"));
        // The menu map was built with the texts, the profile and the tanks.
        GameUI* ui = root()->gameUI();
        QVERIFY(ui && ui->visible());
        QVERIFY(!GameData::tankData.isEmpty());
        QVERIFY(ui->playerTank);
        QCOMPARE(ui->playerTank->tankType(), GameData::currentTankNum);
        QCOMPARE(ui->playerTank->displayName, QStringLiteral("Guest"));
        kf::Button* guest = ui->buttonsLayer()->getButton(QStringLiteral("btnGuestLogin"));
        QVERIFY(guest);
        QCOMPARE(guest->text(), QStringLiteral("ENTER AS A GUEST"));
        // The two machines in their first states; nothing connected.
        QCOMPARE(root()->uiManager()->uiMachine().current, UIStates::MENU_SECTION_STATE);
        // An empty previous state shows that the menu was the first state entered, not one reached
        // through another.
        QVERIFY(root()->uiManager()->uiMachine().previous.isEmpty());
        QCOMPARE(root()->connectionState().current, QStringLiteral("notConnectedState"));
        QVERIFY(Root::sfx());
        QVERIFY(!Root::sfx()->isConnected());
        QVERIFY(!GameData::fbIsLoggedIn);
        QVERIFY(root()->isUpdating());
        QCOMPARE(Root::currentAssets(), Root::assets());
        // The menu music begins with the next frame.
        QCOMPARE(GameSound::CURRENT_MUSIC, GameSound::MUSIC_MENU);
        QVERIFY(!SoundsManager::soundManager()->isPlaying(GameSound::MUSIC_MENU));
        frame(0.016);
        QVERIFY(SoundsManager::soundManager()->isPlaying(GameSound::MUSIC_MENU));
        QVERIFY(SoundsManager::soundManager()->isLooping(GameSound::MUSIC_MENU));
        // 150 ms after the hand-over every splash picture, the logo too, has left the overlay.
        QVERIFY(m_game->overlay()->numChildren() > 0);
        // With the 16 ms frame above this makes 166 ms since the hand-over, just past the 150 ms.
        // The check before it shows that the pictures were still there after the first frame.
        run(0.15, 0.05);
        QCOMPARE(m_game->overlay()->numChildren(), 0);
        // Deferred deletions wait for an event loop, so they are delivered by hand before the logo
        // is asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_game->logo());
        save(QStringLiteral("menu.png"));
    }

    void battleWorldIsLinkedAtStartUp() {
        QTRY_VERIFY_WITH_TIMEOUT(root()->isStarted(), 20000);
        UIManager* ui = root()->uiManager();
        // The HUD and the tank read the UI machine's state, and the HUD can change it.
        QCOMPARE(HudLinks::uiState(), UIStates::MENU_SECTION_STATE);
        QVERIFY(!TankLinks::inPlayState());
        // Goes through the link instead of the machine, then the machine is read to show that both
        // mean the same state. No frame runs until the menu state is set again.
        HudLinks::enterUIState(UIStates::SINGLEPLAYER_SECTION_STATE);
        QCOMPARE(ui->uiMachine().current, UIStates::SINGLEPLAYER_SECTION_STATE);
        QVERIFY(TankLinks::inPlayState());
        ui->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        QCOMPARE(HudLinks::uiState(), UIStates::MENU_SECTION_STATE);
        // The tank's and a new map's effects go to the sounds.
        kf::SoundManager* sounds = SoundsManager::soundManager();
        GameData::isSFXPlaying = true;
        // The same effect serves for both paths, so it is stopped before each one; a sound still
        // playing from the first would make the second check pass by itself.
        sounds->stop(GameSound::SFX_GAME_COIN_COLLECT);
        TankLinks::fx(GameSound::SFX_GAME_COIN_COLLECT);
        QVERIFY(sounds->isPlaying(GameSound::SFX_GAME_COIN_COLLECT));
        sounds->stop(GameSound::SFX_GAME_COIN_COLLECT);
        GameMap map(QStringLiteral(KF_FIXTURES_DIR "/maps/arena.tmx"));
        // The case assigns no hook itself: a map made after the start-up has to come with one.
        QVERIFY(map.hooks.playEffect);
        map.hooks.playEffect(GameSound::SFX_GAME_COIN_COLLECT);
        QVERIFY(sounds->isPlaying(GameSound::SFX_GAME_COIN_COLLECT));
        sounds->stop(GameSound::SFX_GAME_COIN_COLLECT);
    }

    void menuButtonsEnterSinglePlayer_data() {
        QTest::addColumn<bool>("practice");
        QTest::addColumn<int>("matchType");
        QTest::newRow("practice") << true << 2;
        QTest::newRow("infiltration") << false << 4;
    }
    void menuButtonsEnterSinglePlayer() {
        QFETCH(bool, practice);
        QFETCH(int, matchType);
        UIManager* ui = root()->uiManager();
        // An earlier case left for a run and came back: the map is rebuilt behind the loader.
        QTRY_VERIFY_WITH_TIMEOUT(root()->gameUI() && !ui->menuSection()->isLoadingMap(), 10000);
        run(1.0); // the map has come in
        // The first-start login screen and the onboarding page came up with the map; both are
        // done with here.
        PopUpManager::destroyPopUp(PopUps::LOGIN_SCREEN);
        GameData::isGameStarted = true;
        PopUpManager::destroyPopUp(PopUps::TUTORIAL_POPUP);
        GameData::showNotifications = true;
        PracticeManager::setCurrentObjective(PracticeManager::TOTAL_OBJECTIVES);
        // Zero marks that no level was chosen. Practice must leave it at 0, while tapping the
        // first level icon makes it 1.
        GameData::currentMapNumber = 0;
        // Touches the middle of the object in stage coordinates, read at the moment of the call.
        // Pop-ups get some frames before they are tapped so that their parts are in place.
        auto tap = [this](const kf::DisplayObject* o) {
            const QPointF at = o->bounds(nullptr).center();
            m_stage->injectTouch(0, kf::TouchPhase::Began, at);
            m_stage->injectTouch(0, kf::TouchPhase::Ended, at);
        };
        // The single-player gate opens the chooser; a card picks the mode.
        tap(root()->gameUI()->buttonsLayer()->getButton(QStringLiteral("btnSinglePlayerClosed")));
        auto* chooser =
            qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER));
        QVERIFY(chooser);
        run(0.3);
        // Looked up by match type, so the order of the cards does not matter. A missing card stays
        // null and fails the check after the loop.
        MatchBox* card = nullptr;
        for (MatchBox* c : chooser->cards())
            if (c->matchType() == quint32(matchType))
                card = c;
        QVERIFY(card);
        QCOMPARE(card->title()->text(), practice ? QStringLiteral("PRACTICE") : QStringLiteral("INFILTRATION"));
        tap(card);
        if (!practice) {
            // Infiltration asks for the level first; the drive follows the choice.
            QCOMPARE(GameData::CURRENT_MATCH_TYPE, matchType);
            auto* selection =
                qobject_cast<LevelSelectionPopUp*>(PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
            QVERIFY(selection);
            run(1.0);
            QVERIFY(!selection->icons().isEmpty());
            const QPointF at = selection->icons().first()->bounds(nullptr).center();
            m_stage->injectTouch(0, kf::TouchPhase::Began, at);
            m_stage->injectTouch(0, kf::TouchPhase::Ended, at);
            // The choice of level is stored at once, but the section stays the menu: only the
            // delay run below lets the drive begin.
            QCOMPARE(GameData::currentMapNumber, 1u);
            QCOMPARE(ui->uiMachine().current, UIStates::MENU_SECTION_STATE);
            run(MenuSection::LEVEL_DRIVE_DELAY);
        }
        // The tank drives to the gate, then the section follows.
        QCOMPARE(ui->uiMachine().current, UIStates::MENU_SECTION_STATE);
        // The extra 0.1 s is two frames at the default step, so the change of section does not
        // hang on the exact last frame.
        run(MenuSection::TO_SINGLE_PLAYER + 0.1);
        QVERIFY(!PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
        QCOMPARE(GameData::CURRENT_MATCH_TYPE, matchType);
        QCOMPARE(GameData::currentMapNumber, practice ? 0u : 1u);
        QCOMPARE(ui->uiMachine().current, UIStates::SINGLEPLAYER_SECTION_STATE);
        // The menu music gave way to a game track.
        QVERIFY(GameSound::MUSIC_GAME.contains(GameSound::CURRENT_MUSIC));
        // Leaves the section again so that the next row, and the cases after it, find the menu.
        // The rebuilding this starts is what the wait at the top of the case is for.
        ui->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        QCOMPARE(ui->uiMachine().current, UIStates::MENU_SECTION_STATE);
        // Back from the run, the map is rebuilt behind the loading pop-up.
        QTRY_VERIFY_WITH_TIMEOUT(root()->gameUI() != nullptr, 10000);
        run(1.0);
    }

    void frameLoopElapsedAcrossPauseAndSleep() {
        StateMachine& machine = root()->uiManager()->uiMachine();
        // Kept so that it can be put back at the end. The recorder takes its place under the same
        // name while that state is current, so it gets the updates without being entered.
        IState* menu = machine.getState(UIStates::MENU_SECTION_STATE);
        machine.addState(UIStates::MENU_SECTION_STATE, &m_recorder, {});
        // Uses up the time since the last update, which belongs to earlier cases. After the list
        // is cleared, the next frame must give exactly its own 0.016 s.
        frame(0.02);
        m_recorder.updates.clear();

        frame(0.016);
        QCOMPARE(m_recorder.updates, QVector<double>{0.016});

        // Paused: no updates, and the first one after resuming covers the whole gap.
        root()->pauseUpdate();
        QVERIFY(!root()->isUpdating());
        // The clock still sends frames during the pause, but none may reach the state. The time
        // adds up to 2 + 3 + 0.016 = 5.016 s in the first update after resuming.
        frame(2.0);
        frame(3.0);
        QCOMPARE(m_recorder.updates.size(), 1);
        root()->resumeUpdate();
        root()->resumeUpdate(); // registered once however often it is asked
        root()->resumeUpdate();
        frame(0.016);
        // One frame, one update: three registrations would have brought the count to 4.
        QCOMPARE(m_recorder.updates.size(), 2);
        QCOMPARE(m_recorder.updates.last(), 5.016);

        // Asleep: no frames at all; the first one after waking covers the sleep.
        kf::Application::instance()->applyApplicationState(Qt::ApplicationSuspended);
        QVERIFY(!kf::Application::instance()->isActive());
        QVERIFY(!m_clock->isRunning());
        // The clock is stopped, so no update arrives, yet m_ms still moves by 1000. With the 60000
        // added by hand and the 20 of the waking frame, the elapsed time is 61.02 s. It must come
        // from the millisecond clock, since the frame itself carries only 0.02.
        frame(1.0);
        m_ms += 60000;
        QCOMPARE(m_recorder.updates.size(), 2);
        kf::Application::instance()->applyApplicationState(Qt::ApplicationActive);
        QVERIFY(m_clock->isRunning());
        frame(0.02);
        QCOMPARE(m_recorder.updates.size(), 3);
        QCOMPARE(m_recorder.updates.last(), 61.02);

        // Puts the menu state back together with its list of states. Later cases move between the
        // menu and single player, and the recorder, added with an empty list, does not stand in
        // for that.
        machine.addState(UIStates::MENU_SECTION_STATE, menu,
                         {UIStates::SINGLEPLAYER_SECTION_STATE, UIStates::GARAGE_SECTION_STATE,
                          UIStates::LOBBY_SECTION_STATE, UIStates::GAME_STATE});
    }

    void sleepWritesStoreAndPausesSounds() {
        kf::SoundManager* sounds = SoundsManager::soundManager();
        QVERIFY(sounds->isPlaying(GameSound::CURRENT_MUSIC));
        GameData::isLeftMovement = true;
        kf::Event sleep(QStringLiteral("deactivate"));
        // Calls the handler directly instead of suspending the application, so the frame clock
        // keeps running for the cases that follow.
        root()->onSleep(sleep);
        QVERIFY(sounds->isPaused(GameSound::CURRENT_MUSIC));
        QVERIFY(QFile::exists(m_data.filePath(QStringLiteral("kestrelObject.json"))));
        GameData::isLeftMovement = false;
    }

    // Rows with the menu root come first: the last rows dispose it.
    void wakeHandler_data() {
        // The rows vary the network answer and the server connection separately, because the
        // handler answers them separately: the first decides the bubble, the second the state and
        // the gates.
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("menuRoot");
        QTest::addColumn<bool>("music");
        QTest::newRow("all well") << true << true << true << true;
        QTest::newRow("no network, connected") << false << true << true << true;
        QTest::newRow("network, disconnected") << true << false << true << true;
        QTest::newRow("no network, disconnected, music off") << false << false << true << false;
        QTest::newRow("connected, music off") << true << true << true << false;
        QTest::newRow("disconnected, no menu root") << true << false << false << true;
        QTest::newRow("no network, disconnected, no menu root, music off") << false << false << false << false;
    }
    void wakeHandler() {
        QFETCH(bool, network);
        QFETCH(bool, connected);
        QFETCH(bool, menuRoot);
        QFETCH(bool, music);
        UIManager* ui = root()->uiManager();
        // Disposes the menu map for good as far as this case goes. The second row without a menu
        // root finds it gone already and skips the call.
        if (!menuRoot && ui->gameUI())
            ui->hideUIMap(true);
        QCOMPARE(bool(root()->gameUI()), menuRoot);

        // Gates open, buttons disabled, the connection machine in the lobby.
        kf::Button* closedGate = nullptr;
        kf::Image* openGate = nullptr;
        int lost = 0;
        if (GameUI* menu = root()->gameUI()) {
            ButtonsLayer* layer = menu->buttonsLayer();
            // Sets up the opposite of what a lost connection must produce: layer not touchable,
            // closed gate hidden, open gate shown. A handler that did nothing would fail the
            // disconnected rows.
            layer->disableMenuSection();
            closedGate = layer->getButton(QStringLiteral("btnSinglePlayerClosed"));
            closedGate->setVisible(false);
            openGate = layer->getImage(QStringLiteral("btnSinglePlayerOpen"));
            openGate->setVisible(true);
            // Registered with this object as owner so that it can be removed as a group below. It
            // writes to a local of this row, so it must not outlive the row.
            menu->addEventListener(CustomSFXEvent::CONNECTION_LOST, [&lost](kf::Event&) { ++lost; }, this);
        }
        // Only the state machine is moved; no server is involved. What the handler takes for the
        // connection comes from the clientConnected hook set below.
        root()->connectionState().setState(QStringLiteral("lobbyState"));
        QCOMPARE(root()->connectionState().current, QStringLiteral("lobbyState"));

        kf::SoundManager* sounds = SoundsManager::soundManager();
        // Everything starts paused, so music that plays afterwards was resumed by the handler.
        // With music off it must stay paused.
        sounds->pauseAll();
        GameData::isMusicPlaying = music;
        kf::NetworkInfo::setForcedAnswer(network);
        Root::clientConnected = [connected] { return connected; };
        // With no bubble up beforehand, one found after waking must come from this call.
        const QString activeBefore = root()->notificationManager()->activeSubType();
        QVERIFY(activeBefore.isEmpty());

        kf::Event wake(QStringLiteral("activate"));
        root()->onWake(wake);

        // The bubble depends on the network alone: connected without a network still shows the
        // error, disconnected with a network shows nothing.
        QCOMPARE(root()->notificationManager()->activeSubType(),
                 network ? QString() : BubbleNotifications::CONNECTION_ERROR);
        QCOMPARE(root()->connectionState().current,
                 connected ? QStringLiteral("lobbyState") : QStringLiteral("notConnectedState"));
        if (menuRoot) {
            // Exactly one event for a lost connection, and none while it holds.
            QCOMPARE(lost, connected ? 0 : 1);
            QCOMPARE(closedGate->enabled(), !connected);
            QCOMPARE(closedGate->visible(), !connected);
            QCOMPARE(openGate->visible(), connected);
            QCOMPARE(root()->gameUI()->buttonsLayer()->touchable(), !connected);
            // Takes the counting listener away while its variable still exists, then resets the
            // buttons and gates for the next row.
            root()->gameUI()->removeListenersOwnedBy(this);
            root()->gameUI()->buttonsLayer()->enableMenuSection();
            root()->gameUI()->buttonsLayer()->showGatesClosed();
        }
        QCOMPARE(sounds->isPlaying(GameSound::CURRENT_MUSIC), music);
        QCOMPARE(sounds->isPaused(GameSound::CURRENT_MUSIC), !music);

        // Let any bubble go, and restore.
        run(3.6, 0.1);
        QVERIFY(root()->notificationManager()->activeSubType().isEmpty());
        Root::clientConnected = {};
        kf::NetworkInfo::setForcedAnswer(true);
        GameData::isMusicPlaying = true;
        // Rows that lost the connection are already in this state, so only the connected ones are
        // moved back.
        if (root()->connectionState().current != QStringLiteral("notConnectedState"))
            root()->connectionState().setState(QStringLiteral("notConnectedState"));
    }

    void currentAssetsFollowTheUIState() {
        kf::AssetManager play;
        // The hook answers for the single-player state only. For other states it returns null, and
        // currentAssets() must then fall back to the general store, as the menu check shows.
        Root::playStateAssets = [&play](const QString& state) {
            return state == UIStates::SINGLEPLAYER_SECTION_STATE ? &play : nullptr;
        };
        StateMachine& machine = root()->uiManager()->uiMachine();
        machine.setState(UIStates::SINGLEPLAYER_SECTION_STATE);
        QCOMPARE(Root::currentAssets(), &play);
        machine.setState(UIStates::MENU_SECTION_STATE);
        QCOMPARE(Root::currentAssets(), Root::assets());
        // Cleared before the local store goes out of scope, because the hook holds its address.
        Root::playStateAssets = {};
    }

    void cleanupTestCase() {
        // The clock function reads a member of this object, so it is taken out before the object
        // is destroyed. The forced network answer is removed with it.
        kf::Application::setClock({});
        kf::NetworkInfo::setForcedAnswer(std::nullopt);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
