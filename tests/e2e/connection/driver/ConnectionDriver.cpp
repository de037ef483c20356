// One player's game for the cross-process tests: the game's start-up over the built assets, then
// commands on stdin, one per line, as the sections of the game would give them:
//   connect                                  the login chain (the gate, or the login screen's end)
//   challenge <user> <room> <type> <map> <s> the match-type chooser's work done by hand: the
//                                            invitation, "challengeSent"
//   choose <user> <type>                     the online-users list names <user> to the multiplayer
//                                            chooser and shows it; the player taps the card of
//                                            match type <type> ("chooser <room> <map>" is printed)
//   invite <user> <room>                     an invitation to <user> naming a match room that its
//                                            sender does not make (no "challengeSent")
//   roomvars                                 prints the variables of the room joined last
//   reply <code>                             the received-challenge row's answer to the last one
//   accept                                   the lobby section's acceptance: reply 0, join the room
//   roomState                                the lobby section on "oppChallengeAccepted"
//   exitGame                                 the lobby section after a match
//   rename <name>                            the profile badge's name edit
//   network <yes|no>                         the device's network comes or goes
//   status                                   prints the connection state, slot and lists (with
//                                            each listed user's login kind "lp")
//   quit
// It prints what the player would see: "ui <event> <detail>" for every connection and lobby
// event on the menu UI root, "bubble <kind> <text>" for every bubble, and "status ..." lines; and
// after each received challenge an "invitation ..." line with its answer time and parameters.

#include "DriverKit.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "engine/net/ServerClient.h"
#include "engine/runtime/NetworkInfo.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/PopUpManager.h"
#include "game/states/LobbyState.h"
#include "game/states/RoomState.h"
#include "game/states/States.h"
#include "game/ui/modeselection/MatchBox.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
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
        } else if (c == "choose" && w.size() == 3) {
            choose(client->userByName(w[1]), w[2].toUInt());
        } else if (c == "invite" && w.size() == 3) {
            kf::proto::DataObject params;
            params.putUtf(Constants::CHALLENGE_ROOM_NAME, w[2]);
            params.putUtf(Constants::CHALLENGE_SENDER_NAME, GameData::playerProfile->displayName());
            params.putByte(Constants::CHALLENGE_MATCH_TYPE, quint8(Constants::MATCH_ONE_ON_ONE));
            params.putByte(Constants::CHALLENGE_TANK_TYPE, quint8(GameData::currentTankNum));
            params.putByte(Constants::CHALLENGE_MAP_NUM, 1);
            client->sendInvitation(client->userByName(w[1]).id, int(Constants::INVITATION_TIME), params);
        } else if (c == "roomvars") {
            roomVariables();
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
        if (e.type() == CustomSFXEvent::CHALLENGE_RECIEVED) {
            const kf::proto::DataObject& p = m_invitation.params;
            say(QStringLiteral("invitation from=%1 t=%2 crm=%3 csn=%4 cmt=%5 ctt=%6 cmn=%7")
                    .arg(m_invitation.inviter.name, QString::number(m_invitation.secondsForAnswer),
                         p.getUtf(Constants::CHALLENGE_ROOM_NAME), p.getUtf(Constants::CHALLENGE_SENDER_NAME),
                         QString::number(p.getByte(Constants::CHALLENGE_MATCH_TYPE)),
                         QString::number(p.getByte(Constants::CHALLENGE_TANK_TYPE)),
                         QString::number(p.getByte(Constants::CHALLENGE_MAP_NUM))));
        }
    }

    // As the lobby section and the online-users list do it: the multiplayer chooser made once
    // over the shared store, the opponent named, the chooser shown; then a tap on the card once
    // it has faded in.
    void choose(const kf::NetUser& opponent, quint32 matchType) {
        if (!PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER))
            PopUpManager::initPopUp(
                PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER,
                {{QStringLiteral("am"), QVariant::fromValue(static_cast<QObject*>(Root::assets()))},
                 {QStringLiteral("gameCat"), ModeSelectionBox::MULTIPLAYER}});
        auto* box = qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER));
        box->sendChallengeTo(QVariant::fromValue(opponent));
        PopUpManager::showPopUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER);
        say(QStringLiteral("chooser %1 %2").arg(box->roomName(), QString::number(GameData::currentMapNumber)));
        QTimer::singleShot(int(ModeSelectionBox::FADE_SECONDS * 1000) + 100, m_root, [this, matchType] {
            auto* shown =
                qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER));
            for (MatchBox* card : shown ? shown->cards() : QList<MatchBox*>())
                if (card->matchType() == matchType) {
                    const QPointF at = card->bounds(nullptr).center();
                    m_stage->injectTouch(0, kf::TouchPhase::Began, at);
                    m_stage->injectTouch(0, kf::TouchPhase::Ended, at);
                    say(QStringLiteral("picked %1 %2").arg(QString::number(matchType),
                                                           shown->isPicked() ? "yes" : "no"));
                    return;
                }
            say(QStringLiteral("no card of type %1").arg(matchType));
        });
    }

    void roomVariables() {
        const kf::NetRoom room = Root::sfx()->lastJoinedRoom();
        QStringList out;
        for (const kf::NetRoomVariable& v : room.variables) {
            const kf::proto::DataValue& d = v.value;
            QString text;
            switch (d.type()) {
            case kf::proto::DataType::Bool:
                text = d.toBool() ? "true" : "false";
                break;
            case kf::proto::DataType::Byte:
            case kf::proto::DataType::Int:
                text = QString::number(d.toInt());
                break;
            case kf::proto::DataType::Utf:
                text = "'" + d.toUtf() + "'";
                break;
            case kf::proto::DataType::IntArray: {
                QStringList n;
                for (qint32 i : d.toIntArray())
                    n << QString::number(i);
                text = "[" + n.join(u',') + "]";
                break;
            }
            default:
                text = "?";
            }
            out << QStringLiteral("%1%2=%3:%4").arg(v.persistent ? "" : "~", v.name,
                                                    QString::number(int(d.type())), text);
        }
        say(QStringLiteral("roomvars %1 %2").arg(room.name, out.join(u' ')));
    }

    void scanBubbles() { m_bubbles.scan(m_stage, m_root); }

    void status() {
        StateMachine& m = m_root->connectionState();
        const auto* lobby = static_cast<LobbyState*>(m.getState(States::LOBBY_STATE));
        QStringList users, kinds;
        for (const QVariant& u : GameData::currentUserList) {
            users << name(u);
            bool ok = false;
            const kf::proto::DataObject uo = u.value<kf::NetUser>().variables.getObject(Constants::USER_OBJECT, &ok);
            kinds << name(u) + u':' + (ok ? uo.getUtf(Constants::LOGIN_PROFILE) : QString());
        }
        kf::ServerClient* client = Root::sfx();
        say(QStringLiteral("status state=%1 sub=%2 slot=%3 me=%4 opp=%5 room=%6 rp2=%7 users=%8 progress=%9 lp=%10 uid=%11")
                .arg(m.current, lobby->subState(), QString::number(GameData::I_AM_PLAYER), GameData::myUserName,
                     name(GameData::oppUser), client->lastJoinedRoom().name,
                     client->lastJoinedRoom().variable(Constants::ROOM_PLAYER_2).value.toUtf(), users.join(u','),
                     ConnectionManager::isConnectionInProgress() ? QStringLiteral("1") : QStringLiteral("0"))
                .arg(kinds.join(u','), GameData::myUserID));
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
