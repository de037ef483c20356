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
// message still ends the run.
inline bool quiet() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "fatal: %s\n", qPrintable(text));
            std::abort();
        }
    });
    return true;
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace kf::fuzz

#define KF_FUZZ_CHECK(condition)                                                                                   \
    do {                                                                                                           \
        if (!(condition)) {                                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                          \
        }                                                                                                          \
    } while (false)
