/*
 * Shows a row of share buttons and turns each tap into an analytics event plus one call on the
 * social interface or the link opener. The constructor binds each button to a member function, and
 * the social interface is looked up anew at each tap, so a missing one makes the action do
 * nothing. Closing runs one way: hide() fades the screen and then sends the close event.
 */
#include "game/ui/options/SocialScreen.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Quad.h"
#include "engine/display/TouchEvent.h"
#include "engine/runtime/LinkOpener.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/utils/Log.h"

#include <QUrl>

namespace {
// Gives null when there is no root or the root has no interface; callers check before use.
SocialInterface* social() {
    return Root::root() ? Root::root()->socialInterface() : nullptr;
}

void optionsEvent(const QString& buttonName) {
    PopUpParts::logEvent(AnalyticsManager::OPTIONS_BUTTON, {{QStringLiteral("ButtonName"), buttonName}});
}

void shareTap(const QString& label) {
    GATracker::trackButtonTaps(GATracker::CAT_SHARE_BTN, GATracker::EVENT_BTN_TAP, label);
}
} // namespace

void SocialScreen::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::SOCIAL_SCREEN, [](const QVariantMap&) { return new SocialScreen; });
}

SocialScreen::SocialScreen() {
    addBlackBG(200);
    // The backdrop exists only after addBlackBG(), so the listener has to be added after it.
    _blackBG->addEventListener(kf::TouchEvent::TOUCH, this, &SocialScreen::onBackdropTouch);
    // The holder stands at the stage's centre, so the x constants are distances from there: -290
    // lies 290 left of the middle.
    _holder->setPosition(xPos, yPos);
    auto add = [this](const QString& texture, double x, void (SocialScreen::*fn)()) {
        kf::Button* button = PopUpParts::button(texture, {x, 0});
        PopUpParts::onTap(button, [this, fn] { (this->*fn)(); });
        _holder->addChild(button);
        return button;
    };
    m_tweet = add(QStringLiteral("OptionNShare_btn/Twitter_btn"), TweetX, &SocialScreen::onTweet);
    m_generic =
        add(QStringLiteral("OptionNShare_btn/Share_btn"), GenericShareX, &SocialScreen::onGenericShare);
    m_dialog = add(QStringLiteral("OptionNShare_btn/Fb_btn"), ShareDialogX, &SocialScreen::onShareDialog);
    m_invite = add(QStringLiteral("OptionNShare_btn/InviteFriends_btn"), InviteX, &SocialScreen::onInvite);
    m_moreGames =
        add(QStringLiteral("OptionNShare_btn/MoreGames_btn"), MoreGamesX, &SocialScreen::onMoreGames);
}

void SocialScreen::onBackdropTouch(kf::TouchEvent& event) {
    if (PopUpParts::endsOn(event, _blackBG))
        hide();
}

void SocialScreen::hide() {
    // m_hiding is not reset, so a screen that has begun to close stays closing. A second call
    // would otherwise restart the fade and put off the close event.
    if (m_hiding || isDisposed())
        return;
    m_hiding = true;
    setTouchable(false);
    kf::Juggler::main().removeTweens(this);
    // sendClose() comes last because its listener may destroy the screen; nothing here touches the
    // object after it.
    kf::Juggler::main().tween(this, HIDE_SECONDS)->animate("alpha", 0)->onComplete([this] {
        setVisible(false);
        sendClose(PopUps::SOCIAL_SCREEN);
    });
}

// Static, so the options row can invite without this screen being open. The login branch sends no
// request itself; inviting after the login takes another tap.
void SocialScreen::inviteFriends() {
    SocialInterface* s = social();
    if (!s)
        return;
    if (GameData::fbIsLoggedIn) {
        GATracker::trackButtonTaps(GATracker::CAT_LOBBY_SECTION, GATracker::EVENT_BTN_TAP,
                                   QStringLiteral("FB_INVITE_BTN"));
        s->sendAppRequestToFriends();
    } else {
        s->loginWithFB();
    }
}

void SocialScreen::onShareDialog() {
    optionsEvent(QStringLiteral("FacebookShare"));
    shareTap(QStringLiteral("FB_SHARE_BTN"));
    if (SocialInterface* s = social())
        s->facebookShareDialog();
}

void SocialScreen::onTweet() {
    optionsEvent(QStringLiteral("TwitterShare"));
    shareTap(QStringLiteral("TWITTER_SHARE_BTN"));
    if (SocialInterface* s = social())
        s->postTwitterTweet();
}

void SocialScreen::onInvite() {
    inviteFriends();
    optionsEvent(QStringLiteral("FacebookInvite_In"));
}

void SocialScreen::onGenericShare() {
    optionsEvent(QStringLiteral("GenericShare"));
    if (SocialInterface* s = social())
        s->shareGenericMsg();
}

void SocialScreen::onMoreGames() {
    optionsEvent(QStringLiteral("MoreGames"));
    // A link that fails to open is only logged, and the screen stays open.
    if (!kf::LinkOpener::open(QUrl(Constants::MORE_GAMES_URL_PLAY_STORE())))
        log(this, "the developer page could not be opened");
}
