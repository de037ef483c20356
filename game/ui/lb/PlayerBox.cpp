/*
 * Draws one leaderboard row and fills it with a player's data. The constructor creates the child
 * pictures and texts once, in drawing order, with the background at the back and the rank over the
 * medal. setData() can then be called on the finished row: it swaps textures and strings and
 * places the medal and the rank anew, while the name, score and picture keep the places the
 * constructor gave them. The row counts as the player's own when its id matches the profile in
 * GameData, and that picks the background.
 */
#include "game/ui/lb/PlayerBox.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/ui/ImageLoader.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "game/utils/Pictures.h"

namespace {
constexpr double MedalX = 44;
constexpr double PictureX = 96;
constexpr double NameX = 176;
constexpr double NameWidth = 290;
constexpr double ScoreX = 490;
constexpr double ScoreWidth = 140;
constexpr double PlainMedalDrop = 8;

} // namespace

// The first three ranks have a medal of their own and ranks 4 to 10 share one. setData() takes an
// empty name as "hide the medal".
QString PlayerBox::medalFor(quint32 rank) {
    switch (rank) {
    case 1:
        return QStringLiteral("Leaderboard/GoldMedal");
    case 2:
        return QStringLiteral("Leaderboard/SilverMedal");
    case 3:
        return QStringLiteral("Leaderboard/CopperMedal");
    default:
        return rank <= 10 ? QStringLiteral("Leaderboard/TopTenCommenMedal") : QString();
    }
}

PlayerBox::PlayerBox(QObject* parent) : kf::Sprite(parent) {
    m_background = new kf::Image(PopUpParts::texture(QStringLiteral("Leaderboard/ListBox_01")));
    m_background->setTouchable(false);
    addChild(m_background);
    m_medal = new kf::Image;
    m_medal->setTouchable(false);
    addChild(m_medal);
    m_rank = PopUpParts::text(50, 36, {}, 30, false, Qt::white);
    m_rank->setFontName(Constants::TEXT_FONT_2);
    addChild(m_rank);
    m_picture = new kf::ImageLoader(PopUpParts::texture(QStringLiteral("Leaderboard/Profile_pic")));
    m_picture->setSize(QSizeF(PictureSize, PictureSize));
    m_picture->setTouchable(false);
    addChild(m_picture);
    // The texts and the picture are laid out from the height of the ListBox_01 background, so it
    // must exist before this line.
    const double height = m_background->size().height();
    m_name = PopUpParts::text(NameWidth, height - 10, {}, 25);
    m_name->setHAlign(Qt::AlignLeft);
    m_name->setWordWrap(false);
    m_name->setAutoScale(true);
    m_name->setPosition(NameX, 2);
    addChild(m_name);
    m_score = PopUpParts::text(ScoreWidth, height - 10, {}, 25);
    m_score->setWordWrap(false);
    m_score->setAutoScale(true);
    m_score->setPosition(ScoreX, 2);
    addChild(m_score);
    m_picture->setPosition(PictureX, (height - 6 - PictureSize) / 2);
}

void PlayerBox::setData(const QString& playerID, const QString& playerName, quint32 rank,
                        const QString& fbProfileIDForPic, quint32 points) {
    const UserProfile* profile = GameData::playerProfile.get();
    // An empty id does not match, so a row without an id is not highlighted even if the profile's
    // social id is empty too.
    m_own = profile && !playerID.isEmpty() && playerID == profile->socialID();
    m_background->setTexture(PopUpParts::texture(m_own ? QStringLiteral("Leaderboard/ListBox_02")
                                                       : QStringLiteral("Leaderboard/ListBox_01")));
    // The two backgrounds may differ in size, so the picture is resized before its height is read
    // for the medal and the rank.
    m_background->readjustSize();
    const double height = m_background->size().height();

    const QString medal = medalFor(rank);
    m_medal->setVisible(!medal.isEmpty());
    if (!medal.isEmpty()) {
        m_medal->setTexture(PopUpParts::texture(medal));
        m_medal->readjustSize();
        const double drop = rank > 3 ? PlainMedalDrop : 0;
        // The medal is centred on MedalX. With a row 80 high and a medal 60 high, rank 2 gives y =
        // 10 + 0 - 4 = 6 and rank 5 gives y = 10 + 8 - 4 = 14.
        m_medal->setPosition(MedalX - m_medal->size().width() / 2,
                             (height - m_medal->size().height()) / 2 + drop - 4);
    }
    m_rank->setText(QString::number(rank));
    // The 25 and 36 match the rank field's 50 by 36 size from the constructor, so the number
    // shares the medal's centre line.
    m_rank->setPosition(MedalX - 25, (height - 36) / 2 + (rank > 3 ? PlainMedalDrop / 2 : 4));

    m_name->setText(playerName);
    m_score->setText(QString::number(points));
    // The id goes into the address only as plain digits (the loader checks it again).
    if (!fbProfileIDForPic.isEmpty() && !GameOverLinks::profilePictureAddress.isEmpty())
        m_picture->setSourceWithId(GameOverLinks::profilePictureAddress, fbProfileIDForPic);
}
