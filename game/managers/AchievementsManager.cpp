#include "game/managers/AchievementsManager.h"

#include "engine/assets/AssetManager.h"
#include "game/core/Root.h"

void AchievementsManager::readData() {
    if (kf::AssetManager* store = Root::assets())
        store->removeXml(QStringLiteral("Achievements"));
    s_dataRead = true;
}

void AchievementsManager::setAchievementsFromData() {
    s_setAfterRead = s_dataRead;
}
