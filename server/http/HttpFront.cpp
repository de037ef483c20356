/*
 * Owns the port's one QHttpServer and gives the services shared helpers for reading requests and
 * building answers. The handler for unmatched requests is set on construction, so it is in place
 * before listen() opens the port.
 */
#include "server/http/HttpFront.h"

#include <QHttpServer>
#include <QJsonObject>

HttpFront::HttpFront(QObject* parent) : QObject(parent), m_server(new QHttpServer(this)) {
    m_server->setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        responder.write(QByteArray("not found\n"), "text/plain", QHttpServerResponder::StatusCode::NotFound);
    });
}

HttpFront::~HttpFront() = default;

bool HttpFront::listen(const QHostAddress& address, quint16 port, QString* error) {
    m_port = m_server->listen(address, port);
    // Qt returns the port it bound, or 0 on failure, so asking for port 0 leaves the system's pick
    // in m_port.
    if (m_port == 0) {
        *error = QStringLiteral("HTTP listen on %1:%2 failed").arg(address.toString()).arg(port);
        return false;
    }
    return true;
}

QUrlQuery HttpFront::formBody(const QHttpServerRequest& request) {
    const QByteArray type = request.value("Content-Type").toLower();
    if (!type.startsWith("application/x-www-form-urlencoded"))
        return {};
    QByteArray body = request.body();
    // QUrlQuery does not read '+' as a space, so it is rewritten before parsing; a real plus
    // arrives as %2B and survives: "a+b%2Bc" decodes to "a b+c".
    body.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(body));
}

QString HttpFront::bearerToken(const QHttpServerRequest& request) {
    const QByteArray value = request.value("Authorization");
    // "bearer " takes seven characters, so a shorter value than eight holds no token. The scheme
    // matches in any letter case.
    if (value.size() < 8 || value.left(7).toLower() != "bearer ")
        return {};
    return QString::fromLatin1(value.mid(7).trimmed());
}

QHttpServerResponse HttpFront::json(const QJsonObject& body) {
    QHttpServerResponse r(body);
    r.addHeader("Cache-Control", "no-store");
    return r;
}

QHttpServerResponse HttpFront::jsonError(const char* code, int status) {
    QHttpServerResponse r(QJsonObject{{"error", QString::fromLatin1(code)}},
                          static_cast<QHttpServerResponder::StatusCode>(status));
    r.addHeader("Cache-Control", "no-store");
    return r;
}

QHttpServerResponse HttpFront::invalidToken() {
    QHttpServerResponse r = jsonError("invalid_token", 401);
    r.addHeader("WWW-Authenticate", "Bearer error=\"invalid_token\"");
    return r;
}
