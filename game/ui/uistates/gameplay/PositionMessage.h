#pragma once

#include <QByteArray>

// The own tank's position message "U" of a match room, encoded once and refilled every frame: the
// request {"c": "xt", "p": {"p": {"sc", "t", "tr", "x", "xv", "y", "yv"}, "rid", "x": "U"}} as the
// client's encoder lays it out, except that the reals travel narrower (the wire type stays
// "double"; readers take 16-, 32- and 64-bit floats): the position as 32-bit floats, to a few
// thousandths of a pixel on any battlefield, the velocity and the turret's angle as 16-bit floats,
// to half a pixel a second and a quarter of a degree. 26 bytes fewer than the encoder's message.
class PositionMessage {
public:
    explicit PositionMessage(int roomId);

    int roomId() const { return m_roomId; }
    const QByteArray& fill(double x, double y, double xv, double yv, double tr, int sc, int t);

private:
    int m_roomId;
    QByteArray m_head;   // up to the typed head of "sc"
    QByteArray m_middle; // "t" and its typed head
    QByteArray m_tail;   // "rid" and "x": "U"
    QByteArray m_out;
};
