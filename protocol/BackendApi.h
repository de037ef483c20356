#pragma once

#include <QString>
#include <QStringList>

namespace kf::proto {

// The game-backend API on the server's HTTP port, as the game and the server both speak it
// (docs/server.md, "Game backend"). Paths are below the backend's base URL; bodies are JSON.
struct BackendApi {
    // Who calls: every request names the game and proves it with the game's key.
    static inline const char* const GameIdHeader = "X-Game-Id";
    static inline const char* const GameKeyHeader = "X-Game-Key";
    static inline const char* const GameVersionHeader = "X-Game-Version";

    static inline const QString LoginPath = QStringLiteral("/login");
    // + "/" + entity name
    static inline const QString EntitiesPath = QStringLiteral("/entities");
    // + "/" + board name + ScoresSuffix
    static inline const QString LeaderboardsPath = QStringLiteral("/leaderboards");
    static inline const QString ScoresSuffix = QStringLiteral("/scores");
    static inline const QString EventsPath = QStringLiteral("/events");
    static inline const QString ErrorsPath = QStringLiteral("/errors");

    // The one saved entity: the player's profile.
    static inline const QString PlayerEntity = QStringLiteral("playerdata");

    // The named leaderboards.
    static const QStringList& leaderboards() {
        static const QStringList names = {
            QStringLiteral("oneononekills"),
            QStringLiteral("oneononematcheswon"),
            QStringLiteral("oneononedeaths"),
            QStringLiteral("coinsmatcheskills"),
            QStringLiteral("coinsmatcheswon"),
            QStringLiteral("coinsmatchesdeaths"),
            QStringLiteral("trophymatcheskills"),
            QStringLiteral("trophymatcheswon"),
            QStringLiteral("trophymatchesdeaths"),
            QStringLiteral("multiplayermatcheskills"),
            QStringLiteral("multiplayermatcheswon"),
            QStringLiteral("multiplayermatchesdeaths"),
            QStringLiteral("totalcoins"),
        };
        return names;
    }

    // Limits the server holds requests to.
    static constexpr int MaxBodyBytes = 64 * 1024;
    static constexpr int MaxNameLength = 64;       // event names
    static constexpr int MaxPlayerNameLength = 32; // the name a score is shown under
    static constexpr int MaxProperties = 32;       // entries of an event's properties or an error
    static constexpr int MaxTextLength = 1000;     // a property's text, an error's message
};

} // namespace kf::proto
