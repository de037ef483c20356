/*
 * Records an achievement's value and finds the highest milestone newly reached by it.
 */
#include "game/data/achievements/Achievement.h"

#include <algorithm>
#include <cmath>

int Achievement::setCurrentValue(double value) {
    // Counters are 32-bit; the bound only keeps the conversion defined.
    m_currentValue = std::isfinite(value) ? qint64(std::trunc(std::clamp(value, -1e15, 1e15))) : 0;
    for (int i = int(mileStones.size()) - 1; i >= 0; --i) {
        const std::optional<double> milestone = mileStoneValue(i);
        // A missing flag counts as already set, which keeps the write below inside the list. With
        // milestones 5, 10, 20 and value 12, the first call returns 1, the next 0, then -1.
        if (!milestone || double(m_currentValue) < *milestone || mileStonesFlags.value(i, true))
            continue;
        mileStonesFlags[i] = true;
        return i;
    }
    return -1;
}

std::optional<double> Achievement::mileStoneValue(int index) const {
    bool ok = false;
    const double v = mileStones.value(index).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}
