#pragma once

#include <QByteArray>
#include <QString>

// Profile pictures of the identity provider's accounts.
struct ProfilePicture {
    static constexpr qsizetype MAX_BYTES = 256 * 1024;
    // "image/png" or "image/jpeg" by the file's signature; empty for anything else.
    static QByteArray typeOf(const QByteArray& data);
    // A 64 x 64 PNG made for an account without a picture: a head and shoulders on a colour
    // of its own, taken from the id.
    static QByteArray makeDefault(const QString& socialId);
};
