/*
 * Keeps unread stream bytes in one buffer and cuts them into length-prefixed payloads. New bytes
 * go to the tail, and m_pos marks where the unread part begins. hasFrame checks the length there,
 * and next and skip both rely on that check before consume moves m_pos forward.
 */
#include "protocol/FrameReader.h"

#include <QtEndian>

namespace kf::proto {

void FrameReader::append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }

void FrameReader::append(const char* data, qsizetype size) {
    if (failed())
        return;
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    m_buffer.append(data, size);
}

bool FrameReader::hasFrame() {
    if (failed() || buffered() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    if (length == 0 || length > quint32(m_limits.maxFrameBytes)) {
        m_error = QStringLiteral("bad frame length %1").arg(length);
        m_buffer.clear();
        m_pos = 0;
        return false;
    }
    // A length of 10 needs 14 buffered bytes, since the 4-byte header stays in the buffer until
    // consume.
    return buffered() >= qsizetype(4 + qsizetype(length));
}

bool FrameReader::next(QByteArray* payload) {
    if (!hasFrame())
        return false;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    *payload = m_buffer.mid(m_pos + 4, length);
    consume(length);
    return true;
}

bool FrameReader::skip() {
    if (!hasFrame())
        return false;
    consume(qFromBigEndian<quint32>(m_buffer.constData() + m_pos));
    return true;
}

void FrameReader::consume(quint32 length) {
    m_pos += 4 + qsizetype(length);
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 64 * 1024) {
        // Removing the front moves the rest, so it waits until more than 64 KiB is consumed.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

} // namespace kf::proto
