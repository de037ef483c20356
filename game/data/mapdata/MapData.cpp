/*
 * Appends pickup records and finds one by type with a linear search.
 */
#include "game/data/mapdata/MapData.h"

void MapData::addCollectible(double id, const QString& type, double retentionTime, qint32 reSpawnTime,
                             qint32 capacity, const QString& imgPath) {
    collectiblesData.append(CollectibleData{id, type, retentionTime, reSpawnTime, capacity, imgPath});
}

const CollectibleData* MapData::getCollectibleData(const QString& type) const {
    // Looping by reference makes the returned address that of the table's own element, not of a
    // copy.
    for (const CollectibleData& c : collectiblesData)
        if (c.type == type)
            return &c;
    return nullptr;
}
