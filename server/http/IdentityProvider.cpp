/*
 * Runs a browser sign-in that ends in an access token, and answers requests made with that token.
 * An authorization request is checked by readAuthorization() and shown as a login form; the posted
 * form is checked again, and a right password yields a short-lived code sent by redirect. The
 * token route exchanges that code, after matching it with the client, redirect and PKCE verifier
 * it was issued for. The profile and friends routes then go through authenticate(). The steps
 * share no state in this class: what must last between them travels in the form or lies in the
 * account store.
 */
#include "server/http/IdentityProvider.h"

#include "server/ServerLog.h"
#include "server/ServerSettings.h"
#include "server/auth/AccessTokens.h"
#include "server/auth/Passwords.h"
#include "server/auth/SocialId.h"
#include "server/db/AccountStore.h"
#include "server/http/HttpFront.h"
#include "server/http/ProfilePicture.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

using Status = QHttpServerResponder::StatusCode;

namespace {

// The URL-safe alphabet without padding, which RFC 7636 requires for an S256 challenge. 32 bytes
// become 43 characters.
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Gives the value with its percent escapes decoded. A missing field and an empty one both come
// back empty, so callers treat them alike.
QString field(const QUrlQuery& q, const char* key) {
    return q.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

// The store is given this hash and not the code itself. login() and token() must both go through
// here, or a code would not be found again.
QByteArray codeHash(const QString& code) {
    return QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// RFC 7636: 43 to 128 characters of [A-Z] / [a-z] / [0-9] / "-" / "." / "_" / "~".
bool isPkceText(const QString& s) {
    if (s.size() < 43 || s.size() > 128)
        return false;
    for (QChar c : s)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
              c == u'.' || c == u'_' || c == u'~'))
            return false;
    return true;
}

// Compares text and resolves no names. QUrl::host() gives an IPv6 address without its brackets,
// hence "::1".
bool isLoopbackHost(const QString& host) {
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
           host == QLatin1String("::1");
}

QString pathOf(const QUrl& u) {
    const QString p = u.path(QUrl::FullyEncoded);
    return p.isEmpty() ? QStringLiteral("/") : p;
}

// The policy blocks scripts and outside content, but must allow inline styles because the login
// page carries its own style block. The form can still be posted, since form-action does not fall
// back to default-src.
QHttpServerResponse html(const QString& body, Status status) {
    QHttpServerResponse r("text/html; charset=utf-8", body.toUtf8(), status);
    r.addHeader("Cache-Control", "no-store");
    r.addHeader("X-Frame-Options", "DENY");
    r.addHeader("Content-Security-Policy",
                "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
    r.addHeader("Referrer-Policy", "no-referrer");
    return r;
}

// Browsers follow a 302 after a POST with a GET, so the posted password is not sent on to the
// client's address.
QHttpServerResponse redirectTo(const QString& location) {
    QHttpServerResponse r(Status::Found);
    r.addHeader("Location", location.toUtf8());
    r.addHeader("Cache-Control", "no-store");
    return r;
}

QString withQuery(const QString& uri, const QList<std::pair<const char*, QString>>& items) {
    QString out = uri;
    QChar sep = uri.contains(u'?') ? u'&' : u'?';
    for (const auto& [key, value] : items) {
        if (value.isEmpty())
            continue;
        out += sep + QLatin1String(key) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
        sep = u'&';
    }
    return out;
}

QString errorPage(const QString& message) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in</title></head>"
                          "<body><h1>This sign-in request cannot be served</h1><p>%1</p></body></html>")
        .arg(message.toHtmlEscaped());
}

// %1 takes the error paragraph, %2 the social id typed before and %3 the hidden fields. A percent
// sign followed by a digit anywhere else in this text would be taken for a marker too.
const char* const kLoginPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Kestrel Field - sign in</title>
<style>
body { font-family: sans-serif; background: #f4eedc; color: #2437aa; display: flex; justify-content: center; }
form { margin-top: 10vh; padding: 2em; border: 2px solid #2437aa; border-radius: 8px; background: #fffdf5; }
label { display: block; margin: 1em 0 0.3em; }
input { font-size: 1.1em; padding: 0.3em; width: 18em; }
button { margin-top: 1.5em; font-size: 1.1em; padding: 0.4em 1.5em; }
.error { color: #a90707; }
</style></head>
<body><form method="post" action="/oauth/authorize">
<h1>Sign in to Kestrel Field</h1>
%1
<label for="username">Social id</label>
<input id="username" name="username" inputmode="numeric" autocomplete="username" value="%2" required>
<label for="password">Password</label>
<input id="password" type="password" name="password" autocomplete="current-password" required>
%3
<div><button type="submit">Sign in</button></div>
</form></body></html>
)";

// The authorization request's fields carried through the login form.
const char* const kCarried[] = {"response_type", "client_id",      "redirect_uri",
                                "state",         "code_challenge", "code_challenge_method",
                                "scope"};

// A stored hash to check a password against when the account does not exist, so that an unknown
// id takes as long as a wrong password.
const QString& dummyHash() {
    static const QString h = Passwords::hash(QStringLiteral("no account"));
    return h;
}

} // namespace

// The client id and redirect list are copied from the settings, while the store and the token
// issuer are held by reference and must outlive this object.
IdentityProvider::IdentityProvider(AccountStore& accounts, const AccessTokens& tokens,
                                   const ServerSettings& settings, std::function<qint64()> clockMs)
    : m_accounts(accounts), m_tokens(tokens), m_clientId(settings.oauthClientId),
      m_redirects(settings.oauthRedirectUris), m_clock(std::move(clockMs)) {}

// The handlers capture this object, so it must live as long as the server can call them.
void IdentityProvider::registerRoutes(QHttpServer& server) {
    server.route("/oauth/authorize", QHttpServerRequest::Method::Get,
                 [this](const QHttpServerRequest& r) { return authorizePage(r.query(), {}); });
    server.route("/oauth/authorize", QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest& r) { return login(r); });
    server.route("/oauth/token", QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest& r) { return token(r); });
    server.route("/me", QHttpServerRequest::Method::Get,
                 [this](const QHttpServerRequest& r) { return me(r); });
    server.route("/me/friends", QHttpServerRequest::Method::Get,
                 [this](const QHttpServerRequest& r) { return friends(r); });
    server.route("/<arg>/picture", QHttpServerRequest::Method::Get,
                 [this](const QString& id) { return picture(id); });
}

bool IdentityProvider::isRegisteredRedirect(const QString& uri) const {
    const QUrl u(uri, QUrl::StrictMode);
    // A fragment is refused because withQuery() appends at the end of the URI: the code would land
    // behind the '#' and never reach the client's server.
    if (!u.isValid() || u.isRelative() || u.hasFragment() || uri.size() > 2048)
        return false;
    for (const QString& registered : m_redirects) {
        if (uri == registered)
            return true;
        const QUrl r(registered, QUrl::StrictMode);
        if (u.scheme() == QLatin1String("http") && r.scheme() == QLatin1String("http") &&
            isLoopbackHost(u.host()) && u.host() == r.host() && pathOf(u) == pathOf(r) &&
            u.query() == r.query() && u.userInfo().isEmpty())
            return true;
    }
    return false;
}

// On success `out` is filled and both texts stay untouched; on failure exactly one of them is set,
// and callers tell the cases apart by whether `redirect` is empty. The client and redirect URI
// must be checked first, since later faults are sent to that URI.
bool IdentityProvider::readAuthorization(const QUrlQuery& params, Authorization* out, QString* page,
                                         QString* redirect) const {
    out->clientId = field(params, "client_id");
    out->redirectUri = field(params, "redirect_uri");
    // Faults of the client or its redirect URI are never sent to that URI (RFC 6749, 4.1.2.1).
    if (out->clientId != m_clientId) {
        *page = QStringLiteral("Unknown client.");
        return false;
    }
    if (!isRegisteredRedirect(out->redirectUri)) {
        *page = QStringLiteral("The redirect address is not registered for this client.");
        return false;
    }
    out->state = field(params, "state");
    out->challenge = field(params, "code_challenge");
    out->method = field(params, "code_challenge_method");
    // Usable only from here on, when the redirect URI is known to be registered. The state goes
    // back with the error so that the client can match it to its request.
    auto refuse = [&](const char* error) {
        *redirect =
            withQuery(out->redirectUri, {{"error", QString::fromLatin1(error)}, {"state", out->state}});
        return false;
    };
    if (field(params, "response_type") != QLatin1String("code"))
        return refuse("unsupported_response_type");
    if (out->state.size() > 1024)
        return refuse("invalid_request");
    // PKCE is optional, but a method without a challenge is a malformed request.
    if (out->challenge.isEmpty()) {
        if (!out->method.isEmpty())
            return refuse("invalid_request");
    } else {
        // RFC 7636 makes "plain" the default. It is written into `out` so that login() stores the
        // method token() will need.
        if (out->method.isEmpty())
            out->method = QStringLiteral("plain");
        if ((out->method != QLatin1String("S256") && out->method != QLatin1String("plain")) ||
            !isPkceText(out->challenge))
            return refuse("invalid_request");
    }
    return true;
}

// Serves both the first visit, with the URL's query, and a failed sign-in, with the posted form.
// That works because the form sends back the same field names.
QHttpServerResponse IdentityProvider::authorizePage(const QUrlQuery& params, const QString& error) const {
    Authorization a;
    QString page, redirect;
    if (!readAuthorization(params, &a, &page, &redirect))
        return redirect.isEmpty() ? html(errorPage(page), Status::BadRequest) : redirectTo(redirect);
    // Taken from the raw parameters, so the post brings the whole request back and login() can
    // check it afresh. Escaping keeps a value from ending its attribute.
    QString hidden;
    for (const char* key : kCarried) {
        const QString value = field(params, key);
        if (!value.isEmpty())
            hidden += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
                          .arg(QLatin1String(key), value.toHtmlEscaped());
    }
    const QString message =
        error.isEmpty() ? QString() : QStringLiteral("<p class=\"error\">%1</p>").arg(error.toHtmlEscaped());
    // All three markers are filled in one call: chained calls would expand a "%3" typed as the
    // username. A failed sign-in shows the same page with status 401.
    return html(
        QString::fromLatin1(kLoginPage).arg(message, field(params, "username").toHtmlEscaped(), hidden),
        error.isEmpty() ? Status::Ok : Status::Unauthorized);
}

QHttpServerResponse IdentityProvider::login(const QHttpServerRequest& request) {
    const QUrlQuery form = HttpFront::formBody(request);
    Authorization a;
    QString page, redirect;
    // The hidden fields come back from the browser and may have changed since the page was made,
    // so they get the same checks as the first request.
    if (!readAuthorization(form, &a, &page, &redirect))
        return redirect.isEmpty() ? html(errorPage(page), Status::BadRequest) : redirectTo(redirect);
    const QString id = field(form, "username").trimmed();
    const QString password = field(form, "password");
    std::optional<AccountStore::Account> account;
    // False means that the store could not be read; an unknown id leaves `account` empty and is
    // handled below as a wrong password.
    if (SocialId::isValid(id) && !m_accounts.account(id, &account))
        return html(errorPage(QStringLiteral("The accounts cannot be read just now.")),
                    Status::ServiceUnavailable);
    // Without an account the comma expression still runs a verification for its time, then drops
    // the result and yields false.
    const bool good = account ? Passwords::verify(password, account->passwordHash)
                              : (Passwords::verify(password, dummyHash()), false);
    if (!good) {
        qCInfo(lcServer) << "[IdentityProvider] refused a sign-in: wrong id or password";
        return authorizePage(form, QStringLiteral("Wrong social id or password."));
    }
    // Eight 32-bit words from the system's generator fill the 32 bytes, giving a code of 43
    // characters.
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 8);
    const QString code = QString::fromLatin1(raw.toBase64(kB64));
    // Keeps what the code was issued for, so that token() can hold the exchange to the same
    // client, redirect and challenge. The expiry is in milliseconds: 60 * 1000 after now.
    AccountStore::CodeGrant grant{account->socialId, a.clientId, a.redirectUri,
                                  a.challenge,       a.method,   m_clock() + CODE_SECONDS * 1000};
    if (!m_accounts.storeCode(codeHash(code), grant, m_clock()))
        return redirectTo(
            withQuery(a.redirectUri, {{"error", QStringLiteral("server_error")}, {"state", a.state}}));
    qCInfo(lcServer) << "[IdentityProvider] signed in" << account->socialId;
    return redirectTo(withQuery(a.redirectUri, {{"code", code}, {"state", a.state}}));
}

// Exchanges a code for an access token. Faults in the request itself are answered before the store
// is touched.
QHttpServerResponse IdentityProvider::token(const QHttpServerRequest& request) {
    const QUrlQuery form = HttpFront::formBody(request);
    if (field(form, "grant_type").isEmpty())
        return HttpFront::jsonError("invalid_request", 400);
    if (field(form, "grant_type") != QLatin1String("authorization_code"))
        return HttpFront::jsonError("unsupported_grant_type", 400);
    if (field(form, "client_id") != m_clientId)
        return HttpFront::jsonError("invalid_client", 401);
    // The length limit bounds what is hashed; codes made by login() have 43 characters.
    const QString code = field(form, "code");
    if (code.isEmpty() || code.size() > 256)
        return HttpFront::jsonError("invalid_request", 400);
    std::optional<AccountStore::CodeGrant> grant;
    // False is a failure of the store. A code that is unknown or already used leaves `grant` empty
    // instead, and is refused below.
    if (!m_accounts.takeCode(codeHash(code), &grant))
        return HttpFront::jsonError("server_error", 500);
    // The reason goes to the log only; the client gets the same invalid_grant whichever check
    // failed.
    auto refuse = [](const char* why) {
        qCInfo(lcServer) << "[IdentityProvider] refused a code:" << why;
        return HttpFront::jsonError("invalid_grant", 400);
    };
    if (!grant)
        return refuse("unknown or used");
    // The end is exclusive: a code issued at 1000000 ms is refused from 1060000 ms on.
    if (grant->expiresAtMs <= m_clock())
        return refuse("expired");
    // The redirect URI must be the very text given at authorization, port included; the loopback
    // exception of isRegisteredRedirect() does not apply here.
    if (grant->clientId != m_clientId || grant->redirectUri != field(form, "redirect_uri"))
        return refuse("another client or redirect");
    const QString verifier = field(form, "code_verifier");
    if (grant->codeChallenge.isEmpty()) {
        // A verifier shows that the client meant to use PKCE, yet no challenge was stored, so the
        // exchange is refused rather than left unprotected.
        if (!verifier.isEmpty())
            return refuse("a verifier without a challenge");
    } else {
        if (!isPkceText(verifier))
            return refuse("no code verifier");
        // S256 compares the encoded SHA-256 of the verifier with the challenge, plain the verifier
        // itself. isPkceText() has already limited it to ASCII, so the Latin-1 conversion loses
        // nothing.
        const QString expected =
            grant->challengeMethod == QLatin1String("S256")
                ? QString::fromLatin1(
                      QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                          .toBase64(kB64))
                : verifier;
        if (expected != grant->codeChallenge)
            return refuse("code verifier does not match");
    }
    QHttpServerResponse r =
        HttpFront::json(QJsonObject{{"access_token", m_tokens.issue(grant->socialId, m_clock())},
                                    {"token_type", "Bearer"},
                                    {"expires_in", m_tokens.lifetimeSeconds()}});
    r.addHeader("Pragma", "no-cache");
    return r;
}

// Checks the token against the clock and does not look up the account, so a returned id may belong
// to one that no longer exists.
std::optional<QString> IdentityProvider::authenticate(const QHttpServerRequest& request) const {
    const AccessTokens::Check check = m_tokens.verify(HttpFront::bearerToken(request), m_clock());
    if (!check.ok)
        return std::nullopt;
    return check.socialId;
}

QHttpServerResponse IdentityProvider::me(const QHttpServerRequest& request) const {
    const std::optional<QString> id = authenticate(request);
    std::optional<AccountStore::Account> account;
    // The account is read again for the name, and one that is gone since the token was issued gets
    // the same answer as a bad token.
    if (!id || !m_accounts.account(*id, &account) || !account)
        return HttpFront::invalidToken();
    return HttpFront::json(QJsonObject{{"id", account->socialId}, {"name", account->displayName}});
}

QHttpServerResponse IdentityProvider::friends(const QHttpServerRequest& request) const {
    const std::optional<QString> id = authenticate(request);
    QVector<AccountStore::Account> list;
    if (!id || !m_accounts.friends(*id, &list))
        return HttpFront::invalidToken();
    // An empty list is answered as {"data": []}, not as an error.
    QJsonArray data;
    for (const AccountStore::Account& f : list)
        data.append(QJsonObject{{"id", f.socialId}, {"name", f.displayName}});
    return HttpFront::json(QJsonObject{{"data", data}});
}

QHttpServerResponse IdentityProvider::picture(const QString& id) const {
    std::optional<AccountStore::Picture> picture;
    // The route accepts any single path segment, so the id is checked before it reaches the store.
    if (!SocialId::isValid(id) || !m_accounts.picture(id, &picture) || !picture || picture->data.isEmpty())
        return QHttpServerResponse("text/plain", QByteArray("no such picture\n"), Status::NotFound);
    // Needs no token, hence the shared caching for five minutes. A picture stored without a type
    // is sent as PNG, and nosniff holds browsers to the type given.
    QHttpServerResponse r(picture->type.isEmpty() ? QByteArray("image/png") : picture->type, picture->data);
    r.addHeader("Cache-Control", "public, max-age=300");
    r.addHeader("X-Content-Type-Options", "nosniff");
    return r;
}
