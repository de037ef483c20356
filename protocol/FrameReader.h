#pragma once

#include "protocol/CodecLimits.h"

#include <QByteArray>
#include <QString>

namespace kf::proto {

// Cuts a TCP byte stream into frames (4-byte big-endian length, then the payload). A length of 0
// or above the frame limit puts the reader into a failed state for good: the stream cannot be
// trusted any more and its connection should be closed. At most one frame is buffered.
class FrameReader {
public:
    explicit FrameReader(const CodecLimits& limits = {}) : m_limits(limits) {}

    void append(const QByteArray& bytes);
    void append(const char* data, qsizetype size);
    // Whether a complete payload is buffered; a bad length fails the reader here.
    bool hasFrame();
    // Takes the next complete payload; false when none is complete or the reader failed.
    bool next(QByteArray* payload);
    // Drops the next complete payload without copying it; false when none is complete.
    bool skip();
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    qsizetype buffered() const { return m_buffer.size() - m_pos; }

private:
    void consume(quint32 length);

    CodecLimits m_limits;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace kf::proto
