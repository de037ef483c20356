#pragma once

#include "game/objects/tank/TankControls.h"

#include <QPointer>

class GameHud;

// The tank's controls as the in-match HUD has them: rightStick is the movement stick, leftStick
// the aim stick. A HUD that is gone, or whose sticks were removed, reads as released.
class HudTankControls : public TankControls {
public:
    explicit HudTankControls(GameHud* hud = nullptr);
    void setHud(GameHud* hud);
    GameHud* hud() const;

    bool isMoveTouched() const override;
    QPointF moveDeflection() const override;
    bool isAimTouched() const override;
    QPointF aimDeflection() const override;
    bool isShootPadTouched() const override;
    QPointF shootingDirection(const kf::DisplayObject* tank) override;

private:
    QPointer<GameHud> m_hud;
};
