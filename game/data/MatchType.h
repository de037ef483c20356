#pragma once

#include <QString>
#include <QtGlobal>

// One match type of the match data: its card texts and, for single player, the level count and
// the progress rewards that the single-player result turns into coins and chips.
struct MatchType {
    qint32 id = 0;
    QString type;
    QString iconImg;
    QString previewImg;
    QString title;
    QString desc;
    quint32 totalLevels = 0;
    quint32 completionCoinsBaseValue = 0;
    quint32 completionCoinsOffset = 0;
    quint32 completionChips = 0;
    quint32 starBonus = 0;
};
