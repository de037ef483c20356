#pragma once

// What every fuzz target shares: quiet trace output and a check that stops the run with the
// broken property named (libFuzzer then keeps the input as a crash).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kf::fuzz {

// Trace lines of the code under test are dropped (they would cost more than the code); a fatal
// message still ends the run. Once per process, whoever calls first.
inline void quiet() {
    static const bool installed = [] {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "fatal: %s\n", qPrintable(text));
                std::abort();
            }
        });
        return true;
    }();
    (void)installed;
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Inputs of several kinds: the first byte picks the kind (modulo `kinds`), the rest is the file.
// False for an empty input.
inline bool select(const uint8_t* data, size_t size, int kinds, int* kind, QByteArray* file) {
    if (size == 0)
        return false;
    *kind = data[0] % kinds;
    *file = bytes(data + 1, size - 1);
    return true;
}

} // namespace kf::fuzz

#define KF_FUZZ_CHECK(condition)                                                                                   \
    do {                                                                                                           \
        if (!(condition)) {                                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                          \
        }                                                                                                          \
    } while (false)
