#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kf {
class DisplayObject;
}
class BasicEnemyBotData;
class GameMap;

// What the single-player world screen and the objective rules need of an enemy bot: its display
// object (placed in the camera container), its record type ("enemy_0" turret, "enemy_1" patrol),
// its state machine tick and its destruction. The bot classes implement it; the screen makes them
// through SinglePlayerScreen::botMaker.
class ScreenBot {
public:
    virtual ~ScreenBot() = default;

    // The bot as a display object; the screen adds it to its camera container, which owns it.
    virtual kf::DisplayObject* botDisplay() = 0;
    // The type of the bot's record.
    virtual QString botType() const = 0;
    // Enters the bot's first state.
    virtual void setNativeState() = 0;
    // Whether the bot's state machine has a current state.
    virtual bool hasCurrentState() const = 0;
    // One state tick.
    virtual void updateTank() = 0;
    // True once the destroy animation has finished.
    virtual bool demolitionDone() const = 0;
    // Takes the bot's bodies out of the physics space and the bot off the display.
    virtual void demolish() = 0;
    virtual void setIsFreezed(bool frozen) = 0;
};

// Makes the bot of one record, placed at the record's position with its physics set up in the
// map; nullptr for a record it makes nothing of.
using ScreenBotMaker = std::function<ScreenBot*(const std::shared_ptr<BasicEnemyBotData>& record, GameMap& map)>;
