#pragma once

// An analytics collector on this machine for tests: an HTTP server on a loopback port chosen at
// run time that keeps every request it gets and answers each with `status` (204 unless set).

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrlQuery>

class LocalCollector {
public:
    struct Request {
        bool post = false;
        QString path;
        QUrlQuery query;
        QByteArray contentType;
        QByteArray body;
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    LocalCollector() {
        m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            requests.append({request.method() == QHttpServerRequest::Method::Post, request.url().path(),
                             request.query(), request.value("Content-Type"), request.body()});
            responder.write(status);
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return m_port != 0; }
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    QList<Request> requests;
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::NoContent;

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};
