/*
 * Lays a line of text over a background picture; the text stays "-/-" until updateScore() reads
 * the two death counts from GameData.
 */
#include "game/ui/hud/ScoreBar.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/GameData.h"
#include "game/ui/hud/HudText.h"

ScoreBar::ScoreBar(kf::AssetManager* assets, QObject* parent) : kf::Sprite(parent) {
    m_background =
        new kf::Image(assets ? assets->getTexture(QStringLiteral("Hud/TimerBar_01")) : kf::Texture());
    addChild(m_background);
    m_text = HudText::make(m_background->width(), m_background->height(), QStringLiteral("-/-"), 20,
                           Qt::white);
    addChild(m_text);
}

void ScoreBar::updateScore() {
    // The counts are read at the moment of the call: 3 opponent deaths and 1 own death show as "3
    // / 1".
    m_text->setText(QStringLiteral("%1 / %2").arg(GameData::oppDeaths).arg(GameData::myDeaths));
}

QString ScoreBar::text() const {
    return m_text->text();
}
