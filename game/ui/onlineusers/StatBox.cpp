/*
 * Builds a panel whose three text rows start with bare captions and are later rewritten whole,
 * caption and number together, by setStats(). The same call passes the match counts on to the
 * match bar, so text and bar change together.
 */
#include "game/ui/onlineusers/StatBox.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/ui/onlineusers/MatchBar.h"
#include "game/ui/uistates/lobby/LobbyLook.h"
#include "game/ui/uistates/lobby/LobbySection.h"

StatBox::StatBox(QObject* parent) : kf::Sprite(parent) {
    addChild(LobbyLook::image(LobbySection::lobbyAssets, QStringLiteral("Opp_stats/Stats_Bg")));
    double y = 20;
    // Each pair holds the address of a member, so one loop both creates and stores the fields. The
    // rows stand at y 20, 46 and 72.
    for (auto [field, text] : {std::pair{&m_rank, "GLOBAL RANK:"}, std::pair{&m_kills, "KILLS:"},
                               std::pair{&m_deaths, "DEATHS:"}}) {
        *field = LobbyLook::text(190, 24, QString::fromLatin1(text), 12, Qt::AlignLeft);
        (*field)->setPosition(26, y);
        addChild(*field);
        y += 26;
    }
    m_matchBar = new MatchBar;
    m_matchBar->setPosition(262, 18);
    addChild(m_matchBar);
}

void StatBox::setStats(quint32 rank, quint32 kills, quint32 deaths, quint32 matchesPlayed, quint32 won,
                       quint32 lost) {
    m_rank->setText(QStringLiteral("GLOBAL RANK: ") + QString::number(rank));
    m_kills->setText(QStringLiteral("KILLS: ") + QString::number(kills));
    m_deaths->setText(QStringLiteral("DEATHS: ") + QString::number(deaths));
    m_matchBar->setMatchData(matchesPlayed, won, lost);
}
