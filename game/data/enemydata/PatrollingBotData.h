#pragma once

#include "game/data/enemydata/BasicEnemyBotData.h"

#include <QList>

// A patrolling bot: its route starts at its own position, then the centre of each further object
// of the same number in the battlefield's order.
class PatrollingBotData : public BasicEnemyBotData {
public:
    QList<QPointF> checkPoints;
    double speedOfMovement = 0;
};
