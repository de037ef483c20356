#pragma once

#include "engine/net/ServerClient.h"

#include <QString>

#include <functional>

// The way to the multiplayer server: the network check, the start of the login chain, the
// disconnect, the in-progress flag, and the one writer of the match room's two-slot room
// variables. Static only. The chain's steps run in the not-connected connection state.
//
// connectToSfxServer: without a network only the "wifiError" bubble shows; while an attempt is in
// progress, or while the client is already connected, nothing happens (a trace line); otherwise
// the flag is set, the client loads server-config.xml and connects once it has, and the progress
// bubble "connectingProgress" shows. Every step of the chain ends within a bounded time (the
// client's time-outs below; the UDP channel gets UDP_TRIES tries about UDP_TRY_MS apart), and the
// flag is cleared on every end, so a new attempt can always start.
class ConnectionManager {
public:
    ConnectionManager() = delete;

    static constexpr int UDP_TRIES = 3;
    static constexpr int UDP_TRY_MS = 1000;

    static bool isWifiConnected();
    static void connectToSfxServer();
    // Hides the progress bubble if an attempt is in progress, clears the flag and asks the client
    // to disconnect.
    static void disconnectFromSfxServer();
    static bool isConnectionInProgress() { return s_inProgress; }
    static void setIsConnectionInProgress(bool value) { s_inProgress = value; }
    // Writes the player's own slot of an int-pair room variable of the match room ("rpc", "rpd",
    // "rpt" or "rpts"): [value, other] for player 1, [other, value] for player 2, the other slot
    // copied from the room's current value (0 for "rpt"); nothing when the room has no such
    // variable, the name is none of those four or the player has no slot.
    static void setGameRoomVariable(const QString& variableName, qint32 varValue = 0);

    // The client's configuration file: server-config.xml in the application's assets folder
    // unless another path is set (an empty path returns to that).
    static QString configPath();
    static void setConfigPath(const QString& path) { s_configPath = path; }
    // The time limits the chain gives the client's steps (connect and login 10 s, a lobby join
    // 10 s, one UDP try UDP_TRY_MS).
    static kf::ServerClient::Timeouts timeouts() { return s_timeouts; }
    static void setTimeouts(const kf::ServerClient::Timeouts& t) { s_timeouts = t; }

    // The core's links to the multiplayer client (ServiceHooks): whether the UDP channel is up,
    // the player's own "uo" and its sending.
    static void install();

    // Join point of the social layer, called on every lobby entry of the login chain while the
    // game counts no social login (GameData::fbIsLoggedIn false, as a lost network leaves it): when
    // the social interface still holds an authenticated login, the social layer takes it over
    // again (its profile takeover, which ends by asking the server for the stored profile), so a
    // lost network does not drop the social login for the rest of the run. Empty until the social
    // layer fills it.
    static inline std::function<void()> resumeSocialLogin;

private:
    static inline bool s_inProgress = false;
    static inline QString s_configPath;
    static inline kf::ServerClient::Timeouts s_timeouts{10000, 10000, 10000, UDP_TRY_MS, 5000};
};
