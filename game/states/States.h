#pragma once

#include <QString>

// The names of the connection states and of the lobby state's sub-states.
class States {
public:
    States() = delete;
    static inline const QString NOT_CONNECTED_STATE = QStringLiteral("notConnectedState");
    static inline const QString LOBBY_STATE = QStringLiteral("lobbyState");
    static inline const QString ROOM_STATE = QStringLiteral("roomState");
    static inline const QString LOBBY_CHALLENGE_STATE = QStringLiteral("lobbyChallengeState");
    static inline const QString LOBBY_WAITING_STATE = QStringLiteral("lobbyWaitingState");
};
