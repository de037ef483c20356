// The online-users list on the real server: the game in the lobby room with other players, the
// two tabs and the invite message, the rows with their statistics, the user events, and the taps.

#include "LobbyKit.h"

#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/ui/ImageLoader.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/TabGroup.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/onlineusers/MatchBar.h"
#include "game/ui/onlineusers/OnlineUserBox.h"
#include "game/ui/onlineusers/OnlineUsersPopUp.h"
#include "game/ui/onlineusers/StatBox.h"
#include "game/ui/uistates/lobby/LobbySection.h"

#include <QSignalSpy>

#include <QtTest>

using kf::NetEvent;

namespace {
QVariant socialUser(int id, const QString& name, const QString& socialId) {
    kf::NetUser u;
    u.id = id;
    u.name = name;
    kf::proto::DataObject uo = lobbykit::userObject(name);
    uo.putUtf(Constants::LOGIN_PROFILE, Constants::LOGIN_PROFILE_FB);
    uo.putUtf(Constants::USER_FB_ID, socialId);
    u.variables.putObject(Constants::USER_OBJECT, uo);
    return QVariant::fromValue(u);
}
} // namespace

class TestOnlineUsers : public QObject {
    Q_OBJECT
    GameOnServer m_g;
    std::unique_ptr<kf::AssetManager> m_lobbyStore;
    lobbykit::Players m_others{m_g};

    OnlineUsersPopUp* list() const {
        return qobject_cast<OnlineUsersPopUp*>(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN));
    }
    // Another player in the lobby with its "uo", seen by the game.
    OtherPlayer& join(const QString& name, quint32 played = 0, quint32 won = 0, quint32 lost = 0) {
        return m_others.join(lobbykit::userObject(name, played, won, lost));
    }
    void tap(kf::DisplayObject* o) {
        QVERIFY(o);
        lobbykit::tap(m_g.stage, o);
    }
    void save(const QString& name) { QVERIFY(lobbykit::save(m_g.stage, name)); }
    void open() {
        PopUpManager::showPopUp(PopUps::ONLINE_USERS_SCREEN);
        GameOnServer::advance(0.7);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_g.initOnce());
        m_lobbyStore = std::make_unique<kf::AssetManager>();
        m_lobbyStore->enqueue(QStringLiteral("lobbycontent"));
        QSignalSpy done(m_lobbyStore.get(), &kf::AssetManager::completed);
        m_lobbyStore->loadQueue();
        QVERIFY(!done.isEmpty() || done.wait(10000));
    }
    void init() {
        QVERIFY(m_g.startServer());
        m_g.startGame();
        // Past the first start: no login screen over the list.
        GameData::isGameStarted = true;
        QVERIFY(m_g.connect());
        LobbySection::lobbyAssets = m_lobbyStore.get();
        OnlineUsersPopUp::registerPopUp();
        PopUpManager::initPopUp(PopUps::ONLINE_USERS_SCREEN);
        QVERIFY(list());
        QVERIFY(!list()->visible());
    }
    void cleanup() {
        GameData::fbIsLoggedIn = false;
        GameData::fbFriends.reset();
        m_others.clear();
        m_g.stopGame();
        m_g.stopServer();
        LobbySection::lobbyAssets = nullptr;
    }

    // Not logged in socially and nobody else in the lobby: ONLINE opens empty, FRIENDS cannot be
    // opened, and the invite message shows with "Login" between its two texts.
    void nobodyOnline() {
        open();
        OnlineUsersPopUp* l = list();
        QVERIFY(l->visible());
        QCOMPARE(l->y(), 360.0);
        QCOMPARE(l->alpha(), 1.0);
        QCOMPARE(l->currentTab(), OnlineUsersPopUp::TAB_ONLINE);
        QVERIFY(l->onlineList()->visible() && !l->fbList()->visible());
        QCOMPARE(l->onlineList()->numItems(), 0);
        QVERIFY(!l->tabs()->isTabEnabled(OnlineUsersPopUp::TAB_FB));
        QVERIFY(l->isInviteMessageOn());
        QCOMPARE(l->loginButton()->text(), QStringLiteral("Login"));
        const double loginY = l->loginButton()->bounds(nullptr).center().y();
        QVERIFY(loginY > l->inviteText()->bounds(nullptr).bottom());
        QVERIFY(loginY < l->earnCoinsButton()->bounds(nullptr).top());
        QVERIFY(m_g.analyticsReports().contains(QStringLiteral("page viewOnlineUsersSection")));
        save(QStringLiteral("online_nobody.png"));

        // The disabled FRIENDS tab does not open.
        tap(l->tabs()->inactiveButton(OnlineUsersPopUp::TAB_FB));
        QCOMPARE(l->currentTab(), OnlineUsersPopUp::TAB_ONLINE);
    }

    // The other players of the lobby room, in its order, each once; never the player itself;
    // each row with its name and statistics; STATS opens the panel and moves the rows below.
    void rowsWithStatistics() {
        const QString bravo = join(QStringLiteral("Bravo"), 10, 7, 3).name();
        const QString charlie = join(QStringLiteral("Charlie")).name();
        open();
        OnlineUsersPopUp* l = list();
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE), (QStringList{bravo, charlie}));
        QVERIFY(!l->names(OnlineUsersPopUp::TAB_ONLINE).contains(m_g.client()->mySelf().name));
        QCOMPARE(GameData::currentUserList.size(), 2);
        QVERIFY(!l->isInviteMessageOn());
        QCOMPARE(l->loginButton()->bounds(nullptr).center().y(),
                 l->bottomBar()->bounds(nullptr).center().y());

        OnlineUserBox* b = l->row(OnlineUsersPopUp::TAB_ONLINE, bravo);
        QVERIFY(b);
        QCOMPARE(b->playerName(), bravo);
        QCOMPARE(b->nameText()->text(), QStringLiteral("Bravo"));
        QCOMPARE(b->statBox()->rankText()->text(), QStringLiteral("GLOBAL RANK: 12"));
        QCOMPARE(b->statBox()->killsText()->text(), QStringLiteral("KILLS: 4"));
        QCOMPARE(b->statBox()->deathsText()->text(), QStringLiteral("DEATHS: 2"));
        MatchBar* bar = b->statBox()->matchBar();
        QCOMPARE(bar->totalText()->text(), QStringLiteral("TOTAL MATCHES: 10"));
        QVERIFY(qAbs(bar->wonWidth() - 193.2) < 1e-9);
        QVERIFY(qAbs(bar->lostWidth() - 82.8) < 1e-9);
        QCOMPARE(bar->wonCount()->text(), QStringLiteral("7"));
        QCOMPARE(bar->lostCount()->text(), QStringLiteral("3"));
        QCOMPARE(bar->lostPart()->x() - bar->wonPart()->x(), bar->wonWidth());
        OnlineUserBox* c = l->row(OnlineUsersPopUp::TAB_ONLINE, charlie);
        QCOMPARE(c->statBox()->matchBar()->totalText()->text(), QStringLiteral("TOTAL MATCHES: 0"));
        QVERIFY(!c->statBox()->matchBar()->wonPart()->visible());
        QVERIFY(!c->statBox()->matchBar()->lostCount()->visible());
        // A guest keeps the placeholder picture.
        QVERIFY(!b->picture()->isLoading());

        const double charlieTop = l->onlineList()->rowTop(1);
        tap(b->statsButton());
        QVERIFY(b->isStatsOpen());
        QVERIFY(b->statBox()->visible());
        QCOMPARE(b->statBox()->y(), OnlineUserBox::STATS_OFFSET);
        QVERIFY(l->onlineList()->rowTop(1) > charlieTop + 100);
        QVERIFY(m_g.analyticsReports().contains(QStringLiteral("catOnlineUsers eventBtnTap STATS_BTN")));
        save(QStringLiteral("online_rows_stats.png"));
        tap(b->statsButton());
        QVERIFY(!b->isStatsOpen());
        QCOMPARE(l->onlineList()->rowTop(1), charlieTop);
        QCOMPARE(m_g.analyticsReports().count(QStringLiteral("catOnlineUsers eventBtnTap STATS_BTN")), 1);
    }

    // The lobby's user events reach the ONLINE list whether it is shown or not; a second add of a
    // listed name and the player's own user are ignored.
    void userEventsChangeTheOnlineList() {
        OnlineUsersPopUp* l = list();
        kf::Sprite* ui = m_g.root->gameUI();
        ui->addEventListener(CustomSFXEvent::USER_ONLINE_ADDED, [l](kf::Event& e) {
            l->addOnlineUser(static_cast<CustomSFXEvent&>(e).newUser);
        });
        ui->addEventListener(CustomSFXEvent::USER_UPDATED, [l](kf::Event& e) {
            l->updateOnlineUser(static_cast<CustomSFXEvent&>(e).updatedUser);
        });
        ui->addEventListener(CustomSFXEvent::USER_LEFT, [l](kf::Event& e) {
            l->removeOnlineUser(static_cast<CustomSFXEvent&>(e).leftUser);
        });
        OtherPlayer& bravo = join(QStringLiteral("Bravo"));
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE), QStringList{bravo.name()});
        open();
        const int left = m_g.uiCount(CustomSFXEvent::USER_LEFT);
        const QString delta = join(QStringLiteral("Delta"), 2, 1, 1).name();
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE), (QStringList{bravo.name(), delta}));
        QCOMPARE(l->row(OnlineUsersPopUp::TAB_ONLINE, delta)->nameText()->text(), QStringLiteral("Delta"));

        kf::proto::DataObject vars;
        vars.putObject(Constants::USER_OBJECT, lobbykit::userObject(QStringLiteral("Bravo2"), 5, 5, 0));
        const int updates = m_g.uiCount(CustomSFXEvent::USER_UPDATED);
        bravo->setUserVariables(vars);
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::USER_UPDATED, updates + 1));
        OnlineUserBox* b = l->row(OnlineUsersPopUp::TAB_ONLINE, bravo.name());
        QCOMPARE(b->nameText()->text(), QStringLiteral("Bravo2"));
        QCOMPARE(b->statBox()->matchBar()->wonWidth(), MatchBar::FILL_WIDTH);

        l->addOnlineUser(b->user());
        kf::NetUser me = m_g.client()->mySelf();
        l->addOnlineUser(QVariant::fromValue(me));
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE).size(), 2);

        bravo->disconnectFromServer();
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::USER_LEFT, left + 1));
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE), QStringList{delta});
        l->hide();
        GameOnServer::advance(1);
        QVERIFY(!l->visible());
        const QString echo = join(QStringLiteral("Echo")).name();
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE), (QStringList{delta, echo}));
    }

    // Logged in socially: friends go to FRIENDS, others to ONLINE; a social player whose id is no
    // friend's, and every user before any friends list has come, to ONLINE.
    void friendsAndOthers() {
        OnlineUsersPopUp* l = list();
        GameData::fbIsLoggedIn = true;
        GameData::currentUserList = {socialUser(101, QStringLiteral("Fox"), QStringLiteral("1001")),
                                     socialUser(102, QStringLiteral("Golf"), QStringLiteral("2002"))};
        l->reloadPlayers();
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_FB), QStringList{});
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE),
                 (QStringList{QStringLiteral("Fox"), QStringLiteral("Golf")}));
        GameData::fbFriends = QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("1001")}}};
        l->reloadPlayers();
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_FB), QStringList{QStringLiteral("Fox")});
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE), QStringList{QStringLiteral("Golf")});
        // Not logged in socially: nobody is a friend.
        GameData::fbIsLoggedIn = false;
        l->reloadPlayers();
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_FB), QStringList{});
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE).size(), 2);

        // A FRIENDS row's statistics lay the FRIENDS list out again.
        GameData::fbIsLoggedIn = true;
        GameData::currentUserList << socialUser(103, QStringLiteral("Hotel"), QStringLiteral("3003"));
        GameData::fbFriends->append(QVariantMap{{QStringLiteral("id"), QStringLiteral("3003")}});
        l->reloadPlayers();
        l->openTab(OnlineUsersPopUp::TAB_FB);
        OnlineUserBox* fox = l->row(OnlineUsersPopUp::TAB_FB, QStringLiteral("Fox"));
        const double next = l->fbList()->rowTop(1);
        fox->showStats();
        QVERIFY(l->fbList()->rowTop(1) > next);
        QCOMPARE(l->loginButton()->text(), QStringLiteral("Invite"));
    }

    // Logged in socially, the tab opened at show: FRIENDS with the invite message when nobody is
    // there, ONLINE without it when only others are.
    void showChoosesTheTab() {
        OnlineUsersPopUp* l = list();
        GameData::fbIsLoggedIn = true;
        open();
        QCOMPARE(l->currentTab(), OnlineUsersPopUp::TAB_FB);
        QVERIFY(l->isInviteMessageOn());
        QVERIFY(l->tabs()->isTabEnabled(OnlineUsersPopUp::TAB_FB));
        QCOMPARE(l->loginButton()->text(), QStringLiteral("Invite"));
        save(QStringLiteral("online_friends_nobody.png"));
        l->hide();
        GameOnServer::advance(1);
        join(QStringLiteral("India"));
        open();
        QCOMPARE(l->currentTab(), OnlineUsersPopUp::TAB_ONLINE);
        QVERIFY(!l->isInviteMessageOn());
        // The tabs change by taps, and say so.
        tap(l->tabs()->inactiveButton(OnlineUsersPopUp::TAB_FB));
        QCOMPARE(l->currentTab(), OnlineUsersPopUp::TAB_FB);
        QVERIFY(l->fbList()->visible() && !l->onlineList()->visible());
        QVERIFY(m_g.analyticsReports().contains(QStringLiteral("catOnlineUsers eventBtnTap FB_TAB")));
        save(QStringLiteral("online_friends_tab.png"));
        tap(l->tabs()->inactiveButton(OnlineUsersPopUp::TAB_ONLINE));
        QCOMPARE(l->currentTab(), OnlineUsersPopUp::TAB_ONLINE);
        QVERIFY(m_g.analyticsReports().contains(QStringLiteral("catOnlineUsers eventBtnTap ONLINE_TAB")));
    }

    // "PLAY WITH ME" hands the row's user to the chooser, which fades in 0.6 s later as the list has
    // slid out; taps
    // count only while the list is shown; the backdrop and the close button hide it.
    void tapsOfTheList() {
        const QString bravo = join(QStringLiteral("Bravo")).name();
        ModeSelectionBox::registerPopUps();
        PopUpManager::initPopUp(
            PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER,
            {{QStringLiteral("am"), QVariant::fromValue(static_cast<QObject*>(Root::assets()))},
             {QStringLiteral("gameCat"), ModeSelectionBox::MULTIPLAYER}});
        auto* chooser =
            qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER));
        QVERIFY(chooser);
        open();
        OnlineUsersPopUp* l = list();
        OnlineUserBox* row = l->row(OnlineUsersPopUp::TAB_ONLINE, bravo);
        tap(row->playButton());
        QCOMPARE(GameData::oppUser.value<kf::NetUser>().name, bravo);
        QCOMPARE(chooser->showDelay, 0.6);
        QVERIFY(!l->isTakingTaps());
        QVERIFY(
            m_g.analyticsReports().contains(QStringLiteral("catOnlineUsers eventBtnTap OPPONENT_SELECTED")));
        GameOnServer::advance(0.3);
        QVERIFY(l->visible()); // the slide out starts after the backdrop's fade
        QCOMPARE(chooser->alpha(), 0.0);
        GameOnServer::advance(0.35);
        QVERIFY(!l->visible());
        QVERIFY(l->y() > kf::Stage::Height);
        // The chooser fades in as the list has gone.
        QVERIFY(chooser->alpha() > 0);
        GameOnServer::advance(0.2);
        QCOMPARE(chooser->alpha(), 1.0);
        chooser->hide();
        GameOnServer::advance(0.3);

        // While hidden, a tap changes nothing.
        GameData::oppUser = QVariant();
        l->setVisible(true);
        l->setAlpha(1);
        l->setY(360);
        tap(row->playButton());
        QVERIFY(!GameData::oppUser.isValid());
        l->setVisible(false);

        open();
        const int refreshes =
            m_g.analyticsReports().count(QStringLiteral("catOnlineUsers eventBtnTap REFRESH"));
        tap(l->refreshButton());
        QCOMPARE(m_g.analyticsReports().count(QStringLiteral("catOnlineUsers eventBtnTap REFRESH")),
                 refreshes + 1);
        QCOMPARE(l->names(OnlineUsersPopUp::TAB_ONLINE), QStringList{bravo});
        tap(l->closeButton());
        QVERIFY(!l->isTakingTaps());
        GameOnServer::advance(1);
        open();
        m_g.stage->injectTouch(0, kf::TouchPhase::Began, {20, 20});
        m_g.stage->injectTouch(0, kf::TouchPhase::Ended, {20, 20});
        QVERIFY(!l->isTakingTaps());
        GameOnServer::advance(1);
        QVERIFY(!l->visible());
        // It stays registered.
        QCOMPARE(list(), l);
    }

    // A social login made while the list shows: the login flags, the list hides, the next show
    // lets FRIENDS open.
    void socialLoginWhileShown() {
        open();
        OnlineUsersPopUp* l = list();
        GameData::fbID = QStringLiteral("4242");
        CustomSFXEvent loggedIn(CustomSFXEvent::FB_LOGGED_IN);
        m_g.root->socialInterface()->dispatchEvent(loggedIn);
        QVERIFY(GameData::fbIsLoggedIn);
        QVERIFY(!GameData::isGuestLoggedIn);
        QVERIFY(!l->isTakingTaps());
        GameOnServer::advance(1);
        open();
        QVERIFY(l->tabs()->isTabEnabled(OnlineUsersPopUp::TAB_FB));
        // Heard only while shown.
        l->hide();
        GameData::fbIsLoggedIn = false;
        m_g.root->socialInterface()->dispatchEvent(loggedIn);
        QVERIFY(!GameData::fbIsLoggedIn);
    }
};

QTEST_MAIN(TestOnlineUsers)
#include "tst_onlineusers.moc"
