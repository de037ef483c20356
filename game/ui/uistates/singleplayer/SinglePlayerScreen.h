#pragma once

#include "engine/display/Sprite.h"
#include "game/ui/uistates/singleplayer/ScreenBot.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace kf {
class Button;
class Camera;
class Event;
class Quad;
} // namespace kf
class BulletManager;
class GameHud;
class GameMap;
class GamePlayEvent;
class ObjectiveLayer;
class Tank;

// The world of one single-player level, practice or infiltration: the battlefield map of the
// current match type and level, the player's tank at the map's start, the enemy bots of the map's
// records, the objective column and the stage buttons of the secondary weapon and the armour.
// It turns the map's pickup events, the tank's respawns and the HUD's time-over into the shared
// counters, HUD updates and track steps of the objective rules, ends the level with no stars when
// the last life is lost, and steps the world once a frame.
//
// The section calls, in this order: the constructor (initArt), showScreen(), setHud(), setCamera(),
// updateScreen() every frame while the level runs, and hideScreen() when the level is removed.
// camContainer holds, in drawing order, the map, the boundary, the tank and the bots; the camera
// moves and scales it. The objective layer and the stage buttons sit on the stage above the root.
class SinglePlayerScreen : public kf::Sprite {
    Q_OBJECT
public:
    // Makes the bots of the map's records; none are made while it is unset.
    static inline ScreenBotMaker botMaker;

    // Builds the level of GameData's match type and level number from the current store, or, given
    // a tile-map path, from that file (tools, benches and tests).
    explicit SinglePlayerScreen(const QString& tmxPath = {}, QObject* parent = nullptr);
    ~SinglePlayerScreen() override;

    kf::Sprite* camContainer = nullptr;
    kf::Quad* boundary = nullptr;
    GameMap* map = nullptr;
    Tank* tank = nullptr;

    void initArt();
    void showScreen();
    void setHud(GameHud* gameHud);
    void setCamera(kf::Camera* camera);
    void updateScreen(double elapsedTime);
    void hideScreen();

    // The live bots, in the order of the map's records.
    const QList<ScreenBot*>& enemyBots() const { return m_bots; }
    ObjectiveLayer* objectiveLayer() const;
    GameHud* gameHud() const;
    BulletManager* bulletManager() const { return m_bulletManager; }
    kf::Button* secondaryWeaponButton() const;
    kf::Button* armorButton() const;
    bool isHidden() const { return m_hidden; }

private:
    void onMapEvent(kf::Event& event);
    void onTankSpawn(kf::Event& event);
    void onShieldOver(kf::Event& event);
    void onTimeComplete(kf::Event& event);
    void livesCheck();
    void runBotPass();

    QString m_tmxPath;
    QPointer<GameHud> m_hud;
    QPointer<kf::Camera> m_camera;
    BulletManager* m_bulletManager = nullptr;
    QList<ScreenBot*> m_bots;
    QPointer<ObjectiveLayer> m_objectiveLayer;
    QPointer<kf::Button> m_weaponButton;
    QPointer<kf::Button> m_armorButton;
    bool m_hidden = false;
};
