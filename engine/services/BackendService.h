#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace kf {

// The door to the hosted game-backend service: the start of the service for this game, named
// events and error reports (analytics), and the player's part: the login by a key, the saved
// player entities with queued saves, and scores on named leaderboards. Every call is sent and
// forgotten: it returns at once, never blocks the frame and is not retried; a failure is at most a
// trace line. Implementations never write the game key or a token to a trace line.
//
// The player's part does nothing in a door that has no service behind it (the login reports a
// failure).
class BackendService {
public:
    virtual ~BackendService() = default;

    // Starts the service for this game: its id and key (settings) and the game's version text.
    // Called once, before the first event.
    virtual void start(const QString& gameId, const QString& gameKey, const QString& version) = 0;
    // One named event with its properties: texts (booleans arrive as "true" / "false") and whole
    // numbers; an empty map when it has none.
    virtual void logEvent(const QString& name, const QVariantMap& properties) = 0;
    // One error report: what is known of the error, and a message naming where it happened.
    virtual void logError(const QVariantMap& error, const QString& message) = 0;

    // Logs the player in by the key, proven by the social network's access token; `done` hears
    // whether the service took it (from the event loop). Saves wait for a login that succeeded;
    // scores are sent with the token whatever the outcome.
    virtual void login(const QString& key, const QString& accessToken, std::function<void(bool ok)> done) {
        Q_UNUSED(key);
        Q_UNUSED(accessToken);
        if (done)
            done(false);
    }
    // Ends the player's part: nothing more goes out for that player; queued saves wait for the
    // next login.
    virtual void logout() {}
    // Where a saved entity's data is read from, at the moment it is sent.
    virtual void setEntitySource(const QString& entity, std::function<QJsonObject()> source) {
        Q_UNUSED(entity);
        Q_UNUSED(source);
    }
    // Queues a save of the entity: it stays queued on the device until a login has succeeded.
    virtual void saveEntity(const QString& entity) { Q_UNUSED(entity); }
    // Posts a score to a named leaderboard under the player's name.
    virtual void postScore(const QString& leaderboard, qint64 score, const QString& playerName) {
        Q_UNUSED(leaderboard);
        Q_UNUSED(score);
        Q_UNUSED(playerName);
    }
};

} // namespace kf
