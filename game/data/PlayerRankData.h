#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One military rank. Ranks are listed by ascending starsRequired, the first at 0 stars.
struct PlayerRankData {
    QString rankName;
    quint32 starsRequired = 0;
    quint32 rewardCoins = 0;
    quint32 rewardChips = 0;

    // The index of the rank a player with `stars` holds: searching from the last rank backwards,
    // the first whose starsRequired the stars reach; 0 when none does (or the list is empty).
    static int rankIndexFor(const QList<PlayerRankData>& ranks, quint32 stars) {
        for (qsizetype i = ranks.size() - 1; i >= 0; --i)
            if (stars >= ranks[i].starsRequired)
                return int(i);
        return 0;
    }
};
