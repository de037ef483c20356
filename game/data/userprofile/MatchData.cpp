/*
 * Converts one match type's statistics to and from JSON, using the same six keys both ways, so
 * that a record written by toObj is read back by setFromObj.
 */
#include "game/data/userprofile/MatchData.h"

#include "game/utils/NumberConversion.h"

void MatchData::setFromObj(const QJsonObject& object) {
    m_matchType = toUint32(object.value("matchType").toDouble());
    m_matchesPlayed = toUint32(object.value("matchesPlayed").toDouble());
    m_matchesWon = toUint32(object.value("matchesWon").toDouble());
    m_matchesLost = toUint32(object.value("matchesLost").toDouble());
    m_kills = toUint32(object.value("kills").toDouble());
    m_deaths = toUint32(object.value("deaths").toDouble());
}

// Counters are written as doubles, which hold every 32-bit value exactly. A key renamed here must
// be renamed in setFromObj as well.
QJsonObject MatchData::toObj() const {
    return QJsonObject{{"matchType", double(m_matchType)},   {"matchesPlayed", double(m_matchesPlayed)},
                       {"matchesWon", double(m_matchesWon)}, {"matchesLost", double(m_matchesLost)},
                       {"kills", double(m_kills)},           {"deaths", double(m_deaths)}};
}
