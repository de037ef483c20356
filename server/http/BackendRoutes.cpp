/*
 * Serves the game's backend calls: login, saving an entity, posting scores, and logging events and
 * errors. Each handler first passes refuse(), which checks the game's id and key, the body size
 * and the JSON. Login, entities and scores then need a player's token, and the player's id is
 * taken from it; events and errors are accepted without one. What passes the checks goes to the
 * store with the time of m_clock, except a login, which stores nothing.
 */
#include "server/http/BackendRoutes.h"

#include "protocol/BackendApi.h"
#include "server/ServerLog.h"
#include "server/ServerSettings.h"
#include "server/auth/AccessTokens.h"
#include "server/db/BackendStore.h"
#include "server/http/HttpFront.h"
#include "server/http/IdentityProvider.h"

#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

using Api = kf::proto::BackendApi;
using Status = QHttpServerResponder::StatusCode;

namespace {

// The ranges are spelled out to admit ASCII only; QChar::isLetterOrNumber() would also let through
// letters such as é.
bool isEventName(const QString& name) {
    if (name.isEmpty() || name.size() > Api::MaxNameLength)
        return false;
    for (QChar c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

// A flat object of texts, finite numbers and booleans, small enough to keep.
bool isFlatObject(const QJsonObject& o) {
    if (o.size() > Api::MaxProperties)
        return false;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key().isEmpty() || it.key().size() > Api::MaxNameLength)
            return false;
        const QJsonValue v = it.value();
        // A text is judged by its length alone, anything else by its type. Null, arrays and nested
        // objects fail both tests, which is what keeps the object flat.
        if (v.isString() ? v.toString().size() > Api::MaxTextLength
                         : !(v.isBool() || (v.isDouble() && std::isfinite(v.toDouble()))))
            return false;
    }
    return true;
}

QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Answers a successful write with status 204, which carries no body.
QHttpServerResponse noContent() {
    QHttpServerResponse r(Status::NoContent);
    r.addHeader("Cache-Control", "no-store");
    return r;
}

QHttpServerResponse refused(const char* why) {
    qCInfo(lcServer) << "[BackendRoutes] refused a request:" << why;
    return HttpFront::jsonError("invalid_request", 400);
}

} // namespace

// The key is turned into UTF-8 once here, because refuseGame compares it with the raw bytes of the
// header.
BackendRoutes::BackendRoutes(BackendStore& store, const IdentityProvider& identity,
                             const ServerSettings& settings, std::function<qint64()> clockMs)
    : m_store(store), m_identity(identity), m_gameId(settings.backendGameId),
      m_gameKey(settings.backendGameKey.toUtf8()), m_clock(std::move(clockMs)) {}

// The "<arg>" part of a path reaches the handler as its first parameter, ahead of the request. The
// handlers capture this, so the object must outlive the server's use of them.
void BackendRoutes::registerRoutes(QHttpServer& server) {
    const QString base = BASE;
    server.route(base + Api::LoginPath, QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest& r) { return login(r); });
    server.route(
        base + Api::EntitiesPath + QStringLiteral("/<arg>"), QHttpServerRequest::Method::Put,
        [this](const QString& entity, const QHttpServerRequest& r) { return saveEntity(entity, r); });
    server.route(base + Api::LeaderboardsPath + QStringLiteral("/<arg>") + Api::ScoresSuffix,
                 QHttpServerRequest::Method::Post,
                 [this](const QString& board, const QHttpServerRequest& r) { return postScore(board, r); });
    server.route(base + Api::EventsPath, QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest& r) { return logEvent(r); });
    server.route(base + Api::ErrorsPath, QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest& r) { return logError(r); });
}

// Returns the answer to send when the game is refused, or nothing when the call may go on.
std::optional<QHttpServerResponse> BackendRoutes::refuseGame(const QHttpServerRequest& request) const {
    // Without a configured key the whole backend is switched off and each route answers 404. This
    // test must come first, or an empty key header would match the empty setting.
    if (m_gameKey.isEmpty())
        return QHttpServerResponse("text/plain", QByteArray("not found\n"), Status::NotFound);
    const bool known = QString::fromUtf8(request.value(Api::GameIdHeader)) == m_gameId &&
                       AccessTokens::sameBytes(request.value(Api::GameKeyHeader), m_gameKey);
    if (known)
        return std::nullopt;
    qCInfo(lcServer) << "[BackendRoutes] refused a request: unknown game or key";
    return HttpFront::jsonError("invalid_client", 401);
}

// The checks run from cheap to costly: headers, then size, then parsing. The object is filled only
// when nothing is returned, so a caller must not read it after a refusal. An empty body is refused
// too, since it does not parse as JSON.
std::optional<QHttpServerResponse> BackendRoutes::refuse(const QHttpServerRequest& request,
                                                         QJsonObject* out) const {
    if (auto refusal = refuseGame(request))
        return refusal;
    const QByteArray body = request.body();
    if (body.size() > Api::MaxBodyBytes)
        return HttpFront::jsonError("payload_too_large", 413);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return refused("the body is no JSON object");
    *out = doc.object();
    return std::nullopt;
}

QHttpServerResponse BackendRoutes::login(const QHttpServerRequest& request) const {
    QJsonObject body;
    // The response type can only be moved, not copied, hence the move out of the optional.
    if (auto refusal = refuse(request, &body))
        return std::move(*refusal);
    const std::optional<QString> id = m_identity.authenticate(request);
    if (!id)
        return HttpFront::invalidToken();
    // The body names the player as well, and must agree with the token. A bad token gives 401, a
    // good one with another player's id, or with no key at all, gives 403.
    if (body.value(QStringLiteral("key")).toString() != *id) {
        qCInfo(lcServer) << "[BackendRoutes] refused a login: the key is not the token's player";
        return HttpFront::jsonError("invalid_grant", 403);
    }
    return HttpFront::json(QJsonObject{{"playerId", *id}});
}

QHttpServerResponse BackendRoutes::saveEntity(const QString& entity,
                                              const QHttpServerRequest& request) const {
    QJsonObject body;
    if (auto refusal = refuse(request, &body))
        return std::move(*refusal);
    // An unknown entity is answered before the token is looked at, so it gives 404 even without a
    // login.
    if (entity != Api::PlayerEntity)
        return QHttpServerResponse("text/plain", QByteArray("no such entity\n"), Status::NotFound);
    const std::optional<QString> id = m_identity.authenticate(request);
    if (!id)
        return HttpFront::invalidToken();
    // The object is stored as it came, rewritten as compact JSON. Unlike event properties it may
    // be nested, so MaxBodyBytes is its only limit here.
    if (!m_store.saveEntity(*id, entity, compact(body), m_clock()))
        return HttpFront::jsonError("server_error", 500);
    return noContent();
}

QHttpServerResponse BackendRoutes::postScore(const QString& board, const QHttpServerRequest& request) const {
    QJsonObject body;
    if (auto refusal = refuse(request, &body))
        return std::move(*refusal);
    if (!Api::leaderboards().contains(board))
        return QHttpServerResponse("text/plain", QByteArray("no such leaderboard\n"), Status::NotFound);
    const std::optional<QString> id = m_identity.authenticate(request);
    if (!id)
        return HttpFront::invalidToken();
    const QJsonValue score = body.value(QStringLiteral("score"));
    // A score sent as the text "12" fails isDouble(). 12.5 fails because floor gives 12, and
    // 2147483648 is above the range; 12.0 passes as 12. After these tests the cast to qint64 below
    // is exact.
    const double value = score.toDouble(-1);
    if (!score.isDouble() || value < 0 || value > 2147483647.0 || value != std::floor(value))
        return refused("a score that is not a whole number from 0 to 2^31 - 1");
    const QString name = body.value(QStringLiteral("playerName")).toString();
    // Trimming serves only to catch names made of blanks; the name is saved with its spaces and
    // its length is measured with them.
    if (name.trimmed().isEmpty() || name.size() > Api::MaxPlayerNameLength)
        return refused("a player name that is empty or too long");
    if (!m_store.saveScore(board, *id, name, qint64(value), m_clock()))
        return HttpFront::jsonError("server_error", 500);
    return noContent();
}

QHttpServerResponse BackendRoutes::logEvent(const QHttpServerRequest& request) const {
    QJsonObject body;
    if (auto refusal = refuse(request, &body))
        return std::move(*refusal);
    const QString name = body.value(QStringLiteral("name")).toString();
    const QJsonValue properties = body.value(QStringLiteral("properties"));
    if (!isEventName(name))
        return refused("an event name that is empty, too long or not letters, digits and _");
    // Properties may be left out, and are then stored as an empty object, because toObject() of an
    // undefined value is empty. An explicit null is not undefined and is refused.
    if (!(properties.isUndefined() || (properties.isObject() && isFlatObject(properties.toObject()))))
        return refused("event properties that are not a small flat object");
    // A player's token names the player; a missing or bad one leaves the event anonymous.
    const QString player = m_identity.authenticate(request).value_or(QString());
    if (!m_store.addEvent(m_gameId, player, name, compact(properties.toObject()), m_clock()))
        return HttpFront::jsonError("server_error", 500);
    return noContent();
}

// Both fields are optional, so a body of {} is accepted and stored as an empty object with an
// empty message.
QHttpServerResponse BackendRoutes::logError(const QHttpServerRequest& request) const {
    QJsonObject body;
    if (auto refusal = refuse(request, &body))
        return std::move(*refusal);
    const QJsonValue error = body.value(QStringLiteral("error"));
    const QJsonValue message = body.value(QStringLiteral("message"));
    if (!(error.isUndefined() || (error.isObject() && isFlatObject(error.toObject()))))
        return refused("an error that is not a small flat object");
    // The type is tested before the length because toString() turns a number or null into an empty
    // text, which would pass as short enough.
    if (!(message.isUndefined() || (message.isString() && message.toString().size() <= Api::MaxTextLength)))
        return refused("a message that is no text or too long");
    // As with events, a missing or bad token does not refuse the report; it is stored with an
    // empty player.
    const QString player = m_identity.authenticate(request).value_or(QString());
    if (!m_store.addError(m_gameId, player, compact(error.toObject()), message.toString(), m_clock()))
        return HttpFront::jsonError("server_error", 500);
    return noContent();
}
