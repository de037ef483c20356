/*
 * Builds the panel's children once in the constructor; afterwards only their visibility and texts
 * change. The panel's x origin is its middle, so places are reckoned from minus half of WIDTH.
 * update() follows the login flag, hide() resets the rows' texts, and a press on LOGIN runs
 * onLogin().
 */
#include "game/ui/gameover/playeractivity/PlayerActivity.h"

#include "engine/display/Button.h"
#include "engine/display/TextField.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerActivity.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerData.h"
#include "game/ui/uistates/gameplay/GamePlayState.h"
#include "game/ui/uistates/gameplay/MatchArt.h"
#include "game/utils/Log.h"

#include <algorithm>

namespace gameover {

PlayerActivity::PlayerActivity(QObject* parent) : kf::Sprite(parent) {
    m_left = new PlayerData(GamePlayState::assets());
    m_left->setPosition(-WIDTH / 2 + 40, 0);
    addChild(m_left);
    m_right = new PlayerData(GamePlayState::assets());
    m_right->setPosition(40, 0);
    addChild(m_right);

    m_info = MatchArt::text(560, 30, QStringLiteral("LOGIN TO SEE YOUR FRIEND'S RANK !!"), 18, Qt::AlignLeft);
    m_info->setColor(QColor::fromRgb(Constants::TEXT_COLOR_RED));
    m_info->setPosition(-WIDTH / 2 + 40, 92);
    addChild(m_info);

    m_login = new kf::Button(MatchArt::texture(QStringLiteral("Fb_btn")), QStringLiteral("LOGIN"));
    kf::TextField* label = m_login->textField();
    label->setFontName(Constants::TEXT_FONT);
    label->setFontSize(22);
    label->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    // The label stands right of the button's social mark.
    label->setX(label->x() + 20);
    // Shifting by 20 and narrowing by 20 keeps the label's right edge in place; the width never
    // falls below 1.
    label->setSize(QSizeF(std::max(1.0, label->size().width() - 20), label->size().height()));
    m_login->setPosition(WIDTH / 2 - m_login->width() - 40, 80);
    m_login->addEventListener(
        kf::Button::TRIGGERED, [this](kf::Event&) { onLogin(); }, this);
    addChild(m_login);
    // Nothing here watches the login flag, so update() has to be called again whenever it changes.
    update();
}

void PlayerActivity::update() {
    const bool loggedOut = !GameData::fbIsLoggedIn;
    m_info->setVisible(loggedOut);
    m_login->setVisible(loggedOut);
}

// The rows stay visible; only their texts are replaced.
void PlayerActivity::hide() {
    for (PlayerData* row : {m_left, m_right}) {
        row->nameText()->setText(QStringLiteral("PLAYER NAME: -"));
        row->wonText()->setText(QStringLiteral("MATCHES WON: -"));
        row->killsText()->setText(QStringLiteral("TOTAL KILLS: -"));
    }
}

void PlayerActivity::onLogin() {
    // A listener to CLOSE may dispose of the panel or change the login state, so both are checked
    // after the dispatch.
    dispatchEventWith(CLOSE);
    if (isDisposed() || GameData::fbIsLoggedIn)
        return;
    // The single-player result's panel does the same.
    ::PlayerActivity::startSocialLogin();
}

} // namespace gameover
