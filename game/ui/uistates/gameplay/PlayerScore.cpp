/*
 * Lays out one player's card and fills it from GameData on request. The constructor puts in
 * placeholders only; updateScore() then picks the side and replaces the picture, name and score,
 * so it has to run before the card is shown and again whenever the figures change.
 */
#include "game/ui/uistates/gameplay/PlayerScore.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/uistates/gameplay/MatchArt.h"
#include "game/ui/uistates/gameplay/MatchRoomLink.h"

#include <numbers>

PlayerScore::PlayerScore(QObject* parent) : kf::Sprite(parent) {
    m_tank = MatchArt::centredImage(tankPicture(0));
    m_tank->setRotation(-std::numbers::pi / 2);
    m_tank->setScale(0.8);
    addChild(m_tank);
    m_name = MatchArt::text(160, 40, QStringLiteral("Tank Name"), 22, Qt::AlignLeft);
    m_name->setPosition(-80, 62);
    addChild(m_name);
    m_score = MatchArt::text(230, 320, QStringLiteral("2"), 60);
    m_score->setVAlign(Qt::AlignTop);
    m_score->setPosition(-115, 100);
    addChild(m_score);
    setTouchable(false);
}

// Model 0 gives "vehicle_01" and model 3 gives "vehicle_04".
QString PlayerScore::tankPicture(quint32 model) {
    return QStringLiteral("vehicle_0") + QString::number(model + 1);
}

quint32 PlayerScore::opponentTankModel() {
    const kf::NetUser opponent = MatchRoomLink::fromVariant(GameData::oppUser);
    bool ok = false;
    const quint32 model =
        opponent.variables.getObject(Constants::USER_OBJECT).getByte(Constants::USER_TANK_TYPE, 0, &ok);
    // The model comes from the other client and later indexes pictures, so a value past the tank
    // table falls back to 0, as does a missing one.
    return ok && model < quint32(GameData::tankData.size()) ? model : 0;
}

void PlayerScore::updateScore(bool myScore) {
    const quint32 model = myScore ? GameData::currentTankNum : opponentTankModel();
    m_tank->setTexture(MatchArt::texture(tankPicture(model)));
    // The new texture may differ in size from the last, so the image is resized before its pivot
    // is put back at the middle.
    m_tank->readjustSize();
    m_tank->setPivot(m_tank->width() / 2, m_tank->height() / 2);
    if (myScore) {
        m_name->setText(GameData::playerProfile ? GameData::playerProfile->displayName() : QString());
        m_score->setText(QString::number(GameData::myTrophyScore));
    } else {
        // The opponent's name is cut to the maximum length so that it cannot outgrow the card; the
        // own name is taken as it is.
        m_name->setText(GameData::oppDisplayName.left(Constants::MAX_NAME_LENGTH));
        m_score->setText(QString::number(GameData::oppTrophyScore));
    }
}
