/*
 * Turns a leaderboard answer into display rows, one pass over the array, with score() deciding for
 * each element whether it can be shown at all.
 */
#include "game/ui/lb/LeaderBoardRows.h"

#include "game/states/ServerValues.h"
#include "game/utils/Log.h"
#include "protocol/DataObject.h"

#include <limits>
#include <optional>

namespace {
// A score: a whole number not below 0 under the key.
std::optional<quint32> score(const kf::proto::DataObject& row, const QString& key) {
    if (!row.contains(key))
        return std::nullopt;
    bool ok = false;
    const qint64 value = row.getLong(key, 0, &ok);
    // The limit is that of a signed 32-bit number, although the result is unsigned: 2147483647
    // passes and 2147483648 is refused. 0 is a valid score.
    if (!ok || value < 0 || value > qint64(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return quint32(value);
}
} // namespace

QVector<LeaderBoardRows::Row> LeaderBoardRows::read(const kf::proto::DataObject& answer, bool byKills) {
    QVector<Row> rows;
    const QVector<kf::proto::DataObject> lb = answer.getObjectArray(QStringLiteral("lb"));
    const QString& chosen = byKills ? KILLS_KEY : MATCHES_WON_KEY;
    const QString& other = byKills ? MATCHES_WON_KEY : KILLS_KEY;
    for (int i = 0; i < lb.size(); ++i) {
        const kf::proto::DataObject& element = lb[i];
        std::optional<quint32> points = score(element, chosen);
        // The other key is also tried when the chosen one is present but unusable, for example
        // negative. A score of 0 doesn't lead here.
        if (!points)
            points = score(element, other);
        if (!points) {
            log("LeaderBoard", "a row without a usable score is left out", i + 1);
            continue;
        }
        Row row;
        row.socialId =
            element.getUtf(QStringLiteral("social_id")).trimmed().left(ServerValues::MAX_SOCIAL_ID_LENGTH);
        row.displayName = ServerValues::plainName(element.getUtf(QStringLiteral("display_name")));
        // The rank comes from the array index, not from rows.size(): if the second of three
        // elements is skipped, the ranks are 1 and 3.
        row.rank = quint32(i + 1);
        row.score = *points;
        rows.append(row);
    }
    return rows;
}
