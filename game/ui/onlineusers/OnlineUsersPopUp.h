#pragma once

#include "game/ui/popup/PopUp.h"

#include <QPointer>
#include <QVariant>

namespace kf {
class Button;
class Event;
class Image;
class ScrollList;
class TabGroup;
class TextField;
class TouchEvent;
} // namespace kf
class OnlineUserBox;
class SocialInterface;

// The online-users list "onlineUsersScreen", where the player picks an opponent: the other
// players of the lobby room in two tabs, ONLINE and FRIENDS (the player's social friends among
// them, while logged in socially), a row each (OnlineUserBox) with its statistics and "PLAY WITH
// ME", which hands that player to the lobby's match-type chooser (shown CHOOSER_DELAY later, as the
// list slides out); the social login or the friend invite, a share message, a refresh, and an invite message
// when nobody is listed.
//
// The lobby section makes it hidden at every lobby load, forwards the lobby's user events to it
// (addOnlineUser, updateOnlineUser, removeOnlineUser act on the ONLINE list, shown or not) and
// destroys it on exit; the list itself only hides. show() gathers the lobby users into
// GameData::currentUserList, rebuilds both lists, chooses the tab, slides in from above and takes
// taps; hide() stops taking taps and slides out below.
//
// Gathering takes the users of the client's last joined room that are joined in the room "lobby",
// in the room's order, each once and never the player itself; with no joined room (the connection
// is gone) nobody is listed. A user goes to FRIENDS when the player is logged in socially, the
// user's "lp" is "LPFb" and its "ufi" is the id of a record of GameData::fbFriends; every other user
// to ONLINE. No list holds two rows of one server name or a row of the player's own.
class OnlineUsersPopUp : public PopUp {
    Q_OBJECT
public:
    static inline const QString TAB_ONLINE = QStringLiteral("tabOnline");
    static inline const QString TAB_FB = QStringLiteral("tabFb");
    static constexpr double LIST_WIDTH = 635;
    static constexpr double LIST_HEIGHT = 458;
    static constexpr double SLIDE_SECONDS = 0.3;
    // How long after "PLAY WITH ME" the match-type chooser fades in.
    static constexpr double CHOOSER_DELAY = 0.6;

    explicit OnlineUsersPopUp(QObject* parent = nullptr);

    static void registerPopUp();

    void show() override;
    void hide() override;
    void dispose() override;

    // Gathers the lobby users and rebuilds both lists from them.
    void gatherLobbyUsers();
    void reloadPlayers();
    void addOnlineUser(const QVariant& user);
    void updateOnlineUser(const QVariant& user);
    void removeOnlineUser(const QVariant& user);
    void addFBUser(const QVariant& user);
    void clearOnlineUsersList();
    void clearFBUsersList();
    // Shows one list and draws its tab active; the Login/Invite button follows the social login.
    void openTab(const QString& tab);
    void setInviteMessage(bool on);

    const QString& currentTab() const { return m_tab; }
    bool isInviteMessageOn() const { return m_inviteOn; }
    bool isTakingTaps() const { return m_takingTaps; }
    // The rows of a list (those made so far) and the server names it holds, in order.
    QStringList names(const QString& tab) const;
    OnlineUserBox* row(const QString& tab, const QString& serverName);
    kf::ScrollList* onlineList() const { return m_online; }
    kf::ScrollList* fbList() const { return m_fb; }
    kf::TabGroup* tabs() const { return m_tabs; }
    kf::Button* loginButton() const { return m_login; }
    kf::Button* closeButton() const { return m_close; }
    kf::Button* refreshButton() const { return m_refresh; }
    kf::Button* shareButton() const { return m_share; }
    kf::Button* earnCoinsButton() const { return m_earnCoins; }
    kf::Image* bottomBar() const { return m_bottomBar; }
    kf::TextField* inviteText() const { return m_inviteText; }
    kf::Quad* backdrop() const { return _blackBG; }

private:
    kf::ScrollList* listOf(const QString& tab) const;
    bool addTo(kf::ScrollList* list, const QVariant& user);
    int indexIn(const kf::ScrollList* list, const QString& serverName) const;
    bool isFriend(const QVariant& user) const;
    void placeLoginButton();
    void onTriggered(kf::Event& event);
    void onTabChange(kf::Event& event);
    void onBackdropTouch(kf::TouchEvent& event);
    void onFbLoggedIn(kf::Event& event);
    void playWithMe(OnlineUserBox* row);
    void toggleStats(OnlineUserBox* row);
    void reportTap(const QString& label);
    void logButton(const QString& buttonClicked);
    double slideHeight() const;
    SocialInterface* social() const;

    QString m_tab;
    bool m_inviteOn = false;
    bool m_takingTaps = false;
    kf::TabGroup* m_tabs = nullptr;
    kf::ScrollList* m_online = nullptr;
    kf::ScrollList* m_fb = nullptr;
    kf::Button* m_close = nullptr;
    kf::Button* m_share = nullptr;
    kf::Button* m_refresh = nullptr;
    kf::Button* m_login = nullptr;
    kf::Button* m_earnCoins = nullptr;
    kf::Image* m_bottomBar = nullptr;
    kf::TextField* m_inviteText = nullptr;
    kf::TextField* m_inviteText2 = nullptr;
    QPointer<SocialInterface> m_listening;
};
