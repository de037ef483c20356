#include "protocol/FrameReader.h"

#include <QtEndian>

namespace kf::proto {

void FrameReader::append(const QByteArray& bytes) {
    if (failed())
        return;
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    m_buffer += bytes;
}

bool FrameReader::next(QByteArray* payload) {
    if (failed() || buffered() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    if (length == 0 || length > quint32(m_limits.maxFrameBytes)) {
        m_error = QStringLiteral("bad frame length %1").arg(length);
        m_buffer.clear();
        m_pos = 0;
        return false;
    }
    if (buffered() < qsizetype(4 + length))
        return false;
    *payload = m_buffer.mid(m_pos + 4, length);
    m_pos += 4 + length;
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 64 * 1024) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    return true;
}

} // namespace kf::proto
