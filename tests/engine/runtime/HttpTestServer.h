#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A tiny HTTP/1.1 server on a loopback port chosen at run time, answering by hand.
// Paths not set up answer 404. A held path gets no answer until releaseHeld().
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        bool hold = false;
    };

    explicit HttpTestServer(QObject* parent = nullptr);
    bool listen();
    QString url(const QString& path) const;

    void setResponse(const QString& path, const Response& response) { m_routes[path] = response; }
    // Answers every held request with its response.
    void releaseHeld();
    int requestCount(const QString& path) const { return m_counts.value(path); }
    int heldCount() const;

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QHash<QString, int> m_counts;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, Response>> m_held;
};
