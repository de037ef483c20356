/*
 * Turns each backend call into one HTTP request through send(), which builds the headers from the
 * current settings and token, counts the request in flight and hands the status back. Two counters
 * decide what a reply may still change: m_session, raised by login() and logout(), silences
 * callbacks that belong to an earlier player part, and m_saveSerial shows whether an entity was
 * saved again while its request was out. A save enters the stored queue in saveEntity() and leaves
 * it only on a 2xx reply. sendQueued() runs once a login is taken, or on a save while logged in.
 */
#include "engine/services/HttpBackendService.h"

#include "protocol/BackendApi.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <algorithm>

namespace kf {

using Api = proto::BackendApi;

namespace {
void trace(const QString& message) {
    qInfo().noquote() << "[HttpBackendService]" << message;
}
} // namespace

HttpBackendService::HttpBackendService(const BackendSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_store(STORE_NAME), m_net(new QNetworkAccessManager(this)) {
    m_net->setTransferTimeout(REQUEST_TIMEOUT_MS);
    // Saves queued in an earlier run come back as names alone; entries that are not text, or are
    // empty, are skipped. They have no serial yet, so m_saveSerial.value() gives 0 for them until
    // the next saveEntity().
    for (const QJsonValue& v : m_store.value(QUEUE_KEY).toArray())
        if (v.isString() && !v.toString().isEmpty())
            m_queued.insert(v.toString());
}

HttpBackendService::~HttpBackendService() = default;

void HttpBackendService::start(const QString& gameId, const QString& gameKey, const QString& version) {
    if (!gameId.isEmpty())
        m_settings.gameId = gameId;
    if (!gameKey.isEmpty())
        m_settings.gameKey = gameKey;
    m_version = version;
    m_started = true;
}

void HttpBackendService::send(const QByteArray& verb, const QString& path, const QJsonObject& body,
                              bool asPlayer, std::function<void(int)> done) {
    QNetworkRequest request{QUrl(m_settings.url + path)};
    request.setRawHeader(Api::GameIdHeader, m_settings.gameId.toUtf8());
    request.setRawHeader(Api::GameKeyHeader, m_settings.gameKey.toUtf8());
    if (!m_version.isEmpty())
        request.setRawHeader(Api::GameVersionHeader, m_version.toUtf8());
    if (asPlayer && !m_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token.toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply =
        m_net->sendCustomRequest(request, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
    ++m_inFlight;
    // The session is captured by value at sending time. A login() or logout() before the reply
    // raises m_session, so done is skipped, while the in-flight count and the trace still follow
    // the reply.
    connect(reply, &QNetworkReply::finished, this, [this, reply, path, session = m_session, done] {
        reply->deleteLater();
        --m_inFlight;
        // Without an HTTP answer the attribute is missing and toInt() gives 0, which the range
        // test counts as a failure and the trace replaces with the network error text.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300)
            trace(
                QStringLiteral("%1 not taken (%2)")
                    .arg(path.section(u'/', 1, 1), status ? QString::number(status) : reply->errorString()));
        if (done && session == m_session)
            done(status);
    });
}

void HttpBackendService::logEvent(const QString& name, const QVariantMap& properties) {
    send("POST", Api::EventsPath,
         QJsonObject{{"name", name}, {"properties", QJsonObject::fromVariantMap(properties)}}, true);
}

void HttpBackendService::logError(const QVariantMap& error, const QString& message) {
    send("POST", Api::ErrorsPath,
         QJsonObject{{"error", QJsonObject::fromVariantMap(error)},
                     {"message", message.left(Api::MaxTextLength)}},
         true);
}

void HttpBackendService::login(const QString& key, const QString& accessToken,
                               std::function<void(bool)> done) {
    // Raised before the request goes out, so that replies to requests of the previous session can
    // no longer set m_loggedIn or take names off the queue.
    ++m_session;
    m_loggedIn = false;
    m_token = accessToken;
    if (accessToken.isEmpty()) {
        trace(QStringLiteral("login not asked for: no access token"));
        // Queued so that done runs from the event loop here too, after login() has returned.
        if (done)
            QMetaObject::invokeMethod(
                this, [done] { done(false); }, Qt::QueuedConnection);
        return;
    }
    send("POST", Api::LoginPath, QJsonObject{{"key", key}}, true, [this, done](int status) {
        m_loggedIn = status == 200;
        if (done)
            done(m_loggedIn);
        // Tested again after done, which may itself have called logout() or a new login().
        if (m_loggedIn)
            sendQueued();
    });
}

void HttpBackendService::logout() {
    ++m_session;
    m_loggedIn = false;
    m_token.clear();
}

void HttpBackendService::setEntitySource(const QString& entity, std::function<QJsonObject()> source) {
    m_sources.insert(entity, std::move(source));
}

void HttpBackendService::storeQueue() {
    QStringList names(m_queued.begin(), m_queued.end());
    std::sort(names.begin(), names.end());
    m_store.setValue(QUEUE_KEY, QJsonArray::fromStringList(names));
    m_store.flush();
}

void HttpBackendService::saveEntity(const QString& entity) {
    if (entity.isEmpty())
        return;
    const bool wasQueued = m_queued.contains(entity);
    m_queued.insert(entity);
    // Raised even when the name is already queued, because the data may have changed since the
    // last send. Example: a save goes out with serial 1 and a second save makes it 2; the first
    // reply then finds 2 instead of 1 and leaves the name queued.
    ++m_saveSerial[entity];
    if (!wasQueued)
        storeQueue();
    if (m_loggedIn)
        sendQueued();
}

void HttpBackendService::sendQueued() {
    const QStringList names = queuedSaves();
    for (const QString& entity : names) {
        const auto source = m_sources.value(entity);
        if (!source) {
            trace(QStringLiteral("a queued save of \"%1\" has no source; it waits").arg(entity));
            continue;
        }
        const int serial = m_saveSerial.value(entity);
        send("PUT", Api::EntitiesPath + u'/' + entity, source(), true, [this, entity, serial](int status) {
            // A save queued while this one was on its way stays queued (it has not gone yet).
            if (status >= 200 && status < 300 && m_saveSerial.value(entity) == serial) {
                m_queued.remove(entity);
                storeQueue();
            }
        });
    }
}

QStringList HttpBackendService::queuedSaves() const {
    QStringList names(m_queued.begin(), m_queued.end());
    std::sort(names.begin(), names.end());
    return names;
}

void HttpBackendService::postScore(const QString& leaderboard, qint64 score, const QString& playerName) {
    if (m_token.isEmpty()) {
        trace(QStringLiteral("score not posted: no player login asked for"));
        return;
    }
    send("POST", Api::LeaderboardsPath + u'/' + leaderboard + Api::ScoresSuffix,
         QJsonObject{{"score", double(score)}, {"playerName", playerName.left(Api::MaxPlayerNameLength)}},
         true);
}

} // namespace kf
