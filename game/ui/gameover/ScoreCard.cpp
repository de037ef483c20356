/*
 * Lays out a player's name above a block of match statistics and fills both from the global
 * figures in GameData. The constructor builds the text fields; updateScore() only rewrites their
 * text, so it can run again when the figures change.
 */
#include "game/ui/gameover/ScoreCard.h"

#include "engine/display/TextField.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/uistates/gameplay/MatchArt.h"

namespace gameover {

ScoreCard::ScoreCard(QObject* parent) : kf::Sprite(parent) {
    m_name = MatchArt::text(WIDTH, 40, QStringLiteral("Tank Name"), 25, Qt::AlignHCenter, true);
    m_name->setPosition(-WIDTH / 2, 0);
    addChild(m_name);
    m_score = MatchArt::text(WIDTH, 100, QStringLiteral("Score"), 20);
    m_score->setVAlign(Qt::AlignTop);
    m_score->setPosition(-WIDTH / 2, 44);
    addChild(m_score);
    setTouchable(false);
}

void ScoreCard::updateScore(bool myScore) {
    const auto lines = [](quint32 coins, quint32 kills, quint32 deaths) {
        return QStringLiteral("COINS : %1\nKILLS : %2\nDEATHS : %3").arg(coins).arg(kills).arg(deaths);
    };
    // Each side's kills are read from the other side's deaths. With myDeaths 2 and oppDeaths 5,
    // the own card reads KILLS 5, DEATHS 2.
    if (myScore) {
        m_name->setText(GameData::playerProfile ? GameData::playerProfile->displayName() : QString());
        m_score->setText(lines(GameData::myCoins, GameData::oppDeaths, GameData::myDeaths));
    } else {
        m_name->setText(GameData::oppDisplayName.left(Constants::MAX_NAME_LENGTH));
        m_score->setText(lines(GameData::oppCoins, GameData::myDeaths, GameData::oppDeaths));
    }
}

} // namespace gameover
