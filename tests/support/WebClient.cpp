/*
 * Sends HTTP requests and waits for each answer by spinning the event loop, so calls read as if
 * they were blocking. signIn() builds on that: it fetches the login page, posts its hidden fields
 * with the credentials, and follows the redirect by hand.
 */
#include "WebClient.h"

#include "WaitUntil.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

QByteArray WebClient::Reply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// A body that is not a JSON object gives an empty object.
QJsonObject WebClient::Reply::json() const {
    return QJsonDocument::fromJson(body).object();
}

WebClient::Reply WebClient::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                 const Headers& headers) {
    QNetworkRequest request(url);
    // Redirects stay visible to the caller; signIn() needs to see the 302 and its Location.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = m_net.sendCustomRequest(request, method, body);
    // If the wait runs out, the reply has no status attribute yet and toInt() gives 0, unless
    // headers have already come.
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return r;
}

QList<QPair<QString, QString>> WebClient::hiddenFields(const QByteArray& html) {
    // The pattern expects this exact attribute order and spacing; an input written otherwise is
    // not found.
    static const QRegularExpression input(
        QStringLiteral("<input type=\"hidden\" name=\"([^\"]*)\" value=\"([^\"]*)\">"));
    auto unescape = [](QString s) {
        s.replace(QLatin1String("&quot;"), QLatin1String("\""));
        s.replace(QLatin1String("&#39;"), QLatin1String("'"));
        s.replace(QLatin1String("&lt;"), QLatin1String("<"));
        s.replace(QLatin1String("&gt;"), QLatin1String(">"));
        // The ampersand comes last, so that "&amp;lt;" becomes the text "&lt;" and is not
        // unescaped a second time to "<".
        s.replace(QLatin1String("&amp;"), QLatin1String("&"));
        return s;
    };
    QList<QPair<QString, QString>> out;
    auto it = input.globalMatch(QString::fromUtf8(html));
    while (it.hasNext()) {
        const auto m = it.next();
        out.append({unescape(m.captured(1)), unescape(m.captured(2))});
    }
    return out;
}

WebClient::Reply WebClient::signIn(const QUrl& authorizeUrl, const QString& socialId, const QString& password,
                                   QString* step) {
    // Only the status is cleared; body and headers stay as received, so a test can print them.
    auto fail = [step](const char* what, Reply r) {
        if (step)
            *step = QString::fromLatin1(what);
        r.status = 0;
        return r;
    };
    const Reply page = get(authorizeUrl);
    if (page.status != 200 || !page.body.contains("name=\"password\""))
        return fail("the login page", page);
    QByteArray form;
    auto add = [&form](const QString& key, const QString& value) {
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    };
    for (const auto& [key, value] : hiddenFields(page.body))
        add(key, value);
    add(QStringLiteral("username"), socialId);
    add(QStringLiteral("password"), password);
    QUrl action = authorizeUrl;
    // The form goes to the page's address without its query; the hidden fields travel in the body
    // instead.
    action.setQuery(QString());
    const Reply sent = send("POST", action, form, {{"Content-Type", "application/x-www-form-urlencoded"}});
    if (sent.status != 302)
        return fail("the login form", sent);
    // Location is used as it stands, so it must be an absolute URL.
    const Reply back = get(sent.location());
    // Any HTTP status counts as having arrived, even an error page; only no answer fails.
    if (back.status == 0)
        return fail("the way back to the game", back);
    return back;
}
