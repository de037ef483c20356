#pragma once

#include "game/data/mapdata/CollectibleData.h"

#include <QList>

// The table of pickup types, in file order.
class MapData {
public:
    QList<CollectibleData> collectiblesData;

    void addCollectible(double id, const QString& type, double retentionTime, qint32 reSpawnTime,
                        qint32 capacity, const QString& imgPath);
    // The first record of that type, or nullptr. The pointer stays valid while the table is unchanged.
    const CollectibleData* getCollectibleData(const QString& type) const;
};
