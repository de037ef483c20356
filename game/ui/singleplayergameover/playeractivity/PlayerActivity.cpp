/*
 * Shows two players' results under the game-over screen and offers a social login to players who
 * are logged out. The constructor places everything relative to the background's top left corner,
 * and update() shows or hides the login part. A press on LOGIN first sends CLOSE to the owner and
 * only then starts the login, which checks the network and the platform's support and reports a
 * failure of either as a bubble.
 */
#include "game/ui/singleplayergameover/playeractivity/PlayerActivity.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/runtime/NetworkInfo.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerData.h"
#include "game/utils/Log.h"

namespace {
kf::TextField* text(double w, double h, const QString& s, double size, quint32 color) {
    auto* field = new kf::TextField(w, h, s);
    field->setFontName(Constants::TEXT_FONT);
    field->setFontSize(size);
    field->setColor(QColor::fromRgb(color));
    field->setTouchable(false);
    return field;
}

// Does nothing if the root object or its notification manager doesn't exist.
void bubble(const QString& code) {
    if (Root* root = Root::root())
        if (NotificationManager* notifications = root->notificationManager())
            notifications->connectionBubble(BubbleNotifications::CONNECTION_ERROR, {code});
}
} // namespace

PlayerActivity::PlayerActivity(kf::AssetManager* assets, QObject* parent) : kf::Sprite(parent) {
    auto tex = [assets](const char* name) {
        return assets ? assets->getTexture(QString::fromLatin1(name)) : kf::Texture();
    };
    auto* bg = new kf::Image(tex("ListBox"));
    bg->setScale(0.82);
    // The background is centred on this sprite's origin, so top and left below are negative, and
    // adding to them moves inwards from the edges.
    bg->setPosition(-bg->width() / 2, -bg->height() / 2);
    addChild(bg);
    const double top = bg->y();
    const double left = bg->x();

    auto* heading = new kf::Image(tex("FriendsHighscore"));
    heading->setPosition(left + 24, top + 6);
    addChild(heading);
    auto* title = text(300, 30, QStringLiteral("PLAYER ACTIVITIES"), 18, Constants::TEXT_COLOR);
    title->setBold(true);
    title->setPosition(-150, top + 14);
    addChild(title);

    m_left = new PlayerData(assets);
    m_right = new PlayerData(assets);
    m_left->setPosition(left + 36, top + 50);
    m_right->setPosition(18, top + 50);
    addChild(m_left);
    addChild(m_right);

    m_info = text(bg->width() - 40, 26, QStringLiteral("LOGIN TO SEE YOUR FRIEND'S RANK !!"), 18,
                  Constants::TEXT_COLOR_RED);
    m_info->setPosition(-m_info->size().width() / 2, top + 134);
    addChild(m_info);

    m_login = new kf::Button(tex("Fb_btn"), QStringLiteral("LOGIN"));
    kf::TextField* label = m_login->textField();
    label->setFontName(Constants::TEXT_FONT);
    label->setFontSize(22);
    label->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    // The label area starts 20 points in from the button's left edge.
    label->setX(label->x() + 20);
    // The width shrinks by the same 20 points, so the right edge stays where it was: an area 150
    // wide at x = 0 becomes 130 wide at x = 20. The lower limit of 1 keeps a very narrow label
    // from getting a zero or negative width.
    label->setSize(QSizeF(std::max(1.0, label->size().width() - 20), label->size().height()));
    m_login->setPosition(-m_login->width() / 2, top + 164);
    m_login->addEventListener(
        kf::Button::TRIGGERED, [this](kf::Event&) { onLogin(); }, this);
    addChild(m_login);
    update();
}

// Needs calling again after the login state changes, as it reads the flag only when called.
void PlayerActivity::update() {
    const bool loggedOut = !GameData::fbIsLoggedIn;
    m_info->setVisible(loggedOut);
    m_login->setVisible(loggedOut);
}

void PlayerActivity::onLogin() {
    // The listener may dispose of this panel while handling CLOSE, so isDisposed() is checked
    // before going on.
    dispatchEventWith(CLOSE);
    if (isDisposed() || GameData::fbIsLoggedIn)
        return;
    startSocialLogin();
}

void PlayerActivity::startSocialLogin() {
    // The network is checked first, so an offline player gets the connection message even where
    // the social login isn't supported.
    if (!kf::NetworkInfo::isAvailable()) {
        log("PlayerActivity", "NOT CONNECTED");
        bubble(BubbleNotifications::WIFI_ERROR);
        return;
    }
    SocialInterface* social = Root::root() ? Root::root()->socialInterface() : nullptr;
    if (!social || !social->isFBSupported()) {
        bubble(BubbleNotifications::FB_ERROR);
        return;
    }
    social->loginWithFB();
}
