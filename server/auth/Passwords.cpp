/*
 * Hashes and checks passwords through the system's crypt library. A stored hash carries its own
 * cost and salt, so verifying feeds it back as the setting and compares the results.
 */
#include "server/auth/Passwords.h"

#include <QRandomGenerator>

#include <crypt.h>

#include <cstring>
#include <memory>

QString Passwords::hash(const QString& password, int cost) {
    char random[32];
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random),
                                          sizeof random / sizeof(quint32));
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // The cost and the random bytes are encoded into the setting string. On failure the result is
    // an empty string, which verify refuses for its missing prefix.
    if (!crypt_gensalt_rn("$y$", (unsigned long)cost, random, int(sizeof random), setting,
                          int(sizeof setting)))
        return {};
    // crypt_data is a large work area, so it lives on the heap.
    auto data = std::make_unique<crypt_data>();
    const char* out = crypt_rn(password.toUtf8().constData(), setting, data.get(), int(sizeof(crypt_data)));
    if (!out || out[0] == '*')
        return {};
    return QString::fromLatin1(out);
}

bool Passwords::verify(const QString& password, const QString& stored) {
    if (!stored.startsWith(QLatin1String("$y$")))
        return false;
    const QByteArray expected = stored.toLatin1();
    auto data = std::make_unique<crypt_data>();
    const char* out =
        crypt_rn(password.toUtf8().constData(), expected.constData(), data.get(), int(sizeof(crypt_data)));
    // crypt reports failure by null or by a string starting with '*', which must not be taken for
    // a hash.
    if (!out || out[0] == '*')
        return false;
    const size_t n = std::strlen(out);
    if (n != size_t(expected.size()))
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(out[i] ^ expected[qsizetype(i)]);
    return diff == 0;
}
