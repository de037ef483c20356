/*
 * Runs connection attempts, two-slot room variable updates and the core's service callbacks
 * through the client from Root::sfx(). No client pointer is kept: each operation fetches it again
 * and copes with null. The static in-progress flag ties connecting to disconnecting: one raises
 * it, the other lowers it, and while it is up a second attempt is turned away. The checks for
 * network, flag, client and existing connection come before the first change of state, so a
 * refused call leaves the flag as it was.
 */
#include "game/managers/ConnectionManager.h"

#include "engine/assets/AssetManager.h"
#include "engine/runtime/NetworkInfo.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/states/ServerValues.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/Log.h"

#include <QDir>

namespace {
NotificationManager* notifications() {
    return Root::root() ? Root::root()->notificationManager() : nullptr;
}
} // namespace

bool ConnectionManager::isWifiConnected() {
    return kf::NetworkInfo::isAvailable();
}

QString ConnectionManager::configPath() {
    if (!s_configPath.isEmpty())
        return s_configPath;
    return QDir(kf::AssetManager::assetsRoot()).filePath(Constants::CONFIG_FILE);
}

void ConnectionManager::connectToSfxServer() {
    if (!isWifiConnected()) {
        if (NotificationManager* n = notifications())
            n->connectionBubble(BubbleNotifications::CONNECTION_ERROR, {BubbleNotifications::WIFI_ERROR});
        return;
    }
    if (s_inProgress) {
        log("ConnectionManager", "a connection is already in progress");
        return;
    }
    kf::ServerClient* client = Root::sfx();
    if (!client) {
        log("ConnectionManager", "no multiplayer client");
        return;
    }
    if (client->isConnected()) {
        log("ConnectionManager", "already connected");
        return;
    }
    // The flag and the time-outs are set before loadConfig, so whatever the load sets off sees an
    // attempt in progress and runs under these limits.
    s_inProgress = true;
    client->setTimeouts(s_timeouts);
    client->loadConfig(configPath(), true);
    if (NotificationManager* n = notifications())
        n->showProgressBubble(BubbleNotifications::CONNECTING_PROGRESS);
}

void ConnectionManager::disconnectFromSfxServer() {
    // The flag has to be read before it is cleared below; the other way round the progress bubble
    // would not be hidden.
    if (s_inProgress)
        if (NotificationManager* n = notifications())
            n->hideProgressBubble();
    s_inProgress = false;
    if (kf::ServerClient* client = Root::sfx())
        client->disconnectFromServer();
}

void ConnectionManager::setGameRoomVariable(const QString& variableName, qint32 varValue) {
    kf::ServerClient* client = Root::sfx();
    if (!client)
        return;
    if (variableName != Constants::ROOM_PLAYER_COINS && variableName != Constants::ROOM_PLAYER_DEATHS &&
        variableName != Constants::ROOM_PLAYER_TROPHY && variableName != Constants::ROOM_PLAYER_TROPHY_SCORE) {
        log("ConnectionManager", "not a two-slot room variable", variableName);
        return;
    }
    const kf::NetRoom room = client->lastJoinedRoom();
    if (!room.containsVariable(variableName))
        return;
    const quint32 me = GameData::I_AM_PLAYER;
    if (me != 1 && me != 2)
        return;
    const QVector<qint32> current = room.variable(variableName).value.toIntArray();
    // QVector::value gives 0 for an index outside the array, so an empty or short variable still
    // yields a full pair. Player 2 writing 7 over [3, 5] sends [3, 7]; for ROOM_PLAYER_TROPHY the
    // same call sends [0, 7].
    const qint32 other = variableName == Constants::ROOM_PLAYER_TROPHY ? 0 : current.value(me == 1 ? 1 : 0);
    const QVector<qint32> pair = me == 1 ? QVector<qint32>{varValue, other} : QVector<qint32>{other, varValue};
    client->setRoomVariables({{variableName, kf::proto::DataValue::fromIntArray(pair), true}});
}

void ConnectionManager::install() {
    // The callbacks look the client up when they are called, so install() may run before there is
    // one.
    ServiceHooks::isUdpReady = [] {
        kf::ServerClient* client = Root::sfx();
        return client && client->isUdpReady();
    };
    ServiceHooks::ownUserObject = []() -> std::optional<QVariantMap> {
        kf::ServerClient* client = Root::sfx();
        if (!client || !client->isLoggedIn())
            return std::nullopt;
        bool ok = false;
        const kf::proto::DataObject uo = client->mySelf().variables.getObject(Constants::USER_OBJECT, &ok);
        // A failed read gives nullopt instead of an empty map, so the caller can tell the two
        // apart.
        if (!ok)
            return std::nullopt;
        return ServerValues::toVariantMap(uo);
    };
    ServiceHooks::sendUserObject = [](const QVariantMap& uo) {
        kf::ServerClient* client = Root::sfx();
        if (!client)
            return;
        kf::proto::DataObject vars;
        vars.putObject(Constants::USER_OBJECT, ServerValues::fromVariantMap(uo));
        client->setUserVariables(vars);
    };
}
