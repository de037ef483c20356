/*
 * Converts between float sample buffers and 16-bit PCM WAV bytes. Encoding emits a fixed 44-byte
 * header followed by the samples, while decoding walks the chunks in whatever order they come
 * until it meets the sample data. The file functions are thin wrappers that move those bytes to
 * and from disk, and the small helpers keep every number little-endian on any host.
 */
#include "tools/soundgen/WavFile.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

void putU32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putU16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

quint32 u32(const QByteArray& in, qsizetype at) {
    return qFromLittleEndian<quint32>(in.constData() + at);
}
quint16 u16(const QByteArray& in, qsizetype at) {
    return qFromLittleEndian<quint16>(in.constData() + at);
}

} // namespace

QByteArray WavFile::encode(const SampleBuffer& buffer) {
    const quint32 dataBytes = quint32(buffer.size() * 2);
    QByteArray out;
    out.reserve(44 + qsizetype(dataBytes));
    out.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36: 100 samples make 200 data
    // bytes and a size of 236.
    putU32(out, 36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    putU32(out, 16);
    putU16(out, 1); // PCM
    putU16(out, 1); // mono
    putU32(out, quint32(buffer.sampleRate()));
    putU32(out, quint32(buffer.sampleRate()) * 2);
    putU16(out, 2);
    putU16(out, 16);
    out.append("data", 4);
    putU32(out, dataBytes);
    for (float s : buffer.samples()) {
        // Clamping comes first so that loud peaks flatten instead of wrapping round in 16 bits.
        // Full scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767.
        const long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
        putU16(out, quint16(qint16(v)));
    }
    return out;
}

bool WavFile::write(const QString& path, const SampleBuffer& buffer, QString* error) {
    QSaveFile file(path);
    // The order matters: a failed open or write skips commit(), and the existing file is left as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(buffer)) < 0 || !file.commit()) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

std::optional<WavFile::Data> WavFile::decode(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    Data data;
    bool haveFormat = false;
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = u32(bytes, pos + 4);
        const qsizetype body = pos + 8;
        // Compared with the bytes that remain, which the loop condition keeps from being negative.
        if (qsizetype(size) > bytes.size() - body)
            return std::nullopt;
        if (id == "fmt ") {
            // The size is tested first because the fields read below reach up to byte 16 of the
            // chunk.
            if (size < 16 || u16(bytes, body) != 1)
                return std::nullopt;
            data.channels = u16(bytes, body + 2);
            data.sampleRate = int(u32(bytes, body + 4));
            data.bitsPerSample = u16(bytes, body + 14);
            if (data.bitsPerSample != 16 || data.channels < 1 || data.sampleRate <= 0)
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            // The format must come before the samples, and the first data chunk ends the walk.
            if (!haveFormat)
                return std::nullopt;
            // An odd last byte is dropped: a size of 5 gives 2 samples.
            data.samples.resize(size / 2);
            for (quint32 i = 0; i < size / 2; ++i)
                data.samples[i] = qint16(u16(bytes, body + 2 * qsizetype(i)));
            return data;
        }
        pos = body + qsizetype(size) + (size & 1); // chunks are padded to an even length
    }
    return std::nullopt;
}

std::optional<WavFile::Data> WavFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

} // namespace soundgen
