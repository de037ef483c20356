#pragma once

#include <QJsonObject>
#include <QtGlobal>

// The statistics of one match type.
class MatchData {
public:
    quint32 matchType() const { return m_matchType; }
    void setMatchType(quint32 v) { m_matchType = v; }
    quint32 matchesPlayed() const { return m_matchesPlayed; }
    void setMatchesPlayed(quint32 v) { m_matchesPlayed = v; }
    quint32 matchesWon() const { return m_matchesWon; }
    void setMatchesWon(quint32 v) { m_matchesWon = v; }
    quint32 matchesLost() const { return m_matchesLost; }
    void setMatchesLost(quint32 v) { m_matchesLost = v; }
    quint32 kills() const { return m_kills; }
    void setKills(quint32 v) { m_kills = v; }
    quint32 deaths() const { return m_deaths; }
    void setDeaths(quint32 v) { m_deaths = v; }

    // Every field from the key of the same name, as an unsigned counter; a missing key gives 0.
    void setFromObj(const QJsonObject& object);
    QJsonObject toObj() const;

    bool operator==(const MatchData&) const = default;

private:
    quint32 m_matchType = 0;
    quint32 m_matchesPlayed = 0;
    quint32 m_matchesWon = 0;
    quint32 m_matchesLost = 0;
    quint32 m_kills = 0;
    quint32 m_deaths = 0;
};
