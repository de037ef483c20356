#pragma once

#include <QString>

// Social ids of the identity provider's accounts: decimal numbers of 15 to 17 digits, kept as text.
struct SocialId {
    static bool isValid(const QString& id);
    // A new random id of 16 digits (not checked against the accounts).
    static QString generate();
};
