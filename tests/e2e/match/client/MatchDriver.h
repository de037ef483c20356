#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

// A scripted player's hands in a match: plans grid paths around the battlefield's walls, machines
// and crates (from the match's tile map) and gives, each frame, the movement stick's direction
// towards a goal and, when a target stands in sight and in range, the aim stick's direction at it.
class MatchDriver {
public:
    explicit MatchDriver(const QString& tmxPath);

    struct Command {
        QPointF move; // zero: let go
        std::optional<QPointF> aim;
    };
    // `goal`: where to drive (none: stand); `target`: what to shoot at (none: hold fire);
    // `keepAway`: stand still once the target is in sight within this distance.
    Command step(QPointF tank, std::optional<QPointF> goal, std::optional<QPointF> target, double elapsed,
                 double keepAway = 0);

    bool isOpen() const { return m_w > 0; }
    // No wall, machine or crate on the straight line.
    bool clearShot(QPointF a, QPointF b) const;

private:
    bool freeNode(int x, int y) const;
    QPoint nodeOf(QPointF p) const;
    QPointF pointOf(QPoint n) const { return QPointF(n.x() * kStep, n.y() * kStep); }
    std::optional<QPoint> nearestFree(QPointF p) const;
    QVector<QPointF> plan(QPointF from, QPointF to) const;
    bool clearDrive(QPointF a, QPointF b) const;

    static constexpr double kStep = 20;
    QList<QRectF> m_blocking;
    QVector<char> m_free;
    int m_w = 0, m_h = 0;
    QVector<QPointF> m_path;
    QPointF m_pathGoal{-1e9, -1e9};
    double m_sinceReplan = 1e9;
    QPointF m_lastPos;
    double m_stillFor = 0;
    double m_unstick = 0;
    QPointF m_unstickDir;
    int m_unsticks = 0;
};
