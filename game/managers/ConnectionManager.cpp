#include "game/managers/ConnectionManager.h"

#include "engine/runtime/NetworkInfo.h"

bool ConnectionManager::isWifiConnected() {
    return kf::NetworkInfo::isAvailable();
}
void ConnectionManager::connectToSfxServer() {}
void ConnectionManager::disconnectFromSfxServer() { s_inProgress = false; }
void ConnectionManager::setGameRoomVariable(const QString&, qint32) {}
