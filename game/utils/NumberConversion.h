#pragma once

// The one pair of helpers through which the game stores numbers as 32-bit counters: not a number
// (and infinity) gives 0, the fraction is cut towards zero, and the value wraps modulo 2^32.

#include <QtGlobal>

#include <cmath>

inline quint32 toUint32(double value) {
    if (!std::isfinite(value))
        return 0;
    const double cut = std::trunc(value);
    double wrapped = std::fmod(cut, 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<quint32>(wrapped);
}

inline qint32 toInt32(double value) {
    return static_cast<qint32>(toUint32(value));
}
