#pragma once

#include <QtGlobal>

#include <functional>

class AccountStore;
class AppRequestStore;
class IdentityProvider;
class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;

// The identity provider's app requests, the game's invitations of friends:
//   POST /me/apprequests   {"to": [friend ids], "title", "message"}: one request to each, all of
//                          them friends of the token's account; answers {"to": [the ids]}
//   GET  /me/apprequests   the requests the token's account has received, newest first:
//                          {"data": [{"id", "from": {"id", "name"}, "title", "message",
//                          "created_time"}]}
// Both with "Authorization: Bearer <token>". A request with a recipient that is no friend, a
// repeated or malformed id, too many recipients or too long a text is refused whole.
class AppRequestRoutes {
public:
    static constexpr int MAX_RECIPIENTS = 50;
    static constexpr int MAX_TITLE = 64;
    static constexpr int MAX_MESSAGE = 256;
    static constexpr int MAX_LISTED = 50;

    AppRequestRoutes(AccountStore& accounts, AppRequestStore& requests, const IdentityProvider& identity,
                     std::function<qint64()> clockMs);

    void registerRoutes(QHttpServer& server);

private:
    QHttpServerResponse send(const QHttpServerRequest& request);
    QHttpServerResponse received(const QHttpServerRequest& request) const;

    AccountStore& m_accounts;
    AppRequestStore& m_requests;
    const IdentityProvider& m_identity;
    std::function<qint64()> m_clock;
};
