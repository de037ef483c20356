/*
 * Makes a button for each equipped upgrade, hooks up its tap and hands both back as QPointers,
 * null where nothing is equipped. The weapon's tap travels as an event through Root, while the
 * armor's tap sets the tank's state directly. The weapon button comes first because the armor
 * button is placed from it.
 */
#include "game/ui/hud/UpgradeButtons.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/TankStates.h"
#include "game/events/GameEvent.h"
#include "game/objects/tank/Tank.h"

#include <QVariantMap>

namespace {
constexpr double ArmorGap = 40;

kf::Button* stageButton(kf::AssetManager* store, const QString& picture) {
    auto* button = new kf::Button(store ? store->getTexture(picture) : kf::Texture());
    button->setPivot(button->width() / 2, button->height() / 2);
    return button;
}
} // namespace

UpgradeButtons::Buttons UpgradeButtons::make(kf::AssetManager* store, kf::Stage* stage, Tank* tank) {
    Buttons buttons;
    const double stageW = kf::Stage::Width, stageH = kf::Stage::Height;
    if (GameData::secondaryWeaponID != -1) {
        kf::Button* weapon = stageButton(store, QStringLiteral("Hud/SecondaryWeapon"));
        // The pivot is the centre, so a button 80 high has its centre 80 above the bottom edge and
        // 40 free below it.
        weapon->setPosition(stageW / 2, stageH - weapon->height());
        weapon->addEventListener(kf::Button::TRIGGERED, [](kf::Event&) {
            // The bullet manager listens on the root object.
            if (Root* root = Root::root()) {
                // One event object serves all taps, and its data is set again before each
                // dispatch.
                static GameEvent event(GameEvent::UPGRADE_TRIGGERED);
                event.setData(QVariantMap{{QStringLiteral("id"), QStringLiteral("1")}});
                root->dispatchEvent(event);
            }
        });
        buttons.weapon = weapon;
        if (stage)
            stage->addChild(weapon);
    }
    if (GameData::armorID != -1) {
        kf::Button* armor = stageButton(store, QStringLiteral("Hud/Armors"));
        // With a weapon button 100 wide at x 400, the armor centre is at 540, which leaves 40
        // between two buttons of equal width.
        const double x = buttons.weapon ? buttons.weapon->x() + buttons.weapon->width() + ArmorGap : stageW / 2;
        armor->setPosition(x, stageH - armor->height());
        // The tank may be deleted while the button remains; the guard is then null and a tap does
        // nothing.
        QPointer<Tank> guard(tank);
        armor->addEventListener(kf::Button::TRIGGERED, [guard](kf::Event&) {
            if (guard)
                guard->tankStates().setState(TankStates::SHIELD_STATE);
        });
        buttons.armor = armor;
        if (stage)
            stage->addChild(armor);
    }
    return buttons;
}
