#pragma once

#include "engine/display/Sprite.h"

#include <QList>
#include <QPointer>
#include <QSet>

namespace kf {
class Event;
}
class GameMap;
class ObjectiveIcon;

// The column of objective icons at the left of the screen during a single-player level, one icon
// per objective of the rule box in the order of its table. At most four are on show; when the
// rules mark an objective done its icon shows its check mark, waits 1.7 s, slides out, and the
// icons below move up. A done icon leaves the list exactly once, however often it is marked.
class ObjectiveLayer : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr int ICONS_ON_SCREEN = 4;

    explicit ObjectiveLayer(GameMap* map, QObject* parent = nullptr);

    void init();
    void showAll(quint32 delay = 1, bool rearrange = false);
    void markAsDone(const QString& objectiveId);

    // The icons still on show, in the rule box's order.
    const QList<ObjectiveIcon*>& icons() const { return m_icons; }

private:
    void onOpen(kf::Event& event);
    void slideOut(ObjectiveIcon* icon);

    QPointer<GameMap> m_map;
    QList<ObjectiveIcon*> m_icons;
    // Icons whose wait and slide are running (a repeated mark starts no second slide).
    QSet<ObjectiveIcon*> m_leaving;
};
