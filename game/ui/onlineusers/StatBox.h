#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class TextField;
}
class MatchBar;

// The statistics panel of an online-user row: "GLOBAL RANK: ", "KILLS: " and "DEATHS: " with
// their numbers on the panel "Opp_stats/Stats_Bg" of the lobby store, and the match bar beside
// them.
class StatBox : public kf::Sprite {
    Q_OBJECT
public:
    explicit StatBox(QObject* parent = nullptr);

    void setStats(quint32 rank, quint32 kills = 0, quint32 deaths = 0, quint32 matchesPlayed = 0,
                  quint32 won = 0, quint32 lost = 0);

    kf::TextField* rankText() const { return m_rank; }
    kf::TextField* killsText() const { return m_kills; }
    kf::TextField* deathsText() const { return m_deaths; }
    MatchBar* matchBar() const { return m_matchBar; }

private:
    kf::TextField* m_rank;
    kf::TextField* m_kills;
    kf::TextField* m_deaths;
    MatchBar* m_matchBar;
};
