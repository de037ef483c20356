/*
 * Runs a row of option, share and invite buttons plus a small fan that the option button opens and
 * closes. The buttons share one tap path: a click sound, then the member function bound to them in
 * addButton(). A change of section goes through setPositionTo(), which pops the main buttons out,
 * waits, and lets place() move them and pop them in again. m_pendingPlacement is the state that
 * ties this together: the delayed step acts only if its own number still stands there. The fan's
 * state is not stored but read from the timeline.
 */
#include "game/ui/options/GameOptions.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Pop.h"
#include "engine/anim/Timeline.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Sprite.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/GameData.h"
#include "game/data/GameSound.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/options/SocialScreen.h"
#include "game/ui/popup/PopUpParts.h"

namespace {
// Earlier tweens are dropped first, so a pop-out still under way cannot pull against the pop-in.
// popOut() does the same the other way round.
void popIn(kf::DisplayObject* target) {
    kf::Juggler::main().removeTweens(target);
    kf::Pop::in(target, GameOptions::PopSeconds);
}

void popOut(kf::DisplayObject* target) {
    kf::Juggler::main().removeTweens(target);
    kf::Pop::out(target, GameOptions::PopSeconds);
}

void tap(const QString& category, const QString& label) {
    GATracker::trackButtonTaps(category, GATracker::EVENT_BTN_TAP, label);
}

void optionsEvent(const QString& buttonName) {
    PopUpParts::logEvent(AnalyticsManager::OPTIONS_BUTTON, {{QStringLiteral("ButtonName"), buttonName}});
}
} // namespace

const QHash<QString, GameOptions::Spots>& GameOptions::spots() {
    // The lobby's share point is left empty because movesShare is false there: place() skips it
    // and the share button keeps its earlier spot.
    static const QHash<QString, Spots> table = {
        {UIStates::MENU_SECTION_STATE, {{1206, 2100}, {75, 2100}, {180, 2105}, true}},
        {UIStates::GARAGE_SECTION_STATE, {{2480, 2103}, {1340, 2104.5}, {1465, 2105}, true}},
        {UIStates::LOBBY_SECTION_STATE, {{1020, 640}, {}, {264, 660}, false}},
    };
    return table;
}

void GameOptions::install() {
    OptionsFan::maker = [](ButtonsLayer* layer) { return new GameOptions(layer); };
}

GameOptions::GameOptions(ButtonsLayer* layer) : OptionsFan(layer), m_layer(layer) {
    m_option = addButton(OPTION_BTN, QStringLiteral("OptionNShare_btn/Option_btn"), &GameOptions::onOption);
    m_settings =
        addButton(SETTINGS_BTN, QStringLiteral("OptionNShare_btn/Setting_btn"), &GameOptions::onSettings);
    m_leaderboard = addButton(LEADERBOARD_BTN, QStringLiteral("OptionNShare_btn/Achievement_btn"),
                              &GameOptions::onLeaderboard);
    m_credits =
        addButton(CREDITS_BTN, QStringLiteral("OptionNShare_btn/Credit_btn"), &GameOptions::onCredits);
    m_share = addButton(SHARE_BTN, QStringLiteral("OptionNShare_btn/Share_btn"), &GameOptions::onShare);
    m_invite =
        addButton(INVITE_BTN, QStringLiteral("OptionNShare_btn/InviteFriends_btn"), &GameOptions::onInvite);
    m_share->setPosition(SHARE_START.x(), SHARE_START.y());
    // value() returns a copy, which the const reference keeps alive until the constructor ends.
    const Spots& menu = spots().value(UIStates::MENU_SECTION_STATE);
    m_option->setPosition(menu.option.x(), menu.option.y());
    m_invite->setPosition(menu.invite.x(), menu.invite.y());

    m_fan = new kf::Timeline(this);
    // The order of the list is the order of opening: credits at 0 s, leaderboard at 0.1 s,
    // settings at 0.2 s. Played backward, settings therefore goes first.
    m_fan->appendStaggered({kf::Pop::makeIn(m_credits, FanTweenSeconds),
                            kf::Pop::makeIn(m_leaderboard, FanTweenSeconds),
                            kf::Pop::makeIn(m_settings, FanTweenSeconds)},
                           FanInterval);
    kf::Juggler::main().add(m_fan, this);
}

GameOptions::~GameOptions() {
    // The juggler has held the timeline since the constructor, so it must let go of it before this
    // object is gone.
    kf::Juggler::main().remove(m_fan);
}

kf::Button* GameOptions::addButton(const QString& name, const QString& texture,
                                   void (GameOptions::*onTap)()) {
    auto* button = new kf::Button(PopUpParts::texture(texture));
    button->setName(name);
    // The pivot is taken from the size while the button is still at full scale; only then is it
    // shrunk to 0 and hidden, to wait for its first pop-in.
    button->setPivot(button->width() / 2, button->height() / 2);
    button->setScale(0);
    button->setAlpha(0);
    button->setVisible(false);
    button->addEventListener(
        kf::Button::TRIGGERED,
        [this, onTap](kf::Event&) {
            SoundsManager::playFx(GameSound::SFX_BUTTON_CLICK);
            (this->*onTap)();
        },
        this);
    // Without a layer the button still exists, so the members stay usable, but it is not put on
    // display.
    if (m_layer)
        m_layer->addChild(button);
    return button;
}

// Being at the end is not enough: a fan just sent back can still stand there, so the direction is
// checked too.
bool GameOptions::isFanOpen() const {
    // Played to its end, and not on its way back.
    return m_fan->atEnd() && !(m_fan->isPlaying() && m_fan->isReversed());
}

void GameOptions::closeFan() {
    // A fan resting at its start has nothing to close. One that has only just begun to open is at
    // the start but playing, so it goes on to be reversed.
    if (m_fan->atStart() && !m_fan->isPlaying())
        return;
    m_fan->reverse();
}

void GameOptions::popOutMain() {
    for (kf::Button* button : {m_option, m_share, m_invite})
        popOut(button);
}

void GameOptions::show() {
    for (kf::Button* button : {m_option, m_share, m_invite})
        popIn(button);
}

void GameOptions::hide() {
    // Numbers handed out by setPositionTo() start at 1, so 0 matches no waiting callback.
    m_pendingPlacement = 0;
    closeFan();
    popOutMain();
}

void GameOptions::setPositionTo(const QString& sectionName, bool firstTime) {
    // The first placement has no shown buttons to pop out, so it drops a waiting move and places
    // at once.
    if (firstTime) {
        m_pendingPlacement = 0;
        place(sectionName);
        return;
    }
    closeFan();
    // Each move takes a new number, so only the latest one places. With two moves within 0.3 s,
    // numbered 1 and 2, the first callback finds 2 pending and returns; the second finds its own
    // number and places.
    const quint64 placement = ++m_placements;
    m_pendingPlacement = placement;
    popOutMain();
    // The last pop-out to end places the buttons, unless a hide came meanwhile.
    kf::Juggler::main().delayedCall(
        PopSeconds,
        [this, placement, sectionName] {
            if (m_pendingPlacement != placement)
                return;
            m_pendingPlacement = 0;
            place(sectionName);
        },
        this);
}

void GameOptions::place(const QString& sectionName) {
    const auto it = spots().constFind(sectionName);
    // A section without spots leaves the main buttons where they are; the fan is still laid out
    // and the buttons are still shown.
    if (it != spots().cend()) {
        m_option->setPosition(it->option.x(), it->option.y());
        m_invite->setPosition(it->invite.x(), it->invite.y());
        if (it->movesShare)
            m_share->setPosition(it->share.x(), it->share.y());
    }
    // Read after the option button has moved, so the fan follows it. On the menu, 1206, 2100 puts
    // the settings button at 1110, 2114.6.
    const QPointF at(m_option->x(), m_option->y());
    for (auto [button, offset] :
         {std::pair{m_settings, SETTINGS_OFFSET}, std::pair{m_leaderboard, LEADERBOARD_OFFSET},
          std::pair{m_credits, CREDITS_OFFSET}})
        button->setPosition(at.x() + offset.x(), at.y() + offset.y());
    show();
}

void GameOptions::onOption() {
    tap(GATracker::CAT_OPTIONS_BTN, QStringLiteral("OPTIONS_BTN"));
    // Closing the fan also takes down the two pop-ups its buttons open over the map. In any other
    // state, even halfway, a tap plays the fan from its start.
    if (isFanOpen()) {
        PopUpManager::destroyPopUp(PopUps::LEADERBOARD);
        PopUpManager::destroyPopUp(PopUps::SETTINGS_POPUP);
        m_fan->reverseFromEnd();
        return;
    }
    m_fan->playFromStart();
}

void GameOptions::onSettings() {
    tap(GATracker::CAT_OPTIONS_BTN, QStringLiteral("SETTINGS_BTN"));
    optionsEvent(QStringLiteral("ShowSettings"));
    PopUpManager::initPopUp(PopUps::SETTINGS_POPUP);
    PopUpManager::showPopUp(PopUps::SETTINGS_POPUP);
}

void GameOptions::onLeaderboard() {
    tap(GATracker::CAT_OPTIONS_BTN, QStringLiteral("LB_BTN"));
    optionsEvent(QStringLiteral("ShowLeaderboard"));
    // The tap and the event are logged before this check, so they count refused taps as well.
    if (!GameUI::isUdpReady()) {
        PopUpParts::errorBubble(BubbleNotifications::LEADER_BOARD_NOT_AVAILABLE);
        return;
    }
    PopUpManager::initPopUp(PopUps::LEADERBOARD);
    PopUpManager::showPopUp(PopUps::LEADERBOARD);
}

void GameOptions::onCredits() {
    tap(GATracker::CAT_OPTIONS_BTN, QStringLiteral("CREDITS_BTN"));
    optionsEvent(QStringLiteral("ShowCredits"));
    // The layer is a guarded pointer and the root may be absent, so both steps are optional; the
    // credits open either way.
    if (m_layer)
        m_layer->disableLayer();
    if (UIManager* ui = Root::root() ? Root::root()->uiManager() : nullptr)
        ui->hideUIMap(false);
    PopUpManager::initPopUp(PopUps::CREDITS_SCREEN);
    PopUpManager::showPopUp(PopUps::CREDITS_SCREEN);
}

void GameOptions::onShare() {
    tap(GATracker::CAT_SHARE_BTN, QStringLiteral("SHARE_BTN"));
    PopUpManager::initPopUp(PopUps::SOCIAL_SCREEN);
    PopUpManager::showPopUp(PopUps::SOCIAL_SCREEN);
}

void GameOptions::onInvite() {
    // The ending "_Out" tells this invite from the one on the share screen, which logs
    // "FacebookInvite_In" and runs the same inviteFriends().
    optionsEvent(QStringLiteral("FacebookInvite_Out"));
    SocialScreen::inviteFriends();
}
