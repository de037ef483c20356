// One player's game for the cross-process tests: the game's start-up over the built assets, then
// commands on stdin, one per line, as the sections of the game would give them:
//   connect                                  the login chain (the gate, or the login screen's end)
//   challenge <user> <room> <type> <map> <s> the match-type chooser: the invitation, "challengeSent"
//   reply <code>                             the received-challenge row's answer to the last one
//   accept                                   the lobby section's acceptance: reply 0, join the room
//   roomState                                the lobby section on "oppChallengeAccepted"
//   exitGame                                 the lobby section after a match
//   rename <name>                            the profile badge's name edit
//   network <yes|no>                         the device's network comes or goes
//   status                                   prints the connection state, slot and lists
//   quit
// It prints what the player would see: "ui <event> <detail>" for every connection and lobby
// event on the menu UI root, "bubble <kind> <text>" for every bubble, and "status ..." lines.

#include "DriverKit.h"

#include "engine/display/Stage.h"
#include "engine/net/ServerClient.h"
#include "engine/runtime/NetworkInfo.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/ConnectionManager.h"
#include "game/states/LobbyState.h"
#include "game/states/RoomState.h"
#include "game/states/States.h"
#include "game/utils/Utils.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace {

using driver::say;

QString name(const QVariant& user) {
    return driver::userName(user);
}

class Driver {
public:
    Driver(kf::Stage* stage, Root* root) : m_stage(stage), m_root(root) {}

    void watch() {
        kf::Sprite* ui = m_root->gameUI();
        for (const QString& type : driver::uiEventTypes())
            ui->addEventListener(type, [this](kf::Event& e) { onUi(e); });
        auto* poll = new QTimer(m_root);
        QObject::connect(poll, &QTimer::timeout, [this] { scanBubbles(); });
        poll->start(10);
    }

    void command(const QString& line) {
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        if (w.isEmpty())
            return;
        kf::ServerClient* client = Root::sfx();
        const QString& c = w[0];
        if (c == "connect") {
            ConnectionManager::connectToSfxServer();
        } else if (c == "challenge" && w.size() == 6) {
            const kf::NetUser opponent = client->userByName(w[1]);
            GameData::CURRENT_MATCH_TYPE = w[3].toInt();
            GameData::currentMapNumber = w[4].toUInt();
            kf::proto::DataObject params;
            params.putUtf(Constants::CHALLENGE_ROOM_NAME, w[2]);
            params.putUtf(Constants::CHALLENGE_SENDER_NAME, GameData::playerProfile->displayName());
            params.putByte(Constants::CHALLENGE_MATCH_TYPE, quint8(w[3].toUInt()));
            params.putByte(Constants::CHALLENGE_TANK_TYPE, quint8(GameData::currentTankNum));
            params.putByte(Constants::CHALLENGE_MAP_NUM, quint8(w[4].toUInt()));
            client->sendInvitation(opponent.id, w[5].toInt(), params);
            CustomSFXEvent sent(CustomSFXEvent::CHALLENGE_SENT);
            sent.roomNameToJoin = w[2];
            m_root->dispatchEvent(sent);
        } else if (c == "reply" && w.size() == 2) {
            client->replyToInvitation(m_invitation.id, w[1].toInt());
        } else if (c == "accept") {
            client->replyToInvitation(m_invitation.id, 0);
            client->joinRoom(m_invitation.params.getUtf(Constants::CHALLENGE_ROOM_NAME));
        } else if (c == "roomState") {
            m_root->connectionState().setState(States::ROOM_STATE);
        } else if (c == "exitGame") {
            static_cast<RoomState*>(m_root->connectionState().getState(States::ROOM_STATE))->exitGame();
        } else if (c == "rename" && w.size() == 2) {
            GameData::playerProfile->setDisplayName(w[1]);
            Utils::setUserDisplayNameOnServer();
        } else if (c == "network" && w.size() == 2) {
            kf::NetworkInfo::setForcedAnswer(w[1] == QLatin1String("yes"));
        } else if (c == "status") {
            status();
        } else if (c == "quit") {
            QCoreApplication::quit();
        } else {
            say("unknown command " + line);
        }
    }

private:
    void onUi(kf::Event& e) {
        if (auto* c = dynamic_cast<CustomSFXEvent*>(&e); c && e.type() == CustomSFXEvent::CHALLENGE_RECIEVED)
            m_invitation = c->invite.value<kf::NetInvitation>();
        scanBubbles();
        say(driver::uiLine(e));
    }

    void scanBubbles() { m_bubbles.scan(m_stage, m_root); }

    void status() {
        StateMachine& m = m_root->connectionState();
        const auto* lobby = static_cast<LobbyState*>(m.getState(States::LOBBY_STATE));
        QStringList users;
        for (const QVariant& u : GameData::currentUserList)
            users << name(u);
        kf::ServerClient* client = Root::sfx();
        say(QStringLiteral("status state=%1 sub=%2 slot=%3 me=%4 opp=%5 room=%6 rp2=%7 users=%8 progress=%9")
                .arg(m.current, lobby->subState(), QString::number(GameData::I_AM_PLAYER),
                     GameData::myUserName, name(GameData::oppUser), client->lastJoinedRoom().name,
                     client->lastJoinedRoom().variable(Constants::ROOM_PLAYER_2).value.toUtf(),
                     users.join(u','),
                     ConnectionManager::isConnectionInProgress() ? QStringLiteral("1")
                                                                 : QStringLiteral("0")));
    }

    kf::Stage* m_stage;
    Root* m_root;
    kf::NetInvitation m_invitation;
    driver::BubbleWatch m_bubbles;
};

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<Driver> game;
    driver::Options options;
    options.folders = {QStringLiteral("data"), QStringLiteral("fonts"), QStringLiteral("permcontent")};
    options.started = [&game](Root* root, kf::Stage* stage) {
        // The commands stand in for the login screen: the menu map does not show it.
        GameData::isGameStarted = true;
        game = std::make_unique<Driver>(stage, root);
        game->watch();
    };
    options.command = [&game](const QString& line) { game->command(line); };
    return driver::run(argc, argv, options);
}
