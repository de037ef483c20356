/*
 * Keeps what the game asked of the backend in lists that a test reads afterwards, in the order of
 * the calls. Nothing is sent anywhere. Two calls do more than record: a login runs its callback,
 * and saving an entity runs the source registered for it and keeps the JSON it returns.
 */
#pragma once

#include "engine/services/BackendService.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace kf {

// A backend door that only records the calls (tests). A login answers as `loginSucceeds` says,
// at once.
class RecordingBackendService final : public BackendService {
public:
    struct Start {
        QString gameId;
        QString gameKey;
        QString version;
    };
    struct Call {
        QString name; // the event's name; empty for an error report
        QVariantMap properties;
        QVariantMap error;
        QString message;
    };
    struct Login {
        QString key;
        QString accessToken;
    };
    struct Score {
        QString leaderboard;
        qint64 score = 0;
        QString playerName;
        bool operator==(const Score&) const = default;
    };

    void start(const QString& gameId, const QString& gameKey, const QString& version) override {
        starts.append({gameId, gameKey, version});
    }
    void logEvent(const QString& name, const QVariantMap& properties) override {
        calls.append({name, properties, {}, {}});
    }
    // Errors share the list with events and leave the name empty, so the order between the two
    // kinds is kept.
    void logError(const QVariantMap& error, const QString& message) override {
        calls.append({{}, {}, error, message});
    }
    void login(const QString& key, const QString& accessToken, std::function<void(bool)> done) override {
        logins.append({key, accessToken});
        // The callback runs before login() returns, with the attempt already recorded; an empty
        // callback is allowed.
        if (done)
            done(loginSucceeds);
    }
    void logout() override { ++logouts; }
    void setEntitySource(const QString& entity, std::function<QJsonObject()> source) override {
        sources.insert(entity, std::move(source));
    }
    void saveEntity(const QString& entity) override {
        saves.append(entity);
        // Without a source the lookup gives an empty function and no data is added. Saving "a"
        // without a source and then "b" with one leaves two saves but one savedData entry, so the
        // indexes need not match.
        if (const auto source = sources.value(entity))
            savedData.append(source());
    }
    void postScore(const QString& leaderboard, qint64 score, const QString& playerName) override {
        scores.append({leaderboard, score, playerName});
    }

    bool loginSucceeds = true;
    QList<Start> starts;
    QList<Call> calls;
    QList<Login> logins;
    int logouts = 0;
    QHash<QString, std::function<QJsonObject()>> sources;
    QStringList saves;
    QList<QJsonObject> savedData;
    QList<Score> scores;
};

} // namespace kf
