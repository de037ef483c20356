#pragma once

#include <QString>

// Account passwords are kept only as salted yescrypt hashes (the system's crypt(3) form,
// "$y$..."), the memory-hard scheme Debian uses for its own accounts.
struct Passwords {
    // yescrypt's cost parameter (1 to 11): 5, the system's default, takes about 20 ms here; each
    // step doubles the time and the memory.
    static constexpr int DEFAULT_COST = 5;
    static QString hash(const QString& password, int cost = DEFAULT_COST);
    // Whether the password matches a stored hash (compared in constant time).
    static bool verify(const QString& password, const QString& stored);
};
