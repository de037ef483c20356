/*
 * Lets a player send app requests to friends and list those received. Both handlers first turn the
 * request's token into an account id, which is then the sender or the receiver, so the body cannot
 * name another one. Sending checks the whole body and every recipient before its single call to
 * the store, so a refusal leaves nothing behind.
 */
#include "server/http/AppRequestRoutes.h"

#include "server/ServerLog.h"
#include "server/auth/SocialId.h"
#include "server/db/AccountStore.h"
#include "server/db/AppRequestStore.h"
#include "server/http/HttpFront.h"
#include "server/http/IdentityProvider.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// The reason goes to the log alone; the client gets the same invalid_request for each of them.
QHttpServerResponse refused(const char* why) {
    qCInfo(lcServer) << "[AppRequestRoutes] refused an app request:" << why;
    return HttpFront::jsonError("invalid_request", 400);
}

} // namespace

AppRequestRoutes::AppRequestRoutes(AccountStore& accounts, AppRequestStore& requests,
                                   const IdentityProvider& identity, std::function<qint64()> clockMs)
    : m_accounts(accounts), m_requests(requests), m_identity(identity), m_clock(std::move(clockMs)) {}

void AppRequestRoutes::registerRoutes(QHttpServer& server) {
    // The two routes share a path and differ by method. The handlers capture this, so the object
    // must live as long as the server may call them.
    server.route("/me/apprequests", QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest& r) { return send(r); });
    server.route("/me/apprequests", QHttpServerRequest::Method::Get,
                 [this](const QHttpServerRequest& r) { return received(r); });
}

QHttpServerResponse AppRequestRoutes::send(const QHttpServerRequest& request) {
    const std::optional<QString> from = m_identity.authenticate(request);
    if (!from)
        return HttpFront::invalidToken();
    // The size is checked before parsing, which bounds the work spent on a body; exactly 16384
    // bytes still pass.
    if (request.body().size() > 16 * 1024)
        return HttpFront::jsonError("payload_too_large", 413);
    const QJsonDocument doc = QJsonDocument::fromJson(request.body());
    if (!doc.isObject())
        return refused("the body is no JSON object");
    const QJsonObject body = doc.object();
    // A missing title or message, or one that is no text, reads as empty and is accepted. Only the
    // recipients are required.
    const QJsonValue to = body.value(QStringLiteral("to"));
    const QString title = body.value(QStringLiteral("title")).toString();
    const QString message = body.value(QStringLiteral("message")).toString();
    if (!to.isArray() || to.toArray().isEmpty() || to.toArray().size() > MAX_RECIPIENTS)
        return refused("no recipients, or too many");
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, uses
    // two of the 64.
    if (title.size() > MAX_TITLE || message.size() > MAX_MESSAGE)
        return refused("a title or message too long");

    QVector<AccountStore::Account> friends;
    if (!m_accounts.friends(*from, &friends))
        return HttpFront::jsonError("server_error", 500);
    QSet<QString> friendIds;
    for (const AccountStore::Account& f : std::as_const(friends))
        friendIds.insert(f.socialId);
    QStringList recipients;
    // One bad entry refuses the request as a whole. A repeated id is refused rather than skipped,
    // so the answer lists exactly the ids that were asked for.
    for (const QJsonValue& v : to.toArray()) {
        const QString id = v.toString();
        if (!SocialId::isValid(id) || recipients.contains(id))
            return refused("a malformed or repeated recipient");
        if (!friendIds.contains(id))
            return refused("a recipient who is no friend");
        recipients << id;
    }
    if (!m_requests.add(*from, recipients, title, message, m_clock()))
        return HttpFront::jsonError("server_error", 500);
    qCInfo(lcServer) << "[AppRequestRoutes]" << *from << "invited" << recipients.size() << "friends";
    return HttpFront::json(QJsonObject{{"to", QJsonArray::fromStringList(recipients)}});
}

QHttpServerResponse AppRequestRoutes::received(const QHttpServerRequest& request) const {
    const std::optional<QString> id = m_identity.authenticate(request);
    if (!id)
        return HttpFront::invalidToken();
    QVector<AppRequestStore::Request> list;
    if (!m_requests.received(*id, MAX_LISTED, &list))
        return HttpFront::jsonError("server_error", 500);
    QJsonArray data;
    // The id is sent as text because many JSON readers hold numbers as doubles, which are exact
    // only up to 2^53. A time in milliseconds stays far below that and can go as a number.
    for (const AppRequestStore::Request& r : std::as_const(list))
        data.append(QJsonObject{{"id", QString::number(r.id)},
                                {"from", QJsonObject{{"id", r.fromId}, {"name", r.fromName}}},
                                {"title", r.title},
                                {"message", r.message},
                                {"created_time", double(r.createdAtMs)}});
    return HttpFront::json(QJsonObject{{"data", data}});
}
