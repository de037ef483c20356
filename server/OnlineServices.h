#pragma once

#include "server/ServerSettings.h"

#include <QObject>

#include <functional>
#include <memory>

class AccessTokens;
class AccountStore;
class AppRequestRoutes;
class AppRequestStore;
class BackendRoutes;
class BackendStore;
class Database;
class DatabaseCommands;
class GameStore;
class HttpFront;
class IdentityProvider;
class Zone;

// What kestrel-server keeps and proves beyond the zone: the database (SQLite in the data folder or
// PostgreSQL by URL), the access tokens and their secret, the HTTP port with the identity
// provider, and the zone extension's database commands. Later services add their routes to
// http().server().
class OnlineServices : public QObject {
    Q_OBJECT
public:
    // `clockMs`: wall-clock milliseconds since 1970 (token expiry, timestamps); the system clock
    // when empty.
    explicit OnlineServices(const ServerSettings& settings, std::function<qint64()> clockMs = {},
                            QObject* parent = nullptr);
    ~OnlineServices() override;

    // The data folder (made owner-only), the database with its schema, the token secret.
    bool open(QString* error);
    // The zone's "dbq" requests go to the database commands from now on, and the zone says who
    // each user is in "uo".
    void attach(Zone& zone);
    // Starts the HTTP port with the identity provider's routes, its app requests and the
    // game-backend API.
    bool listenHttp(QString* error);
    quint16 httpPort() const;

    // The data folder of these settings: dataDir, or the user's data folder for kestrel-server.
    static QString dataDirOf(const ServerSettings& settings);

    Database& database() { return *m_db; }
    GameStore& store() { return *m_store; }
    AccountStore& accounts() { return *m_accounts; }
    const AccessTokens& tokens() const { return *m_tokens; }
    HttpFront& http() { return *m_http; }
    IdentityProvider& identity() { return *m_identity; }
    // The game-backend service's data and the identity provider's app requests.
    BackendStore& backend() { return *m_backend; }
    AppRequestStore& appRequests() { return *m_appRequests; }
    DatabaseCommands* commands() { return m_commands.get(); }
    qint64 now() const { return m_clock(); }

private:
    ServerSettings m_settings;
    std::function<qint64()> m_clock;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<GameStore> m_store;
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<AccessTokens> m_tokens;
    std::unique_ptr<IdentityProvider> m_identity;
    std::unique_ptr<BackendStore> m_backend;
    std::unique_ptr<AppRequestStore> m_appRequests;
    std::unique_ptr<BackendRoutes> m_backendRoutes;
    std::unique_ptr<AppRequestRoutes> m_appRequestRoutes;
    std::unique_ptr<DatabaseCommands> m_commands;
    HttpFront* m_http = nullptr;
    Zone* m_zone = nullptr; // made before these services and outliving them
};
