#pragma once

// Shared set-up of the battle tests: the shipped garage data, the play store built from the art,
// a play UI state, a real physics space, controls the test sets by hand and the main juggler
// advanced by hand.

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/physics/Space.h"
#include "game/core/Root.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/data/UIStates.h"
#include "game/objects/tank/Tank.h"
#include "game/objects/tank/TankControls.h"
#include "game/objects/tank/TankLinks.h"
#include "game/ui/hud/HudLinks.h"

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>

#include <memory>

class FakeControls : public TankControls {
public:
    QPointF move, aim, tapDirection{1, 0};
    bool moveHeld = false, aimHeld = false, padHeld = false;

    bool isMoveTouched() const override { return moveHeld; }
    QPointF moveDeflection() const override { return moveHeld ? move : QPointF(); }
    bool isAimTouched() const override { return aimHeld; }
    QPointF aimDeflection() const override { return aimHeld ? aim : QPointF(); }
    bool isShootPadTouched() const override { return padHeld; }
    QPointF shootingDirection(const kf::DisplayObject*) override { return tapDirection; }
};

inline kf::AssetManager* playStore() {
    static kf::AssetManager* store = [] {
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        auto* s = new kf::AssetManager();
        s->enqueue(QStringLiteral("singleplayercontent"));
        QSignalSpy done(s, &kf::AssetManager::completed);
        s->loadQueue();
        done.wait(20000);
        return s;
    }();
    return store;
}

inline void loadGarageData() {
    QFile f(QStringLiteral(KF_SOURCE_DIR "/assets/data/GarageData.xml"));
    QDomDocument doc;
    if (f.open(QIODevice::ReadOnly))
        doc.setContent(&f);
    DataFiles::readGarageData(doc);
}

// Puts the game into a play state of the given match type with fresh counters.
inline void enterBattle(qint32 matchType = 2, const QString& uiState = UIStates::SINGLEPLAYER_SECTION_STATE) {
    loadGarageData();
    Root::setAssets(playStore());
    HudLinks::currentUIState = [uiState] { return uiState; };
    TankLinks::reset();
    GameData::CURRENT_MATCH_TYPE = matchType;
    GameData::currentTankNum = 0;
    GameData::armorID = -1;
    GameData::myDeaths = 0;
    GameData::iHaveTrophy = false;
    GameData::oppHaveTrophy = false;
    GameData::isTapShooting = false;
    GameData::myUserName.clear();
    GameData::I_AM_PLAYER = 1;
    GameData::player1SpawnPoints = {QPointF(300, 300), QPointF(600, 300)};
    GameData::player2SpawnPoints = {QPointF(900, 900)};
    kf::Juggler::main().purge();
}

// One frame: the animations and timers, then the tank's state tick.
inline void frame(Tank& tank, double seconds = 1.0 / 60) {
    kf::Juggler::main().advanceTime(seconds);
    tank.updateTank();
}

inline void run(Tank& tank, double seconds, double step = 1.0 / 60) {
    for (double t = 0; t < seconds - 1e-9; t += step)
        frame(tank, step);
}

// A battle tank of a model, with its body, spawned and idle.
inline std::unique_ptr<Tank> idleTank(kf::Space& space, quint32 model = 0, const Vector2d& at = Vector2d(100, 100)) {
    GameData::currentTankNum = model;
    auto tank = std::make_unique<Tank>();
    tank->setTankType(model);
    tank->setTankPos(at);
    tank->initTankMechanics(space, kf::InteractionType(QStringLiteral("tank")));
    tank->tankStates().setState(QStringLiteral("spawnState"));
    run(*tank, 3);
    return tank;
}
