/*
 * Turns a level's map into steering, one frame at a time. The constructor reads walls and goals
 * once; each call of step then picks a goal, lets plan search the grid when the kept path is out
 * of date, and follows that path from where the tank is now. Passed flags are removed from the
 * object, so one instance serves one run through a level.
 */
#include "LevelDriver.h"

#include <QFile>
#include <QLineF>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <queue>

namespace {
constexpr double Cell = 10;
constexpr double Clearance = 42; // the tank's body radius and a little room
constexpr double BotRadius = 30;
constexpr double FireRange = 300;
constexpr double StandOff = 150;

double length(QPointF p) {
    return std::hypot(p.x(), p.y());
}
// A vector of almost no length gives zero instead of a division by zero.
QPointF unit(QPointF p) {
    const double l = length(p);
    return l > 1e-9 ? p / l : QPointF();
}
} // namespace

LevelDriver::LevelDriver(const QString& tmxPath) {
    QFile file(tmxPath);
    // Without a file the size stays zero and there are no walls, so isOpen() returns false.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("map")) {
            // The map gives its size in tiles; 40 tiles of 32 make 1280, the unit the objects use.
            m_width = a.value("width").toDouble() * a.value("tilewidth").toDouble();
            m_height = a.value("height").toDouble() * a.value("tileheight").toDouble();
        } else if (xml.name() == QLatin1String("object")) {
            const QRectF r(a.value("x").toDouble(), a.value("y").toDouble(), a.value("width").toDouble(),
                           a.value("height").toDouble());
            const QString type = a.value("type").toString();
            if (type == QLatin1String("wall"))
                m_walls.append(r);
            else if (type == QLatin1String("checkpoint"))
                m_flags.append(r.center());
            else if (type == QLatin1String("exit1"))
                m_exit = r.center();
        }
    }
}

bool LevelDriver::blocked(QPointF p, double clearance, const QList<QPointF>& bots) const {
    if (p.x() < clearance || p.y() < clearance || p.x() > m_width - clearance || p.y() > m_height - clearance)
        return true;
    for (const QRectF& w : m_walls) {
        // Distance to the rectangle on each axis, zero within its span. A point 30 left of a wall
        // and level with it has dx 30, dy 0, and is blocked at clearance 42.
        const double dx = std::max({w.left() - p.x(), 0.0, p.x() - w.right()});
        const double dy = std::max({w.top() - p.y(), 0.0, p.y() - w.bottom()});
        if (std::hypot(dx, dy) < clearance)
            return true;
    }
    for (const QPointF& b : bots)
        if (length(b - p) < clearance + BotRadius)
            return true;
    return false;
}

bool LevelDriver::clearLine(QPointF a, QPointF b) const {
    const double l = length(b - a);
    // Samples a point every 5 units; a line of no length still tests its one point.
    for (double t = 0; t <= l; t += 5) {
        const QPointF p = a + (b - a) * (l > 0 ? t / l : 0);
        for (const QRectF& w : m_walls)
            if (w.contains(p))
                return false;
    }
    return true;
}

// Shortest 8-way path over a grid of free cells to the free cell nearest the target.
QVector<QPointF> LevelDriver::plan(QPointF from, QPointF to, const QList<QPointF>& bots) const {
    const int cols = int(m_width / Cell), rows = int(m_height / Cell);
    if (cols <= 0 || rows <= 0)
        return {};
    auto centre = [](int c, int r) { return QPointF((c + 0.5) * Cell, (r + 0.5) * Cell); };
    QVector<char> free(cols * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            free[r * cols + c] = !blocked(centre(c, r), Clearance, bots);
    // The start cell is clamped into the grid and never tested for being free, so a tank pressed
    // against a wall can still plan its way out.
    const int sc = std::clamp(int(from.x() / Cell), 0, cols - 1), sr = std::clamp(int(from.y() / Cell), 0, rows - 1);
    QVector<double> dist(cols * rows, std::numeric_limits<double>::infinity());
    QVector<int> parent(cols * rows, -1);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[sr * cols + sc] = 0;
    open.push({0, sr * cols + sc});
    int best = sr * cols + sc;
    double bestGap = length(centre(sc, sr) - to);
    while (!open.empty()) {
        const auto [d, i] = open.top();
        open.pop();
        // A cell is pushed again when a shorter way is found; this skips its older, longer
        // entries.
        if (d > dist[i])
            continue;
        const int c = i % cols, r = i / cols;
        // The goal's own cell may be unreachable: cells within 72 (42 + 30) of a bot are blocked.
        // The path therefore ends at the reached cell closest to the goal.
        const double gap = length(centre(c, r) - to);
        if (gap < bestGap) {
            bestGap = gap;
            best = i;
        }
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int nc = c + dc, nr = r + dr;
                if ((!dc && !dr) || nc < 0 || nr < 0 || nc >= cols || nr >= rows || !free[nr * cols + nc])
                    continue;
                // A diagonal step needs both cells beside it free, or the tank would clip a
                // corner.
                if (dc && dr && (!free[r * cols + nc] || !free[nr * cols + c]))
                    continue;
                const double nd = d + ((dc && dr) ? 1.4142 : 1.0);
                if (nd < dist[nr * cols + nc]) {
                    dist[nr * cols + nc] = nd;
                    parent[nr * cols + nc] = i;
                    open.push({nd, nr * cols + nc});
                }
            }
    }
    QVector<QPointF> path;
    // Walks back from the end to the start cell, whose parent is -1; the path includes both.
    for (int i = best; i != -1; i = parent[i])
        path.prepend(centre(i % cols, i / cols));
    return path;
}

LevelDriver::Command LevelDriver::step(QPointF tank, QPointF velocity, const QList<QPointF>& bots) {
    Command out;
    // Goal: the nearest bot, else the nearest flag not yet passed, else the exit.
    QPointF goal = m_exit;
    bool botGoal = false;
    m_goalName = QStringLiteral("exit");
    double nearest = std::numeric_limits<double>::infinity();
    for (const QPointF& b : bots)
        if (length(b - tank) < nearest) {
            nearest = length(b - tank);
            goal = b;
            botGoal = true;
            m_goalName = QStringLiteral("bot");
        }
    if (!botGoal) {
        // Goes backwards so that removing a flag does not shift those still to be checked. Flags
        // count as passed only while no bot is left.
        for (qsizetype i = m_flags.size() - 1; i >= 0; --i)
            if (length(m_flags.at(i) - tank) < 45)
                m_flags.removeAt(i);
        nearest = std::numeric_limits<double>::infinity();
        for (const QPointF& f : std::as_const(m_flags))
            if (length(f - tank) < nearest) {
                nearest = length(f - tank);
                goal = f;
                m_goalName = QStringLiteral("flag");
            }
    }
    // Fire at the nearest bot in sight.
    for (qsizetype i = 0; i < bots.size(); ++i)
        if (length(bots.at(i) - tank) < FireRange && clearLine(tank, bots.at(i))) {
            out.aim = unit(bots.at(i) - tank);
            out.target = i;
            break;
        }

    // Plans anew after 30 calls or when the goal changes, as it does when the chased bot moves.
    if (++m_sinceReplan >= 30 || goal != m_pathGoal || m_path.isEmpty()) {
        m_path = plan(tank, goal, bots);
        m_pathGoal = goal;
        m_sinceReplan = 0;
    }
    const bool holdStill = botGoal && out.aim && length(goal - tank) < StandOff;
    QPointF desired;
    if (!holdStill && !m_path.isEmpty()) {
        // Pursue the path point some way ahead of the nearest one.
        qsizetype at = 0;
        double best = std::numeric_limits<double>::infinity();
        for (qsizetype i = 0; i < m_path.size(); ++i)
            if (length(m_path.at(i) - tank) < best) {
                best = length(m_path.at(i) - tank);
                at = i;
            }
        // Aims four points on, but not past the end: from point 7 of 10, index 9.
        const qsizetype ahead = std::min<qsizetype>(at + 4, m_path.size() - 1);
        // For a flag or the exit the last point gives way to the exact goal; a bot's position is
        // blocked, so there the cell stays.
        const QPointF target = ahead == m_path.size() - 1 && !botGoal ? goal : m_path.at(ahead);
        const double remaining = length(goal - tank);
        // Slows down near the goal: 20 away gives speed 100, and from 80 on the cap of 220 holds.
        desired = unit(target - tank) * std::min(220.0, 60 + remaining * 2);
    }
    // The stick corrects the velocity, so with no desired movement it brakes. A difference below 5
    // lets go, 30 gives half deflection, and 60 or more gives full.
    const QPointF steer = desired - velocity;
    const double s = length(steer);
    out.move = s < 5 ? QPointF() : unit(steer) * std::min(1.0, s / 60);
    return out;
}
