#pragma once

#include <QString>
#include <QVector>

namespace kf::proto {
class DataObject;
}

// The rows of the server's leaderboard answer (the extension response "dbr" with "id" 1), as the
// leaderboard shows them: in the server's order, ranked from 1 by their place in the answer.
//
// A row's score is the value of the key that row carries ("total_matches_won" or "total_kills";
// the chosen table's when it carries both), so an answer that comes late for the table chosen
// before never shows empty scores. Names are plain one-line text of at most a display name's
// length; social ids are cut to the longest the game takes (a picture is fetched for one only when
// it is plain digits); a row without a whole, non-negative score is left out with a trace line
// (the rows after it keep their ranks).
class LeaderBoardRows {
public:
    LeaderBoardRows() = delete;

    static inline const QString MATCHES_WON_KEY = QStringLiteral("total_matches_won");
    static inline const QString KILLS_KEY = QStringLiteral("total_kills");

    struct Row {
        QString socialId;
        QString displayName;
        quint32 rank = 0;
        quint32 score = 0;
    };

    // `byKills`: the table chosen when the answer arrives.
    static QVector<Row> read(const kf::proto::DataObject& answer, bool byKills);
};
