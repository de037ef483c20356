#pragma once

#include "engine/runtime/LocalStore.h"
#include "engine/services/BackendService.h"
#include "engine/services/ServiceSettings.h"

#include <QHash>
#include <QObject>
#include <QSet>

class QNetworkAccessManager;
class QNetworkReply;

namespace kf {

// The game-backend service over HTTP: kestrel-server's backend API (kf::proto::BackendApi, under
// the base URL of the settings). Every request names the game and carries its key; the player's
// requests carry the access token of the social login.
//
// Events and error reports go at once, with the player's token once a login has been asked for.
// The login is asked for with the key and the token; once the service has taken it, queued saves
// go. A save is queued by entity name: the queue (which entities are due) is kept in the local
// store STORE_NAME, so a save made before the login, or before the game was closed, goes after
// the next login that succeeds; a guest, who never logs in, keeps them on the device. The data of
// a save is read from the entity's source when it is sent. A save that fails stays queued and goes
// with the next save or login. Scores go with the token whatever the login's outcome.
class HttpBackendService final : public QObject, public BackendService {
    Q_OBJECT
public:
    static inline const QString STORE_NAME = QStringLiteral("kestrelBackend");
    static inline const QString QUEUE_KEY = QStringLiteral("queuedSaves");
    static constexpr int REQUEST_TIMEOUT_MS = 15000;

    explicit HttpBackendService(const BackendSettings& settings, QObject* parent = nullptr);
    ~HttpBackendService() override;

    void start(const QString& gameId, const QString& gameKey, const QString& version) override;
    void logEvent(const QString& name, const QVariantMap& properties) override;
    void logError(const QVariantMap& error, const QString& message) override;
    void login(const QString& key, const QString& accessToken, std::function<void(bool ok)> done) override;
    void logout() override;
    void setEntitySource(const QString& entity, std::function<QJsonObject()> source) override;
    void saveEntity(const QString& entity) override;
    void postScore(const QString& leaderboard, qint64 score, const QString& playerName) override;

    bool isLoggedIn() const { return m_loggedIn; }
    // The entities whose save is queued, in name order.
    QStringList queuedSaves() const;
    // Requests sent and not answered yet.
    int requestsInFlight() const { return m_inFlight; }

private:
    // Sends one request; `done` hears the HTTP status (0 without an answer) unless the player's
    // part changed meanwhile.
    void send(const QByteArray& verb, const QString& path, const QJsonObject& body, bool asPlayer,
              std::function<void(int status)> done = {});
    void sendQueued();
    void storeQueue();

    BackendSettings m_settings;
    QString m_version;
    bool m_started = false;
    LocalStore m_store;
    QNetworkAccessManager* m_net = nullptr;
    QString m_token;
    bool m_loggedIn = false;
    int m_session = 0; // grows with every login and logout
    QSet<QString> m_queued;
    QHash<QString, int> m_saveSerial; // a queued save newer than the one in flight stays queued
    QHash<QString, std::function<QJsonObject()>> m_sources;
    int m_inFlight = 0;
};

} // namespace kf
