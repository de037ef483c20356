#pragma once

#include <QString>

// The way to the multiplayer server: the network check, the login chain's start, the disconnect,
// the in-progress flag, and the one writer of the match room's two-slot room variables. Static
// only.
//
// This form starts no chain yet: connectToSfxServer does nothing.
class ConnectionManager {
public:
    ConnectionManager() = delete;

    static bool isWifiConnected();
    static void connectToSfxServer();
    static void disconnectFromSfxServer();
    static bool isConnectionInProgress() { return s_inProgress; }
    static void setIsConnectionInProgress(bool value) { s_inProgress = value; }
    static void setGameRoomVariable(const QString& variableName, qint32 varValue = 0);

private:
    static inline bool s_inProgress = false;
};
