#pragma once

#include <QString>

// Account passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes, in the form
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
struct Passwords {
    static QString hash(const QString& password);
    // Whether the password matches a stored hash (compared in constant time).
    static bool verify(const QString& password, const QString& stored);
};
