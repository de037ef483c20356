#pragma once

#include "engine/display/Sprite.h"
#include "engine/tmx/TmxObject.h"
#include "game/utils/math/Vector2d.h"
#include "protocol/DataObject.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kf {
class Button;
class Camera;
class Event;
class Quad;
} // namespace kf
class BulletManager;
class GameHud;
class GameMap;
class GamePlayState;
class PositionMessage;
class RoundOverScreen;
class Tank;

// The world screen of a networked match: the battlefield of GameData's match type and map number,
// the player's own tank and the opponent's tank in one container that the camera moves, and the
// bullets of both. Every frame it steps the physics, drives the own tank from the HUD, sends the
// own position ("U"), moves the opponent's tank on by dead reckoning from its last received
// position and velocity, updates the bullets, points the arrows and moves the camera (last).
//
// Each gameplay event of the own side (a pickup, a shot, a hit, a death, a respawn, a dropped
// trophy) is sent to the opponent as a match message ("GU." + code, over UDP) and, for the counts,
// written into the player's own slot of the match room's two-slot room variables. A delivered
// trophy drops a new one at a trophy spawn point, and the round-over overlay starts the next round.
//
// The owning state calls, in this order: the constructor (initArt), showScreen(), addMyTank(),
// setCamera(), setHud(), addOpponentTank(), updateScreen() every frame while the match runs, and
// hideScreen() when the match is left. Building with a player slot other than 1 or 2 throws.
class GameScreen : public kf::Sprite {
    Q_OBJECT
public:
    // The side of a dropped trophy.
    static constexpr double TROPHY_SIZE = 80;
    // The random ratio of the trophy drops, in [0, 1) (tests fix it).
    static inline std::function<double()> random;

    // Builds the battlefield of GameData's match type and map number from the match store, or,
    // given a tile-map path, from that file (benches and tests).
    explicit GameScreen(GamePlayState* state, const QString& tmxPath = {}, QObject* parent = nullptr);
    ~GameScreen() override;

    kf::Sprite* camContainer = nullptr;
    kf::Quad* boundary = nullptr;
    GameMap* map = nullptr;
    Tank* tank = nullptr;
    Tank* oppTank = nullptr;
    BulletManager* bulletManager = nullptr;
    quint32 syncCounter = 0;
    bool isRoundOverUp = false;
    QPointF trophyPoint, exitPoint, oppPos;
    kf::TmxObject trophyObject;

    void initArt();
    void addMyTank();
    void addOpponentTank();
    void setCamera(kf::Camera* camera);
    void setHud(GameHud* hud);
    void showScreen() {}
    void updateScreen(double elapsedTime);
    void hideScreen();

    // A match message: "GU." + code with the given data, or, without data, the code's byte (the
    // pickup index) for the codes that carry one and an empty object for the others.
    void sendGamePlayUpdate(const QString& code, qint32 collectibleIndex = 0,
                            const std::optional<kf::proto::DataObject>& data = std::nullopt);
    void broadcastExtension(const QString& name, const kf::proto::DataObject& data, bool udp = true);

    // An opponent's bullet from a checked "B" record, with the opponent turret's recoil.
    void addBullet(const kf::proto::DataObject& record);
    void dropTrophy();
    void dropTrophyAt(double x, double y);
    void showRoundOverScreen();
    void setStartTime(qint64 ms) { m_startTime = ms; }
    qint64 startTime() const { return m_startTime; }

    // The opponent tank's position vector (its start until the tank is made) and its last
    // received velocity, damped every frame.
    Vector2d& remoteOppPos();
    Vector2d& remoteOppVel() { return m_remoteOppVel; }
    const Vector2d& ownStart() const { return m_tankPos; }
    const Vector2d& oppStart() const { return m_oppTankPos; }

    GameHud* gameHud() const;
    kf::Camera* camera() const;
    RoundOverScreen* roundOverScreen() const;
    GamePlayState* state() const;
    bool isHidden() const { return m_hidden; }
    // The trophy spawn points this client has not dropped at yet.
    const QList<QPointF>& trophySpawnsLeft() const;

private:
    void onMapEvent(kf::Event& event);
    void onTankEvent(kf::Event& event);
    void onBulletShot(kf::Event& event);
    void sendHealth();
    void sendPosition();

    QPointer<GamePlayState> m_state;
    QString m_tmxPath;
    QPointer<GameHud> m_hud;
    QPointer<kf::Camera> m_camera;
    QPointer<RoundOverScreen> m_roundOver;
    // The equipped secondary weapon and armour buttons over the match.
    QPointer<kf::Button> m_weaponButton;
    QPointer<kf::Button> m_armorButton;
    Vector2d m_tankPos;
    Vector2d m_oppTankPos;
    Vector2d m_remoteOppVel;
    qint64 m_startTime = 0;
    std::unique_ptr<PositionMessage> m_position;
    kf::proto::DataObject m_tankUpdate;
    QList<QPointF> m_trophySpawns;
    bool m_hidden = false;
};
