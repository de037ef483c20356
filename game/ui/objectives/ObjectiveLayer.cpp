/*
 * Keeps the column of objective icons in step with the list m_icons, where an icon's index decides
 * its row. init() fills the list with invisible icons and has to run before showAll(), which
 * slides them to their rows and fades in the first four. markAsDone() starts an icon's exit; when
 * slideOut() ends, the icon leaves the list and showAll() runs again to close the gap.
 */
#include "game/ui/objectives/ObjectiveLayer.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "game/data/GameData.h"
#include "game/managers/GameRulesManager.h"
#include "game/objects/map/GameMap.h"
#include "game/ui/objectives/ObjectiveIcon.h"

#include <QEasingCurve>
#include <QVariantMap>

#include <algorithm>

ObjectiveLayer::ObjectiveLayer(GameMap* map, QObject* parent) : kf::Sprite(parent), m_map(map) {}

void ObjectiveLayer::init() {
    // A QVariantMap iterates in ascending key order, so the text of the keys decides the rows.
    const QVariantMap objectives = GameData::singlePlayerObjectives.value(QStringLiteral("objectives")).toMap();
    int index = 0;
    for (auto it = objectives.cbegin(); it != objectives.cend(); ++it, ++index) {
        const QString id = it.value().toString();
        auto* icon = new ObjectiveIcon(id);
        if (id == GameRulesManager::COMPLETE_PRIMARY_IN_TIME)
            icon->setCustomMsg(QStringLiteral("Complete primary objective in %1 seconds")
                                   .arg(m_map ? m_map->primaryObjectiveTime : 0));
        icon->addEventListener(ObjectiveIcon::OPEN, this, &ObjectiveLayer::onOpen);
        icon->setY(index * (icon->background()->height() + 10));
        addChild(icon);
        m_icons.append(icon);
    }
    for (ObjectiveIcon* icon : std::as_const(m_icons))
        icon->setAlpha(0);
}

void ObjectiveLayer::showAll(quint32 delay, bool rearrange) {
    auto& juggler = kf::Juggler::main();
    const int visible = std::min<int>(int(m_icons.size()), ICONS_ON_SCREEN);
    const double startY = m_icons.isEmpty() ? 0 : ICONS_ON_SCREEN * m_icons.first()->background()->height();
    // Icons past the fourth move as well but keep alpha 0; with six icons, the fifth fades in once
    // an earlier one has left and its index drops from 4 to 3.
    for (int i = 0; i < m_icons.size(); ++i) {
        ObjectiveIcon* icon = m_icons.at(i);
        // On first show the icons rise from below the fourth row; a rearrangement starts from
        // where they stand.
        if (!rearrange)
            icon->setY(startY);
        juggler.removeTweens(icon);
        auto* move = juggler.tween(icon, 0.4, this)
                         ->animate("y", i * (icon->background()->height() + 10))
                         ->ease(kf::Ease::BackOut)
                         ->delay(delay + 0.1 * i);
        if (i < visible) {
            move->animate("alpha", 1);
            if (i == visible - 1) {
                QPointer<ObjectiveLayer> self(this);
                move->onComplete([self] {
                    if (self && !self->m_icons.isEmpty())
                        self->m_icons.first()->expand();
                });
            }
        }
    }
}

void ObjectiveLayer::onOpen(kf::Event& event) {
    for (ObjectiveIcon* icon : std::as_const(m_icons))
        if (static_cast<kf::EventDispatcher*>(icon) != event.target())
            icon->collapse(true);
}

void ObjectiveLayer::markAsDone(const QString& objectiveId) {
    auto it = std::find_if(m_icons.cbegin(), m_icons.cend(),
                           [&](const ObjectiveIcon* icon) { return icon->objId() == objectiveId; });
    if (it == m_icons.cend())
        return;
    ObjectiveIcon* icon = *it;
    // An icon already on its way out keeps its one wait and slide.
    if (m_leaving.contains(icon))
        return;
    m_leaving.insert(icon);
    icon->setIsDone(true);
    // The wait of 1.7 s covers the mark's growth (0.4 s), the pause (1 s) and the message closing
    // (0.2 s), 1.6 s in all.
    kf::Juggler::main().delayedCall(1.7, [this, icon] { slideOut(icon); }, icon);
}

void ObjectiveLayer::slideOut(ObjectiveIcon* icon) {
    auto& juggler = kf::Juggler::main();
    juggler.removeTweens(icon);
    juggler.tween(icon, 0.4, icon)
        ->animate("x", -200)
        ->animate("alpha", 0)
        ->ease(QEasingCurve(QEasingCurve::InOutElastic))
        ->onComplete([this, icon] {
            m_leaving.remove(icon);
            // The icon must be out of the list before showAll(), which takes the new rows from the
            // indices.
            m_icons.removeOne(icon);
            showAll(0, true);
        });
}
