#pragma once

#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>

class AccessTokens;
class AccountStore;
class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
struct ServerSettings;

// The stand-in social network: an OAuth 2.0 provider (RFC 6749 authorization code grant, PKCE of
// RFC 7636 accepted) over the accounts of the database, with each account's profile, friends and
// public picture. Routes:
//   GET  /oauth/authorize   the login page for an authorization request
//   POST /oauth/authorize   the login form: on success a redirect with the code
//   POST /oauth/token       code for access token
//   GET  /me, /me/friends   the token's account and its friends (Authorization: Bearer)
//   GET  /<id>/picture      an account's profile picture (public)
class IdentityProvider {
public:
    // Authorization codes live this long and are used once.
    static constexpr int CODE_SECONDS = 60;

    IdentityProvider(AccountStore& accounts, const AccessTokens& tokens, const ServerSettings& settings,
                     std::function<qint64()> clockMs);

    void registerRoutes(QHttpServer& server);

    // The social id of a request's bearer token, or none (for other routes of this port).
    std::optional<QString> authenticate(const QHttpServerRequest& request) const;
    // Whether a redirect URI is registered: equal to one, or a loopback http URI equal to one
    // except for its port (RFC 8252, 7.3).
    bool isRegisteredRedirect(const QString& uri) const;

private:
    struct Authorization {
        QString clientId, redirectUri, state, challenge, method;
    };
    QHttpServerResponse authorizePage(const QUrlQuery& params, const QString& error) const;
    QHttpServerResponse login(const QHttpServerRequest& request);
    QHttpServerResponse token(const QHttpServerRequest& request);
    QHttpServerResponse me(const QHttpServerRequest& request) const;
    QHttpServerResponse friends(const QHttpServerRequest& request) const;
    QHttpServerResponse picture(const QString& id) const;
    // Checks an authorization request; on a fault that may be told to the client, `redirect`
    // holds the redirect with the error; on one that may not, `page` holds the error text.
    bool readAuthorization(const QUrlQuery& params, Authorization* out, QString* page,
                           QString* redirect) const;

    AccountStore& m_accounts;
    const AccessTokens& m_tokens;
    QString m_clientId;
    QStringList m_redirects;
    std::function<qint64()> m_clock;
};
