/*
 * Answers each control query from the HUD's sticks and shoot pad at the moment of the call and
 * keeps no stick pointer, so a stick that is gone reads as not held and undeflected.
 */
#include "game/objects/tank/HudTankControls.h"

#include "game/ui/hud/GameHud.h"

HudTankControls::HudTankControls(GameHud* hud) : m_hud(hud) {}

void HudTankControls::setHud(GameHud* hud) {
    m_hud = hud;
}

GameHud* HudTankControls::hud() const {
    return m_hud;
}

bool HudTankControls::isMoveTouched() const {
    kf::Joystick* stick = m_hud ? m_hud->rightStick() : nullptr;
    return stick && stick->isHeld();
}

QPointF HudTankControls::moveDeflection() const {
    kf::Joystick* stick = m_hud ? m_hud->rightStick() : nullptr;
    return stick ? stick->deflection() : QPointF();
}

bool HudTankControls::isAimTouched() const {
    kf::Joystick* stick = m_hud ? m_hud->leftStick() : nullptr;
    return stick && stick->isHeld();
}

QPointF HudTankControls::aimDeflection() const {
    kf::Joystick* stick = m_hud ? m_hud->leftStick() : nullptr;
    return stick ? stick->deflection() : QPointF();
}

bool HudTankControls::isShootPadTouched() const {
    return m_hud && m_hud->isShootPadTouched();
}

QPointF HudTankControls::shootingDirection(const kf::DisplayObject* tank) {
    // With no HUD the answer is +x rather than a zero vector, so the caller still gets a direction
    // of length 1.
    return m_hud ? m_hud->getShootingDirection(tank) : QPointF(1, 0);
}
