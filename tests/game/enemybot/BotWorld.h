/*
 * Sets up a battle inside one container sprite and steps it by hand, one frame per call. The
 * constructor loads the map before the bullet manager, the tank and the bots, because each of them
 * takes the map or its space. Bots are raw pointers in one list, which frame() hands on for
 * updating and which shrinks when a destroyed bot leaves. Tests may also skip frame() and drive a
 * single bot, the bullets or the clock directly.
 */
#pragma once

// A small single-player world for the bot tests: the shipped battle store, the bot arena map
// (two turrets, one patrolling bot on three points), a bullet manager, a stand-in player tank
// and the bots built from the map's records as the world screen builds them.

#include "tests/game/tank/BattleFixture.h"

#include "engine/display/Sprite.h"
#include "game/data/enemydata/PatrollingBotData.h"
#include "game/managers/BulletManager.h"
#include "game/objects/enemybot/BasicEnemyBot.h"
#include "game/objects/enemybot/PatrollingEnemyBot.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/map/MapTank.h"

#include <QList>
#include <memory>

class StandInTank : public MapTank {
public:
    StandInTank(GameMap& map, QPointF at) {
        body = map.space()->createBody(kf::Body::Kind::Dynamic, at);
        body->addShape(kf::Shape::circle(40).setElasticity(1).setFilter(8, -1));
        body->addInteractionType(map.tankCollisionType);
        // Stored as a MapTank pointer, so code that reads it back must treat it as that base, not
        // as a StandInTank.
        body->setUserData(static_cast<MapTank*>(this));
    }
    QString playerName() const override { return GameData::myUserName; }
    QString currentStateName() const override { return state; }
    void changeState(const QString&) override {}
    double tankHealth() const override { return 100; }
    double tankMaxHealth() const override { return 100; }
    void setShieldCapacity(qint32) override {}
    void showCoinsCollectionAnim() override {}
    void addMatchCoinIDCollected(qint32) override {}
    void hitBullet(double d) override { hits << d; }
    QPointF position() const override { return body->position(); }

    kf::Body* body = nullptr;
    // Tests write this directly, since changeState() ignores requests.
    QString state = QStringLiteral("idleState");
    QList<double> hits;
};

struct BotWorld {
    std::unique_ptr<kf::Sprite> container = std::make_unique<kf::Sprite>();
    std::unique_ptr<GameMap> map;
    std::unique_ptr<BulletManager> bullets;
    std::unique_ptr<StandInTank> tank;
    QList<BasicEnemyBot*> bots;

    // The tank starts far from every radar.
    explicit BotWorld(bool withBots = true) {
        enterBattle(4);
        // The count is global and would otherwise carry over from the test before.
        GameData::myKills = 0;
        GameData::isSFXPlaying = false;
        map = std::make_unique<GameMap>(QStringLiteral(KF_SOURCE_DIR "/tests/game/enemybot/bot_arena.tmx"));
        container->addChild(map.get());
        bullets = std::make_unique<BulletManager>(*map->space(), map->bulletCollisionType, map->botBulletType,
                                                  container.get(), nullptr, nullptr);
        map->assignBulletManager(bullets.get());
        tank = std::make_unique<StandInTank>(*map, QPointF(120, 440));
        if (!withBots)
            return;
        for (const auto& record : map->enemiesData)
            bots << addBot(record);
        for (BasicEnemyBot* bot : bots)
            bot->setNativeState();
    }

    // Bots and bullets go before the map, whose space they use. The map leaves the container
    // before it is freed, so no child pointer dangles.
    ~BotWorld() {
        for (BasicEnemyBot* bot : bots)
            delete bot;
        bots.clear();
        bullets.reset();
        container->removeChild(map.get());
        map.reset();
    }

    // The caller adds the bot to the list if frame() is to update it, and calls setNativeState()
    // to start it.
    BasicEnemyBot* addBot(const std::shared_ptr<BasicEnemyBotData>& record) {
        BasicEnemyBot* bot = nullptr;
        // The cast is unchecked: a record typed "enemy_1" has to be a PatrollingBotData.
        if (record->type == QLatin1String("enemy_1"))
            bot = new PatrollingEnemyBot(std::static_pointer_cast<PatrollingBotData>(record));
        else
            bot = new BasicEnemyBot(record);
        bot->kf::Sprite::setPosition(record->pos.x(), record->pos.y());
        bot->tankPos = Vector2d(record->pos.x(), record->pos.y());
        bot->initTankMechanics(*map);
        container->addChild(bot);
        return bot;
    }

    // Both getters go by map order, so after a removal the same index gives another bot.
    BasicEnemyBot* turret() const { return bots.at(0); }
    PatrollingEnemyBot* patroller() const { return static_cast<PatrollingEnemyBot*>(bots.at(2)); }
    qsizetype botBullets() const { return bullets->otherBullets().size(); }

    // One frame as the world screen runs it: physics, the bots, the bullets, then the clock.
    void frame(double seconds = 1.0 / 60) {
        map->updateSpace(seconds);
        BasicEnemyBot::updateBots(bots, [this] { ++tracks; });
        bullets->updateBullets(seconds);
        kf::Juggler::main().advanceTime(seconds);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    int tracks = 0;
};
