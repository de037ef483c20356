/*
 * Plays a practice round with the real tank, HUD and bullets, in one long test whose stages build
 * on each other: spawn, take a coin, drive round the wall, stop, shoot a crate to pieces. Input
 * goes in as key presses on the shared keyboard state, and steer() turns a target point into held
 * keys anew for each frame. Progress is read back from the game objects, with a limit on the
 * frames for each stage, so a tank that gets stuck fails instead of looping on.
 */
#include "MapTestKit.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyboardState.h"
#include "game/core/Root.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/data/TankStates.h"
#include "game/data/UIStates.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/BulletManager.h"
#include "game/objects/bullets/Bullet.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/CrateBlock.h"
#include "game/objects/tank/Tank.h"
#include "game/objects/tank/TankLinks.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/hud/MatchTicker.h"

#include <QDomDocument>
#include <QFile>
#include <QtTest>

#include <cmath>

// A practice round on the shipped practice map: the battle tank, the HUD and the bullet manager on
// the map's space, driven frame by frame through the keyboard the desktop sticks follow. Draws a
// frame with the HUD to KF_BINARY_DIR/screenshots/practice_match.png for looking at.
class TestPracticeMatch : public QObject {
    Q_OBJECT
    kf::KeyboardState& keys = kf::KeyboardState::shared();

    // One frame of a world screen, in its order.
    void frame(GameMap& map, Tank& tank, GameHud& hud, BulletManager& bullets) {
        // The space is stepped first, so the tank and the bullets work with this frame's contacts
        // and positions. The pickup batch is filled last and so takes in what contacts and the
        // juggler changed in the same frame.
        const double dt = 1.0 / 60;
        map.updateSpace(dt);
        tank.updateTankMechanics(dt, &hud);
        tank.updateTank();
        bullets.updateBullets(dt);
        kf::Juggler::main().advanceTime(dt);
        map.updateCollectiblesQB();
    }
    void hold(int key, bool down) {
        if (down)
            keys.press(key);
        else
            keys.release(key);
    }
    // Steers with W A S D towards a point; true once the tank is within `near` of it.
    bool steer(const Tank& tank, QPointF to, double near = 8) {
        // Each axis has its own pair of keys and at most one of a pair is held. With the target
        // 100 to the right and near at 8, D is down; once 7 remain, both D and A are up. A result
        // of true therefore also means that the movement keys are released, though the tank may
        // still roll on.
        const double dx = to.x() - tank.x(), dy = to.y() - tank.y();
        hold(Qt::Key_D, dx > near);
        hold(Qt::Key_A, dx < -near);
        hold(Qt::Key_S, dy > near);
        hold(Qt::Key_W, dy < -near);
        return std::abs(dx) <= near && std::abs(dy) <= near;
    }

private slots:
    void driveCollectAndShoot() {
        loadMapData();
        QFile garage(QStringLiteral(KF_SOURCE_DIR "/assets/data/GarageData.xml"));
        QVERIFY(garage.open(QIODevice::ReadOnly));
        QDomDocument doc;
        doc.setContent(&garage);
        // The garage data is read before the tank is created and given its type below.
        DataFiles::readGarageData(doc);

        MatchTicker::defaultMode = MatchTicker::Mode::Manual;
        kf::AssetManager::setAssetsRoot(KF_ASSETS_DIR);
        kf::AssetManager store;
        for (const char* folder :
             {"fonts", "permcontent", "singleplayercontent", "game_effects_layers", "maps"})
            store.enqueue(QString::fromLatin1(folder));
        QSignalSpy done(&store, &kf::AssetManager::completed);
        store.loadQueue();
        QVERIFY(done.wait(20000));

        kf::Stage stage;
        auto* root = new Root();
        Root::setRoot(root);
        Root::setAssets(&store);
        stage.addChild(root);
        // Reset comes before the links are set, as it would wipe them out afterwards.
        HudLinks::reset();
        TankLinks::reset();
        HudLinks::currentUIState = [] { return UIStates::SINGLEPLAYER_SECTION_STATE; };
        QStringList effects;
        // The function stored in the static link refers to a local list, so the links have to be
        // reset before this test returns.
        TankLinks::playFx = [&](const QString& name) { effects << name; };
        GameData::playerProfile = std::make_unique<UserProfile>();
        GameData::CURRENT_MATCH_TYPE = 2;
        GameData::currentMapNumber = 5;
        // Movement on the left: W A S D move, the arrow keys aim.
        GameData::isLeftMovement = true;
        GameData::isTapShooting = false;
        GameData::currentTankNum = 0;
        GameData::armorID = -1;
        // The keyboard state is shared by the process; a key still held from before would steer
        // the tank from the first frame.
        keys.releaseAll();

        // The world screen: the map in a camera container, the bullets above it, the HUD on top.
        auto* world = new kf::Sprite();
        root->addChild(world);
        auto* map = new GameMap();
        QVERIFY2(map->buildError().isEmpty(), qPrintable(map->buildError()));
        world->addChild(map);
        map->hooks.playEffect = [&](const QString& name) { effects << name; };
        QStringList events;
        for (const QString& t :
             {GamePlayEvent::COIN_COLLECTION_EVENT, GamePlayEvent::SHIELD_COLLECTION_EVENT})
            map->addEventListener(t, [&](kf::Event& e) { events << e.type(); });

        auto* tank = new Tank();
        tank->setTankType(0);
        tank->setTankGlowType(Tank::ME);
        tank->setTankPos(Vector2d(map->playerX, map->playerY));
        // The tank gets its place before its mechanics are tied to the map, so it enters the map's
        // space at the player's start.
        tank->initTankMechanics(map);
        world->addChild(tank);
        auto* hud = new GameHud();
        root->addChild(hud);
        hud->showHud();
        BulletManager bullets(map, world, hud, tank);
        // The link goes both ways: the manager was given the map, and the map needs the manager as
        // well.
        map->assignBulletManager(&bullets);
        int shots = 0;
        bullets.addEventListener(GamePlayEvent::BULLET_SHOT, [&](kf::Event&) { ++shots; });
        tank->tankStates().setState(TankStates::SPAWN_STATE);

        int frames = 0;
        // The frame count goes up with each step, whichever stage asks for it, so it covers the
        // round as a whole.
        auto run = [&](int n) {
            for (int i = 0; i < n; ++i, ++frames)
                frame(*map, *tank, *hud, bullets);
        };
        // Three seconds for the spawn to finish by itself. No key is held, so the tank has to be
        // idle and still on its starting x.
        run(180);
        QVERIFY(tank->isInState(TankStates::IDLE_STATE));
        QVERIFY(std::abs(tank->x() - map->playerX) < 0.01);

        // Up and right onto the first coin.
        Collectible* coin = map->collectibles.value(0);
        QCOMPARE(coin->collectibleType(), QStringLiteral("coin"));
        // Steering aims 20 below the coin's own position and is worked out again before each
        // frame. The loop ends as soon as the coin can no longer be taken, which may be before the
        // point is reached; the keys then stay held until the next steer() sets them.
        for (int i = 0; i < 300 && coin->collisionRect().isCollidable; ++i) {
            steer(*tank, QPointF(coin->x(), coin->y() + 20));
            run(1);
        }
        QVERIFY(!coin->collisionRect().isCollidable);
        QCOMPARE(events.value(0), GamePlayEvent::COIN_COLLECTION_EVENT);
        QVERIFY(effects.contains(QStringLiteral("Coins")));

        // Down the left side, along the bottom under the wall and the gate, to below the first crate.
        CrateBlock* crate = map->crates.value(0);
        QVERIFY(crate);
        const QPointF crateAt(crate->x() + 20, crate->y() + 20);
        const QList<QPointF> route{{200, 590}, {crateAt.x(), 590}, {crateAt.x(), 470}};
        for (const QPointF& point : route) {
            bool there = false;
            // A leg has 400 frames, under 7 seconds. The result of steer() is taken before the
            // frame is run, so one more frame passes with the keys already released.
            for (int i = 0; i < 400 && !there; ++i) {
                there = steer(*tank, point, 10);
                run(1);
            }
            QVERIFY2(there, qPrintable(QStringLiteral("stuck at %1,%2 on the way to %3,%4")
                                           .arg(tank->x())
                                           .arg(tank->y())
                                           .arg(point.x())
                                           .arg(point.y())));
        }
        // With the tank's own place as target and a huge tolerance, all four movement keys are
        // released at once. The half second after that lets the tank roll out, so that the shots
        // are fired from a standing tank.
        steer(*tank, QPointF(tank->x(), tank->y()), 1e9);
        run(30);
        QVERIFY(std::hypot(tank->tankVelocity().m_x, tank->tankVelocity().m_y) < 1);

        // Aim up with the arrow key: shots wear the crate down and break it.
        const double full = crate->health();
        keys.press(Qt::Key_Up);
        bool worn = false;
        QImage shot;
        for (int i = 0; i < 600 && !crate->isDestroyed(); ++i) {
            run(1);
            // The picture is taken once, in the first frame in which the crate has lost health, so
            // it shows the crate worn but still standing.
            if (!worn && crate->health() < full) {
                worn = true;
                shot = stage.renderToImage(QSize(1280, 720));
            }
        }
        keys.release(Qt::Key_Up);
        QVERIFY(worn);
        QVERIFY(crate->isDestroyed());
        // The y axis points down, so straight up is -90 degrees, or -M_PI / 2.
        QCOMPARE(tank->getTurretDirection(), -M_PI / 2);
        // The arrow key was pressed once and held, so four or more shots mean that holding it
        // keeps the gun firing.
        QVERIFY2(shots >= 4, qPrintable(QString::number(shots)));
        run(30);
        QVERIFY2(frames > 300, qPrintable(QString::number(frames)));

        QDir().mkpath(KF_BINARY_DIR "/screenshots");
        // shot is filled together with worn, so the check of worn above has already ruled out
        // saving an empty image.
        QVERIFY(shot.save(KF_BINARY_DIR "/screenshots/practice_match.png"));

        keys.releaseAll();
        // The manager works on the map and the tank, so it is shut down while both still exist,
        // and the map is disposed after it.
        bullets.despose();
        map->disposeMap();
        HudLinks::reset();
        TankLinks::reset();
        Root::setAssets(nullptr);
    }
};

QTEST_MAIN(TestPracticeMatch)
#include "tst_practicematch.moc"
