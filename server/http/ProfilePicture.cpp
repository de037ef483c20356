/*
 * Recognises uploaded picture formats and draws a default picture, writing the PNG by hand without
 * an image library. The pixels are built as raw rows, compressed, then framed by chunk(), which
 * adds the checksum PNG demands.
 */
#include "server/http/ProfilePicture.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <array>

namespace {

// The CRC-32 of the PNG standard, one table step per byte. The table is built on the first call;
// the inversions at start and end are part of the standard.
quint32 crc32(const QByteArray& data) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (char b : data)
        c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The length counts the body alone, while the checksum covers type and body. An empty IEND thus
// has length 0 and takes 12 bytes.
QByteArray chunk(const char* type, const QByteArray& body) {
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian<quint32>(crc32(typed), crc.data());
    return out + crc;
}

} // namespace

// Looks at the leading bytes only, so a match does not prove that the rest decodes.
QByteArray ProfilePicture::typeOf(const QByteArray& data) {
    if (data.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return "image/png";
    if (data.startsWith(QByteArray("\xff\xd8\xff", 3)))
        return "image/jpeg";
    return {};
}

QByteArray ProfilePicture::makeDefault(const QString& socialId) {
    constexpr int size = 64;
    // The first three hash bytes set the background, each channel from 80 to 199: a byte of 200
    // gives 80 + 200 % 120 = 160.
    const QByteArray h = QCryptographicHash::hash(socialId.toUtf8(), QCryptographicHash::Sha256);
    // a muted background, the figure in paper white
    const quint8 bg[3] = {quint8(80 + quint8(h[0]) % 120), quint8(80 + quint8(h[1]) % 120),
                          quint8(80 + quint8(h[2]) % 120)};
    const quint8 fg[3] = {0xf4, 0xee, 0xdc};
    QByteArray raw;
    raw.reserve((size * 3 + 1) * size);
    for (int y = 0; y < size; ++y) {
        raw.append('\0'); // filter: none
        for (int x = 0; x < size; ++x) {
            // The head is a circle of radius 12 around (32, 24), the shoulders one of radius 24
            // around (32, 62), cut off above row 40.
            const int dx = x - 32, dyHead = y - 24, dyBody = y - 62;
            const bool head = dx * dx + dyHead * dyHead <= 12 * 12;
            const bool body = y >= 40 && dx * dx + dyBody * dyBody <= 24 * 24;
            const quint8* c = head || body ? fg : bg;
            raw.append(char(c[0])).append(char(c[1])).append(char(c[2]));
        }
    }
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(size, header.data());
    qToBigEndian<quint32>(size, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    // qCompress gives a zlib stream behind a 4-byte length of its own
    const QByteArray zlib = qCompress(raw, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", {});
}
