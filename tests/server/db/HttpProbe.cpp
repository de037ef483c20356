/*
 * Sends HTTP requests to a server on the loopback address and blocks until the answer is there, so
 * a test reads as a plain sequence of steps. Both request methods switch automatic redirects off,
 * which leaves a 302 and its Location for the caller to inspect. They hand the pending reply to
 * one waiting step that copies status, body and headers into a value.
 */
#include "HttpProbe.h"

#include "DbFixture.h"

#include <QNetworkReply>
#include <QNetworkRequest>

QByteArray HttpProbe::Reply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpProbe::Reply HttpProbe::wait(QNetworkReply* reply) {
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    Reply r;
    // Without an HTTP answer the attribute is an invalid QVariant and toInt() gives 0.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return r;
}

HttpProbe::Reply HttpProbe::get(const QString& path, const QUrlQuery& query, const QByteArray& bearer) {
    QUrl url(m_base + path);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    return wait(m_net.get(request));
}

HttpProbe::Reply HttpProbe::postForm(const QString& path, const QUrlQuery& form) {
    QNetworkRequest request(QUrl(m_base + path));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // '+' and '&' inside values must survive: encode every value fully
    QByteArray body;
    for (const auto& [key, value] : form.queryItems(QUrl::FullyDecoded)) {
        if (!body.isEmpty())
            body += '&';
        // The value "a b&c=d" goes out as a%20b%26c%3Dd, so it stays one field.
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return wait(m_net.post(request, body));
}

QUrlQuery HttpProbe::authorization(const QString& state) {
    QUrlQuery q;
    q.addQueryItem("response_type", "code");
    q.addQueryItem("client_id", "kestrel-field");
    q.addQueryItem("redirect_uri", "http://127.0.0.1:5555/");
    q.addQueryItem("state", state);
    return q;
}
