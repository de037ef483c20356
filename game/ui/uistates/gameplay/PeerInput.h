#pragma once

#include "protocol/DataObject.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Reads the values of the opponent's match messages with their checks: a value of another wire
// type than the message's own, a real that is not finite, a number out of its range or a place
// outside the battlefield gives none, and the caller drops the message with a trace line.
class PeerInput {
public:
    PeerInput() = delete;

    // How far outside the battlefield's rectangle a position may lie (a tank's body, a bullet
    // leaving the muzzle at the rim).
    static constexpr double MAP_MARGIN = 100;

    // A double that is finite.
    static std::optional<double> real(const kf::proto::DataObject& data, const QString& key);
    // A double inside [lo, hi].
    static std::optional<double> real(const kf::proto::DataObject& data, const QString& key, double lo,
                                      double hi);
    // A byte (a pickup index, a flag).
    static std::optional<quint8> byte(const kf::proto::DataObject& data, const QString& key);
    // An int (or a byte) inside [lo, hi].
    static std::optional<qint32> integer(const kf::proto::DataObject& data, const QString& key, qint32 lo,
                                         qint32 hi);
    // A place on the battlefield (GameData's map size), with the margin.
    static bool onMap(double x, double y);
};

// A token bucket: `burst` messages at once, refilled at `perSecond`. Times in milliseconds.
class PeerRateLimit {
public:
    PeerRateLimit(double perSecond, double burst) : m_rate(perSecond), m_burst(burst), m_tokens(burst) {}
    // Takes one token at `nowMs`; false (and nothing taken) when none is left.
    bool take(qint64 nowMs);
    void reset() {
        m_tokens = m_burst;
        m_last = -1;
    }

private:
    double m_rate;
    double m_burst;
    double m_tokens;
    qint64 m_last = -1;
};
