/*
 * Steers a tank by turning its position, a goal and a target into a move and an aim direction for
 * each frame. The constructor lays a grid over the map and marks the nodes where a tank fits;
 * plan() searches that grid and step() follows the path found. step() keeps the path, the stuck
 * timer and the back-off between calls, so one driver serves one tank on one map and needs to be
 * called with each frame's elapsed seconds.
 */
#include "MatchDriver.h"

#include "engine/tmx/TmxReader.h"

#include <QLineF>
#include <QQueue>

#include <algorithm>
#include <cmath>

namespace {
const QStringList kBlocking = {"wall",
                               "crate",
                               "anim_wheel_1",
                               "anim_big_half_wheel_1",
                               "anim_big_half_fan_1",
                               "anim_small_square_fan_1",
                               "anim_big_square_fan_1"};
constexpr double kClearance = 44; // half a tank and a little room

// A vector of almost no length gives a null point instead of a division by zero, and the caller
// reads a null move as standing still.
QPointF unit(QPointF v) {
    const double l = std::hypot(v.x(), v.y());
    return l > 1e-9 ? v / l : QPointF();
}
} // namespace

// If the map cannot be read, the grid stays empty and step() can still aim but not drive.
MatchDriver::MatchDriver(const QString& tmxPath) {
    const kf::TmxReadResult read = kf::TmxReader::readFile(tmxPath);
    if (!read.ok())
        return;
    for (const kf::TmxObjectGroup& g : read.map.objectGroups)
        for (const kf::TmxObject& o : g.objects)
            if (kBlocking.contains(o.type))
                m_blocking.append(o.rect());
    m_w = int(read.map.pixelWidth() / kStep) + 1;
    m_h = int(read.map.pixelHeight() / kStep) + 1;
    const QRectF field(0, 0, read.map.pixelWidth(), read.map.pixelHeight());
    m_free.resize(m_w * m_h);
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            const QPointF p = pointOf(QPoint(x, y));
            const QRectF body(p.x() - kClearance, p.y() - kClearance, 2 * kClearance, 2 * kClearance);
            // The whole body square must lie inside the field and touch no blocking rectangle.
            // Planning can then treat the tank as a point.
            bool ok = field.contains(body);
            for (const QRectF& b : m_blocking)
                ok = ok && !b.intersects(body);
            m_free[y * m_w + x] = ok ? 1 : 0;
        }
}

bool MatchDriver::freeNode(int x, int y) const {
    return x >= 0 && y >= 0 && x < m_w && y < m_h && m_free[y * m_w + x];
}

QPoint MatchDriver::nodeOf(QPointF p) const {
    return QPoint(int(std::lround(p.x() / kStep)), int(std::lround(p.y() / kStep)));
}

// Searches square rings outwards, up to 7 nodes away, so a tank or pickup close to a wall still
// gets a node. Testing just the ring's edge avoids visiting inner nodes again.
std::optional<QPoint> MatchDriver::nearestFree(QPointF p) const {
    const QPoint c = nodeOf(p);
    for (int r = 0; r < 8; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if ((std::abs(dx) == r || std::abs(dy) == r) && freeNode(c.x() + dx, c.y() + dy))
                    return QPoint(c.x() + dx, c.y() + dy);
    return std::nullopt;
}

// Breadth-first search, which finds the fewest steps; a diagonal counts as one, like a straight
// step.
QVector<QPointF> MatchDriver::plan(QPointF from, QPointF to) const {
    const auto start = nearestFree(from), goal = nearestFree(to);
    if (!start || !goal)
        return {};
    QVector<int> came(m_w * m_h, -1);
    QQueue<QPoint> todo;
    todo.enqueue(*start);
    // came holds each node's predecessor, with -1 for unseen. The start points to itself, which
    // ends the walk back below.
    came[start->y() * m_w + start->x()] = start->y() * m_w + start->x();
    const QPoint steps[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    while (!todo.isEmpty()) {
        const QPoint c = todo.dequeue();
        if (c == *goal)
            break;
        for (const QPoint& s : steps) {
            const QPoint n = c + s;
            if (!freeNode(n.x(), n.y()) || came[n.y() * m_w + n.x()] >= 0)
                continue;
            // No corner cutting past a wall.
            if (s.x() && s.y() && (!freeNode(c.x() + s.x(), c.y()) || !freeNode(c.x(), c.y() + s.y())))
                continue;
            came[n.y() * m_w + n.x()] = c.y() * m_w + c.x();
            todo.enqueue(n);
        }
    }
    if (came[goal->y() * m_w + goal->x()] < 0)
        return {};
    QVector<QPointF> path;
    for (int i = goal->y() * m_w + goal->x();; i = came[i]) {
        path.prepend(pointOf(QPoint(i % m_w, i / m_w)));
        if (came[i] == i)
            break;
    }
    // The last node may lie beside the goal, so the exact point is added.
    path.append(to);
    return path;
}

// Samples the line about every 10 units and asks whether the nearest node is free, so it respects
// the tank's width, unlike clearShot().
bool MatchDriver::clearDrive(QPointF a, QPointF b) const {
    const double length = QLineF(a, b).length();
    const int n = std::max(1, int(length / 10));
    for (int i = 0; i <= n; ++i) {
        const QPointF p = a + (b - a) * (double(i) / n);
        const QPoint c = nodeOf(p);
        if (!freeNode(c.x(), c.y()))
            return false;
    }
    return true;
}

bool MatchDriver::clearShot(QPointF a, QPointF b) const {
    const double length = QLineF(a, b).length();
    const int n = std::max(1, int(length / 8));
    for (int i = 0; i <= n; ++i) {
        const QPointF p = a + (b - a) * (double(i) / n);
        // The rectangles grow by 6 on each side, so that a shot grazing a wall counts as blocked.
        for (const QRectF& r : m_blocking)
            if (r.adjusted(-6, -6, 6, 6).contains(p))
                return false;
    }
    return true;
}

MatchDriver::Command MatchDriver::step(QPointF tank, std::optional<QPointF> goal,
                                       std::optional<QPointF> target, double elapsed, double keepAway) {
    Command cmd;
    if (target && QLineF(tank, *target).length() < 700 && clearShot(tank, *target))
        cmd.aim = unit(*target - tank);
    // The goal is dropped just when the shot is clear, so a near target behind a wall is still
    // approached.
    if (target && keepAway > 0 && cmd.aim && QLineF(tank, *target).length() < keepAway)
        goal.reset();
    if (!goal || !isOpen()) {
        m_path.clear();
        return cmd;
    }
    // Stuck against something: back off a moment in a turning direction.
    if (QLineF(tank, m_lastPos).length() < 0.5)
        m_stillFor += elapsed;
    else
        m_stillFor = 0;
    m_lastPos = tank;
    // While the back-off lasts, it overrides the path.
    if (m_unstick > 0) {
        m_unstick -= elapsed;
        cmd.move = m_unstickDir;
        return cmd;
    }
    if (m_stillFor > 0.5) {
        m_stillFor = 0;
        ++m_unsticks;
        // Each back-off turns by 2.4 radians, about 137 degrees, so repeated ones try quite
        // different directions.
        const double a = m_unsticks * 2.4;
        m_unstickDir = QPointF(std::cos(a), std::sin(a));
        m_unstick = 0.35;
        // Forces a new plan as soon as the back-off ends, since the old path led into the
        // obstacle.
        m_sinceReplan = 1e9;
        cmd.move = m_unstickDir;
        return cmd;
    }
    m_sinceReplan += elapsed;
    // Replans when the path is empty, older than 0.75 s, or made for a goal more than 60 units
    // from the present one.
    if (m_path.isEmpty() || m_sinceReplan > 0.75 || QLineF(m_pathGoal, *goal).length() > 60) {
        m_path = plan(tank, *goal);
        m_pathGoal = *goal;
        m_sinceReplan = 0;
    }
    // No route was found, so it heads straight for the goal and leaves obstacles to the back-off.
    if (m_path.isEmpty()) {
        cmd.move = unit(*goal - tank);
        return cmd;
    }
    // Drop the points reached, then head for the farthest point that can be driven to straight.
    while (m_path.size() > 1 && QLineF(tank, m_path.first()).length() < 24)
        m_path.removeFirst();
    QPointF aimAt = m_path.first();
    for (int i = 1; i < std::min<int>(int(m_path.size()), 14); ++i) {
        if (!clearDrive(tank, m_path.at(i)))
            break;
        aimAt = m_path.at(i);
    }
    // Near enough: the move stays null, which keeps the tank from jittering around the goal.
    if (QLineF(tank, *goal).length() < 12)
        return cmd;
    cmd.move = unit(aimAt - tank);
    return cmd;
}
