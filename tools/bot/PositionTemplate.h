#pragma once

#include "protocol/DataObject.h"

#include <QByteArray>

// The bot's "U" request encoded once per match: the constant bytes are kept and only the numbers
// that change each frame (x, the frame counter "sc" and the match clock "t") are written into one
// reused buffer. The bytes are those the client's general encoder makes for
// {"x": x, "y": 200, "xv": 60, "yv": 0, "tr": 0.5, "sc": sc, "t": t} in room `rid`.
class PositionTemplate {
public:
    explicit PositionTemplate(int rid);

    const QByteArray& fill(double x, int sc, int t);
    // The same request's parameters as a data object, for the client's general path.
    static kf::proto::DataObject params(double x, int sc, int t);

private:
    QByteArray m_head;    // up to the typed head of "sc"
    QByteArray m_middle;  // "t" and its typed head
    QByteArray m_beforeX; // "tr" and its value, "x" and its typed head
    QByteArray m_tail;    // "xv", "y", "yv", then "rid" and "x": "U"
    QByteArray m_out;
};
