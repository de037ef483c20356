// The game as a player runs it, for the user-path test: the entry object's whole start-up (splash,
// load, menu map) in a shown window over the real frame clock, exactly as the executable does, and
// the multiplayer server found through the server-config.xml of the asset folder. Commands on
// stdin, one per line, are the player's hands:
//   tap <enter|gate|guest|proceed|cancel>  a click in the window on the login screen's ENTER, the
//                                          multiplayer gate, the map's guest button, or the guest
//                                          pop-up's PROCEED or CANCEL
//   name <text>                            a click on the login screen's name field, the old name
//                                          deleted, the text typed and Return
//   network <yes|no>                       the device's network comes or goes
//   shot <file>                            a PNG of the stage
//   status                                 prints where things stand
//   quit
// It prints what the player sees, as it changes: "uistate <state>", "place <where the tank
// stands>", "popup <id> on|off", "progress <text>" for each text of the progress bubble, "bubble
// <kind> <text>" for every other bubble, and "ui <event>" for the connection events on the menu
// UI root; "login form" once the login screen's form stands in place; "ready" once the menu
// section has been entered. With --shots DIR it also writes a PNG of the stage at each new text of
// the progress bubble ("progress_<n>.png") and each new bubble ("bubble_<kind>.png").

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "engine/display/StageView.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/ui/TextInput.h"
#include "game/core/KestrelField.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/login/GuestLogin.h"
#include "game/ui/login/LoginScreen.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/popup/PopUp.h"
#include "game/ui/uistates/lobby/LobbySection.h"
#include "game/ui/uistates/menu/MenuSection.h"

#include "StdinCommands.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString placeName(MenuSection::Place p) {
    switch (p) {
    case MenuSection::Place::Start:
        return QStringLiteral("start");
    case MenuSection::Place::FirstGate:
        return QStringLiteral("firstGate");
    case MenuSection::Place::SecondGate:
        return QStringLiteral("secondGate");
    case MenuSection::Place::None:
        break;
    }
    return QStringLiteral("none");
}

class Player {
public:
    Player(kf::Stage* stage, kf::StageView* view, KestrelField* game, QString shots)
        : m_stage(stage), m_view(view), m_game(game), m_shots(std::move(shots)) {}

    void watch() {
        auto* poll = new QTimer(m_game);
        QObject::connect(poll, &QTimer::timeout, [this] { look(); });
        poll->start(5);
    }

    // Each event of the multiplayer client is followed by a look, once its handlers have run, so
    // that no text of the progress bubble goes by unseen between two polls.
    void watchClient() {
        kf::ServerClient* client = Root::sfx();
        if (!client)
            return;
        for (const QString& type :
             {kf::NetEvent::CONFIG_LOAD_SUCCESS, kf::NetEvent::CONFIG_LOAD_FAILURE, kf::NetEvent::CONNECTION,
              kf::NetEvent::CONNECTION_LOST, kf::NetEvent::LOGIN, kf::NetEvent::LOGIN_ERROR,
              kf::NetEvent::UDP_INIT, kf::NetEvent::SOCKET_ERROR, kf::NetEvent::ROOM_JOIN,
              kf::NetEvent::ROOM_JOIN_ERROR})
            client->addEventListener(
                type, [this](kf::Event&) { QTimer::singleShot(0, m_game, [this] { look(); }); });
    }

    void command(const QString& line) {
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        if (w.isEmpty())
            return;
        const QString& c = w[0];
        if (c == "tap" && w.size() == 2) {
            kf::DisplayObject* target = find(w[1]);
            if (!target) {
                say("no " + w[1] + " to tap");
                return;
            }
            click(target->bounds(nullptr).center());
        } else if (c == "name" && w.size() == 2) {
            auto* login = qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
            if (!login || !login->nameField()) {
                say("no name field");
                return;
            }
            kf::TextInput* field = login->nameField();
            click(field->bounds(nullptr).center());
            QTest::keyClick(m_view, Qt::Key_End);
            for (int i = field->length(); i > 0; --i)
                QTest::keyClick(m_view, Qt::Key_Backspace);
            QTest::keyClicks(m_view, w[1]);
            QTest::keyClick(m_view, Qt::Key_Return);
        } else if (c == "network" && w.size() == 2) {
            kf::NetworkInfo::setForcedAnswer(w[1] == QLatin1String("yes"));
        } else if (c == "shot" && w.size() == 2) {
            say(m_stage->renderToImage().save(w[1]) ? "shot " + w[1] : "shot failed " + w[1]);
        } else if (c == "status") {
            status();
        } else if (c == "quit") {
            QCoreApplication::quit();
        } else {
            say("unknown command " + line);
        }
    }

private:
    Root* root() const { return m_game->root(); }
    GameUI* gameUI() const { return root()->gameUI(); }

    kf::DisplayObject* find(const QString& what) const {
        if (what == "enter") {
            auto* login = qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
            return login ? login->enterButton() : nullptr;
        }
        if (what == "proceed" || what == "cancel") {
            auto* guest = qobject_cast<GuestLogin*>(PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN));
            if (!guest)
                return nullptr;
            return what == "proceed" ? guest->proceedButton() : guest->cancelButton();
        }
        GameUI* ui = gameUI();
        if (!ui)
            return nullptr;
        if (what == "gate")
            return ui->buttonsLayer()->getButton(Constants::BTN_MULTIPLAYER_CLOSED);
        if (what == "guest")
            return ui->buttonsLayer()->getButton(Constants::BTN_GUEST_LOGIN);
        return nullptr;
    }

    // A left click in the window at a stage point.
    void click(const QPointF& stagePoint) {
        const QPoint at = m_view->viewportTransform().map(stagePoint).toPoint();
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

public:
    void look() {
        Root* r = root();
        if (!r || !r->isStarted() || !r->uiManager())
            return;
        const QString state = r->uiManager()->uiMachine().current;
        if (state != m_state) {
            m_state = state;
            say("uistate " + state);
            if (!m_ready) {
                m_ready = true;
                watchUi();
                watchClient();
                say(QStringLiteral("ready"));
            }
        }
        if (MenuSection* menu = r->uiManager()->menuSection()) {
            const QString place = placeName(menu->place());
            if (place != m_place) {
                m_place = place;
                say("place " + place);
            }
        }
        for (const QString& id : {PopUps::LOGIN_SCREEN, PopUps::GUEST_LOGIN_SCREEN, PopUps::TUTORIAL_POPUP}) {
            const bool on = PopUpManager::popUp(id) != nullptr;
            if (on != m_popUps.value(id, false)) {
                m_popUps.insert(id, on);
                say(QStringLiteral("popup %1 %2").arg(id, on ? "on" : "off"));
            }
        }
        auto* login = qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
        const bool form = login && login->form() && login->form()->alpha() >= 1 && !login->isHiding();
        if (form != m_form) {
            m_form = form;
            if (form)
                say(QStringLiteral("login form"));
        }
        NotificationManager* n = r->notificationManager();
        if (!n)
            return;
        BubbleNotifications* progress = n->progressBubble();
        const QString text = progress && progress->parent() ? progress->text() : QString();
        if (progress && !m_seen.contains(progress))
            m_seen << progress;
        if (text != m_progress) {
            m_progress = text;
            if (!text.isEmpty()) {
                say("progress " + text);
                shoot(QStringLiteral("progress_%1.png").arg(++m_progressShots));
            }
        }
        for (kf::DisplayObject* child : m_stage->children()) {
            auto* b = qobject_cast<BubbleNotifications*>(child);
            if (!b || m_seen.contains(b))
                continue;
            m_seen << b;
            say(QStringLiteral("bubble %1 %2").arg(b->bubbleSubType(), b->text()));
            shoot(QStringLiteral("bubble_%1.png").arg(b->bubbleSubType()));
        }
    }

    void shoot(const QString& name) {
        if (!m_shots.isEmpty())
            m_stage->renderToImage().save(QDir(m_shots).filePath(name));
    }

private:
    void watchUi() {
        GameUI* ui = gameUI();
        if (!ui)
            return;
        for (const QString& type :
             {CustomSFXEvent::CONNECTION_ERROR_AT_GATE, CustomSFXEvent::CONNECTION_LOST,
              CustomSFXEvent::LOGIN_ERROR, CustomSFXEvent::UDP_ERROR, CustomSFXEvent::LOBBY_ENTERED})
            ui->addEventListener(type, [this](kf::Event& e) {
                look();
                say("ui " + e.type());
            });
    }

    void status() {
        Root* r = root();
        GameUI* ui = gameUI();
        kf::ServerClient* client = Root::sfx();
        bool ok = false;
        const kf::proto::DataObject uo =
            client ? client->mySelf().variables.getObject(Constants::USER_OBJECT, &ok)
                   : kf::proto::DataObject();
        const QPointF tank = ui ? QPointF(ui->playerTank->x(), ui->playerTank->y()) : QPointF();
        // The lobby's controls that stand fully in, once its store has loaded.
        int controls = 0;
        if (auto* lobby = dynamic_cast<LobbySection*>(r->uiManager()->uiMachine().getState(UIStates::LOBBY_SECTION_STATE));
            lobby && lobby->isLoaded())
            for (const kf::DisplayObject* c : lobby->controls())
                controls += c->visible() && c->alpha() >= 1 && c->scaleX() >= 1 ? 1 : 0;
        say(QStringLiteral("status ui=%1 place=%2 tank=%3,%4 conn=%5 progress=%6 guest=%7 fb=%8 started=%9 "
                           "connected=%10 name=%11 me=%12 lp=%13 lobby=%14 config=%15")
                .arg(r->uiManager()->uiMachine().current, m_place, QString::number(qRound(tank.x())),
                     QString::number(qRound(tank.y())), r->connectionState().current,
                     ConnectionManager::isConnectionInProgress() ? "1" : "0",
                     GameData::isGuestLoggedIn ? "1" : "0", GameData::fbIsLoggedIn ? "1" : "0",
                     GameData::isGameStarted ? "1" : "0")
                .arg(client && client->isConnected() ? "1" : "0",
                     GameData::playerProfile ? GameData::playerProfile->displayName() : QString(),
                     GameData::myUserName, ok ? uo.getUtf(Constants::LOGIN_PROFILE) : QString(),
                     QString::number(controls), ConnectionManager::configPath()));
    }

    kf::Stage* m_stage;
    kf::StageView* m_view;
    KestrelField* m_game;
    QString m_shots;
    int m_progressShots = 0;
    bool m_ready = false;
    bool m_form = false;
    QString m_state, m_place, m_progress;
    QHash<QString, bool> m_popUps;
    QList<QPointer<BubbleNotifications>> m_seen;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel Field"));
    QCommandLineParser parser;
    const QCommandLineOption assets(QStringLiteral("assets"), QStringLiteral("The asset folder."),
                                    QStringLiteral("dir"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("The local store's folder."),
                                  QStringLiteral("dir"));
    const QCommandLineOption shots(
        QStringLiteral("shots"), QStringLiteral("A folder for PNGs of the bubbles."), QStringLiteral("dir"));
    parser.addOptions({assets, data, shots});
    parser.process(app);

    kf::AssetManager::setAssetsRoot(parser.value(assets));
    if (parser.isSet(data))
        kf::LocalStore::setFolder(parser.value(data));
    // This machine may have no network interface but the loopback one; the tests run on it.
    kf::NetworkInfo::setForcedAnswer(true);

    // As the executable starts: the stage in a shown window, the real frame clock, the entry object.
    kf::Stage stage;
    kf::StageView view(&stage);
    view.resize(kf::Stage::Width, kf::Stage::Height);
    kf::FrameClock clock;
    QObject::connect(&clock, &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);
    kf::Application::instance();
    KestrelField game(&stage, &clock);
    view.show();
    kf::Application::instance()->watchWindow(view.windowHandle());

    if (parser.isSet(shots))
        QDir().mkpath(parser.value(shots));
    Player player(&stage, &view, &game, parser.value(shots));
    player.watch();
    // A look right after each frame's tweens and delayed calls, which start the connection.
    QObject::connect(&clock, &kf::FrameClock::frame, &game, [&player] { player.look(); });
    readCommands(&app, [&player](const QString& line) { player.command(line); });
    return app.exec();
}
