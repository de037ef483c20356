/*
 * Shows one unlocked achievement over a black backdrop and lets the player share or dismiss it.
 * The constructor builds all parts once and leaves them invisible; show() then only swaps the text
 * and picture and fades the whole in. Both buttons and the backdrop end in hide(), and its
 * finished fade asks the achievements manager for the next one. m_hiding is set while that fade
 * runs, when the buttons are off and another hide() does nothing.
 */
#include "game/ui/unlocked/UnlockedPopUp.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/managers/AchievementsManager.h"
#include "game/utils/Pictures.h"

namespace {

// The position in the table is the achievement id, so a row moved or inserted changes the message
// and picture of the ids after it.
const UnlockedPopUp::Entry kTable[] = {
    {"'Trophy Case' achievement.", "Achievements/icons/MaxTrophySnatcher"},
    {"'1st Blood' achievement.", "Achievements/icons/1stWinOfMultiplayerMode"},
    {"'Recruiter' achievement.", "Achievements/icons/Invite5Friends"},
    {"'Streak Wins' achievement.", "Achievements/icons/FiveConsecutiveWinsInMultiplayer"},
    {"'Challenger!' achievement.", "Achievements/icons/Accept10 ChallengesRequestToPlay"},
    {"'Boast!' achievement.", "Achievements/icons/ScoreShareItOnFbPage"},
    {"'Shout out Loud!' achievement.", "Achievements/icons/ScoreShareOnTwitter"},
    {"'and Counting!' achievement.", "Achievements/icons/KillDeathRatio"},
    {"'Tressure Collector' achievement.", "Achievements/icons/MaxCoinsCollector"},
    {"'God Like' achievement.", "Achievements/icons/Maxkills"},
};

// Side of the square the icon is scaled to fit; the message starts to the right of it.
constexpr double kIconBox = 96;
constexpr double kInset = 40;
constexpr double kLabelRaise = 5;

kf::Button* plateButton(const QString& name, const QString& label) {
    auto* b = new kf::Button(Pictures::texture(Root::assets(), QStringLiteral("PlayWithMe_btn")), label);
    b->setName(name);
    kf::TextField* field = b->textField();
    field->setFontName(Constants::TEXT_FONT);
    field->setFontSize(22);
    field->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    field->setY(field->y() - kLabelRaise); // on the plate, above its shadow
    // With the pivot in the middle, setPosition() places the centre of the button, so x = -130 and
    // x = 130 lie evenly about the panel's centre.
    b->setPivot(b->width() / 2, b->height() / 2);
    return b;
}

} // namespace

const UnlockedPopUp::Entry* UnlockedPopUp::entry(int achID) {
    // The id indexes the array directly, so both ends are checked: -1 and 10 give null, 0 and 9
    // are rows.
    if (achID < 0 || achID >= int(std::size(kTable)))
        return nullptr;
    return &kTable[achID];
}

QString UnlockedPopUp::messageFor(int achID) {
    const Entry* e = entry(achID);
    if (!e)
        return QStringLiteral("-");
    return QStringLiteral("You have unlocked ") + QString::fromLatin1(e->piece) +
           QStringLiteral(" Would you like to share it with your friends ?");
}

UnlockedPopUp::UnlockedPopUp(QObject* parent) : kf::Sprite(parent) {
    setName(QStringLiteral("unlockedPopUp"));
    m_backdrop = new kf::Quad(kf::Stage::Width + OVERHANG, kf::Stage::Height + OVERHANG, Qt::black);
    m_backdrop->setAlpha(Constants::BLACK_BG_ALPHA);
    // Centred on the pop-up's own origin: with the pop-up at the stage centre, the backdrop
    // reaches 100 past each stage edge.
    m_backdrop->setPosition(-(kf::Stage::Width + OVERHANG) / 2, -(kf::Stage::Height + OVERHANG) / 2);
    m_backdrop->addEventListener(kf::TouchEvent::TOUCH, this, &UnlockedPopUp::onBackdropTouch);
    addChild(m_backdrop);

    m_panel = Pictures::centred(Pictures::texture(Root::assets(), QStringLiteral("Popup_Bg")));
    m_panel->setTouchable(true); // a tap on the panel is not one on the backdrop
    addChild(m_panel);
    // A panel picture without a size falls back to 640 x 360, so the layout below still has
    // numbers to work from.
    const double panelW = m_panel->width() > 0 ? m_panel->width() : 640;
    const double panelH = m_panel->height() > 0 ? m_panel->height() : 360;
    const double left = -panelW / 2 + kInset;
    const double top = -panelH / 2 + kInset;

    m_icon = new kf::Image(kf::Texture());
    m_icon->setTouchable(false);
    addChild(m_icon);
    // Needs m_panel and m_icon, both made above. The first row only fills the place until show();
    // m_shownID stays -1.
    setIcon(QString::fromLatin1(kTable[0].picture));

    // With a 640 x 360 panel, left is -280, the text starts at -160 and is 440 wide and 190 high;
    // the 90 taken off the height leaves room for the buttons.
    const double textLeft = left + kIconBox + 24;
    m_message =
        new kf::TextField(panelW / 2 - kInset - textLeft, panelH - 2 * kInset - 90, QStringLiteral("-"));
    m_message->setFontName(Constants::TEXT_FONT);
    m_message->setFontSize(22);
    m_message->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    m_message->setHAlign(Qt::AlignLeft);
    m_message->setVAlign(Qt::AlignTop);
    m_message->setWordWrap(true);
    m_message->setAutoScale(true);
    m_message->setTouchable(false);
    m_message->setPosition(textLeft, top + 4);
    addChild(m_message);

    m_notNow = plateButton(NOT_NOW_BTN, QStringLiteral("NOT NOW !!"));
    m_notNow->setPosition(-130, panelH / 2 - 92);
    m_notNow->addEventListener(
        kf::Button::TRIGGERED, [this](kf::Event&) { hide(); }, this);
    addChild(m_notNow);
    m_share = plateButton(SHARE_BTN, QStringLiteral("SHARE"));
    m_share->setPosition(130, panelH / 2 - 92);
    m_share->addEventListener(
        kf::Button::TRIGGERED,
        [this](kf::Event&) {
            // A tap that arrives during the fade-out must neither report nor share a second time.
            if (m_hiding)
                return;
            GATracker::trackButtonTaps(GATracker::CAT_SHARE_BTN, GATracker::EVENT_BTN_TAP,
                                       QStringLiteral("FB_ACHIEVEMENT_SHARE_BTN"));
            if (Root* root = Root::root())
                if (SocialInterface* social = root->socialInterface())
                    social->facebookShareDialog();
            hide();
        },
        this);
    addChild(m_share);

    setAlpha(0);
    setVisible(false);
}

void UnlockedPopUp::setIcon(const QString& name) {
    m_iconName = name;
    m_icon->setTexture(Pictures::texture(Root::assets(), name));
    m_icon->readjustSize();
    const double w = m_icon->texture().width(), h = m_icon->texture().height();
    // The smaller ratio keeps the whole picture inside the box: 192 x 96 gives min(0.5, 1) = 0.5,
    // so 96 x 48, set 24 down to centre it. Smaller pictures are enlarged; one without a size
    // keeps scale 1, which avoids a division by zero.
    const double scale = w > 0 && h > 0 ? std::min(kIconBox / w, kIconBox / h) : 1.0;
    m_icon->setScale(scale);
    const double panelW = m_panel->width() > 0 ? m_panel->width() : 640;
    const double panelH = m_panel->height() > 0 ? m_panel->height() : 360;
    m_icon->setPosition(-panelW / 2 + kInset + (kIconBox - w * scale) / 2,
                        -panelH / 2 + kInset + (kIconBox - h * scale) / 2);
}

void UnlockedPopUp::show(int achID) {
    const Entry* e = entry(achID);
    // An unknown id leaves the pop-up as it is, including a message still showing.
    if (!e)
        return;
    m_shownID = achID;
    m_message->setText(messageFor(achID));
    setIcon(QString::fromLatin1(e->picture));
    m_hiding = false;
    m_share->setEnabled(true);
    m_notNow->setEnabled(true);
    // Drops a fade-out still under way, whose end would otherwise make the newly shown pop-up
    // invisible.
    kf::Juggler::main().removeTweens(this);
    setVisible(true);
    kf::Juggler::main().tween(this, SHOW_SECONDS, this)->animate("alpha", 1);
}

void UnlockedPopUp::hide() {
    // Without this check a second call would restart the fade, and a call on an invisible pop-up
    // would announce the next achievement.
    if (m_hiding || !visible())
        return;
    m_hiding = true;
    m_share->setEnabled(false);
    m_notNow->setEnabled(false);
    kf::Juggler::main().removeTweens(this);
    kf::Juggler::main().tween(this, HIDE_SECONDS, this)->animate("alpha", 0)->onComplete([this] {
        setVisible(false);
        m_hiding = false;
        // Comes last because it may lead straight back to show() on this pop-up; resetting the
        // state afterwards would hide what was just shown.
        AchievementsManager::checkAchievementsStack();
    });
}

void UnlockedPopUp::onBackdropTouch(kf::Event& e) {
    auto& touch = static_cast<kf::TouchEvent&>(e);
    if (touch.getTouch(m_backdrop, kf::TouchPhase::Ended))
        hide();
}

QString UnlockedPopUp::message() const {
    return m_message->text();
}
