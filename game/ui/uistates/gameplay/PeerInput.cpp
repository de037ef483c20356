/*
 * Turns fields of the opponent's messages into checked values and limits how often messages are
 * accepted. The readers return nothing for a missing or wrongly typed field, so a real 0 stays
 * distinct from no value.
 */
#include "game/ui/uistates/gameplay/PeerInput.h"

#include "game/data/GameData.h"

#include <algorithm>
#include <cmath>

using kf::proto::DataObject;
using kf::proto::DataType;

std::optional<double> PeerInput::real(const DataObject& data, const QString& key) {
    bool ok = false;
    const double v = data.getDouble(key, 0, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> PeerInput::real(const DataObject& data, const QString& key, double lo, double hi) {
    const std::optional<double> v = real(data, key);
    if (!v || *v < lo || *v > hi)
        return std::nullopt;
    return v;
}

std::optional<quint8> PeerInput::byte(const DataObject& data, const QString& key) {
    bool ok = false;
    const quint8 v = data.getByte(key, 0, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<qint32> PeerInput::integer(const DataObject& data, const QString& key, qint32 lo, qint32 hi) {
    bool ok = false;
    const qint32 v = data.getInt(key, 0, &ok);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

bool PeerInput::onMap(double x, double y) {
    // A map size that is not finite counts as 0, which leaves only the margin around the origin.
    const double w = std::isfinite(GameData::MAP_WIDTH) ? GameData::MAP_WIDTH : 0;
    const double h = std::isfinite(GameData::MAP_HEIGHT) ? GameData::MAP_HEIGHT : 0;
    return std::isfinite(x) && std::isfinite(y) && x >= -MAP_MARGIN && y >= -MAP_MARGIN &&
           x <= w + MAP_MARGIN && y <= h + MAP_MARGIN;
}

// Refills by the time passed, then spends one token. At 10 per second, 250 ms add 2.5 tokens,
// never beyond the burst. The first call only sets the clock, since the bucket starts full. A time
// earlier than the last one adds nothing and leaves the clock alone, so the same span is not
// credited twice.
bool PeerRateLimit::take(qint64 nowMs) {
    if (m_last >= 0 && nowMs > m_last)
        m_tokens = std::min(m_burst, m_tokens + double(nowMs - m_last) * m_rate / 1000.0);
    if (m_last < 0 || nowMs > m_last)
        m_last = nowMs;
    if (m_tokens < 1)
        return false;
    m_tokens -= 1;
    return true;
}
