/*
 * Builds a stage, a root and loaded HUD assets for each test, and replaces the HUD's outside links
 * with handlers that the test can steer and read. The constructor leaves everything ready for
 * shownHud(), so settings in GameData are to be changed between the two. Animation time moves only
 * through advance(), which drives the shared main juggler, while match clocks are in manual mode
 * and are advanced on their own ticker.
 */
#pragma once
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/hud/MatchTicker.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

// A stage with a Root over the HUD's asset folders, manual match tickers and a fresh game state.
class HudFixture {
public:
    HudFixture() {
        MatchTicker::defaultMode = MatchTicker::Mode::Manual;
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        store = std::make_unique<kf::AssetManager>();
        for (const char* folder : {"fonts", "permcontent", "singleplayercontent", "game_effects_layers"})
            store->enqueue(QString::fromLatin1(folder));
        QSignalSpy done(store.get(), &kf::AssetManager::completed);
        store->loadQueue();
        // Loading may finish inside loadQueue(). The spy is connected beforehand and checked
        // first, because waiting for a signal already emitted would use up the full ten seconds.
        if (done.isEmpty())
            done.wait(10000);
        root = new Root();
        Root::setRoot(root);
        Root::setAssets(store.get());
        stage.addChild(root);
        HudLinks::reset();
        HudLinks::currentUIState = [this] { return uiState; };
        HudLinks::enterUIState = [this](const QString& s) { entered.append(s); };
        resetGameData();
    }
    ~HudFixture() {
        // The juggler and the links are global, and the link handlers capture this fixture, so
        // both are cleared before the members are destroyed.
        kf::Juggler::main().purge();
        HudLinks::reset();
        Root::setAssets(nullptr);
    }

    static void resetGameData() {
        GameData::playerProfile = std::make_unique<UserProfile>();
        GameData::isLeftMovement = false;
        GameData::isTapShooting = false;
        GameData::CURRENT_MATCH_TYPE = 2;
        GameData::myCoins = GameData::oppCoins = GameData::totalCoins = 0;
        GameData::myDeaths = GameData::oppDeaths = 0;
        GameData::iHaveTrophy = GameData::oppHaveTrophy = false;
        GameData::iLeftTheGame = false;
        GameData::I_AM_PLAYER = 1;
        GameData::totalSinglePlayerLives = 3;
        GameData::currentMapNumber = 1;
        GameData::oppDisplayName.clear();
    }

    // A HUD on the root, shown, with every slide and fade finished.
    GameHud* shownHud() {
        auto* hud = new GameHud();
        root->addChild(hud);
        hud->showHud();
        advance(1.5);
        return hud;
    }

    static void advance(double seconds, double step = 1.0 / 60) {
        // The small tolerance stops rounding in the summed steps from adding a sliver of a step.
        // The last step is trimmed to fit: 0.02 s runs as 1/60 and then about 0.0033.
        for (double t = 0; t < seconds - 1e-9; t += step)
            kf::Juggler::main().advanceTime(std::min(step, seconds - t));
    }

    void touch(int id, kf::TouchPhase phase, QPointF at) { stage.injectTouch(id, phase, at); }

    kf::Stage stage;
    Root* root = nullptr;
    std::unique_ptr<kf::AssetManager> store;
    QString uiState = QStringLiteral("singlePlayerSectionState");
    QStringList entered;
};
