#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QSocketNotifier;

// The server's TCP sessions on one epoll set: a listening socket and raw non-blocking connection
// sockets, all watched through a single notifier on the epoll descriptor, so a wake-up costs what
// is ready rather than what is open. Connections are named by their descriptor while open.
//
// Output is queued per connection and written once at the end of the current wake (or of the event
// being handled when the write comes from elsewhere), so many frames to one session leave in one
// system call; what the kernel does not take waits for the socket to become writable again.
// Reading is level-triggered and bounded per wake; what is left is read on the next one.
class TcpReactor : public QObject {
    Q_OBJECT
public:
    explicit TcpReactor(QObject* parent = nullptr);
    ~TcpReactor() override;

    bool listen(const QHostAddress& address, quint16 port, int backlog, QString* error);
    quint16 port() const { return m_port; }
    int connectionCount() const { return m_open; }

    // A new connection: return false to close it at once.
    std::function<bool(int connection, const QHostAddress& peer)> onAccept;
    // Bytes arrived on a connection.
    std::function<void(int connection, const char* data, qsizetype size)> onReceive;
    // The peer closed the connection or it failed; the connection is gone when this is called.
    std::function<void(int connection)> onClosed;

    // Queues bytes for a connection; false when it is not open.
    bool write(int connection, const QByteArray& bytes);
    // Bytes queued and not yet taken by the kernel, for one connection and for all together.
    qsizetype pending(int connection) const;
    qsizetype pendingTotal() const { return m_pendingTotal; }
    QHostAddress peerAddress(int connection) const;
    // Closes at once; queued output is dropped and onClosed is not called.
    void close(int connection);
    // Writes what is queued, as far as the sockets take it.
    void flush();
    // Handles what is ready; bounded per call.
    void poll();

private:
    struct Connection {
        bool open = false;
        bool queued = false;   // in m_dirty
        bool watching = false; // EPOLLOUT armed
        quint64 serial = 0;
        QHostAddress peer;
        QByteArray out;
        qsizetype outPos = 0;
    };

    Connection* find(int fd);
    const Connection* find(int fd) const;
    void acceptAll();
    void readFrom(int fd);
    void writeOut(int fd, Connection& c);
    void watchWritable(int fd, Connection& c, bool on);
    void drop(int fd, bool notify);
    void scheduleFlush();

    int m_epoll = -1;
    int m_listen = -1;
    int m_spare = -1; // kept free to shed connections when out of descriptors
    quint16 m_port = 0;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<Connection> m_connections; // by descriptor
    std::vector<int> m_dirty;
    int m_open = 0;
    qsizetype m_pendingTotal = 0;
    quint64 m_nextSerial = 1;
    bool m_polling = false;
    bool m_flushPending = false;
};
