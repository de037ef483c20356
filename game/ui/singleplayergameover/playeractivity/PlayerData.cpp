/*
 * Lays out a picture with three text lines beside it and later fills them with one player's
 * figures. The constructor fixes the layout once, from the size of the placeholder picture, and
 * shows dashes for values not known yet. After that updateData changes the texts in place and may
 * start a picture load.
 */
#include "game/ui/singleplayergameover/playeractivity/PlayerData.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/ui/ImageLoader.h"
#include "game/data/Constants.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "game/utils/Log.h"

namespace {
constexpr double kTextWidth = 230;
constexpr double kLine = 24;

kf::TextField* rowText(const QString& text) {
    auto* field = new kf::TextField(kTextWidth, kLine, text);
    field->setFontName(Constants::TEXT_FONT);
    field->setFontSize(15);
    field->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    field->setHAlign(Qt::AlignLeft);
    field->setWordWrap(false);
    field->setTouchable(false);
    return field;
}
} // namespace

PlayerData::PlayerData(kf::AssetManager* assets, QObject* parent) : kf::Sprite(parent) {
    // A null store is allowed: the loader then starts with an empty texture.
    m_picture = new kf::ImageLoader(assets ? assets->getTexture(QStringLiteral("ProfilePic")) : kf::Texture());
    m_picture->setScale(0.88);
    addChild(m_picture);
    const double textX = m_picture->width() + 10;
    // Centres the three lines on the picture's height: a height of 88 gives (88 - 72) / 2 = 8, so
    // the lines start at 8, 32 and 56.
    const double top = (m_picture->height() - 3 * kLine) / 2;
    m_name = rowText(QStringLiteral("PLAYER NAME: -"));
    m_won = rowText(QStringLiteral("MATCHES WON: -"));
    m_kills = rowText(QStringLiteral("TOTAL KILLS: -"));
    int i = 0;
    for (kf::TextField* field : {m_name, m_won, m_kills}) {
        field->setPosition(textX, top + kLine * i++);
        addChild(field);
    }
    m_picture->addEventListener(
        kf::ImageLoader::COMPLETE, [](kf::Event&) { log("Player Activity", "Got Player Activity pic"); }, this);
}

// The name replaces its whole line, label included, while the two counts keep their labels. Called
// without arguments, it empties the name, shows zeros and leaves the picture alone.
void PlayerData::updateData(const QString& social_id, const QString& playerName, qint32 matchesWon,
                            qint32 totalKills) {
    // A name from the server is shown as plain text, no longer than a display name may be.
    m_name->setText(playerName.left(Constants::MAX_NAME_LENGTH));
    m_won->setText(QStringLiteral("MATCHES WON: ") + QString::number(matchesWon));
    m_kills->setText(QStringLiteral("TOTAL KILLS: ") + QString::number(totalKills));
    // The id goes into the address only when it is plain digits (the loader checks it).
    if (!social_id.isEmpty() && !GameOverLinks::profilePictureAddress.isEmpty())
        m_picture->setSourceWithId(GameOverLinks::profilePictureAddress, social_id);
}
