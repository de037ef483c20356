#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class BackendStore;
class IdentityProvider;
class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
struct ServerSettings;

// The game-backend service on the HTTP port, under /backend (kf::proto::BackendApi):
//   POST /backend/login                          the player's backend login (bearer token and key)
//   PUT  /backend/entities/playerdata            the player's saved profile, whole
//   POST /backend/leaderboards/<board>/scores    a score on one of the thirteen named boards
//   POST /backend/events                         an analytics event
//   POST /backend/errors                         an error report
// Every request names the game and its key (headers); player requests carry the player's access
// token of the identity provider and act for its social id alone. Bodies are JSON objects of at
// most BackendApi::MaxBodyBytes; every field is checked and a request with a bad one is refused
// whole. With no game key set, every backend route answers 404.
class BackendRoutes {
public:
    static inline const QString BASE = QStringLiteral("/backend");

    BackendRoutes(BackendStore& store, const IdentityProvider& identity, const ServerSettings& settings,
                  std::function<qint64()> clockMs);

    void registerRoutes(QHttpServer& server);

private:
    // The request's game, or an answer refusing it.
    std::optional<QHttpServerResponse> refuseGame(const QHttpServerRequest& request) const;
    // The game checked, then the body read as a JSON object; or an answer refusing the request.
    std::optional<QHttpServerResponse> refuse(const QHttpServerRequest& request, QJsonObject* out) const;

    QHttpServerResponse login(const QHttpServerRequest& request) const;
    QHttpServerResponse saveEntity(const QString& entity, const QHttpServerRequest& request) const;
    QHttpServerResponse postScore(const QString& board, const QHttpServerRequest& request) const;
    QHttpServerResponse logEvent(const QHttpServerRequest& request) const;
    QHttpServerResponse logError(const QHttpServerRequest& request) const;

    BackendStore& m_store;
    const IdentityProvider& m_identity;
    QString m_gameId;
    QByteArray m_gameKey;
    std::function<qint64()> m_clock;
};
