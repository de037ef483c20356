#pragma once

#include <QPointF>

namespace kf {
class DisplayObject;
}

// What the tank and the bullet manager read of the in-match controls each frame: the movement
// stick, the aim stick and the tap-to-shoot pad. Deflections are x right, y down, of length at most
// 1, zero when released. HudTankControls reads them from the GameHud.
class TankControls {
public:
    virtual ~TankControls() = default;

    virtual bool isMoveTouched() const = 0;
    virtual QPointF moveDeflection() const = 0;
    virtual bool isAimTouched() const = 0;
    virtual QPointF aimDeflection() const = 0;
    virtual bool isShootPadTouched() const = 0;
    // The unit vector from the tank's place on the screen to the touch on the pad.
    virtual QPointF shootingDirection(const kf::DisplayObject* tank) = 0;
};
