/*
 * Judges a match map in two stages. check() first sorts the objects into blocking boxes, starts,
 * respawn points and targets, reporting misplaced types and wrong counts on the way. With two
 * starts at hand it then builds a Reach for each, whose fillFrom() marks the grid nodes a tank can
 * drive to; reaches() and touches() only read those marks, so they mean nothing before the fill.
 * Points are judged by whether a tank can stand there, rectangles by whether it can touch them.
 */
#include "tools/mapvalidator/MultiplayerChecker.h"

#include "engine/tmx/TmxObject.h"

#include <QHash>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {
// Types that use up a pickup index and must be reachable. MapValidator.cpp counts three more,
// aichip, mystrybox and teleport, which are reported here as having no use in a match.
const QStringList kPickups = {"coin",      "shield", "freeze", "health", "bulletdamage",
                              "tankspeed", "trophy", "exit1",  "exit2"};
const QStringList kNotInAMatch = {"rulebox", "enemy_0",   "enemy_1",  "checkpoint",
                                  "aichip",  "mystrybox", "teleport", "gate"};
const QStringList kBlocking = {"wall",
                               "anim_wheel_1",
                               "anim_big_half_wheel_1",
                               "anim_big_half_fan_1",
                               "anim_small_square_fan_1",
                               "anim_big_square_fan_1"};
// Each step moves a 76 px body by 20 px, so neighbouring bodies overlap by 56 px and a thin wall
// cannot slip between two nodes.
constexpr double kStep = 20;

// Gives 0 for a point inside the rectangle. For a box spanning 100 to 180 on both axes and the
// point (70, 60), dx is 30 and dy is 40, so the distance is 50 and a tank of radius 40 does not
// touch the corner.
double distanceTo(const QRectF& r, const QPointF& p) {
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

// The places a tank's centre can reach from a start, on a grid of kStep pixels.
class Reach {
public:
    // The extra column and row put nodes on the far borders as well: 800 px gives 41 columns, at
    // 0, 20 and so on up to 800.
    Reach(const kf::TmxMap& map, const QVector<QRectF>& blocking)
        : m_w(int(map.pixelWidth() / kStep) + 1), m_h(int(map.pixelHeight() / kStep) + 1),
          m_field(0, 0, map.pixelWidth(), map.pixelHeight()), m_blocking(blocking), m_seen(m_w * m_h, 0) {}

    bool free(const QPointF& p) const {
        // The body is a square of 76 px, 2 px short of the tank on each side. Between walls at x =
        // 100 and x = 180, a centre at 140 covers 102 to 178 and fits.
        const double r = MultiplayerChecker::TANK_RADIUS - 2;
        const QRectF body(p.x() - r, p.y() - r, 2 * r, 2 * r);
        if (!m_field.contains(body))
            return false;
        return std::none_of(m_blocking.begin(), m_blocking.end(),
                            [&](const QRectF& b) { return b.intersects(body); });
    }
    // Fills the places reachable from p; false when p itself is no place for a tank.
    bool fillFrom(const QPointF& p) {
        // Snaps the start to the nearest node, at most 10 px away on each axis, so it is the node
        // and not p itself that has to be free.
        const QPoint start(int(std::lround(p.x() / kStep)), int(std::lround(p.y() / kStep)));
        if (!free(node(start)))
            return false;
        QVector<QPoint> todo{start};
        while (!todo.isEmpty()) {
            const QPoint c = todo.takeLast();
            // Neighbours are queued unchecked, so the bounds must be tested before the index into
            // m_seen.
            if (c.x() < 0 || c.y() < 0 || c.x() >= m_w || c.y() >= m_h)
                continue;
            // A reference, so that setting it below marks the node in the grid. Blocked nodes stay
            // unmarked and are tested again if another neighbour queues them.
            char& seen = m_seen[c.y() * m_w + c.x()];
            if (seen || !free(node(c)))
                continue;
            seen = 1;
            todo << QPoint(c.x() + 1, c.y()) << QPoint(c.x() - 1, c.y()) << QPoint(c.x(), c.y() + 1)
                 << QPoint(c.x(), c.y() - 1);
        }
        return true;
    }
    // Whether a reached place lets the tank touch the rectangle.
    bool touches(const QRectF& r) const {
        // A distance of exactly 40 counts as a touch here, while check() calls a start touching
        // only below 40.
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                if (m_seen[y * m_w + x] &&
                    distanceTo(r, node(QPoint(x, y))) <= MultiplayerChecker::TANK_RADIUS)
                    return true;
        return false;
    }
    // Whether a tank placed at p stands on a reached place.
    bool reaches(const QPointF& p) const {
        // A point within the grid lies at most about 14 px from its nearest node, so a radius of
        // 20 px finds that node. The point must also be free itself, since a node beside it may be
        // clear while a wall cuts into the tank at p.
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                if (m_seen[y * m_w + x] && QLineF(node(QPoint(x, y)), p).length() <= kStep)
                    return free(p);
        return false;
    }

private:
    static QPointF node(const QPoint& c) { return QPointF(c.x() * kStep, c.y() * kStep); }

    // Members are initialised in the order declared here, and m_seen takes its size from m_w and
    // m_h, so these two have to stay ahead of it.
    int m_w, m_h;
    QRectF m_field;
    QVector<QRectF> m_blocking;
    QVector<char> m_seen;
};
} // namespace

QStringList MultiplayerChecker::check(const kf::TmxMap& map, const QString& name) {
    QStringList errors;
    const bool trophy = name.startsWith("trophy_map_");
    const bool coins = name.startsWith("coins_map_");
    const QRectF field(0, 0, map.pixelWidth(), map.pixelHeight());
    QHash<QString, int> counts;
    QVector<QRectF> blocking;
    QVector<QPointF> starts;
    QVector<QPair<QString, QPointF>> places; // respawn points
    QVector<QPair<QString, QRectF>> targets; // pickups, exits, drops
    int pickups = 0;
    for (const kf::TmxObjectGroup& g : map.objectGroups) {
        for (const kf::TmxObject& o : g.objects) {
            counts[o.type] += 1;
            if (kBlocking.contains(o.type))
                blocking.append(o.rect());
            if (kNotInAMatch.contains(o.type))
                errors << QString("object %1 (%2) does nothing in a match").arg(o.id).arg(o.type);
            // All starts are stored as tank centres: player1 needs the shift by half a tank, while
            // player2 and the respawn points are taken as they stand.
            if (o.type == "player1")
                starts.append(QPointF(o.x + 40, o.y - 40));
            else if (o.type == "player2")
                starts.append(QPointF(o.x, o.y));
            else if (o.type == "spawn_1" || o.type == "spawn_2")
                places.append({QString("%1 %2").arg(o.type).arg(o.id), QPointF(o.x, o.y)});
            else if (o.type == "trophy_spawn") {
                // The position is the top left corner of the dropped trophy. Drop points join the
                // targets but not the pickup count; PICKUP_HEADROOM covers what they yield.
                const QRectF drop(o.x, o.y, 80, 80);
                if (!field.contains(drop))
                    errors << QString("trophy drop point %1: its trophy lies outside the map").arg(o.id);
                targets.append({QString("trophy drop point %1").arg(o.id), drop});
            } else if (kPickups.contains(o.type)) {
                ++pickups;
                targets.append({QString("%1 %2").arg(o.type).arg(o.id), o.rect()});
            }
        }
    }
    if (counts.value("player1") != 1 || counts.value("player2") != 1)
        errors << "a multiplayer map needs exactly one \"player1\" and one \"player2\"";
    if (!counts.value("spawn_1") || !counts.value("spawn_2"))
        errors << "a multiplayer map needs respawn points of both players (\"spawn_1\", \"spawn_2\")";
    if (coins && !counts.value("coin"))
        errors << "a coins map needs coins";
    if (trophy) {
        if (!counts.value("trophy"))
            errors << "a trophy map needs its first \"trophy\"";
        if (counts.value("trophy_spawn") < 2)
            errors << "a trophy map needs at least two \"trophy_spawn\" points";
        // With 200 indexes held back out of 256, 56 pickups pass and 57 are reported.
        if (pickups + PICKUP_HEADROOM > MAX_INDEX)
            errors << QString("%1 pickups leave fewer than %2 pickup indexes for dropped trophies")
                          .arg(pickups)
                          .arg(PICKUP_HEADROOM);
    }
    // The drive checks index both starts, so they cannot run with fewer.
    if (starts.size() != 2)
        return errors;

    // A tank that starts on a pickup or its exit takes it before the match runs, and cannot
    // drive into it again without leaving first.
    for (int i = 0; i < 2; ++i)
        for (const auto& [what, rect] : targets)
            if (distanceTo(rect, starts[i]) < TANK_RADIUS)
                errors << QString("player %1's start touches %2").arg(i + 1).arg(what);
    for (int i = 0; i < 2; ++i) {
        // A new grid for each start, because fillFrom() adds to the marks and never clears them.
        Reach reach(map, blocking);
        if (!reach.fillFrom(starts[i])) {
            errors << QString("player %1's start is no place for a tank").arg(i + 1);
            // Without a fill, every place would be reported as out of reach, burying the real
            // cause.
            continue;
        }
        if (!reach.reaches(starts[1 - i]))
            errors << QString("player %1 cannot drive to player %2's start").arg(i + 1).arg(2 - i);
        for (const auto& [what, at] : places)
            if (!reach.reaches(at))
                errors << QString("player %1 cannot drive to %2").arg(i + 1).arg(what);
        for (const auto& [what, rect] : targets)
            if (!reach.touches(rect))
                errors << QString("player %1 cannot reach %2").arg(i + 1).arg(what);
    }
    return errors;
}
