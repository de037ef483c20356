/*
 * Brings a BotWorld to a chosen moment, draws it through a Stage and saves the picture. The first
 * scene also checks that the moment was reached, the second that its picture was saved. The stage
 * only borrows the world's container, which is taken off again before the first check, since a
 * failed check returns at once.
 */
#include "BotWorld.h"

#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Stage.h"

#include <QDir>
#include <QTest>

// Renders the bot arena with both kinds of bot (one turret aiming at the tank with its glow, one
// frozen patroller on its way, one turret being destroyed) to build/bot-renders for a look.
class TestBotRender : public QObject {
    Q_OBJECT

    static QString out(const QString& name) {
        const QString dir = QStringLiteral(KF_BINARY_DIR "/bot-renders");
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name;
    }

private slots:
    void anArenaWithBothKinds() {
        BotWorld world;
        kf::Stage stage;
        stage.setColor(QColor(0xF5, 0xEC, 0xD7));
        stage.addChild(world.container.get());
        // The tank stands about 171 from the turret (160 across, 60 down), inside its radar radius
        // of 220.
        const QPointF tankAt(world.turret()->x() + 160, world.turret()->y() + 60);
        auto hold = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                world.tank->body->setPosition(tankAt); // the stand-in does not drive off when hit
                world.tank->body->setVelocity(QPointF());
                world.frame();
            }
        };
        hold(50);
        world.patroller()->setIsFreezed(true);
        world.bots.at(1)->getHit(10);
        // These 40 frames last about 0.67 s, so the five-second freeze still shows in the picture.
        hold(40);
        const QImage image = stage.renderToImage();
        stage.removeChild(world.container.get());
        QVERIFY(image.save(out("arena.png")));
        QVERIFY(world.turret()->isEnemyInRange());
        QVERIFY(world.turret()->glow()->visible());
        QVERIFY(world.botBullets() > 0);
        QVERIFY(world.patroller()->freezeClip());
        QVERIFY(world.patroller()->x() > 480);
    }

    void closeUpOfEachKind() {
        BotWorld world(false);
        kf::Stage stage;
        stage.setColor(QColor(0xF5, 0xEC, 0xD7));
        stage.addChild(world.container.get());
        // The map is taken out so that the bots stand on a plain ground, and put back later
        // because the world's destructor removes it.
        world.container->removeChild(world.map.get());
        QList<BasicEnemyBot*> shown;
        for (int i = 0; i < 4; ++i) {
            auto record = i < 2 ? world.map->enemiesData.at(0) : world.map->enemiesData.at(2);
            BasicEnemyBot* bot = world.addBot(record);
            bot->kf::Sprite::setPosition(200 + i * 280, 360);
            bot->setScale(2);
            // Gun angles run -0.5, 0.3, 1.1 and 1.9.
            bot->moveTurretTo(-0.5 + i * 0.8);
            bot->moveTankTo(i * 0.3);
            if (i % 2)
                bot->setEnemyInRange(true);
            shown << bot;
        }
        shown[1]->getHit(25);
        kf::Juggler::main().advanceTime(0.6);
        const QImage image = stage.renderToImage();
        stage.removeChild(world.container.get());
        world.container->addChild(world.map.get());
        // These bots never joined world.bots, so the world would not delete them.
        for (BasicEnemyBot* bot : shown)
            delete bot;
        QVERIFY(image.save(out("kinds.png")));
    }
};

QTEST_MAIN(TestBotRender)
#include "tst_botrender.moc"
