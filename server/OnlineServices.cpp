/*
 * Builds and wires the database stores, token signing, HTTP routes and the zone's database
 * commands. The constructor makes the stores on a database that is not yet open; open() then opens
 * it and creates the tokens, identity provider and routes. attach() and listenHttp() dereference
 * what open() made, so they may be called only after it has returned true.
 */
#include "server/OnlineServices.h"

#include "server/ServerLog.h"
#include "server/Zone.h"
#include "server/auth/AccessTokens.h"
#include "server/auth/SigningSecret.h"
#include "server/db/AccountStore.h"
#include "server/db/AppRequestStore.h"
#include "server/db/BackendStore.h"
#include "server/db/Database.h"
#include "server/db/DatabaseCommands.h"
#include "server/db/GameStore.h"
#include "server/http/AppRequestRoutes.h"
#include "server/http/BackendRoutes.h"
#include "server/http/HttpFront.h"
#include "server/http/IdentityProvider.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>

namespace {
std::atomic<int> s_connections{0};
}

OnlineServices::OnlineServices(const ServerSettings& settings, std::function<qint64()> clockMs,
                               QObject* parent)
    : QObject(parent), m_settings(settings), m_clock(std::move(clockMs)) {
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The counter gives each instance in the process its own name, kestrel-1, then kestrel-2, and
    // being atomic it does so across threads too.
    m_db = std::make_unique<Database>(QStringLiteral("kestrel-%1").arg(++s_connections));
    m_store = std::make_unique<GameStore>(*m_db);
    m_accounts = std::make_unique<AccountStore>(*m_db);
    m_backend = std::make_unique<BackendStore>(*m_db);
    m_appRequests = std::make_unique<AppRequestStore>(*m_db);
    m_http = new HttpFront(this);
}

OnlineServices::~OnlineServices() {
    // The zone was handed a plain pointer to m_commands, which dies with this object, so it is
    // cleared first. Without attach() there is no zone to tell.
    if (m_zone)
        m_zone->setDatabaseHandler(nullptr);
}

QString OnlineServices::dataDirOf(const ServerSettings& settings) {
    if (!settings.dataDir.isEmpty())
        return QDir(settings.dataDir).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kestrel-server");
}

bool OnlineServices::open(QString* error) {
    const QString dir = dataDirOf(m_settings);
    // Has to be asked before mkpath(), which also succeeds for a folder already there. Only a
    // newly made folder gets owner-only permissions; an existing one keeps its own.
    const bool existed = QFileInfo::exists(dir);
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(dir);
        return false;
    }
    if (!existed)
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto target = Database::parseUrl(m_settings.database, dir, error);
    if (!target)
        return false;
    target->durableCommits = m_settings.durableCommits;
    if (!m_db->open(*target, error))
        return false;
    qCInfo(lcServer) << "[OnlineServices] database" << target->display << "at schema version"
                     << m_db->schemaVersion();
    const auto secret = SigningSecret::load(m_settings.tokenSecret, dir, error);
    if (!secret)
        return false;
    // Built in order of dependence: the identity provider takes the tokens, and both route sets
    // take the identity provider. After an earlier failure these pointers are still null, so their
    // accessors must not be used.
    m_tokens =
        std::make_unique<AccessTokens>(*secret, m_settings.oauthClientId, m_settings.tokenLifetimeSeconds);
    m_identity = std::make_unique<IdentityProvider>(*m_accounts, *m_tokens, m_settings, m_clock);
    m_backendRoutes = std::make_unique<BackendRoutes>(*m_backend, *m_identity, m_settings, m_clock);
    m_appRequestRoutes =
        std::make_unique<AppRequestRoutes>(*m_accounts, *m_appRequests, *m_identity, m_clock);
    return true;
}

void OnlineServices::attach(Zone& zone) {
    m_commands = std::make_unique<DatabaseCommands>(*m_store, *m_tokens, zone, m_clock);
    // Ownership stays here; the zone gets only the raw pointer, which the destructor takes back.
    zone.setDatabaseHandler(m_commands.get());
    zone.enforceIdentity();
    m_zone = &zone;
}

bool OnlineServices::listenHttp(QString* error) {
    // Routes are registered before the port opens, so the first request already finds them.
    m_identity->registerRoutes(m_http->server());
    m_appRequestRoutes->registerRoutes(m_http->server());
    m_backendRoutes->registerRoutes(m_http->server());
    return m_http->listen(m_settings.httpAddress, m_settings.httpPort, error);
}

quint16 OnlineServices::httpPort() const {
    return m_http->port();
}
