/*
 * Runs non-blocking TCP connections on one epoll descriptor, which a single QSocketNotifier ties
 * to the Qt event loop. A wake runs poll, which accepts, reads and passes received bytes to
 * onReceive, while write just appends to the connection's buffer. flush sends the buffers at the
 * end of poll, or from a queued call when the write came from elsewhere; what the kernel does not
 * take waits for EPOLLOUT. Connections are stored by descriptor number and a callback may close
 * one, so they are looked up again with find afterwards.
 */
#include "server/TcpReactor.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// These caps bound one poll to 8 x 256 = 2048 events and one read event to 4 x 64 KiB = 256 KiB,
// so that a busy listener or sender does not hold up the event loop. epoll is used
// level-triggered, so what is left over is reported again.
constexpr int kEventsPerWait = 256;
constexpr int kWaitsPerPoll = 8;
constexpr int kAcceptsPerPoll = 512;
constexpr int kReadsPerWake = 4;
constexpr qsizetype kReadChunk = 64 * 1024;
constexpr qsizetype kCompactAt = 64 * 1024;

QHostAddress addressOf(const sockaddr_storage& ss) {
    QHostAddress a;
    a.setAddress(reinterpret_cast<const sockaddr*>(&ss));
    return a;
}
} // namespace

TcpReactor::TcpReactor(QObject* parent) : QObject(parent) {}

TcpReactor::~TcpReactor() {
    for (size_t fd = 0; fd < m_connections.size(); ++fd)
        if (m_connections[fd].open)
            ::close(int(fd));
    if (m_listen >= 0)
        ::close(m_listen);
    if (m_spare >= 0)
        ::close(m_spare);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

bool TcpReactor::listen(const QHostAddress& address, quint16 port, int backlog, QString* error) {
    const auto fail = [&](const char* what) {
        *error = QStringLiteral("TCP listen on %1:%2 failed: %3 (%4)")
                     .arg(address.toString())
                     .arg(port)
                     .arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&ss);
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(port);
        const Q_IPV6ADDR ip = address.toIPv6Address();
        std::memcpy(&a6->sin6_addr, &ip, sizeof ip);
        len = sizeof *a6;
    } else {
        auto* a4 = reinterpret_cast<sockaddr_in*>(&ss);
        a4->sin_family = AF_INET;
        a4->sin_port = htons(port);
        a4->sin_addr.s_addr = htonl(address.toIPv4Address());
        len = sizeof *a4;
    }
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        return fail("epoll");
    m_listen = ::socket(ss.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return fail("socket");
    const int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&ss), len) != 0)
        return fail("bind");
    if (::listen(m_listen, backlog) != 0)
        return fail("listen");
    // Reads the port back, since for port 0 the kernel picks one at bind.
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&bound), &boundLen);
    m_port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = m_listen;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &ev) != 0)
        return fail("epoll_ctl");
    // Held open just to be given up in acceptAll when descriptors run out.
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_notifier = new QSocketNotifier(qintptr(m_epoll), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TcpReactor::poll);
    return true;
}

// The pointer holds until acceptAll enlarges the table. A closed or unknown descriptor gives null.
TcpReactor::Connection* TcpReactor::find(int fd) {
    return fd >= 0 && size_t(fd) < m_connections.size() && m_connections[size_t(fd)].open ? &m_connections[size_t(fd)]
                                                                                          : nullptr;
}

const TcpReactor::Connection* TcpReactor::find(int fd) const { return const_cast<TcpReactor*>(this)->find(fd); }

// m_polling turns away a nested call from a callback. It also makes write leave the sending to the
// flush at the end, so several answers to one client can go out together.
void TcpReactor::poll() {
    if (m_epoll < 0 || m_polling)
        return;
    m_polling = true;
    epoll_event events[kEventsPerWait];
    for (int round = 0; round < kWaitsPerPoll; ++round) {
        const int n = epoll_wait(m_epoll, events, kEventsPerWait, 0);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            const quint32 what = events[i].events;
            if (fd == m_listen) {
                acceptAll();
                continue;
            }
            Connection* c = find(fd);
            if (!c)
                continue; // closed by an earlier event of this batch
            if (what & EPOLLOUT)
                writeOut(fd, *c);
            // writeOut drops the connection when a send fails, and c then points at a cleared
            // entry.
            if (!find(fd))
                continue;
            // Input is read ahead of an error or hang-up, so the peer's last bytes still reach
            // onReceive; recv then reports the end and readFrom drops the connection.
            if (what & EPOLLIN)
                readFrom(fd);
            else if (what & (EPOLLERR | EPOLLHUP))
                drop(fd, true);
        }
        if (n < kEventsPerWait)
            break;
    }
    // Cleared before flush, so that a write made by onClosed during the flush can schedule another
    // one.
    m_polling = false;
    flush();
}

void TcpReactor::acceptAll() {
    for (int i = 0; i < kAcceptsPerPoll; ++i) {
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        const int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if ((errno == EMFILE || errno == ENFILE) && m_spare >= 0) {
                // Out of descriptors: take the waiting connection with the spare one and close
                // it, or the listening socket would stay ready and spin the loop.
                ::close(m_spare);
                const int shed = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (shed >= 0)
                    ::close(shed);
                m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN and anything else: wait for the next wake
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Grows with room to spare: fd 1500 makes 2524 entries, so the next descriptors need no
        // resize. The entries may move, so no Connection pointer may be held across this.
        if (size_t(fd) >= m_connections.size())
            m_connections.resize(size_t(fd) + 1024);
        Connection& c = m_connections[size_t(fd)];
        c = Connection{};
        c.open = true;
        c.serial = m_nextSerial++;
        c.peer = addressOf(ss);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
            c.open = false;
            ::close(fd);
            continue;
        }
        ++m_open;
        if (onAccept && !onAccept(fd, c.peer))
            drop(fd, false);
    }
}

void TcpReactor::readFrom(int fd) {
    // One buffer serves all connections and the next recv overwrites it, so onReceive has to copy
    // what it wants to keep.
    static char buffer[kReadChunk];
    // A descriptor number can be reused after a close, so the serial is what identifies the
    // connection.
    const quint64 serial = m_connections[size_t(fd)].serial;
    for (int i = 0; i < kReadsPerWake; ++i) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (onReceive)
                onReceive(fd, buffer, qsizetype(n));
            const Connection* c = find(fd);
            if (!c || c->serial != serial)
                return; // closed while handling what came
            // A short read suggests the socket is drained; if more has come, epoll reports it
            // again.
            if (n < qsizetype(sizeof buffer))
                return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        drop(fd, true); // 0: the peer closed; anything else failed
        return;
    }
}

bool TcpReactor::write(int fd, const QByteArray& bytes) {
    Connection* c = find(fd);
    if (!c)
        return false;
    if (c->outPos > 0 && c->outPos == c->out.size()) {
        c->out.clear();
        c->outPos = 0;
    }
    c->out.append(bytes);
    m_pendingTotal += bytes.size();
    // A watched connection is not listed: its socket was full, and the coming EPOLLOUT sends the
    // new bytes after the old ones.
    if (!c->queued && !c->watching) {
        c->queued = true;
        m_dirty.push_back(fd);
    }
    scheduleFlush();
    return true;
}

qsizetype TcpReactor::pending(int fd) const {
    const Connection* c = find(fd);
    return c ? c->out.size() - c->outPos : 0;
}

QHostAddress TcpReactor::peerAddress(int fd) const {
    const Connection* c = find(fd);
    return c ? c->peer : QHostAddress();
}

// poll flushes by itself at its end, and one queued flush serves all writes made before it runs.
void TcpReactor::scheduleFlush() {
    if (m_polling || m_flushPending)
        return;
    m_flushPending = true;
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void TcpReactor::flush() {
    m_flushPending = false;
    // the list may grow while it is walked only by writes, which are queued for the next flush
    std::vector<int> dirty;
    dirty.swap(m_dirty);
    for (int fd : dirty) {
        Connection* c = find(fd);
        // The connection may have been closed since it was listed, which also cleared its queued
        // mark.
        if (!c || !c->queued)
            continue;
        c->queued = false;
        writeOut(fd, *c);
    }
}

void TcpReactor::writeOut(int fd, Connection& c) {
    while (c.outPos < c.out.size()) {
        const ssize_t n = ::send(fd, c.out.constData() + c.outPos, size_t(c.out.size() - c.outPos), MSG_NOSIGNAL);
        if (n > 0) {
            c.outPos += n;
            m_pendingTotal -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // With 70 KiB of 100 KiB sent, the remaining 30 KiB become the whole buffer. With less
            // than 64 KiB sent, outPos just skips the sent part.
            if (c.outPos >= kCompactAt) {
                c.out.remove(0, c.outPos);
                c.outPos = 0;
            }
            watchWritable(fd, c, true);
            return;
        }
        drop(fd, true);
        return;
    }
    c.out.clear();
    c.outPos = 0;
    watchWritable(fd, c, false);
}

// EPOLLOUT is asked for just while output is stuck: an idle socket counts as writable, so leaving
// it on would keep waking the loop.
void TcpReactor::watchWritable(int fd, Connection& c, bool on) {
    if (c.watching == on)
        return;
    c.watching = on;
    epoll_event ev{};
    ev.events = EPOLLIN | (on ? EPOLLOUT : 0u);
    ev.data.fd = fd;
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev);
}

void TcpReactor::close(int fd) { drop(fd, false); }

// The order matters. The unsent part leaves m_pendingTotal while the entry still holds it (100
// bytes queued, 60 sent: 40 come off). onClosed runs last, when find already gives null, so a
// write or close of this descriptor from the callback does nothing.
void TcpReactor::drop(int fd, bool notify) {
    Connection* c = find(fd);
    if (!c)
        return;
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    m_pendingTotal -= c->out.size() - c->outPos;
    *c = Connection{};
    --m_open;
    if (notify && onClosed)
        onClosed(fd);
}
