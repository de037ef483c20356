/*
 * Checks a level's settings and estimates whether its map can be completed in the time given.
 * check() validates the rule strings with ruleProblem(), turns the objectives they use into target
 * rectangles and lets drive() visit these on a DriveGrid. The tour runs first with the gates shut
 * and then with them open, and its length is compared with the level's time limits. Problems are
 * gathered as text, so one run can report several; a blocked start or a broken tour ends the check
 * early.
 */
#include "tools/mapvalidator/LevelChecker.h"

#include <QHash>
#include <QRectF>
#include <QVector>

#include <cmath>
#include <limits>
#include <queue>

// Every id is a single character, which lets a rule string be read one character at a time.
const QString LevelChecker::kObjectiveIds = QStringLiteral("0123456789ab");

namespace {
const QStringList kRules = {"levelcompletion", "1starstring", "2starstring", "3starstring"};
const QStringList kLabels = {"label1star", "label2star", "label3star"};
const QStringList kSolid = {"wall", "anim_wheel_1", "anim_big_half_wheel_1", "anim_big_half_fan_1",
                            "anim_small_square_fan_1", "anim_big_square_fan_1"};
// Marks cells that have not been reached, and a best candidate not yet found.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Something the tank has to touch (or shoot at): a rectangle of the map and what it is.
struct Target {
    QString what;
    QRectF area;
};

// The tile grid as the tank sees it: a cell is drivable when the tank's body (80 px across)
// centred on it touches no wall, machine or (while shut) gate. Crates count as open: they can
// be shot away.
class DriveGrid {
public:
    // Works in two passes: first the tiles covered by something solid are marked, then a cell
    // becomes drivable if its whole 3 by 3 neighbourhood is free. The outermost rows and columns
    // are never drivable, which also keeps the neighbour lookups inside the array.
    DriveGrid(const kf::TmxMap& map, bool gatesOpen) : m_w(map.width), m_h(map.height), m_tw(map.tileWidth), m_th(map.tileHeight) {
        QVector<char> blocked(m_w * m_h, 0);
        for (const kf::TmxObjectGroup& g : map.objectGroups)
            for (const kf::TmxObject& o : g.objects) {
                // A gate blocks only in the grid built with gatesOpen false; the types in kSolid
                // block in both.
                if (!kSolid.contains(o.type) && (gatesOpen || o.type != "gate"))
                    continue;
                // Tiles are tested one pixel smaller on each side, so a wall that merely borders
                // on a tile leaves it free. With 40 px tiles, the tile from 80 to 120 is tested as
                // 81 to 119, and a wall ending at 80 does not block it.
                for (int y = 0; y < m_h; ++y)
                    for (int x = 0; x < m_w; ++x)
                        if (o.rect().intersects(QRectF(x * m_tw + 1, y * m_th + 1, m_tw - 2, m_th - 2)))
                            blocked[y * m_w + x] = 1;
            }
        m_drivable.fill(0, m_w * m_h);
        for (int y = 1; y < m_h - 1; ++y)
            for (int x = 1; x < m_w - 1; ++x) {
                bool free = true;
                for (int dy = -1; dy <= 1 && free; ++dy)
                    for (int dx = -1; dx <= 1 && free; ++dx)
                        free = !blocked[(y + dy) * m_w + x + dx];
                m_drivable[y * m_w + x] = free;
            }
    }

    int cellAt(QPointF p) const {
        // The conversion truncates towards zero, so a point slightly left of or above the map
        // still falls into the first column or row.
        const int x = int(p.x() / m_tw), y = int(p.y() / m_th);
        return x < 0 || y < 0 || x >= m_w || y >= m_h ? -1 : y * m_w + x;
    }
    QPointF centre(int cell) const { return QPointF((cell % m_w + 0.5) * m_tw, (cell / m_w + 0.5) * m_th); }

    // Driving distances in px from a cell over drivable cells, diagonals only past free corners.
    QVector<double> distancesFrom(int start) const {
        // Dijkstra's algorithm over the eight neighbours of a cell. An invalid or undrivable start
        // leaves every distance infinite, which check() uses to test the starting place.
        QVector<double> dist(m_w * m_h, kInf);
        if (start < 0 || !m_drivable[start])
            return dist;
        using Item = std::pair<double, int>;
        // std::greater turns the queue round, so that the nearest cell comes out first.
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> todo;
        dist[start] = 0;
        todo.push({0, start});
        while (!todo.empty()) {
            const auto [d, c] = todo.top();
            todo.pop();
            // A cell is pushed again whenever a shorter way to it is found; this skips the
            // outdated entries.
            if (d > dist[c])
                continue;
            const int cx = c % m_w, cy = c / m_w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    if ((!dx && !dy) || nx < 0 || ny < 0 || nx >= m_w || ny >= m_h)
                        continue;
                    if (!m_drivable[ny * m_w + nx])
                        continue;
                    if (dx && dy && (!m_drivable[cy * m_w + nx] || !m_drivable[ny * m_w + cx]))
                        continue;
                    // With 40 px tiles a straight step costs 40 and a diagonal one about 56.6.
                    const double nd = d + (dx && dy ? std::hypot(m_tw, m_th) : (dx ? m_tw : m_th));
                    if (nd < dist[ny * m_w + nx]) {
                        dist[ny * m_w + nx] = nd;
                        todo.push({nd, ny * m_w + nx});
                    }
                }
        }
        return dist;
    }

    // The drivable cells from which the tank's body (radius 40) touches an area, with the
    // shortest distance to one of them; -1 when there is none.
    std::pair<double, int> reach(const QVector<double>& dist, const QRectF& area) const {
        std::pair<double, int> best{kInf, -1};
        for (int c = 0; c < m_w * m_h; ++c) {
            if (!m_drivable[c] || dist[c] == kInf)
                continue;
            const QPointF p = centre(c);
            // The gap between the cell's centre and the nearest point of the area, 0 where the
            // centre lies within its span. For an area from x = 100 to 140 and a centre at 80, dx
            // is 20; with a dy of 30 the distance is about 36, so the body touches it.
            const double dx = std::max({area.left() - p.x(), 0.0, p.x() - area.right()});
            const double dy = std::max({area.top() - p.y(), 0.0, p.y() - area.bottom()});
            if (std::hypot(dx, dy) < 40 && dist[c] < best.first)
                best = {dist[c], c};
        }
        return best;
    }

private:
    int m_w, m_h;
    double m_tw, m_th;
    QVector<char> m_drivable;
};

QString where(const Target& t) {
    return QString("%1 at (%2, %3)").arg(t.what).arg(t.area.x()).arg(t.area.y());
}

// Drives a greedy tour from `from` through every target (nearest first), adding to `length`;
// returns the cell where it ends, -1 after reporting the targets it cannot reach.
int drive(const DriveGrid& grid, int from, QVector<Target> targets, double& length, QStringList& errors,
          const QString& unreachable) {
    // A start of -1 passes straight through, so after one failed leg the later calls add no errors
    // of their own. The targets are taken by value, so the caller's list stays whole.
    while (!targets.isEmpty() && from >= 0) {
        // Measured afresh for every leg, because the tank now stands where it touched the last
        // target.
        const QVector<double> dist = grid.distancesFrom(from);
        int bestIndex = -1;
        std::pair<double, int> best{kInf, -1};
        for (int i = 0; i < targets.size(); ++i) {
            const auto r = grid.reach(dist, targets[i].area);
            if (r.second >= 0 && r.first < best.first) {
                best = r;
                bestIndex = i;
            }
        }
        if (bestIndex < 0) {
            // Steps work in both directions, so whatever is out of reach here was out of reach
            // from every earlier stop too; all remaining targets can be reported together.
            for (const Target& t : targets)
                errors << QString("the %1 %2").arg(where(t), unreachable);
            return -1;
        }
        // A target the tank already touches adds 0 and leaves it in place.
        length += best.first;
        from = best.second;
        targets.removeAt(bestIndex);
    }
    return from;
}
} // namespace

// Rules are in postfix form: an id puts a value on a stack, and "+" or "*" replaces two values by
// one. For "12+3*" the depth runs 1, 2, 1, 2, 1, which is valid; "1+" lacks a second value, and
// "12" leaves two. The result is the end of an error sentence, or an empty string for a sound
// rule.
QString LevelChecker::ruleProblem(const QString& rule, const QSet<QChar>& listed) {
    if (rule.isEmpty())
        return "is empty";
    int depth = 0;
    for (const QChar c : rule) {
        if (c == '+' || c == '*') {
            if (depth < 2)
                return QString("has \"%1\" without two values before it").arg(c);
            --depth;
        } else if (!listed.contains(c)) {
            return QString("names \"%1\", which is not a listed objective").arg(c);
        } else {
            ++depth;
        }
    }
    return depth == 1 ? QString() : QString("leaves %1 values instead of one").arg(depth);
}

QStringList LevelChecker::check(const kf::TmxMap& map, const kf::TmxObject& box) {
    QStringList errors;
    const kf::TmxProperties& props = box.properties;

    QSet<QChar> listed;
    for (const kf::TmxProperty& p : props.all()) {
        if (!p.name.startsWith("obj_"))
            continue;
        const QString id = p.value.toString();
        // contains() looks for substrings, so without the size test "12" would pass as an id.
        // Rejected ids stay out of the set, and a rule that uses one is then reported as well.
        if (id.size() != 1 || !kObjectiveIds.contains(id))
            errors << QString("\"%1\" holds \"%2\", which is no objective id").arg(p.name, id);
        else
            listed.insert(id.at(0));
    }
    // Each id is kept once, in the order of its first use. An objective that is listed but used by
    // no rule sends the tank nowhere.
    QString ids; // every id the rules use
    for (const QString& name : kRules) {
        const QString rule = props.string(name);
        const QString problem = ruleProblem(rule, listed);
        if (!problem.isEmpty())
            errors << QString("the rule \"%1\" (\"%2\") %3").arg(name, rule, problem);
        for (const QChar c : rule)
            if (listed.contains(c) && !ids.contains(c))
                ids += c;
    }
    for (const QString& name : kLabels)
        if (props.string(name).trimmed().isEmpty())
            errors << QString("the star label \"%1\" is empty").arg(name);
    bool ok = false;
    const int gametime = props.string("gametime").toInt(&ok);
    if (!ok || gametime <= 0)
        errors << QString("\"gametime\" (\"%1\") is not a positive number of seconds").arg(props.string("gametime"));
    const int primaryTime = props.string("primaryObjTime").toInt(&ok);
    // The time matters only to objective "b"; levels whose rules do not use it may leave it out.
    if (ids.contains('b') && (!ok || primaryTime <= 0 || primaryTime > gametime))
        errors << QString("\"primaryObjTime\" (\"%1\") must lie between 1 and \"gametime\"")
                      .arg(props.string("primaryObjTime"));
    // This property is optional, so only a value that is present gets checked.
    if (props.contains("playerLives") && props.string("playerLives").toInt() < 1)
        errors << QString("\"playerLives\" (\"%1\") must be at least 1").arg(props.string("playerLives"));

    // What the objectives send the tank to.
    QHash<QString, QVector<Target>> byType;
    // Without a "player1" this point falls into no cell or into the corner cell, which is never
    // drivable, so the start check below reports it.
    QPointF start(-1, -1);
    for (const kf::TmxObjectGroup& g : map.objectGroups)
        for (const kf::TmxObject& o : g.objects) {
            // The object's position is the lower left corner of the 80 px body: an object at (200,
            // 400) puts the centre at (240, 360).
            if (o.type == "player1")
                start = QPointF(o.x + 40, o.y - 40);
            else if (o.type == "checkpoint")
                byType[o.type] << Target{"flag", QRectF(o.x + o.width / 2, o.y + o.height / 2, o.width, o.height)};
            else if (o.type == "enemy_0" || o.type == "enemy_1") {
                // A bot stands centred on the object's position; later patrol points add none.
                const int id = o.properties.string("enemyID").toInt();
                // Objects of a patrol share their "enemyID", so the first one is filed under a key
                // such as "enemy_1#3" and the later ones are recognised by it. Turrets are not
                // merged in this way.
                const QString key = o.type + "#" + QString::number(id);
                if (o.type == "enemy_1" && byType.contains(key))
                    continue;
                const Target bot{o.type == "enemy_0" ? "turret" : "patrol",
                                 QRectF(o.x - o.width / 2, o.y - o.width / 2, o.width, o.width)};
                byType[o.type] << bot;
                if (o.type == "enemy_1")
                    byType[key] << bot;
            } else
                byType[o.type] << Target{o.type, o.rect()};
        }
    QVector<Target> stops;
    // With anyOne, the first object in map order stands for its type, even if another lies nearer.
    // Otherwise every object of the type becomes a stop.
    auto need = [&](const QString& type, bool anyOne) {
        const QVector<Target>& all = byType.value(type);
        if (anyOne && !all.isEmpty())
            stops << all.first();
        else if (!anyOne)
            stops += all;
    };
    // "7" adds no stop here because the exit is driven to separately, after all the others.
    for (const QChar id : ids) {
        switch (id.toLatin1()) {
        case '1': need("enemy_0", false); need("enemy_1", false); break;
        case '5': need("enemy_0", false); break;
        case 'a': need("enemy_1", false); break;
        case '2': need("coin", false); break;
        case '6': need("trophy", false); break;
        case '8': need("checkpoint", false); break;
        case '9': need("health", true); break;
        case '0': need("freeze", true); break;
        default: break;
        }
        // These objectives name an object that must exist. Without this check a missing one would
        // go unnoticed, since an empty target list simply adds no driving.
        const QString type = id == '6' ? "trophy" : id == '7' ? "exit1" : id == '9' ? "health" : id == '0' ? "freeze" : "";
        if (!type.isEmpty() && byType.value(type).isEmpty())
            errors << QString("objective \"%1\" needs a \"%2\" on the map").arg(id).arg(type);
    }
    // Kill objectives: a bot listed twice (turret and all enemies) is one stop.
    QVector<Target> unique;
    // Targets carry no identity, so the same kind and the same rectangle count as the same bot.
    for (const Target& t : stops) {
        bool seen = false;
        for (const Target& u : unique)
            seen = seen || (u.what == t.what && u.area == t.area);
        if (!seen)
            unique << t;
    }

    // Both grids number their cells alike, and whatever is drivable with the gates shut is
    // drivable with them open. A cell reached on the first grid is therefore a valid start on the
    // second.
    const DriveGrid shut(map, false), open(map, true);
    const int startCell = shut.cellAt(start);
    // The distance from the start to itself is 0 only if its cell is drivable.
    if (startCell < 0 || shut.distancesFrom(startCell).value(startCell, kInf) != 0) {
        errors << "the tank has no room to drive at its start";
        return errors;
    }
    double length = 0;
    int at = drive(shut, startCell, unique, length, errors, "cannot be reached from the start while the gates are shut");
    if (ids.contains('7'))
        at = drive(shut, at, byType.value("exit1"), length, errors, "cannot be reached from the start");
    // Saved before the last leg, so that "primaryObjTime" is measured against the objectives and
    // the exit alone.
    const double firstStarLength = length;
    // The "aichip" targets are visited whatever the rules say, and they count towards "gametime".
    at = drive(open, at, byType.value("aichip"), length, errors, "cannot be reached even with the gates open");
    // A tour that broke off has too short a length, and the time checks below would then compare
    // against a figure that is too low.
    if (at < 0)
        return errors;

    // The margin stretches the driving time in proportion, the headroom adds a fixed number of
    // seconds, and the sum is rounded up: 61.2 becomes 62.
    const double needed = std::ceil(length / kSlowestSpeed * kClockMargin + kClockHeadroom);
    if (gametime < needed)
        errors << QString("\"gametime\" %1 s is short of the %2 s that the drive through every objective needs")
                      .arg(gametime).arg(needed);
    // Uses the starting speed with no margin or headroom, so this is a less strict limit than a
    // calculation like the one above would give at the same speed.
    const double firstStar = std::ceil(firstStarLength / kStartingSpeed);
    if (ids.contains('b') && primaryTime < firstStar)
        errors << QString("\"primaryObjTime\" %1 s is short of the %2 s that the drive to the exit takes")
                      .arg(primaryTime).arg(firstStar);
    return errors;
}
