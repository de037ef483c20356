/*
 * Fetches both pictures once, on construction, and swaps between them as the life is lost or
 * regained.
 */
#include "game/ui/hud/TankLife.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "game/core/Root.h"
#include "game/ui/hud/HudLinks.h"

TankLife::TankLife(QObject* parent) : kf::Sprite(parent) {
    kf::AssetManager* assets = HudLinks::singlePlayerAssets ? HudLinks::singlePlayerAssets() : nullptr;
    // The current store of Root is the fallback when the link is unset or gives no store; with
    // neither, both textures stay empty.
    if (!assets)
        assets = Root::currentAssets();
    if (assets) {
        m_lit = assets->getTexture(QStringLiteral("Hud/LifeTank_02"));
        m_lost = assets->getTexture(QStringLiteral("Hud/LifeTank_01"));
    }
    m_image = new kf::Image(m_lit);
    addChild(m_image);
    setPivot(m_image->width() / 2, m_image->height() / 2);
    setTouchable(false);
}

void TankLife::setIsLive(bool live) {
    m_live = live;
    m_image->setTexture(live ? m_lit : m_lost);
}
