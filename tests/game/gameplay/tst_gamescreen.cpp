// The multiplayer world screen: the tanks' starts by player slot, the position message every
// frame, the own events answered with match messages and own-slot writes, the trophy drops and
// the next round; and pictures of a running match of each type seen from both players.

#include "MatchFixture.h"

#include "engine/display/Image.h"
#include "engine/physics/Body.h"
#include "game/data/TankStates.h"
#include "game/managers/BulletManager.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/uistates/gameplay/PositionMessage.h"
#include "game/ui/uistates/gameplay/RoundOverScreen.h"
#include "protocol/Message.h"

#include <QFloat16>
#include <QtTest>

#include <cmath>

using kf::proto::DataObject;

namespace {
// Returns the keys of the pickups of one type in the map's table, in ascending order. Entries
// without an object are skipped, so a returned index can be looked up and used without a null
// check.
QList<qint32> pickupsOf(GameScreen* screen, const QString& type) {
    QList<qint32> indexes;
    for (auto it = screen->map->collectibles.cbegin(); it != screen->map->collectibles.cend(); ++it)
        if (it.value() && it.value()->collectibleType() == type)
            indexes << it.key();
    // The order fixes which pickups the tests take: first() and mid(0, 4) mean the lowest indexes,
    // however the table happens to iterate.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Puts the own tank onto a pickup and lets the physics find the contact.
void driveOnto(MatchFixture& f, qint32 index) {
    // The index must be one the table holds, because the looked-up pointer is used unchecked two
    // lines on.
    Collectible* c = f.screen()->map->collectibles.value(index);
    Tank* tank = f.screen()->tank;
    // The tank's logical position and its display position are both moved to the pickup, so the
    // two agree when the next frame starts.
    tank->setTankPos(Vector2d(c->x(), c->y()));
    tank->setPosition(c->x(), c->y());
    // Two frames at 60 per second. The pickup is taken by the normal contact handling inside these
    // frames, and its messages are recorded in f.sent by the time this returns.
    f.run(2.0 / 60);
}

// The tmx object position of the first object of a type in a shipped map.
QPointF objectAt(const QString& map, const QString& type) {
    // The map is read from the source tree as plain text, independently of the game's own map
    // loader, so the expected positions do not come from the code under test.
    QFile file(QStringLiteral(KF_SOURCE_DIR "/assets/maps/") + map + QStringLiteral(".tmx"));
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    // The pattern needs type, x and y side by side in this order, and takes the first match. An
    // object with another attribute between them is not found.
    const auto m = QRegularExpression(QStringLiteral("type=\"%1\" x=\"([0-9.]+)\" y=\"([0-9.]+)\"").arg(type))
                       .match(text);
    // (-1, -1) stands for "not found". A file that cannot be opened gives an empty text and ends
    // here too, so a comparison with a real start then fails.
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
}

// Both axes must agree to less than a thousandth of a unit.
bool near(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
}
} // namespace

// A test that needs a world builds its own MatchFixture(type, slot, map), lets time pass with
// run(seconds), and then reads three places: the messages recorded in f.sent, the room variables
// in f.room, and the static GameData. Tests clear f.sent just before the action they look at, so
// that counts and orders start there. Pairs in room variables are [player 1, player 2], whichever
// player is the own one.
class TestGameScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs no test function when initTestCase fails, so a store that is not available
    // gives one failure here and not a row of misleading ones.
    void initTestCase() { QVERIFY(MatchFixture::store()); }

    void startsByPlayerSlot_data();
    void startsByPlayerSlot();
    void positionEveryFrameWithTheSyncCounter();
    void positionMessageDecodesAsTheEncoderWouldWriteIt();
    void deathInACoinsMatchBringsTheCoinsBack();
    void healthPickupWhileShieldedSendsTheShield();
    void trophyDeliveryByPlayerTwo();
    void aDropWithNoPointLeftReusesOne();
    void shotsHitsAndRespawnsAreSent();
    void opponentsBulletAndRecoil();
    void pickupIndexesAreTheSameOnBothDevices();
    void runningMatchPictures_data();
    void runningMatchPictures();
};

// The values carry the u suffix because the streamed type has to match the column's quint32; a
// plain 1 would be an int.
void TestGameScreen::startsByPlayerSlot_data() {
    QTest::addColumn<quint32>("slot");
    QTest::newRow("player 1") << 1u;
    QTest::newRow("player 2") << 2u;
}

void TestGameScreen::startsByPlayerSlot() {
    QFETCH(quint32, slot);
    // The world is built but no frame is run, so the positions compared below are the starts
    // themselves, before physics could move a tank.
    MatchFixture f(0, slot);
    f.build();
    // The two starts are derived differently: player 1 stands 40 right of and 40 less in y than
    // its map object, player 2 exactly on its object. A player1 object at (100, 200) would give a
    // start at (140, 160).
    const QPointF p1 = objectAt(QStringLiteral("coins_map_1"), QStringLiteral("player1")) + QPointF(40, -40);
    const QPointF p2 = objectAt(QStringLiteral("coins_map_1"), QStringLiteral("player2"));
    // The starts belong to the slots and not to "own" and "opponent". In slot 2 the own tank is
    // expected at p2 and the opponent's at p1.
    const QPointF own = slot == 1 ? p1 : p2, other = slot == 1 ? p2 : p1;
    QVERIFY(near(f.screen()->tank->tankBody()->position(), own));
    QVERIFY(near(f.screen()->oppTank->tankBody()->position(), other));
    QCOMPARE(f.screen()->tank->playerName, QStringLiteral("me"));
    QCOMPARE(f.screen()->oppTank->playerName, QStringLiteral("opp"));
    QCOMPARE(f.screen()->oppTank->tankType(), 1u); // "utt" of the opponent's "uo"
    QCOMPARE(GameData::oppDisplayName, QStringLiteral("Rival"));
    QCOMPARE(GameData::oppName, QStringLiteral("opp"));
    // The table must hold the very same object as the screen, since pointers are compared here.
    QCOMPARE(GameData::allTanks.value(QStringLiteral("opp")), f.screen()->oppTank);
    QCOMPARE(f.screen()->tank->tankGlowType(), Tank::ME);
    QCOMPARE(f.screen()->oppTank->tankGlowType(), Tank::OPP);
    // The ready flag of the own slot only.
    QCOMPARE(f.room.variable(slot == 1 ? QStringLiteral("rp1s") : QStringLiteral("rp2s")).value.toBool(),
             true);
    QCOMPARE(f.room.variable(slot == 1 ? QStringLiteral("rp2s") : QStringLiteral("rp1s")).value.toBool(),
             false);
}

void TestGameScreen::positionEveryFrameWithTheSyncCounter() {
    MatchFixture f(5);
    f.start();
    f.sent.clear();
    // 1000 frames of 1/60 s, which is one full cycle of the sync counter.
    f.run(1000.0 / 60);
    QList<int> counters;
    // A position message without "sc" adds -1, which equals no expected value, so a missing
    // counter cannot pass as 0.
    for (const SentMessage& m : std::as_const(f.sent))
        if (m.name == QLatin1String("U"))
            counters << m.data.getInt(QStringLiteral("sc"), -1);
    QCOMPARE(counters.size(), 1000);
    // The counter starts at 0 and rises by one per message, so the 1000 messages carry 0 to 999
    // without a gap or a repeat.
    for (int i = 0; i < counters.size(); ++i)
        QCOMPARE(counters.at(i), i % 1000);
    // After the message with 999 the counter has wrapped, and the next message would carry 0
    // again.
    QCOMPARE(f.screen()->syncCounter, 0u);
    const DataObject& u = f.last(QStringLiteral("U"))->data;
    // A tank at rest may well send 0, which is also the default given here. The ok flag is what
    // tells a sent 0 from a missing key.
    for (const char* key : {"x", "y", "xv", "yv", "tr"}) {
        bool ok = false;
        u.getDouble(QString::fromLatin1(key), 0, &ok);
        QVERIFY2(ok, key);
    }
    // The time in the message counts from the start of the match and not from the start of the
    // clock: with a clock at 9000 and a start at 4000 it is 5000.
    QCOMPARE(u.getInt(QStringLiteral("t")), qint32(f.ms - f.screen()->startTime()));
}

void TestGameScreen::positionMessageDecodesAsTheEncoderWouldWriteIt() {
    // 31 is the room id, which has to come back as "rid" below.
    PositionMessage message(31);
    // These bytes are decoded after the same object has been filled a second time, so the result
    // of fill() must keep its content through a later call.
    const QByteArray bytes = message.fill(1234.567, 89.125, -311.5, 42.25, 2.75, 998, 123456);
    // A velocity or an angle that a 16-bit float does not hold comes as its nearest.
    QCOMPARE(kf::proto::Message::decode(message.fill(0, 0, 123.456, 0, 0.1, 0, 0))
                 ->params.getObject("p")
                 .getDouble("xv"),
             double(float(qfloat16(123.456f))));
    const auto decoded = kf::proto::Message::decode(bytes);
    QVERIFY(decoded);
    QCOMPARE(decoded->command, QStringLiteral("xt"));
    QCOMPARE(decoded->params.getUtf(QStringLiteral("x")), QStringLiteral("U"));
    QCOMPARE(decoded->params.getInt(QStringLiteral("rid")), 31);
    const DataObject u = decoded->params.getObject(QStringLiteral("p"));
    // x travels as a 32-bit float, so 1234.567 is compared after the same narrowing. The other
    // reals were chosen to fit their format exactly: -311.5, 42.25 and 2.75 are whole multiples of
    // the 16-bit step in their range and need no rounding.
    QCOMPARE(u.getDouble(QStringLiteral("x")), double(float(1234.567)));
    QCOMPARE(u.getDouble(QStringLiteral("y")), 89.125);
    QCOMPARE(u.getDouble(QStringLiteral("xv")), -311.5);
    QCOMPARE(u.getDouble(QStringLiteral("yv")), 42.25);
    QCOMPARE(u.getDouble(QStringLiteral("tr")), 2.75);
    QCOMPARE(u.getInt(QStringLiteral("sc")), 998);
    QCOMPARE(u.getInt(QStringLiteral("t")), 123456);
    // The same request through the client's encoder, with 64-bit reals: 26 bytes more.
    DataObject p;
    // The general request reuses the decoded object u, whose reals are already rounded. The two
    // parameter sets can therefore be equal, and the sizes differ by the number formats alone.
    p.putUtf(QStringLiteral("x"), QStringLiteral("U"));
    p.putInt(QStringLiteral("rid"), 31);
    p.putObject(QStringLiteral("p"), u);
    const QByteArray general = kf::proto::Message{QStringLiteral("xt"), p}.encode();
    // The 26 bytes are x and y at 4 instead of 8 bytes, which saves 2 * 4 = 8, and xv, yv and tr
    // at 2 instead of 8, which saves 3 * 6 = 18.
    QCOMPARE(general.size(), bytes.size() + 26);
    QCOMPARE(kf::proto::Message::decode(general)->params, decoded->params);
}

void TestGameScreen::deathInACoinsMatchBringsTheCoinsBack() {
    MatchFixture f(0);
    f.start();
    f.run(1.0);
    // Four coins are taken in ascending index order, and the "ids" list checked after the death
    // relies on that order.
    const QList<qint32> coins = pickupsOf(f.screen(), QStringLiteral("coin")).mid(0, 4);
    for (qint32 c : coins)
        driveOnto(f, c);
    QCOMPARE(GameData::myClientCoins, 4u);
    QCOMPARE(GameData::myCoins, 4u); // from the room's update
    // One message per coin, not one for the whole run.
    QCOMPARE(f.count(QStringLiteral("GU.cc")), 4);
    // A collected coin stays in the map's table and merely stops colliding. That is what lets a
    // death bring it back under the same index.
    for (qint32 c : coins)
        QVERIFY(!f.screen()->map->collectibles.value(c)->collisionRect().isCollidable);

    // From here the record starts with the death, so the first two names below are the first two
    // messages it causes.
    f.sent.clear();
    // Far more damage than the tank can take, so this one hit kills.
    f.screen()->tank->hitBullet(10000);
    for (qint32 c : coins)
        QVERIFY(f.screen()->map->collectibles.value(c)->collisionRect().isCollidable);
    QCOMPARE(GameData::myClientCoins, 0u);
    // The own player has slot 1, so its values come first: the coins fall back from 4 to 0 and the
    // deaths rise to 1, while the opponent's halves stay 0.
    QCOMPARE(f.room.variable(QStringLiteral("rpc")).value.toIntArray(), (QVector<qint32>{0, 0}));
    QCOMPARE(f.room.variable(QStringLiteral("rpd")).value.toIntArray(), (QVector<qint32>{1, 0}));
    // The returned coins are announced before the kill. Later messages may follow, so just the
    // first two are compared.
    QCOMPARE(f.sentNames().mid(0, 2), (QStringList{QStringLiteral("GU.tcids"), QStringLiteral("GU.tk")}));
    QCOMPARE(f.last(QStringLiteral("GU.tcids"))->data.getIntArray(QStringLiteral("ids")),
             QVector<qint32>(coins.begin(), coins.end()));
    // The list is emptied once its coins are given back, so the next life starts with none to
    // return.
    QVERIFY(f.screen()->tank->matchCoinIDsCollected.isEmpty());
}

void TestGameScreen::healthPickupWhileShieldedSendsTheShield() {
    MatchFixture f(0);
    f.start();
    f.run(1.0);
    Tank* tank = f.screen()->tank;
    // The health is set low so that the pickup has room to heal, and 37 is an odd enough shield
    // value to be recognised in the message.
    tank->setTankHealth(20);
    tank->setShieldCapacity(37);
    tank->tankStates().setState(TankStates::SHIELD_STATE);
    f.sent.clear();
    driveOnto(f, pickupsOf(f.screen(), QStringLiteral("health")).first());
    QCOMPARE(f.sentNames().mid(0, 2), (QStringList{QStringLiteral("GU.H"), QStringLiteral("GU.thc")}));
    const DataObject& h = f.last(QStringLiteral("GU.H"))->data;
    // The health message carries the shield as well, and the pickup must leave it at 37.
    QCOMPARE(h.getInt(QStringLiteral("shh")), 37);
    // The pickup heals half of the tank's armor, cut to a whole number: an armor of 45 would give
    // 20 + 22 = 42.
    QCOMPARE(h.getInt(QStringLiteral("h")), 20 + qint32(tank->tankData().armor / 2));
}

void TestGameScreen::trophyDeliveryByPlayerTwo() {
    MatchFixture f(1, 2);
    // The drop takes the point at int(0.6 * size). With at least two points this is never index 0
    // (two points give int(1.2) = 1), so a drop that ignored the random number and took the first
    // point would be noticed.
    f.random = 0.6;
    f.start();
    f.run(1.0);
    // Without the automatic echo the room's own updates wait until f.echo(). The test can then
    // look at the world between the delivery and the room's answer.
    f.autoEcho = false;
    GameScreen* screen = f.screen();
    // A copy, because the drop removes the point it uses from GameData's list.
    const QList<QPointF> spawns = GameData::trophySpawnPoints;
    QVERIFY(spawns.size() >= 2);
    // Player 2 holds the trophy and drives it home.
    f.setPair(QStringLiteral("rpt"), 0, 1);
    // The pair is [0, 1] and the own slot is 2, so the second half marks this player as the
    // holder.
    QVERIFY(GameData::iHaveTrophy);
    // The count before the drop is also the index the new trophy will get.
    const quint32 before = GameData::numOfCollectibles;
    f.sent.clear();
    // The exit is itself an entry in the collectibles table, so delivering works by the same
    // contact as taking a pickup.
    driveOnto(f, qint32(GameData::indexOfExit2));
    QCOMPARE(GameData::myClientTrophyScore, 1u);
    QVERIFY(screen->isRoundOverUp);
    QCOMPARE(f.room.variable(QStringLiteral("rpts")).value.toIntArray(), (QVector<qint32>{0, 1}));
    QCOMPARE(f.room.variable(QStringLiteral("rpt")).value.toIntArray(), (QVector<qint32>{0, 0}));
    const SentMessage* td = f.last(QStringLiteral("GU.td"));
    QVERIFY(td);
    const QPointF at(td->data.getDouble(QStringLiteral("dtx")), td->data.getDouble(QStringLiteral("dty")));
    QCOMPARE(at, spawns.at(int(0.6 * spawns.size())));
    // A used point leaves the list, which keeps the next drop from landing on the same spot.
    QVERIFY(!GameData::trophySpawnPoints.contains(at));
    QCOMPARE(GameData::numOfCollectibles, before + 1);
    Collectible* dropped = screen->map->collectibles.value(qint32(before));
    QVERIFY(dropped && dropped->collectibleType() == QLatin1String("trophy"));
    // The message carries the spawn point itself, while the trophy object stands 40 further along
    // both axes.
    QCOMPARE(QPointF(dropped->x(), dropped->y()), at + QPointF(40, 40));

    // This world stands still until the overlay closes.
    const QPointF still = screen->tank->tankBody()->position();
    f.run(0.5);
    QCOMPARE(screen->tank->tankBody()->position(), still);
    // The score pair arriving from the room is what starts the next round: the round number rises
    // and both tanks go back to their starts.
    f.echo(QStringLiteral("rpts"));
    QCOMPARE(GameData::currentTrophyRound, 1u);
    QVERIFY(
        near(screen->tank->tankBody()->position(), QPointF(screen->ownStart().m_x, screen->ownStart().m_y)));
    QCOMPARE(screen->oppTank->tankPos(), screen->oppStart());
    RoundOverScreen* over = screen->roundOverScreen();
    QVERIFY(over->isCounting());
    // Four of the five seconds. The round-over flag has to hold until the last one has run out.
    over->timer()->advance(4000);
    QVERIFY(screen->isRoundOverUp);
    over->timer()->advance(1000);
    QVERIFY(!screen->isRoundOverUp);
}

void TestGameScreen::aDropWithNoPointLeftReusesOne() {
    MatchFixture f(1);
    f.start();
    // The original points are kept for the check, since the list is emptied next to force the case
    // with none left.
    const QList<QPointF> spawns = GameData::trophySpawnPoints;
    GameData::trophySpawnPoints.clear();
    f.sent.clear();
    f.screen()->dropTrophy();
    const SentMessage* td = f.last(QStringLiteral("GU.td"));
    QVERIFY(td);
    // No random number is set here, so whichever of the original points comes out is accepted.
    QVERIFY(spawns.contains(
        QPointF(td->data.getDouble(QStringLiteral("dtx")), td->data.getDouble(QStringLiteral("dty")))));
}

void TestGameScreen::shotsHitsAndRespawnsAreSent() {
    MatchFixture f(5);
    f.start();
    f.run(1.0);
    f.sent.clear();
    // The shot is fired through the bullet manager without any input, and the message must be
    // there at once, before another frame runs.
    f.screen()->bulletManager->addMyBullet(0);
    const SentMessage* b = f.last(QStringLiteral("GU.B"));
    QVERIFY(b);
    for (const char* key : {"x", "y", "xv", "yv", "bt", "df"}) {
        bool ok = false;
        b->data.getDouble(QString::fromLatin1(key), 0, &ok);
        QVERIFY2(ok, key);
    }
    QCOMPARE(b->data.getDouble(QStringLiteral("df")), 1.0);
    // The default is true and false is expected, so a message without "bdu" fails as well.
    QVERIFY(!b->data.getBool(QStringLiteral("bdu"), true));

    // A light hit the tank survives. The message must carry the health left after the damage, not
    // the amount lost.
    f.screen()->tank->hitBullet(5);
    QCOMPARE(f.last(QStringLiteral("GU.H"))->data.getInt(QStringLiteral("h")),
             f.screen()->tank->tankHealth());
    f.screen()->tank->hitBullet(10000);
    QVERIFY(f.last(QStringLiteral("GU.tk")));
    QCOMPARE(f.room.variable(QStringLiteral("rpd")).value.toIntArray(), (QVector<qint32>{1, 0}));
    f.run(2.5); // the explosion, then the respawn
    const SentMessage* spw = f.last(QStringLiteral("GU.SPW"));
    QVERIFY(spw);
    const QPointF at(spw->data.getDouble(QStringLiteral("spx")), spw->data.getDouble(QStringLiteral("spy")));
    // The own slot is 1, so the new place must come from player 1's points.
    QVERIFY(GameData::player1SpawnPoints.contains(at));
}

void TestGameScreen::opponentsBulletAndRecoil() {
    MatchFixture f(5);
    f.start();
    f.run(1.0);
    DataObject b;
    b.putDouble(QStringLiteral("x"), 600);
    b.putDouble(QStringLiteral("y"), 600);
    b.putDouble(QStringLiteral("xv"), 1200);
    b.putDouble(QStringLiteral("yv"), 0);
    b.putBool(QStringLiteral("bdu"), false);
    b.putDouble(QStringLiteral("bt"), 0);
    b.putDouble(QStringLiteral("df"), 1);
    // The bullet enters as a message from the opponent, in the same fields the own shot sends, and
    // must become a bullet among the others' without a frame being run.
    f.fromOpp(QStringLiteral("B"), b);
    QCOMPARE(f.screen()->bulletManager->otherBullets().size(), 1);
    // The shot flies towards positive x at 1200, so the recoil shows as a negative turret offset.
    QVERIFY(f.screen()->oppTank->turret()->x() < 0); // kicked back against the shot
}

void TestGameScreen::pickupIndexesAreTheSameOnBothDevices() {
    // The same map builds the same indexes, and each device adds the dropped trophies in the
    // order the messages come: its own at once, the opponent's on "td".
    QHash<qint32, QString> kinds[2];
    QList<qint32> drops[2];
    for (quint32 slot : {1u, 2u}) {
        // The two devices are played one after the other, because GameData is shared. What the
        // first one saw is kept in kinds[0] and drops[0] when its fixture goes away.
        MatchFixture f(1, slot);
        f.start();
        for (auto it = f.screen()->map->collectibles.cbegin(); it != f.screen()->map->collectibles.cend();
             ++it)
            kinds[slot - 1].insert(it.key(), it.value()->collectibleType());
        // Player 1 drops twice, player 2 once in between, in this order on both devices.
        const QList<quint32> order{1, 2, 1};
        // In slot 1 this loop means own, opponent's, own; in slot 2 it means opponent's, own,
        // opponent's. If the two ways of adding a trophy numbered them differently, the lists
        // would part at the first drop.
        for (quint32 dropper : order) {
            f.ms += 2000;
            if (dropper == slot) {
                f.screen()->dropTrophyAt(400, 400);
            } else {
                DataObject td;
                td.putDouble(QStringLiteral("dtx"), 400);
                td.putDouble(QStringLiteral("dty"), 400);
                f.fromOpp(QStringLiteral("td"), td);
            }
            // The newest trophy has the index count - 1: starting from 30 collectibles, the three
            // drops give 30, 31 and 32.
            drops[slot - 1] << qint32(GameData::numOfCollectibles) - 1;
        }
    }
    QCOMPARE(kinds[0], kinds[1]);
    QCOMPARE(drops[0], drops[1]);
}

void TestGameScreen::runningMatchPictures_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<quint32>("slot");
    QTest::addColumn<quint32>("map");
    // Three match types, two maps and two slots make 12 rows. The loops and the row name put the
    // map before the player, but the values are streamed in column order: type, slot, map.
    for (int type : {0, 1, 5})
        for (quint32 map : {1u, 2u})
            for (quint32 slot : {1u, 2u})
                QTest::addRow("type %d map %u player %u", type, map, slot) << type << slot << map;
}

void TestGameScreen::runningMatchPictures() {
    QFETCH(int, type);
    QFETCH(quint32, slot);
    QFETCH(quint32, map);
    MatchFixture f(type, slot, map);
    f.start();
    f.run(1.2);
    // The opponent somewhere in view, moving.
    const Vector2d own = f.screen()->ownStart();
    // The opponent is placed relative to the own start, 260 to the right and 140 up or down by
    // slot. An own start at (500, 600) puts it at (760, 740) for player 1 and at (760, 460) for
    // player 2.
    f.position(own.m_x + 260, own.m_y + (slot == 1 ? 140 : -140), 120, 40, 0.5);
    f.run(0.5);
    QVERIFY(f.screen()->tank->visible());
    QVERIFY(f.screen()->oppTank->visible());
    QVERIFY(f.state->gameHud()->visible());
    // Type, map and slot all go into the name, so no row overwrites another's picture: type 5 on
    // map 2 as player 1 gives match_oneonone_map2_p1.png.
    const QString name = QStringLiteral("match_%1_map%2_p%3.png")
                             .arg(type == 0   ? QStringLiteral("coins")
                                  : type == 1 ? QStringLiteral("trophy")
                                              : QStringLiteral("oneonone"))
                             .arg(map)
                             .arg(slot);
    save(f.stage, name);
}

// The class is declared in a source file, so its moc output has to be included below it; without
// that the Q_OBJECT parts would not link.
QTEST_MAIN(TestGameScreen)
#include "tst_gamescreen.moc"
