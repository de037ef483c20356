// A secondary weapon and an armour equipped in the garage reach play: their buttons stand over a
// level and the missile flies; nothing shows while none is equipped.

#include "tests/game/singleplayer/SpFixture.h"

#include "engine/display/Button.h"
#include "game/data/TankStates.h"
#include "game/managers/BulletManager.h"
#include "game/objects/bullets/Bullet.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"

#include <QtTest>

// Every test builds its own screen through build(), and cleanup() tears it down even when a check
// fails part way through a test.
class TestUpgradesInPlay : public QObject {
    Q_OBJECT

    std::unique_ptr<SpFixture> fx;
    // Stays null until build() runs, which is how cleanup() knows whether there is a screen to
    // hide.
    SinglePlayerScreen* screen = nullptr;

    // The equipped IDs must be in GameData before this is called, since the tests look for the
    // buttons straight afterwards.
    void build() {
        screen = new SinglePlayerScreen(fx->level({{QStringLiteral("lives"), 3}}));
        fx->root->addChild(screen);
        screen->showScreen();
        auto* hud = new GameHud();
        fx->root->addChild(hud);
        screen->setHud(hud);
    }
    // Presses and lifts at one point, the centre of the object in stage coordinates, so the touch
    // counts as a tap and not a drag.
    void tap(const kf::DisplayObject* o) {
        const QPointF at = o->bounds(nullptr).center();
        fx->stage.injectTouch(0, kf::TouchPhase::Began, at);
        fx->stage.injectTouch(0, kf::TouchPhase::Ended, at);
    }

private slots:
    void init() { fx = std::make_unique<SpFixture>(); }
    void cleanup() {
        // The screen is hidden while the fixture's stage and root still exist; fx.reset() comes
        // after it.
        if (screen)
            screen->hideScreen();
        screen = nullptr;
        fx.reset();
        // These statics outlive the fixture. Left at 4 and 7, they would equip the next test's
        // tank as well.
        GameData::secondaryWeaponID = GameData::armorID = -1;
    }

    void nothingEquippedNoButtons() {
        build();
        QVERIFY(!screen->secondaryWeaponButton());
        QVERIFY(!screen->armorButton());
    }

    void missileAndArmourReachTheLevel() {
        GameData::secondaryWeaponID = 4;
        GameData::armorID = 7;
        build();
        kf::Button* weapon = screen->secondaryWeaponButton();
        kf::Button* armor = screen->armorButton();
        QVERIFY(weapon && armor);
        QCOMPARE(weapon->stage(), &fx->stage);
        QCOMPARE(weapon->x(), kf::Stage::Width / 2);
        QCOMPARE(armor->x(), weapon->x() + weapon->width() + 40);
        QCOMPARE(screen->tank->secondaryWeaponID, 4);

        SpFixture::advance(1.0); // spawned and idle
        for (int i = 0; i < 3; ++i)
            screen->tank->updateTank();
        QCOMPARE(screen->tank->tankStates().current, TankStates::IDLE_STATE);

        BulletManager* bullets = screen->bulletManager();
        QVERIFY(bullets);
        // An empty list here proves that the one bullet counted below came from the tap.
        QVERIFY(bullets->myBullets().isEmpty());
        tap(weapon);
        QCOMPARE(bullets->myBullets().size(), 1);
        QVERIFY(bullets->myBullets().first()->isMissile());

        tap(armor);
        QCOMPARE(screen->tank->tankStates().current, TankStates::SHIELD_STATE);
    }
};

QTEST_MAIN(TestUpgradesInPlay)
#include "tst_upgradesinplay.moc"
