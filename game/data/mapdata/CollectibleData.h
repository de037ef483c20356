#pragma once

#include <QString>
#include <QtGlobal>

// One pickup type of the map data; -1 means none (retention, capacity) or never (respawn).
struct CollectibleData {
    double id = 0;
    QString type;
    double retentionTime = -1;
    qint32 reSpawnTime = -1;
    qint32 capacity = -1;
    QString imgPath;
};
