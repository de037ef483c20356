#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrlQuery>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QJsonObject;

// kestrel-server's HTTP port (Qt HttpServer, loopback unless configured otherwise). Services add
// their routes to server() with QHttpServer::route; what matches no route is answered 404.
class HttpFront : public QObject {
    Q_OBJECT
public:
    explicit HttpFront(QObject* parent = nullptr);
    ~HttpFront() override;

    QHttpServer& server() { return *m_server; }
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const { return m_port; }

    // The fields of an application/x-www-form-urlencoded body ('+' read as a space); an empty
    // query for any other content type.
    static QUrlQuery formBody(const QHttpServerRequest& request);
    // The token of an "Authorization: Bearer ..." header, or empty.
    static QString bearerToken(const QHttpServerRequest& request);
    // A JSON answer (200), never cached.
    static QHttpServerResponse json(const QJsonObject& body);
    // A JSON error answer {"error": code} as RFC 6749 gives them, never cached.
    static QHttpServerResponse jsonError(const char* code, int status);
    // 401 "invalid_token" with its WWW-Authenticate header (RFC 6750): a bearer token missing or refused.
    static QHttpServerResponse invalidToken();

private:
    QHttpServer* m_server;
    quint16 m_port = 0;
};
