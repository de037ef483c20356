/*
 * Runs a browser login by the authorization-code flow, keeps the resulting token in a local store,
 * and uses it for profile, friends and app requests. login() creates a flow and a loopback reply
 * handler that live until endLogin(); a granted flow passes its token to keep(), and forget()
 * drops it. Both raise m_session, which each request and queued signal captures, so results that
 * belong to an earlier login state are discarded. The data requests share send() and answer(),
 * which reduce a reply to a JSON object or nothing. initialise() restores a login kept from an
 * earlier run.
 */
#include "engine/services/OAuth2SocialProvider.h"

#include "engine/runtime/LinkOpener.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QTimer>

#include <limits>

namespace kf {

namespace {

void trace(const QString& message) {
    qInfo().noquote() << "[OAuth2SocialProvider]" << message;
}

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// RFC 7636: a verifier of 64 characters from 48 random bytes, its S256 challenge.
QByteArray makeVerifier() {
    QByteArray raw(48, Qt::Uninitialized);
    // Twelve 32-bit values fill exactly the 48 bytes above; the two numbers have to change
    // together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 12);
    return raw.toBase64(kB64);
}

// The body of the page the browser shows back at the game (the reply handler puts it in its own
// page, titled with the application's name).
const char* const kBackPage =
    "<h1>You are signed in.</h1><p>You can close this page and go back to the game.</p>";

} // namespace

OAuth2SocialProvider::OAuth2SocialProvider(const SocialSettings& settings, QObject* parent)
    : SocialProvider(parent), m_settings(settings), m_store(STORE_NAME),
      m_net(new QNetworkAccessManager(this)), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    m_net->setTransferTimeout(REQUEST_TIMEOUT_MS);
    // This signal covers every request made through m_net, including the token request that the
    // flow sends by itself, which is how onReplyFinished() gets to see it.
    connect(m_net, &QNetworkAccessManager::finished, this, &OAuth2SocialProvider::onReplyFinished);
    m_token = m_store.value(TOKEN_KEY).toString();
    m_expiresAt = qint64(m_store.value(EXPIRES_KEY).toDouble());
}

OAuth2SocialProvider::~OAuth2SocialProvider() {
    endLogin();
}

bool OAuth2SocialProvider::isLoginInProgress() const {
    return !m_flow.isNull();
}

bool OAuth2SocialProvider::isAuthenticated() const {
    // An expiry of 0 means that the provider gave none, so the token counts until it is refused.
    // Otherwise the end is exclusive: with m_expiresAt at 5000, a clock of 4999 passes and 5000
    // does not.
    return !m_token.isEmpty() && (m_expiresAt == 0 || m_clock() < m_expiresAt);
}

void OAuth2SocialProvider::later(std::function<void()> f) {
    // A zero timer runs f from the event loop, after the calling method has returned, so callers
    // do not get a signal inside their own call. With this as context, f is dropped if the
    // provider is destroyed first.
    QTimer::singleShot(0, this, std::move(f));
}

void OAuth2SocialProvider::keep(const QString& token, qint64 expiresAtMs) {
    // Requests still out were sent with the earlier token; raising the session makes send() ignore
    // their replies.
    ++m_session;
    m_token = token;
    m_expiresAt = expiresAtMs;
    m_store.setValue(TOKEN_KEY, token);
    m_store.setValue(EXPIRES_KEY, double(expiresAtMs));
    // The store file now holds the access token, so its permissions are narrowed to reading and
    // writing by the owner once it has been written.
    if (m_store.flush())
        QFile::setPermissions(m_store.filePath(), QFile::ReadOwner | QFile::WriteOwner);
}

void OAuth2SocialProvider::forget() {
    // Raised even when no token was held, so that signals queued under the earlier session are
    // dropped as well.
    ++m_session;
    const bool had = !m_token.isEmpty();
    m_token.clear();
    m_expiresAt = 0;
    m_store.remove(TOKEN_KEY);
    m_store.remove(EXPIRES_KEY);
    if (had)
        m_store.flush();
}

// Judges the kept login by its stored expiry alone and sends nothing to the provider. A token that
// the provider has withdrawn is noticed later, when a request is answered with 401.
void OAuth2SocialProvider::initialise() {
    if (m_token.isEmpty())
        return;
    if (!isAuthenticated()) {
        trace(QStringLiteral("the login kept from the last run has run out"));
        forget();
        return;
    }
    trace(QStringLiteral("a login kept from the last run is restored"));
    // If logout() or a newly granted login comes before the queued call runs, the session differs
    // and this loggedIn() is not emitted.
    const int session = m_session;
    later([this, session] {
        if (session == m_session)
            emit loggedIn();
    });
}

void OAuth2SocialProvider::endLogin() {
    // The flow's own token request refers to the reply handler: both go together, later.
    if (m_handler) {
        // Closing stops the listening at once, while deletion waits for the event loop because
        // endLogin() also runs inside signals of the flow. Clearing the members right away makes
        // isLoginInProgress() false and lets the handlers in login() recognise late signals of a
        // flow that was given up.
        m_handler->close();
        m_handler->deleteLater();
    }
    if (m_flow)
        m_flow->deleteLater();
    m_handler = nullptr;
    m_flow = nullptr;
}

void OAuth2SocialProvider::login(const QString& permissions) {
    // A login still under way is given up first, so at most one flow is current.
    endLogin();
    // Port 0 lets the system pick a free port, and the loopback address keeps the listener
    // reachable from this machine only.
    auto* handler = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, this);
    if (!handler->isListening()) {
        trace(QStringLiteral("login not started: no loopback port to come back to"));
        delete handler;
        return;
    }
    handler->setCallbackText(QString::fromLatin1(kBackPage));
    auto* flow = new QOAuth2AuthorizationCodeFlow(m_net, this);
    flow->setAuthorizationUrl(QUrl(m_settings.authorizeUrl));
    flow->setAccessTokenUrl(QUrl(m_settings.tokenUrl));
    flow->setClientIdentifier(m_settings.applicationId);
    flow->setScope(permissions);
    flow->setReplyHandler(handler);
    const QByteArray verifier = makeVerifier();
    const QByteArray challenge =
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kB64);
    // The browser request carries only the hash, and the token request later carries the verifier
    // it was made from, so the provider can check that both come from the same login. The lambda
    // holds copies because both values must outlive login().
    flow->setModifyParametersFunction(
        [verifier, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
                parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->insert(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
            }
        });
    connect(flow, &QAbstractOAuth::authorizeWithBrowser, this, [](const QUrl& url) {
        if (!LinkOpener::open(url))
            trace(QStringLiteral("the login page could not be opened"));
    });
    connect(flow, &QAbstractOAuth::granted, this, [this, flow] {
        if (flow != m_flow)
            return;
        const QDateTime expiry = flow->expirationAt();
        // The token is read and kept before endLogin() lets the flow go, and the signal comes
        // last, so a listener finds isAuthenticated() up to date and no login in progress. An
        // invalid expiry is stored as 0, meaning none.
        keep(flow->token(), expiry.isValid() ? expiry.toMSecsSinceEpoch() : 0);
        endLogin();
        trace(QStringLiteral("logged in"));
        emit loggedIn();
    });
    connect(flow, &QAbstractOAuth2::error, this, [this, flow](const QString& error) {
        if (flow != m_flow)
            return;
        trace(QStringLiteral("login refused by the provider: %1").arg(error.left(64)));
        endLogin();
    });
    // Set before grant(), because the handlers above compare their flow with m_flow and would
    // ignore signals from one not yet recorded.
    m_flow = flow;
    m_handler = handler;
    trace(QStringLiteral("login started"));
    flow->grant();
}

// Hears the replies of profile, friends and app requests too, hence the test for the token
// address; those replies are dealt with in send().
void OAuth2SocialProvider::onReplyFinished(QNetworkReply* reply) {
    // The flow's token request: a refused code ends the login (the flow itself stays silent).
    if (m_flow && reply->request().url() == QUrl(m_settings.tokenUrl) &&
        reply->error() != QNetworkReply::NoError) {
        trace(QStringLiteral("login failed: the code was not taken (%1)")
                  .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
        endLogin();
    }
}

void OAuth2SocialProvider::logout() {
    endLogin();
    forget();
    trace(QStringLiteral("logged out"));
    // Read after forget(), which has just raised it. Example: forget() moves the session from 3 to
    // 4, and a login granted before the queued call makes it 5, so loggedOut() is not emitted over
    // the new login.
    const int session = m_session;
    later([this, session] {
        if (session == m_session)
            emit loggedOut();
    });
}

// Callers check isAuthenticated() first, as the token is attached without a test. When the session
// has changed by the time of the reply, handle is not called at all, so that request ends without
// a success or failure signal.
void OAuth2SocialProvider::send(const QString& url, const QByteArray& verb, const QByteArray& body,
                                std::function<void(const std::optional<QJsonObject>&)> handle) {
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", "Bearer " + m_token.toLatin1());
    request.setRawHeader("Accept", "application/json");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = m_net->sendCustomRequest(request, verb, body);
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, session = m_session, handle = std::move(handle)] {
                if (session != m_session) { // an answer for a login that is gone
                    reply->deleteLater();
                    return;
                }
                handle(answer(reply));
            });
}

std::optional<QJsonObject> OAuth2SocialProvider::answer(QNetworkReply* reply) {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 401) {
        trace(QStringLiteral("the login is no longer accepted; forgotten"));
        // Forgetting raises the session, which silences the other requests still out with this
        // token. The present one has already passed its session test, so its handler still runs
        // and reports the failure.
        forget();
        return std::nullopt;
    }
    // Only 200 counts as success here; another 2xx status such as 204 is treated as a failed
    // request.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        trace(QStringLiteral("a request failed (%1)")
                  .arg(status ? QString::number(status) : reply->errorString()));
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (!doc.isObject()) {
        trace(QStringLiteral("an answer that is no JSON object"));
        return std::nullopt;
    }
    return doc.object();
}

void OAuth2SocialProvider::requestProfile() {
    if (!isAuthenticated() || m_settings.profileUrl.isEmpty()) {
        // Emitted through later() so that the failure arrives after the call has returned, as a
        // reply from the network would.
        later([this] { emit requestFailed(QStringLiteral("profile")); });
        return;
    }
    send(m_settings.profileUrl, "GET", {}, [this](const std::optional<QJsonObject>& o) {
        const QString id = o ? o->value(QStringLiteral("id")).toString() : QString();
        const QString name = o ? cleanName(o->value(QStringLiteral("name")).toString()) : QString();
        // Traced only when an object arrived, because answer() has already traced the other
        // failures.
        if (o && (!isValidId(id) || name.isEmpty()))
            trace(QStringLiteral("a profile without a usable id or name; refused"));
        if (!o || !isValidId(id) || name.isEmpty()) {
            emit requestFailed(QStringLiteral("profile"));
            return;
        }
        emit profileReceived(SocialAccount{id, name});
    });
}

void OAuth2SocialProvider::requestFriends() {
    if (!isAuthenticated() || m_settings.friendsUrl.isEmpty()) {
        later([this] { emit requestFailed(QStringLiteral("friends")); });
        return;
    }
    send(m_settings.friendsUrl, "GET", {}, [this](const std::optional<QJsonObject>& o) {
        // A missing or non-array "data" is a failure, while an empty array is a success with an
        // empty list.
        if (!o || !o->value(QStringLiteral("data")).isArray()) {
            emit requestFailed(QStringLiteral("friends"));
            return;
        }
        QList<SocialAccount> friends;
        int dropped = 0;
        for (const QJsonValue& v : o->value(QStringLiteral("data")).toArray()) {
            const QString id = v.toObject().value(QStringLiteral("id")).toString();
            const QString name = cleanName(v.toObject().value(QStringLiteral("name")).toString());
            // Records past MAX_FRIENDS are counted as dropped but do not fail the request: with
            // three usable records more than the limit, the first MAX_FRIENDS are delivered and
            // the trace says 3.
            if (!isValidId(id) || name.isEmpty() || friends.size() >= MAX_FRIENDS)
                ++dropped;
            else
                friends.append({id, name});
        }
        if (dropped)
            trace(QStringLiteral("%1 friend records left out (no usable id or name, or too many)")
                      .arg(dropped));
        emit friendsReceived(friends);
    });
}

void OAuth2SocialProvider::sendAppRequest(const QStringList& to, const QString& title,
                                          const QString& message) {
    // Unusable ids and repeats are left out and the first order is kept, so a, b, a becomes a, b.
    // If nothing remains, no request is sent and the call reports a failure.
    QStringList ids;
    for (const QString& id : to)
        if (isValidId(id) && !ids.contains(id))
            ids << id;
    if (!isAuthenticated() || m_settings.appRequestsUrl.isEmpty() || ids.isEmpty()) {
        later([this] { emit appRequestFailed(); });
        return;
    }
    const QByteArray body =
        QJsonDocument(
            QJsonObject{{"to", QJsonArray::fromStringList(ids)}, {"title", title}, {"message", message}})
            .toJson(QJsonDocument::Compact);
    send(m_settings.appRequestsUrl, "POST", body, [this](const std::optional<QJsonObject>& o) {
        // The ids named in the answer are reported, not the ones asked for, so the list can be
        // shorter. With no object or no usable id it stays empty, and that counts as a failure.
        QStringList invited;
        if (o)
            for (const QJsonValue& v : o->value(QStringLiteral("to")).toArray())
                if (isValidId(v.toString()))
                    invited << v.toString();
        if (invited.isEmpty()) {
            emit appRequestFailed();
            return;
        }
        emit appRequestFinished(invited);
    });
}

} // namespace kf
