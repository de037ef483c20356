#include "MapTestKit.h"

#include "engine/anim/Juggler.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"

#include <QDomDocument>
#include <QFile>

StandInTank::StandInTank(GameMap& map, QPointF at, const QString& n) : name(n) {
    body = map.space()->createBody(kf::Body::Kind::Dynamic, at);
    body->addShape(kf::Shape::circle(40).setElasticity(1).setFilter(8, -1));
    body->addInteractionType(map.tankCollisionType);
    // Stored as the base pointer, so whoever reads the user data must take it back as MapTank*.
    body->setUserData(static_cast<MapTank*>(this));
}

StandInBullet::StandInBullet(GameMap& map, QPointF at, QPointF velocity, bool botBullet, int refl)
    : reflections(refl) {
    body = map.space()->createBody(kf::Body::Kind::Dynamic, at);
    body->addShape(kf::Shape::box(10, 10).setElasticity(1).setFriction(0).setFilter(4, -7));
    body->addInteractionType(botBullet ? map.botBulletType : map.bulletCollisionType);
    body->setBullet(true);
    body->setVelocity(velocity);
    body->setUserData(static_cast<MapBullet*>(this));
    enemy = botBullet;
}

void runFrames(GameMap& map, int frames) {
    for (int i = 0; i < frames; ++i) {
        map.updateSpace(1.0 / 60);
        kf::Juggler::main().advanceTime(1.0 / 60);
    }
}

void loadMapData() {
    // Filled collectibles mean an earlier call has already read the file.
    if (!GameData::mapData.collectiblesData.isEmpty())
        return;
    QFile f(QStringLiteral(KF_SOURCE_DIR "/assets/data/MapData.xml"));
    f.open(QIODevice::ReadOnly);
    QDomDocument doc;
    doc.setContent(&f);
    DataFiles::readMapData(doc);
}

QString fixture(const QString& name) {
    return QStringLiteral(KF_FIXTURES_DIR "/maps/") + name;
}
