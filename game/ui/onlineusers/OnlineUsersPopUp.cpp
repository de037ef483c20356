/*
 * Turns the lobby's users into two lists of rows and acts on the taps made there. Data goes one
 * way: gatherLobbyUsers() writes a snapshot to GameData::currentUserList, reloadPlayers() splits
 * it between the lists, and a row is built from its list item. Items are found by server name,
 * which is why empty and repeated names are refused on adding. Button taps end in one handler, and
 * m_takingTaps shuts it from the start of hide() until the next show(). Tweens call back into the
 * pop-up, so they are dropped before it is torn down.
 */
#include "game/ui/onlineusers/OnlineUsersPopUp.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/net/ServerClient.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/TabGroup.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/onlineusers/OnlineUser.h"
#include "game/ui/onlineusers/OnlineUserBox.h"
#include "game/ui/uistates/lobby/LobbyLook.h"
#include "game/ui/uistates/lobby/LobbySection.h"
#include "game/utils/Log.h"

namespace {
// Keys of a list item: LABEL holds the server name that lookups compare, USER the variant the row
// is filled from. Both must be written together, as addTo() and updateOnlineUser() do.
const QString LABEL = QStringLiteral("label");
const QString USER = QStringLiteral("user");
const QString LOGIN = QStringLiteral("Login");
const QString INVITE = QStringLiteral("Invite");
const QString NO_ONE_ONLINE = QStringLiteral(
    "It seems like there is no one online to play. \nInvite your friends to play with them !!");
const QString EARN_COINS_TEXT = QStringLiteral("Or you can watch a video & earn some coins !!");

// Places, from the centre of the pop-up.
constexpr double PANEL_W = 700, PANEL_H = 520;
constexpr double PANEL_TOP = -250;
constexpr double TAB_Y = -304;
constexpr double ONLINE_TAB_X = -320;
constexpr double FRIENDS_TAB_X = -100;
// LIST_X centres a list of width 635 (-635 / 2 = -317.5). With a height of 458 the list ends at
// -235 + 458 = 223, 9 above the bottom bar at 232.
constexpr double LIST_X = -317.5, LIST_Y = -235;
constexpr double BAR_Y = 232;
const QPointF LOGIN_IN_BAR{-110, 243};
const QPointF LOGIN_IN_MESSAGE{-110, -52};

// Empty when the variant holds no user. addTo() refuses that name, so looking it up for an update
// or a removal finds no item.
QString serverName(const QVariant& user) {
    const std::optional<kf::NetUser> n = OnlineUser::netUser(user);
    return n ? n->name : QString();
}

// The stored name wins; the client's own user is the fallback while the stored one is empty. With
// neither, the result is empty and matches no listed player.
QString ownName() {
    if (!GameData::myUserName.isEmpty())
        return GameData::myUserName;
    kf::ServerClient* client = Root::sfx();
    return client ? client->mySelf().name : QString();
}

kf::Button* tabButton(const kf::AssetManager* store, const QString& texture, const QString& label,
                      double size, double x) {
    kf::Button* b = LobbyLook::button(store, texture, label, size);
    b->setPosition(x, TAB_Y);
    return b;
}
} // namespace

OnlineUsersPopUp::OnlineUsersPopUp(QObject* parent) : PopUp(parent) {
    const kf::AssetManager* store = LobbySection::lobbyAssets;
    setPosition(xPos, yPos);
    addBlackBG(400, QPointF(xPos, yPos));
    _blackBG->setAlpha(0);
    _blackBG->setVisible(false);
    _blackBG->addEventListener(kf::TouchEvent::TOUCH, this, &OnlineUsersPopUp::onBackdropTouch);

    // The tabs: the inactive buttons behind the panel, the active ones in front of it.
    kf::Button* onlineInactive =
        tabButton(store, QStringLiteral("Online_Inactive_btn"), QStringLiteral("ONLINE"), 26, ONLINE_TAB_X);
    kf::Button* fbInactive = tabButton(store, QStringLiteral("FbFriends_Inactive_btn"),
                                       QStringLiteral("   FRIENDS"), 22, FRIENDS_TAB_X);
    _holder->addChild(onlineInactive);
    _holder->addChild(fbInactive);
    kf::Image* panel = LobbyLook::image(store, QStringLiteral("Bg"));
    panel->setPosition(-PANEL_W / 2, PANEL_TOP);
    _holder->addChild(panel);
    kf::Button* onlineActive =
        tabButton(store, QStringLiteral("Online_Active_btn"), QStringLiteral("ONLINE"), 26, ONLINE_TAB_X);
    kf::Button* fbActive = tabButton(store, QStringLiteral("FbFriends_Active_btn"),
                                     QStringLiteral("   FRIENDS"), 22, FRIENDS_TAB_X);
    _holder->addChild(onlineActive);
    _holder->addChild(fbActive);
    m_tabs = new kf::TabGroup(this);
    m_tabs->addTab(TAB_ONLINE, onlineActive, onlineInactive);
    m_tabs->addTab(TAB_FB, fbActive, fbInactive);
    m_tabs->addEventListener(kf::TabGroup::CHANGE, this, &OnlineUsersPopUp::onTabChange);

    m_close = LobbyLook::button(store, QStringLiteral("Close_btn"));
    m_close->setPosition(PANEL_W / 2 - 58, PANEL_TOP - 12);
    _holder->addChild(m_close);

    kf::Image* plate = LobbyLook::image(store, QStringLiteral("Mode_Bg"));
    plate->setPosition(-PANEL_W / 2 - 90, -60);
    // Index 0 puts the plate behind the tabs and the panel added before it; at x = -440 it sticks
    // out 90 to the left of the panel, whose edge is at -350.
    _holder->addChildAt(plate, 0);
    m_share = LobbyLook::button(store, QStringLiteral("MessageIcon"));
    m_share->setPosition(plate->x() + (plate->size().width() - m_share->width()) / 2 - 8,
                         plate->y() + (plate->size().height() - m_share->height()) / 2);
    _holder->addChild(m_share);

    auto makeList = [this]() {
        auto* list = new kf::ScrollList(LIST_WIDTH, LIST_HEIGHT);
        list->setPosition(LIST_X, LIST_Y);
        list->setGap(4);
        list->setEstimatedItemHeight(92);
        // Runs when the list needs a row for an item. The row gets the list itself, so that
        // opening its statistics can trigger a new layout.
        list->setRendererFactory([list](const QVariant& item, int) -> kf::DisplayObject* {
            auto* row = new OnlineUserBox(list);
            row->setValues(item.toMap().value(USER));
            return row;
        });
        _holder->addChild(list);
        return list;
    };
    m_online = makeList();
    m_fb = makeList();

    m_inviteText = LobbyLook::text(602, 95, NO_ONE_ONLINE, 22);
    m_inviteText->setPosition(-301, -170);
    m_inviteText2 = LobbyLook::text(602, 95, EARN_COINS_TEXT, 22);
    m_inviteText2->setPosition(-301, 60);
    m_earnCoins =
        LobbyLook::button(store, QStringLiteral("PlayWithMe_btn"), QStringLiteral("Earn Coins"), 22);
    m_earnCoins->setPosition(-m_earnCoins->width() / 2, 160);
    for (kf::DisplayObject* o :
         {static_cast<kf::DisplayObject*>(m_inviteText), static_cast<kf::DisplayObject*>(m_inviteText2),
          static_cast<kf::DisplayObject*>(m_earnCoins)}) {
        // Hidden until setInviteMessage(true) shows the three together.
        o->setVisible(false);
        _holder->addChild(o);
    }

    m_bottomBar = LobbyLook::image(store, QStringLiteral("SidePopup_Bg"));
    m_bottomBar->setPosition(-PANEL_W / 2, BAR_Y);
    _holder->addChild(m_bottomBar);
    m_refresh = LobbyLook::button(store, QStringLiteral("Loading_icon"));
    m_refresh->setPosition(PANEL_W / 2 - 84, BAR_Y + 8);
    _holder->addChild(m_refresh);
    m_login = LobbyLook::button(store, QStringLiteral("Fb_btn"), LOGIN, 23);
    _holder->addChild(m_login);
    placeLoginButton();

    // One listener serves the pop-up's own buttons and those inside the rows, whose taps bubble up
    // to here; onTriggered() tells them apart by target.
    addEventListener(kf::Button::TRIGGERED, this, &OnlineUsersPopUp::onTriggered);
    m_tab = TAB_ONLINE;
    // Comes after the tabs, both lists, the login button and the bottom bar are made, since
    // openTab() uses them all without a null check.
    openTab(TAB_ONLINE);
    // Takes no touches until show() turns them on.
    setTouchable(false);
}

void OnlineUsersPopUp::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::ONLINE_USERS_SCREEN,
                                [](const QVariantMap&) { return new OnlineUsersPopUp; });
}

SocialInterface* OnlineUsersPopUp::social() const {
    Root* root = Root::root();
    return root ? root->socialInterface() : nullptr;
}

// Measured in the holder's own coordinates, so the place the pop-up has reached in a slide does
// not change the result. Without a holder the panel height stands in.
double OnlineUsersPopUp::slideHeight() const {
    return _holder ? _holder->bounds(_holder).height() : PANEL_H;
}

// --- the lists

kf::ScrollList* OnlineUsersPopUp::listOf(const QString& tab) const {
    return tab == TAB_FB ? m_fb : m_online;
}

// Compares server names exactly, case included, and returns the first match. A null list, as after
// dispose(), gives -1 like an unknown name.
int OnlineUsersPopUp::indexIn(const kf::ScrollList* list, const QString& name) const {
    for (int i = 0; list && i < list->numItems(); ++i)
        if (list->itemAt(i).toMap().value(LABEL).toString() == name)
            return i;
    return -1;
}

QStringList OnlineUsersPopUp::names(const QString& tab) const {
    QStringList out;
    const kf::ScrollList* list = listOf(tab);
    for (int i = 0; list && i < list->numItems(); ++i)
        out << list->itemAt(i).toMap().value(LABEL).toString();
    return out;
}

OnlineUserBox* OnlineUsersPopUp::row(const QString& tab, const QString& name) {
    kf::ScrollList* list = listOf(tab);
    const int i = indexIn(list, name);
    return i < 0 ? nullptr : qobject_cast<OnlineUserBox*>(list->makeRenderer(i));
}

// Returns false and changes nothing for a user without a name, for the player's own name and for a
// name already in this list; the other list is not searched. A successful add to either list also
// takes the invite message down, since somebody is now there to play with.
bool OnlineUsersPopUp::addTo(kf::ScrollList* list, const QVariant& user) {
    const QString name = serverName(user);
    if (name.isEmpty() || name == ownName() || indexIn(list, name) >= 0)
        return false;
    list->addItem(QVariantMap{{LABEL, name}, {USER, user}});
    setInviteMessage(false);
    return true;
}

void OnlineUsersPopUp::addOnlineUser(const QVariant& user) {
    addTo(m_online, user);
}

void OnlineUsersPopUp::addFBUser(const QVariant& user) {
    addTo(m_fb, user);
}

// Replaces the stored item first, so a row built later starts from the new values, then refills
// the row if it already exists. A user who is not in the ONLINE list is ignored, not added.
void OnlineUsersPopUp::updateOnlineUser(const QVariant& user) {
    const int i = indexIn(m_online, serverName(user));
    if (i < 0)
        return;
    m_online->setItemAt(i, QVariantMap{{LABEL, serverName(user)}, {USER, user}});
    if (auto* r = qobject_cast<OnlineUserBox*>(m_online->renderer(i))) {
        r->setValues(user);
        m_online->layoutRows();
    }
}

void OnlineUsersPopUp::removeOnlineUser(const QVariant& user) {
    const int i = indexIn(m_online, serverName(user));
    if (i >= 0)
        m_online->removeItemAt(i);
}

void OnlineUsersPopUp::clearOnlineUsersList() {
    m_online->removeAllItems();
}

void OnlineUsersPopUp::clearFBUsersList() {
    m_fb->removeAllItems();
}

bool OnlineUsersPopUp::isFriend(const QVariant& user) const {
    if (!GameData::fbIsLoggedIn || !GameData::fbFriends)
        return false;
    const std::optional<OnlineUser> u = OnlineUser::read(user);
    // The empty check matters: a friend record without an "id" reads as an empty string and would
    // otherwise match a user without a social id.
    if (!u || !u->isSocial() || u->socialId.isEmpty())
        return false;
    for (const QVariant& record : *GameData::fbFriends)
        if (record.toMap().value(QStringLiteral("id")).toString() == u->socialId)
            return true;
    return false;
}

void OnlineUsersPopUp::gatherLobbyUsers() {
    // Cleared before the client is checked, so a lost connection leaves an empty list and not the
    // users of the last gathering.
    GameData::currentUserList.clear();
    kf::ServerClient* client = Root::sfx();
    if (!client)
        return;
    const kf::NetRoom room = client->lastJoinedRoom();
    const kf::NetRoom lobby = client->roomByName(Constants::SERVER_LOBBY);
    const QString me = ownName();
    // For example, if the room holds ids 4, 7 and 9, where 4 is the player and 9 is not in the
    // lobby room, only user 7 is appended.
    for (int id : room.userIds) {
        const kf::NetUser user = client->userById(id);
        // Also skips ids the client no longer knows. The player is recognised by flag or by name,
        // so a second user entry under the player's name is left out too.
        if (!user.isValid() || user.isItMe || user.name == me)
            continue;
        if (!lobby.isValid() || !lobby.userIds.contains(id)) {
            log("OnlineUserList ERROR : Users last joined room is not Lobby !!");
            continue;
        }
        bool listed = false;
        // Duplicates are judged by server name, not by id, because the lists use the name as their
        // key.
        for (const QVariant& v : std::as_const(GameData::currentUserList))
            listed = listed || serverName(v) == user.name;
        if (listed) {
            log("OnlineUserList ERROR : Users is alread present in the list !!");
            continue;
        }
        GameData::currentUserList.append(QVariant::fromValue(user));
    }
}

// Works from the snapshot alone and does not ask the client, so gatherLobbyUsers() must run first
// for fresh users. Each list keeps the snapshot's order.
void OnlineUsersPopUp::reloadPlayers() {
    clearOnlineUsersList();
    clearFBUsersList();
    for (const QVariant& user : std::as_const(GameData::currentUserList)) {
        if (isFriend(user))
            addFBUser(user);
        else
            addOnlineUser(user);
    }
}

// --- tabs and the invite message

void OnlineUsersPopUp::openTab(const QString& tab) {
    // Any value other than TAB_FB opens ONLINE, so m_tab holds one of the two known tabs.
    m_tab = tab == TAB_FB ? TAB_FB : TAB_ONLINE;
    m_tabs->selectTab(m_tab);
    m_online->setVisible(m_tab == TAB_ONLINE);
    m_fb->setVisible(m_tab == TAB_FB);
    // The label follows the same flag that onTriggered() reads when the button is tapped, so the
    // text and the action agree.
    m_login->setText(GameData::fbIsLoggedIn ? INVITE : LOGIN);
    m_login->setVisible(true);
    m_bottomBar->setVisible(true);
}

// Moves the login button as well: into the message while it is on, back to the bottom bar when it
// is off.
void OnlineUsersPopUp::setInviteMessage(bool on) {
    m_inviteOn = on;
    m_inviteText->setVisible(on);
    m_inviteText2->setVisible(on);
    m_earnCoins->setVisible(on);
    placeLoginButton();
}

void OnlineUsersPopUp::placeLoginButton() {
    const QPointF at = m_inviteOn ? LOGIN_IN_MESSAGE : LOGIN_IN_BAR;
    m_login->setPosition(at.x(), at.y());
}

// --- showing and hiding

void OnlineUsersPopUp::show() {
    // The lists must be filled before the choices below, which depend on their counts.
    gatherLobbyUsers();
    reloadPlayers();
    if (GameData::fbIsLoggedIn) {
        if (SocialInterface* s = social())
            s->getFriendsList();
        m_tabs->setTabEnabled(TAB_FB, true);
        // With 2 friends listed FRIENDS opens; with 0 friends and 3 others ONLINE opens; with
        // nobody in either list FRIENDS opens with the invite message.
        if (m_fb->numItems() > 0 || m_online->numItems() > 0) {
            openTab(m_fb->numItems() > 0 ? TAB_FB : TAB_ONLINE);
            setInviteMessage(false);
        } else {
            openTab(TAB_FB);
            setInviteMessage(true);
        }
    } else {
        openTab(TAB_ONLINE);
        m_tabs->setTabEnabled(TAB_FB, false);
        // Without a social login isFriend() is false for everybody, so the ONLINE count alone
        // tells whether anyone is listed.
        setInviteMessage(m_online->numItems() == 0);
    }
    if (SocialInterface* s = social()) {
        s->addEventListener(CustomSFXEvent::FB_LOGGED_IN, this, &OnlineUsersPopUp::onFbLoggedIn);
        // Remembered so that hide() and dispose() remove the listener from the very object it was
        // added to; the QPointer turns null if that object is destroyed first.
        m_listening = s;
    }

    kf::Juggler& j = kf::Juggler::main();
    // A hide() still under way must be cancelled, or its completion callbacks would make the
    // pop-up and backdrop invisible after they were shown again.
    j.removeTweens(this);
    j.removeTweens(_blackBG);
    setVisible(true);
    setAlpha(0);
    // Starts above its resting place: a height of 520 gives y = -1020.
    setY(-(slideHeight() + 500));
    j.tween(this, SLIDE_SECONDS)->animate("y", yPos)->animate("alpha", 1)->ease(kf::Ease::BackOut);
    m_takingTaps = true;
    setTouchable(true);
    _blackBG->setVisible(true);
    _blackBG->setAlpha(0);
    // Waits for the slide to finish, so the backdrop darkens from 0.3 to 0.6 seconds after show().
    j.tween(_blackBG, SLIDE_SECONDS, this)->animate("alpha", Constants::BLACK_BG_ALPHA)->delay(SLIDE_SECONDS);
    GATracker::trackPageView(GATracker::VIEW_ONLINE_USERS_SECTION);
}

void OnlineUsersPopUp::hide() {
    if (m_listening)
        m_listening->removeEventListener(CustomSFXEvent::FB_LOGGED_IN, this, &OnlineUsersPopUp::onFbLoggedIn);
    m_listening = nullptr;
    // Taps stop at once although the pop-up stays visible until its animation ends, so a second
    // tap cannot start another action.
    m_takingTaps = false;
    setTouchable(false);
    kf::Juggler& j = kf::Juggler::main();
    j.removeTweens(this);
    j.removeTweens(_blackBG);
    // The reverse order of show(): the backdrop fades from 0 to 0.3 seconds, then the list slides
    // out from 0.3 to 0.6. Both are made invisible only on completion.
    j.tween(_blackBG, SLIDE_SECONDS, this)->animate("alpha", 0)->onComplete([this] {
        _blackBG->setVisible(false);
    });
    j.tween(this, SLIDE_SECONDS)
        ->animate("y", kf::Stage::Height + slideHeight())
        ->animate("alpha", 0)
        ->ease(kf::Ease::BackIn)
        ->delay(SLIDE_SECONDS)
        ->onComplete([this] { setVisible(false); });
}

void OnlineUsersPopUp::dispose() {
    if (m_listening)
        m_listening->removeEventListener(CustomSFXEvent::FB_LOGGED_IN, this, &OnlineUsersPopUp::onFbLoggedIn);
    m_listening = nullptr;
    // Has to precede PopUp::dispose(): the tween callbacks capture this pop-up and touch its
    // backdrop.
    kf::Juggler::main().removeByOwner(this);
    PopUp::dispose();
    // The base class has taken down the display tree, so the pointers into it are cleared;
    // indexIn() and names() accept a null list.
    m_online = m_fb = nullptr;
    m_close = m_share = m_refresh = m_login = m_earnCoins = nullptr;
    m_bottomBar = nullptr;
    m_inviteText = m_inviteText2 = nullptr;
}

// --- taps

void OnlineUsersPopUp::reportTap(const QString& label) {
    GATracker::trackButtonTaps(GATracker::CAT_ONLINE_USERS, GATracker::EVENT_BTN_TAP, label);
}

void OnlineUsersPopUp::logButton(const QString& buttonClicked) {
    if (Root* root = Root::root())
        if (AnalyticsManager* a = root->analyticsManager())
            a->logEvent(AnalyticsManager::ONLINE_USERS_POPUP_BUTTON,
                        {{QStringLiteral("ButtonClicked"), buttonClicked}});
}

void OnlineUsersPopUp::onTabChange(kf::Event& event) {
    if (!m_takingTaps) {
        // Puts the tab buttons back to the open tab, because a change that arrives while taps are
        // off must not leave them out of step with the visible list.
        m_tabs->selectTab(m_tab);
        return;
    }
    const QString tab = event.data().toString();
    openTab(tab);
    reportTap(tab == TAB_FB ? QStringLiteral("FB_TAB") : QStringLiteral("ONLINE_TAB"));
}

void OnlineUsersPopUp::onBackdropTouch(kf::TouchEvent& event) {
    // Reacts to the end of a touch on the backdrop itself, not to its beginning.
    if (m_takingTaps && event.getTouch(_blackBG, kf::TouchPhase::Ended))
        hide();
}

void OnlineUsersPopUp::onTriggered(kf::Event& event) {
    auto* target = dynamic_cast<kf::DisplayObject*>(event.target());
    if (!m_takingTaps || !target)
        return;
    if (target == m_close) {
        hide();
    } else if (target == m_login) {
        SocialInterface* s = social();
        if (GameData::fbIsLoggedIn) {
            logButton(QStringLiteral("InviteFriendsButton"));
            reportTap(QStringLiteral("FB_INVITE"));
            if (s)
                s->sendAppRequestToFriends();
        } else {
            logButton(QStringLiteral("FacebookLoginButton"));
            reportTap(QStringLiteral("LOGIN_WITH_FB"));
            if (s)
                s->loginWithFB();
        }
    } else if (target == m_refresh) {
        logButton(QStringLiteral("RefreshButton"));
        reportTap(QStringLiteral("REFRESH"));
        // Rebuilds the lists in the same order as show() but leaves the open tab as it is.
        gatherLobbyUsers();
        reloadPlayers();
    } else if (target == m_share) {
        logButton(QStringLiteral("ShareMessageButton"));
        if (SocialInterface* s = social())
            s->shareGenericMsg();
    } else if (target == m_earnCoins) {
        logButton(QStringLiteral("WatchAdsButton"));
        reportTap(QStringLiteral("EARN ADS"));
    } else if (OnlineUserBox* r = OnlineUserBox::rowOf(target)) {
        // The tapped button leads up to its row, and is then compared with that row's own two
        // buttons; other targets inside the row do nothing.
        if (target == r->playButton())
            playWithMe(r);
        else if (target == r->statsButton())
            toggleStats(r);
    }
}

void OnlineUsersPopUp::playWithMe(OnlineUserBox* r) {
    reportTap(QStringLiteral("OPPONENT_SELECTED"));
    if (auto* chooser =
            qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER))) {
        // The opponent and the delay are set before the chooser is shown, so that it has both when
        // it opens. The delay of 0.6 equals the two 0.3 second steps of hide(). If no chooser of
        // this type is registered, the list just closes.
        chooser->sendChallengeTo(r->user());
        chooser->showDelay = CHOOSER_DELAY;
        PopUpManager::showPopUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER);
    }
    hide();
}

// Reports a tap when the statistics open, not when they close. Rows are toggled independently, so
// several may be open at once.
void OnlineUsersPopUp::toggleStats(OnlineUserBox* r) {
    if (r->isStatsOpen()) {
        r->hideStats();
    } else {
        r->showStats();
        reportTap(QStringLiteral("STATS_BTN"));
    }
}

void OnlineUsersPopUp::onFbLoggedIn(kf::Event&) {
    // The three login flags are set together so that the social login is the single one marked
    // active.
    GameData::fbIsLoggedIn = true;
    GameData::gPlusIsLoggedIn = false;
    GameData::isGuestLoggedIn = false;
    if (kf::ServerClient* client = Root::sfx(); client && client->isLoggedIn()) {
        // Starts from the user's current object and changes two keys, because the whole object is
        // sent back under its one variable name; building a new one would drop the other values,
        // such as the display name and statistics.
        kf::proto::DataObject uo = client->mySelf().variables.getObject(Constants::USER_OBJECT);
        uo.putUtf(Constants::LOGIN_PROFILE, Constants::LOGIN_PROFILE_FB);
        uo.putUtf(Constants::USER_FB_ID, GameData::fbID);
        kf::proto::DataObject vars;
        vars.putObject(Constants::USER_OBJECT, uo);
        client->setUserVariables(vars);
    }
    // Closes instead of rebuilding in place; the next show() sorts the users again with the login
    // in effect and enables the FRIENDS tab.
    hide();
}
