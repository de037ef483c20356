#pragma once

#include <QString>
#include <QVariantMap>

namespace kf {

// The door to the hosted game-backend service, as far as analytics uses it: the start of the
// service for this game, named events and error reports. Every call is sent and forgotten: it
// returns at once, never blocks the frame, reads nothing back and is not retried; a failure is at
// most a trace line. Implementations never write the game key to a trace line.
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
};

} // namespace kf
