/*
 * Tests one map against the authoring rules and collects a line of text for each broken rule
 * instead of stopping at the first. validateFile() reads the file and hands the map and its base
 * name to validate(), where the name decides which groups of rules apply. validate() walks the
 * objects once to gather counts, the start, the rule box and the blocking boxes, then judges
 * those, and ends with a flood fill over tile cells from the player-1 start. Single-player levels
 * also pass through LevelChecker, and multiplayer files through MultiplayerChecker.
 */
#include "tools/mapvalidator/MapValidator.h"

#include "engine/tmx/TmxReader.h"
#include "tools/mapvalidator/LevelChecker.h"
#include "tools/mapvalidator/MultiplayerChecker.h"

#include <QFileInfo>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {
// Types that count towards kMaxPickups.
const QStringList kPickups = {"coin",   "freeze",       "mystrybox", "shield", "teleport", "trophy",
                              "bulletdamage", "tankspeed", "health", "aichip", "exit1",    "exit2"};
// Types whose boxes close cells in the flood fill. MultiplayerChecker.cpp lists the same six, so a
// new obstacle has to go into both lists for both searches to stop at it.
const QStringList kBlocking = {"wall", "anim_wheel_1", "anim_big_half_wheel_1", "anim_big_half_fan_1",
                               "anim_small_square_fan_1", "anim_big_square_fan_1"};
const QStringList kRuleProps = {"levelcompletion", "1starstring", "2starstring", "3starstring", "gametime",
                                "primaryObjTime",  "label1star",  "label2star",  "label3star"};
} // namespace

QStringList MapValidator::validateFile(const QString& path) {
    const kf::TmxReadResult read = kf::TmxReader::readFile(path);
    // The reader's message is then the only line returned; no rule is tried.
    if (!read.ok())
        return {read.error};
    const QString name = QFileInfo(path).completeBaseName();
    QStringList errors = validate(read.map, name);
    // A shipped multiplayer battlefield also keeps the rules of a match.
    if (name.startsWith("coins_map_") || name.startsWith("trophy_map_") || name.startsWith("one_on_one_map_"))
        errors += MultiplayerChecker::check(read.map, name);
    return errors;
}

QStringList MapValidator::validate(const kf::TmxMap& map, const QString& name) {
    QStringList errors;
    const bool trophy = name.startsWith("trophy_map_");
    const bool level = name.startsWith("singleplayer_map_") || name == "practice_map";
    const bool multiplayer = trophy || name.startsWith("coins_map_") || name.startsWith("one_on_one_map_");
    const QRectF field(0, 0, map.pixelWidth(), map.pixelHeight());
    QHash<QString, int> counts;
    int pickups = 0;
    // These point into the map's own containers, so the loops below must take references: a
    // pointer to a copy would dangle. If a type occurs twice, the last object met is kept.
    const kf::TmxObject* player1 = nullptr;
    const kf::TmxObject* rulebox = nullptr;
    QVector<QRectF> blocking;
    for (const kf::TmxObjectGroup& g : map.objectGroups) {
        for (const kf::TmxObject& o : g.objects) {
            counts[o.type] += 1;
            if (kPickups.contains(o.type))
                ++pickups;
            if (o.type == "player1")
                player1 = &o;
            if (o.type == "rulebox")
                rulebox = &o;
            if (kBlocking.contains(o.type))
                blocking.append(o.rect());
            if (o.type != "edge" && !field.contains(QRectF(o.x, o.y, qMax(o.width, 0.0), qMax(o.height, 0.0))))
                errors << QString("object %1 (%2) at (%3, %4) lies outside the map")
                              .arg(o.id).arg(o.type).arg(o.x).arg(o.y);
        }
    }
    if (!player1)
        errors << "no \"player1\" object";
    if (multiplayer && !counts.value("player2"))
        errors << "no \"player2\" object";
    if (trophy) {
        if (counts.value("exit1") != 1 || counts.value("exit2") != 1)
            errors << "a trophy map needs one \"exit1\" and one \"exit2\"";
        if (!counts.value("trophy_spawn"))
            errors << "a trophy map needs \"trophy_spawn\" points";
    }
    if (level) {
        if (!rulebox)
            errors << "no \"rulebox\" object";
        else
            for (const QString& p : kRuleProps)
                if (!rulebox->properties.contains(p))
                    errors << QString("the rule box lacks \"%1\"").arg(p);
        // practice_map needs the rule box and its properties but skips these deeper checks.
        if (rulebox && name.startsWith("singleplayer_map_"))
            errors += LevelChecker::check(map, *rulebox);
    }
    // Indexes 0 to 255 serve 256 pickups, so 256 passes and 257 is reported.
    if (pickups > kMaxPickups)
        errors << QString("%1 pickups do not fit the one-byte pickup index (at most %2)").arg(pickups).arg(kMaxPickups);

    // The field is closed when no path of free tile cells leads from the player-1 start off the map.
    // A start far off the map (reported above) has no cell to start from.
    const auto startCell = [](double at, int tile) {
        // The limit is tested on the double because converting a value beyond the range of int is
        // undefined behaviour. NaN fails both comparisons too.
        const double cell = at / tile;
        return cell > -2.0 * kf::TmxReader::kMaxMapSide && cell < 2.0 * kf::TmxReader::kMaxMapSide;
    };
    if (player1 && map.tileWidth > 0 && map.tileHeight > 0 && startCell(player1->x + 40, map.tileWidth) &&
        startCell(player1->y - 40, map.tileHeight)) {
        const int w = map.width, h = map.height;
        QVector<char> blocked(qsizetype(w) * h, 0);
        // Each blocking box marks the cells it overlaps; only the cells around its extent are tried.
        const auto span = [](double from, double to, int tile, int count) {
            // Widens the range by one cell each way and clamps it before the cast to int. With 40
            // px tiles and 20 columns, a box from 80 to 120 gives cells 1 to 4; the exact test
            // below then keeps only cell 2.
            const double first = std::floor(from / tile) - 1, last = std::floor(to / tile) + 1;
            return QPair<int, int>(int(std::clamp(first, 0.0, double(count - 1))),
                                   int(std::clamp(last, 0.0, double(count - 1))));
        };
        for (const QRectF& r : blocking) {
            const QRectF extent = r.normalized();
            if (extent.isEmpty() || !extent.intersects(field))
                continue; // overlaps no cell
            const auto [x0, x1] = span(extent.left(), extent.right(), map.tileWidth, w);
            const auto [y0, y1] = span(extent.top(), extent.bottom(), map.tileHeight, h);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    // The cell is shrunk by 1 px on each side, so a box that only touches or
                    // barely overlaps its border leaves it free.
                    const QRectF cell(x * map.tileWidth + 1, y * map.tileHeight + 1, map.tileWidth - 2,
                                      map.tileHeight - 2);
                    if (r.intersects(cell))
                        blocked[y * w + x] = 1;
                }
        }
        // The offset of 40 px right and up leads from the object's position to the centre of an 80
        // px tank.
        const int sx = int((player1->x + 40) / map.tileWidth), sy = int((player1->y - 40) / map.tileHeight);
        QVector<char> seen(w * h, 0);
        QVector<QPoint> todo{QPoint(sx, sy)};
        bool open = false;
        while (!todo.isEmpty() && !open) {
            const QPoint p = todo.takeLast();
            // This test has to come before the cell index is computed. Leaving the grid on any
            // side proves the field open, so the search can stop there.
            if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h) {
                open = true;
                break;
            }
            const int i = p.y() * w + p.x();
            // A cell can be queued by several neighbours; the seen mark lets it expand once, which
            // also ends the search.
            if (seen[i] || blocked[i])
                continue;
            seen[i] = 1;
            // Steps go to the four side neighbours only, so two blocked cells that meet at a
            // corner leave no gap.
            todo << QPoint(p.x() + 1, p.y()) << QPoint(p.x() - 1, p.y()) << QPoint(p.x(), p.y() + 1)
                 << QPoint(p.x(), p.y() - 1);
        }
        if (open)
            errors << "the walls leave the field open: a tank can drive off the map";
    }
    return errors;
}
