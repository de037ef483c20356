/*
 * Serves canned HTTP answers to tests. Each new socket feeds onReadyRead(), which gathers bytes
 * until the request head is complete, counts the path and looks up its response. That is either
 * sent at once by answer(), which then closes the connection, or parked in m_held until
 * releaseHeld(). Everything runs through Qt signals, so an event loop must be running.
 */
#include "HttpTestServer.h"

HttpTestServer::HttpTestServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
}

bool HttpTestServer::listen() {
    // Port 0 lets the system pick a free one, so url() is meaningful only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString HttpTestServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

int HttpTestServer::heldCount() const {
    int n = 0;
    // The pointer turns null once its socket is deleted, so clients that gave up are not counted.
    for (const auto& h : m_held)
        n += h.first ? 1 : 0;
    return n;
}

void HttpTestServer::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void HttpTestServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A head may arrive in pieces; until the blank line is there, the bytes wait in the buffer.
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.remove(0, end + 4);
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    ++m_counts[path];
    Response response;
    if (m_routes.contains(path)) {
        response = m_routes.value(path);
    } else {
        response.status = 404;
        response.body = "no such file";
    }
    if (response.hold) {
        // Stores a copy, so a later setResponse() does not change this answer.
        m_held.append({socket, response});
        return;
    }
    answer(socket, response);
}

void HttpTestServer::releaseHeld() {
    const auto held = m_held;
    // Emptied before answering, so a request held meanwhile waits for the next release.
    m_held.clear();
    for (const auto& h : held) {
        if (h.first)
            answer(h.first, h.second);
    }
}

void HttpTestServer::answer(QTcpSocket* socket, const Response& response) {
    const QByteArray reason = response.status == 200 ? "OK" : response.status == 404 ? "Not Found" : "Error";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + response.body);
    socket->flush();
    socket->disconnectFromHost();
}
