// The first-start login screen and the guest entry, on the started game with the real server:
// the form's appearance, the name field's rules, the end of the screen (the connection started
// once, "close", the practice checkpoint), the social login paths, and the guest entry's "lp".

#include "GameOnServer.h"

#include "engine/display/Button.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/ui/TextInput.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/CustomSFXEvent.h"
#include "game/events/GameEvent.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"
#include "game/states/States.h"
#include "game/ui/login/GuestLogin.h"
#include "game/ui/login/LoginScreen.h"
#include "game/ui/notifications/BubbleNotifications.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QtTest>

using kf::NetEvent;

namespace {
// The social network stands outside this machine: a device whose extension is supported (or not)
// and holds an authenticated login (or not); the test says how its requests end.
class FakeSocial : public SocialInterface {
public:
    bool supported = true;
    bool authenticated = false;
    int logins = 0;
    int permissionChecks = 0;
    bool isFBSupported() const override { return supported; }
    bool checkFBLoginStatus() const override { return authenticated; }
    void checkPermissions() override { ++permissionChecks; }
    void loginWithFB() override { ++logins; }
    void raise(const QString& type) {
        CustomSFXEvent e(type);
        dispatchEvent(e);
    }
};

const QString kNameError = QStringLiteral("Display name field is invalid !!");
} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT
    GameOnServer g;
    FakeSocial* m_social = nullptr;

    LoginScreen* open() {
        PopUpManager::destroyPopUp(PopUps::LOGIN_SCREEN);
        PopUpManager::registerPopUp(PopUps::LOGIN_SCREEN,
                                    [this](const QVariantMap&) -> PopUp* { return new LoginScreen(m_social); });
        PopUpManager::initPopUp(PopUps::LOGIN_SCREEN);
        auto* screen = static_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        PopUpManager::showPopUp(PopUps::LOGIN_SCREEN);
        return screen;
    }
    void tap(const kf::DisplayObject* object) {
        const QPointF at = object->bounds(nullptr).center();
        g.stage->injectTouch(0, kf::TouchPhase::Began, at);
        g.stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    void key(int k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(g.stage->scene(), &press);
    }
    // Clears the field and types a text into it.
    void typeName(LoginScreen* screen, const QString& text) {
        tap(screen->nameField());
        QVERIFY(screen->nameField()->hasFocus());
        key(Qt::Key_End);
        while (!screen->nameField()->text().isEmpty())
            key(Qt::Key_Backspace);
        for (QChar c : text)
            key(0, QString(c));
    }
    void save(const QString& name) {
        const QString path = QStringLiteral(KF_BINARY_DIR "/screens/") + name;
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(g.stage->renderToImage().save(path));
    }

private slots:
    void initTestCase() { QVERIFY(g.initOnce()); }
    void init() {
        kf::NetworkInfo::setForcedAnswer(true);
        QVERIFY(g.startServer());
        g.startGame();
        m_social = new FakeSocial;
        m_social->setParent(g.root);
        PracticeManager::setCurrentObjective(0);
        GameData::playerProfile->setDisplayName(QStringLiteral("Guest"));
    }
    void cleanup() {
        g.stopGame();
        g.stopServer();
        kf::NetworkInfo::setForcedAnswer(true);
    }

    void createdHiddenAtStartUp() {
        // The UI's start-up made it, hidden, with its buttons disabled until the form shows.
        auto* screen = qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        QVERIFY(screen);
        QVERIFY(!screen->visible());
        QVERIFY(!screen->socialButton()->enabled());
        QVERIFY(!screen->enterButton()->enabled());
    }

    void formComesInSteps() {
        LoginScreen* screen = open();
        QVERIFY(screen->isFormShown());
        QVERIFY(screen->socialButton()->enabled());
        QVERIFY(screen->enterButton()->enabled());
        // "Checking Facebook login status..." came and went at once.
        QVERIFY(!g.progressShowing());
        QCOMPARE(screen->nameField()->text(), QStringLiteral("Guest"));
        QVERIFY(g.analyticsReports().contains(QStringLiteral("page viewLoginScreen")));
        g.advance(0.75);
        QCOMPARE(screen->alpha(), 1.0);
        QCOMPARE(screen->backdrop()->alpha(), 0.0);
        QCOMPARE(screen->form()->alpha(), 0.0);
        g.advance(0.4);
        QCOMPARE(screen->backdrop()->alpha(), 0.4);
        QCOMPARE(screen->form()->y(), -LoginScreen::SLIDE);
        g.advance(0.3);
        QCOMPARE(screen->form()->y(), 0.0);
        QCOMPARE(screen->form()->alpha(), 1.0);
        // The backdrop covers the stage and 100 points beyond; a tap on it does nothing.
        QCOMPARE(screen->backdrop()->bounds(nullptr), QRectF(-100, -100, 1480, 920));
        g.stage->injectTouch(0, kf::TouchPhase::Began, {30, 30});
        g.stage->injectTouch(0, kf::TouchPhase::Ended, {30, 30});
        QVERIFY(!screen->isHiding());
        // Every part lies inside the stage, the field inside its picture.
        QVERIFY(QRectF(0, 0, 1280, 720).contains(screen->form()->bounds(nullptr)));
        QCOMPARE(screen->nameField()->size(), QSizeF(354, 35));
        save(QStringLiteral("login_screen.png"));
        typeName(screen, QStringLiteral("Rook"));
        save(QStringLiteral("login_screen_typing.png"));
    }

    void nameRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a name") << "Rook" << true << "Rook";
        QTest::newRow("20 characters") << "Abcdefghijklmnopqrst" << true << "Abcdefghijkl";
        QTest::newRow("Guest") << "Guest" << false << "";
        QTest::newRow("the prompt") << "ENTER YOUR NAME" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("a space") << " " << false << "";
        QTest::newRow("refused by the filter") << "poophead" << false << "";
        QTest::newRow("a sign the filter refuses") << "Rook!" << false << "";
    }
    void nameRules() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(QString, stored);
        GameData::playerProfile->setDisplayName(QStringLiteral("Major"));
        LoginScreen* screen = open();
        g.advance(1.5);
        // Leaving the field checks the name.
        typeName(screen, typed);
        screen->nameField()->setFocus(false);
        const QString expected = valid ? stored : QStringLiteral("Major");
        QCOMPARE(GameData::playerProfile->displayName(), expected);
        QCOMPARE(screen->nameField()->text(), expected);
        QCOMPARE(g.hasBubble(BubbleNotifications::DISPLAY_NAME_ERROR, kNameError), !valid);
        QVERIFY(!screen->isHiding());
        // "ENTER" with the same text in the field: a guest and the end of the screen, or the same
        // refusal.
        g.advance(5);
        const int shown = g.bubbles().size();
        screen->nameField()->setText(typed);
        tap(screen->enterButton());
        QCOMPARE(screen->isHiding(), valid);
        QCOMPARE(g.analyticsReports().last(), QStringLiteral("catLoginScreen eventBtnTap EMTER_BTN"));
        QCOMPARE(GameData::isGuestLoggedIn, valid);
        QVERIFY(!GameData::fbIsLoggedIn);
        QCOMPARE(GameData::playerProfile->displayName(), expected);
        QCOMPARE(screen->nameField()->text(), expected);
        QCOMPARE(g.bubbles().size(), valid ? shown : shown + 1);
    }

    void newPlayerTypesGuestAndTapsEnter() {
        // The field leaves its focus on the tap, is refused and shows "Guest" again, which ENTER
        // refuses too: the screen stays.
        LoginScreen* screen = open();
        g.advance(1.5);
        typeName(screen, QStringLiteral("Guest"));
        tap(screen->enterButton());
        QVERIFY(!screen->isHiding());
        QCOMPARE(screen->nameField()->text(), QStringLiteral("Guest"));
        QVERIFY(g.hasBubble(BubbleNotifications::DISPLAY_NAME_ERROR, kNameError));
        QVERIFY(!GameData::isGuestLoggedIn);
    }

    void endOfTheScreen() {
        int tutorials = 0;
        bool registeredAtCheckpoint = true;
        g.root->addEventListener(GameEvent::SHOW_TUTORIAL, [&](kf::Event&) {
            ++tutorials;
            registeredAtCheckpoint = PopUpManager::popUp(PopUps::LOGIN_SCREEN) != nullptr;
        });
        LoginScreen* screen = open();
        g.advance(1.5);
        typeName(screen, QStringLiteral("Rook"));
        tap(screen->enterButton());
        QVERIFY(GameData::isGameStarted);
        QVERIFY(!screen->enterButton()->enabled());
        // A second tap while it closes changes nothing.
        tap(screen->enterButton());
        g.advance(0.65);
        QVERIFY(!ConnectionManager::isConnectionInProgress());
        QVERIFY(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        QCOMPARE(tutorials, 0);
        g.advance(0.1);
        // At 0.7 s: the connection starts, the screen is gone, then the checkpoint runs.
        QVERIFY(ConnectionManager::isConnectionInProgress());
        QVERIFY(!PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        QCOMPARE(tutorials, 1);
        QVERIFY(!registeredAtCheckpoint);
        QCOMPARE(PracticeManager::currentObjective(), 1u);
        QVERIFY(!m_social->hasEventListener(CustomSFXEvent::FB_LOGGED_IN));
        QVERIFY(!m_social->hasEventListener(CustomSFXEvent::FB_LOGGED_FAILED));
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::LOBBY_ENTERED));
        QCOMPARE(g.state(), States::LOBBY_STATE);
    }

    void hideStartsNoSecondConnection() {
        // Connected already (or connecting): the screen's end starts nothing more.
        QVERIFY(g.connect());
        const int lobbies = g.uiCount(CustomSFXEvent::LOBBY_ENTERED);
        LoginScreen* screen = open();
        g.advance(1.5);
        tap(screen->enterButton()); // "Guest" is refused ...
        typeName(screen, QStringLiteral("Rook"));
        tap(screen->enterButton()); // ... a name is taken
        g.advance(1);
        QVERIFY(!ConnectionManager::isConnectionInProgress());
        QVERIFY(!g.progressShowing());
        QTest::qWait(100);
        QCOMPARE(g.uiCount(CustomSFXEvent::LOBBY_ENTERED), lobbies);
        QVERIFY(g.client()->isConnected());
        // And while an attempt is in progress.
        g.stopServer();
        QTRY_COMPARE(g.state(), States::NOT_CONNECTED_STATE);
        QVERIFY(g.startServer());
        ConnectionManager::connectToSfxServer();
        QVERIFY(ConnectionManager::isConnectionInProgress());
        GameData::isGameStarted = false;
        screen = open();
        g.advance(1.5);
        tap(screen->enterButton());
        g.advance(1);
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::LOBBY_ENTERED, lobbies + 1));
        QTest::qWait(200);
        QCOMPARE(g.uiCount(CustomSFXEvent::LOBBY_ENTERED), lobbies + 1);
        QVERIFY(!ConnectionManager::isConnectionInProgress());
    }

    void socialButton() {
        LoginScreen* screen = open();
        g.advance(1.5);
        // Without a network: only the bubble.
        kf::NetworkInfo::setForcedAnswer(false);
        tap(screen->socialButton());
        QVERIFY(g.hasBubble(BubbleNotifications::CONNECTION_ERROR, QStringLiteral("No internet connection !!")));
        QCOMPARE(m_social->logins, 0);
        QCOMPARE(g.analyticsReports().last(), QStringLiteral("catLoginScreen eventBtnTap FB_BTN"));
        QVERIFY(screen->enterButton()->enabled());
        kf::NetworkInfo::setForcedAnswer(true);
        g.advance(5);
        // Not supported on the device.
        m_social->supported = false;
        tap(screen->socialButton());
        QVERIFY(g.hasBubble(BubbleNotifications::CONNECTION_ERROR, QStringLiteral("FaceBook is not supported !!")));
        QCOMPARE(m_social->logins, 0);
        g.advance(5);
        // Supported: the login starts; its failure keeps the form, its success ends the screen.
        m_social->supported = true;
        tap(screen->socialButton());
        QCOMPARE(m_social->logins, 1);
        m_social->raise(CustomSFXEvent::FB_LOGGED_FAILED);
        QVERIFY(g.hasBubble(BubbleNotifications::CONNECTION_ERROR, QStringLiteral("Some error occured during fb login !!")));
        QVERIFY(!screen->isHiding());
        QVERIFY(screen->socialButton()->enabled());
        g.advance(5);
        GameData::fbUserName = QStringLiteral("Ada Lovelace");
        GameData::isGuestLoggedIn = true;
        tap(screen->socialButton());
        m_social->raise(CustomSFXEvent::FB_LOGGED_IN);
        QVERIFY(screen->isHiding());
        QVERIFY(GameData::fbIsLoggedIn);
        QVERIFY(!GameData::isGuestLoggedIn);
        QVERIFY(g.hasBubble(BubbleNotifications::FB_SUCCESS, QStringLiteral("Welcome Ada Lovelace !!")));
    }

    void existingSocialLogin_data() {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("taken over") << true;
        QTest::newRow("then fails") << false;
    }
    void existingSocialLogin() {
        QFETCH(bool, succeeds);
        m_social->authenticated = true;
        LoginScreen* screen = open();
        // The form never shows; the screen waits with the progress bubble up.
        QVERIFY(!screen->isFormShown());
        QVERIFY(!g.analyticsReports().contains(QStringLiteral("page viewLoginScreen")));
        QCOMPARE(m_social->permissionChecks, 1);
        g.advance(3);
        QVERIFY(!screen->visible());
        QVERIFY(g.progressShowing());
        // Shown again while it waits: still one progress bubble.
        PopUpManager::showPopUp(PopUps::LOGIN_SCREEN);
        int progressBubbles = 0;
        for (kf::DisplayObject* child : g.stage->children())
            if (auto* b = qobject_cast<BubbleNotifications*>(child))
                progressBubbles += b->bubbleSubType() == BubbleNotifications::FB_PROGRESS ? 1 : 0;
        QCOMPARE(progressBubbles, 1);
        QCOMPARE(m_social->permissionChecks, 1);
        QVERIFY(!GameData::isGameStarted);
        m_social->raise(succeeds ? CustomSFXEvent::FB_LOGGED_IN : CustomSFXEvent::FB_LOGGED_FAILED);
        QVERIFY(!g.progressShowing());
        if (!succeeds)
            QVERIFY(g.hasBubble(BubbleNotifications::CONNECTION_ERROR,
                                QStringLiteral("Some error occured during fb login !!")));
        QCOMPARE(GameData::fbIsLoggedIn, succeeds);
        // Either way the screen ends cleanly: unsubscribed, unregistered, the connection started.
        QVERIFY(screen->isHiding());
        QVERIFY(!m_social->hasEventListener(CustomSFXEvent::FB_LOGGED_IN));
        QVERIFY(!m_social->hasEventListener(CustomSFXEvent::FB_LOGGED_FAILED));
        g.advance(0.75);
        QVERIFY(!PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        QVERIFY(GameData::isGameStarted);
        QVERIFY(ConnectionManager::isConnectionInProgress());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (kf::DisplayObject* child : g.stage->children())
            QVERIFY(!qobject_cast<LoginScreen*>(child));
    }

    void guestEntry() {
        OtherPlayer watcher = g.otherPlayer();
        // Not connected: the entry changes nothing.
        GameData::fbIsLoggedIn = true;
        QVERIFY(!GuestLogin::enterAsGuest());
        QVERIFY(GameData::fbIsLoggedIn);
        QVERIFY(!GameData::isGuestLoggedIn);
        GameData::fbID = QStringLiteral("77");
        QVERIFY(g.connect());
        QTRY_COMPARE(watcher.last(NetEvent::USER_ENTER_ROOM).user.variables.getObject("uo").getUtf("lp"),
                     QStringLiteral("LPFb"));

        PopUpManager::initPopUp(PopUps::GUEST_LOGIN_SCREEN);
        auto* popup = qobject_cast<GuestLogin*>(PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN));
        QVERIFY(popup);
        PopUpManager::showPopUp(PopUps::GUEST_LOGIN_SCREEN);
        g.advance(0.35);
        QCOMPARE(popup->alpha(), 1.0);
        save(QStringLiteral("guest_login.png"));
        QStringList taps;
        popup->addEventListener(kf::Button::TRIGGERED, [&](kf::Event& e) {
            taps << static_cast<kf::DisplayObject*>(dynamic_cast<kf::DisplayObject*>(e.target()))->name();
        });
        // CANCEL changes nothing; the taps reach the opener by name.
        tap(popup->cancelButton());
        tap(popup->proceedButton());
        QCOMPARE(taps, (QStringList{GuestLogin::CANCEL_GUEST_LOGIN, GuestLogin::OK_GUEST_LOGIN}));
        QVERIFY(GameData::fbIsLoggedIn);
        // PROCEED as the menu handles it: a guest, "lp" = "LPG" in the whole "uo".
        const int updates = watcher.count(NetEvent::USER_VARIABLES_UPDATE);
        QVERIFY(GuestLogin::enterAsGuest());
        QVERIFY(!GameData::fbIsLoggedIn);
        QVERIFY(GameData::isGuestLoggedIn);
        QVERIFY(watcher.waitFor(NetEvent::USER_VARIABLES_UPDATE, updates + 1));
        const auto uo = watcher.last(NetEvent::USER_VARIABLES_UPDATE).user.variables.getObject("uo");
        QCOMPARE(uo.getUtf("lp"), QStringLiteral("LPG"));
        QCOMPARE(uo.getUtf("ufi"), QStringLiteral("77"));
        QCOMPARE(uo.typeOf("utt"), kf::proto::DataType::Byte);
        QCOMPARE(uo.getUtf("udn"), GameData::playerProfile->displayName());
        // hide fades out and ends with "close".
        popup->hide();
        g.advance(0.25);
        QVERIFY(!PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN));
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
