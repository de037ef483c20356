#pragma once

#include "game/events/CustomSFXEvent.h"
#include "game/states/ConnectionState.h"

#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <memory>

namespace kf {
class Event;
class ServerClient;
namespace proto {
class DataObject;
}
} // namespace kf
class QTimer;

// The connection state "notConnectedState": it runs the login chain that
// ConnectionManager::connectToSfxServer starts, and applies the server's profile answer whatever
// the current connection state.
//
// Heard for the whole run: configuration loaded or failed, connection (success or not), connection
// lost, extension responses. Heard while current: login, login error, UDP channel set up or not,
// socket error, room joined, room join error.
//
// The chain: configuration loaded -> connected -> logged in (user name and id kept in GameData)
// -> UDP channel (ConnectionManager::UDP_TRIES tries about a second apart) -> "uo" published and
// the lobby joined -> "lobbyState", "lobbyEntered" on the menu UI root, the "connectionOn" bubble
// and the profile check (command 0). Each step sets the progress bubble's text and reports the
// step to analytics.
//
// Every failure ends the attempt: its "connectionError" bubble, the progress bubble hidden, a
// disconnect, and its event on the menu UI root ("connectionErrorAtGate" for the configuration
// and the connection, "loginError", "udpError"; a failed lobby join raises "connectionLost", so a
// section waiting for the lobby hears that the attempt is over). A socket error raises
// "connectionLost" and also ends the attempt (the flag cleared, the progress bubble hidden). A lost
// connection, in any state, shows "connectionLost", returns the machine here, raises
// "connectionLost", leaves a running match for the lobby section and clears the flag.
//
// Entering without a network clears both login flags.
class NotConnectedState : public ConnectionState {
public:
    NotConnectedState();
    ~NotConnectedState() override;

    void enter() override;
    void exit() override;

    // The menu map's connection board (GameUI::updateConnectionBoard), refreshed on every entry
    // while the menu map exists; filled by the menu map.
    static inline std::function<void()> updateConnectionBoard;

    // Applies the server's profile answer (database answer 2) to the player's profile through
    // UserProfile::applyServerProfile (checked whole; applied when the answer's update number is at
    // least the profile's, otherwise the profile stays and is saved to the server), then the
    // statistics in "uo". An answer with a missing or malformed array or record changes nothing.
    // True when the answer was applied.
    static bool applyProfileAnswer(const kf::proto::DataObject& answer);

private:
    void onConfigLoaded(kf::Event& e);
    void onConfigFailed(kf::Event& e);
    void onConnection(kf::Event& e);
    void onConnectionLost(kf::Event& e);
    void onExtensionResponse(kf::Event& e);
    void onLogin(kf::Event& e);
    void onLoginError(kf::Event& e);
    void onUdpInit(kf::Event& e);
    void onSocketError(kf::Event& e);
    void onRoomJoin(kf::Event& e);
    void onRoomJoinError(kf::Event& e);

    void startUdpTry();
    void stopUdpRetry();
    void enterLobby();
    // A failure of the chain: its bubble, the progress bubble hidden, a disconnect, this state,
    // the event (if any) and the analytics report.
    void fail(const QString& code, CustomSFXEvent* event, const QString& report);
    void addStepListeners();
    void removeStepListeners();

    QPointer<kf::ServerClient> m_client;
    CustomSFXEvent m_connectionErrorAtGate{CustomSFXEvent::CONNECTION_ERROR_AT_GATE};
    CustomSFXEvent m_connectionLost{CustomSFXEvent::CONNECTION_LOST};
    CustomSFXEvent m_loginError{CustomSFXEvent::LOGIN_ERROR};
    CustomSFXEvent m_udpError{CustomSFXEvent::UDP_ERROR};
    CustomSFXEvent m_lobbyEntered{CustomSFXEvent::LOBBY_ENTERED};
    int m_udpTries = 0;
    QElapsedTimer m_udpTryStart;
    std::unique_ptr<QTimer> m_udpRetry;
};
