#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

// A scripted player for one level: reads the level's tile map (walls, flags, exit), plans grid
// paths around the walls and the live bots, and each frame gives the movement and aim directions
// that take the tank to the bots first (firing at the nearest one in sight), then to every flag,
// then to the exit.
class LevelDriver {
public:
    explicit LevelDriver(const QString& tmxPath);

    struct Command {
        QPointF move; // stick deflection, length at most 1; zero: let go
        std::optional<QPointF> aim; // direction to fire along, when a bot is in sight
        qsizetype target = -1;      // that bot's index
    };
    // One frame's command, from the tank's position and velocity and the live bots' positions.
    Command step(QPointF tank, QPointF velocity, const QList<QPointF>& bots);

    bool isOpen() const { return !m_walls.isEmpty() || m_width > 0; }
    QString currentGoal() const { return m_goalName; }

private:
    bool blocked(QPointF p, double clearance, const QList<QPointF>& bots) const;
    bool clearLine(QPointF a, QPointF b) const;
    QVector<QPointF> plan(QPointF from, QPointF to, const QList<QPointF>& bots) const;

    QList<QRectF> m_walls;
    QList<QPointF> m_flags;
    QPointF m_exit;
    double m_width = 0, m_height = 0;
    QVector<QPointF> m_path;
    QPointF m_pathGoal{-1, -1};
    int m_sinceReplan = 0;
    QString m_goalName;
};
