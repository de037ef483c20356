/*
 * Places tanks on a local stage, draws the stage into one image per test and checks a few sizes
 * and states. Qt Test calls init before each test function, so both start in a freshly entered
 * battle. The grid test sets its tanks up by hand and lets no time pass. The state test depends on
 * order: it hits the tanks and sets their states, steps the shared juggler between two update
 * passes, and only then adds the bullets and renders.
 */
#include "BattleFixture.h"

#include "engine/display/MovieClip.h"
#include "engine/display/Stage.h"
#include "game/data/TankStates.h"
#include "game/managers/BulletManager.h"
#include "game/objects/bullets/Bullet.h"

#include <QDir>
#include <QTest>

#include <vector>

#include <numbers>

// Renders every tank model with each turret, and a tank in each state, to PNG files under
// build/tank-renders for a look; asserts what a picture can be asserted by.
class TestTankRender : public QObject {
    Q_OBJECT

    static QString out(const QString& name) {
        const QString dir = QStringLiteral(KF_BINARY_DIR "/tank-renders");
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name;
    }

private slots:
    void init() { enterBattle(2); }

    void everyModelWithEveryTurret() {
        kf::Stage stage;
        stage.setColor(QColor(0xF5, 0xEC, 0xD7));
        QList<Tank*> tanks;
        for (quint32 model = 0; model < 5; ++model) {
            for (qint32 weapon = 0; weapon < 4; ++weapon) {
                auto* tank = new Tank();
                tank->primaryWeaponID = weapon;
                tank->setTankType(model);
                tank->setTankGlowType(Tank::ME);
                // Dropping the glow's tweens first lets the alpha of 1 set next stand, as no tween
                // is left to change it.
                kf::Juggler::main().removeTweens(tank->glow());
                tank->glow()->setAlpha(1);
                // Models make the rows and weapons the columns: model 2 with weapon 3 stands at x
                // 160 + 900 = 1060, y 80 + 280 = 360.
                tank->kf::Sprite::setPosition(160 + weapon * 300, 80 + model * 140);
                tank->moveTankTo(-std::numbers::pi / 2 + 0.001); // facing up, as in the garage
                tank->moveTurretTo(-std::numbers::pi / 4);
                stage.addChild(tank);
                tanks << tank;
            }
        }
        const QImage image = stage.renderToImage();
        QVERIFY(image.save(out("models.png")));
        for (Tank* tank : tanks) {
            QVERIFY(tank->hull()->width() > 60 && tank->hull()->width() < 120);
            QVERIFY(tank->turret()->width() > 50);
        }
    }

    void aTankInEachState() {
        kf::Stage stage;
        stage.setColor(QColor(0xF5, 0xEC, 0xD7));
        kf::Space space;
        const QString states[] = {TankStates::SPAWN_STATE, TankStates::IDLE_STATE, TankStates::SHIELD_STATE,
                                  TankStates::FREEZE_STATE, TankStates::DEMOLISH_STATE, QStringLiteral("speedUp")};
        std::vector<std::unique_ptr<Tank>> tanks;
        for (int i = 0; i < 6; ++i) {
            // Six tanks share five models, so the last one repeats model 0, at x 1140.
            auto tank = idleTank(space, quint32(i % 5), Vector2d(140 + i * 200, 200));
            tank->setTankGlowType(i % 2 ? Tank::OPP : Tank::ME);
            tank->enableHealth();
            // Health rises along the row, from 2/8 of the maximum on the first tank to 7/8 on the
            // last, so the bars differ in the picture.
            tank->setTankHealth(tank->tankMaxHealth() * (i + 2) / 8);
            tank->moveTankTo(0.4);
            tank->moveTurretTo(-0.6);
            stage.addChild(tank.get());
            tanks.push_back(std::move(tank));
        }
        tanks[0]->hitBullet(10000);
        run(*tanks[0], 3.5); // back in its spawn clip after the respawn
        // Sets the column's place again, wherever the run left the tank.
        tanks[0]->kf::Sprite::setPosition(140, 200);
        tanks[2]->setShieldCapacity(50);
        tanks[2]->tankStates().setState(TankStates::SHIELD_STATE);
        tanks[3]->tankStates().setState(TankStates::FREEZE_STATE);
        tanks[4]->hitBullet(10000);
        tanks[5]->speedUpDuration = 5;
        tanks[5]->setIsSpeedUp(true);
        for (auto& tank : tanks) {
            if (tank != tanks[0])
                kf::Juggler::main().advanceTime(0); // keep
            tank->updateTank();
        }
        kf::Juggler::main().advanceTime(0.3);
        for (auto& tank : tanks)
            tank->updateTank();
        // The hit of 20 stays under the shield capacity of 50 set above, so the shield state is
        // expected to outlast it.
        tanks[2]->hitBullet(20);
        tanks[2]->updateTank();
        QCOMPARE(tanks[2]->tankStates().current, TankStates::SHIELD_STATE);
        QCOMPARE(tanks[4]->tankStates().current, TankStates::DEMOLISH_STATE);

        // Bullets of each kind in a row below.
        kf::Sprite layer;
        FakeControls controls;
        BulletManager bullets(space, kf::InteractionType(1), kf::InteractionType(2), &layer, nullptr, tanks[1].get());
        bullets.setControls(&controls);
        for (int k = 0; k < 4; ++k)
            bullets.addOppBullet({{"x", 200.0 + k * 120}, {"y", 520.0}, {"xv", 0.0}, {"yv", 1.0}, {"bdu", k == 1},
                                  {"bt", double(k)}, {"df", 1.0}});
        bullets.addBotBullet(700, 520, 0, 1, 5);
        tanks[1]->secondaryWeaponID = 4;
        // The bullet manager was built with this tank, so it moves to the lower row before the
        // missile is fired.
        tanks[1]->kf::Sprite::setPosition(900, 470);
        bullets.fireMissile();
        stage.addChild(&layer);
        const QImage image = stage.renderToImage();
        QVERIFY(image.save(out("states.png")));
        // The layer and the tanks are destroyed before the stage, which was declared first, so
        // they are taken off it while both sides still exist.
        stage.removeChild(&layer);
        for (auto& tank : tanks)
            stage.removeChild(tank.get());
    }
};

QTEST_MAIN(TestTankRender)
#include "tst_tankrender.moc"
