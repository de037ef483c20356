/*
 * Plays a scripted list of matches against a partner client by running the game frame by frame on
 * a hand-driven clock. A timer calls tick(), which turns elapsed wall time into game frames;
 * frame() feeds the sticks, advances the game and then inspects the state it left to move m_phase
 * on. Network events come in through onNet(), which checks them against the current phase and
 * leaves the start of a match to frame(). m_match picks the script entry and grows by one on each
 * return to the lobby. Failure and the end of the script both set Phase::Done, after which no
 * frame runs.
 */
#include "MatchClient.h"

#include "LossyRelay.h"

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/input/Joystick.h"
#include "engine/net/NetEvent.h"
#include "engine/net/RoomSettings.h"
#include "engine/net/ServerClient.h"
#include "engine/physics/Body.h"
#include "engine/runtime/Application.h"
#include "game/core/KestrelField.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/states/States.h"
#include "game/ui/UIManager.h"
#include "game/ui/gameover/GameOverScreen.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/MatchTicker.h"
#include "game/ui/hud/TimerBar.h"
#include "game/ui/uistates/gameplay/CountDownScreen.h"
#include "game/ui/uistates/gameplay/GamePlayState.h"
#include "game/ui/uistates/gameplay/GameScreen.h"
#include "game/ui/uistates/gameplay/MatchRoomLink.h"
#include "game/ui/uistates/gameplay/RoundOverScreen.h"

#include <QDir>
#include <QFile>
#include <QLineF>

#include <QImage>

#include <algorithm>
#include <cstdio>

using kf::NetEvent;
using kf::proto::DataObject;
using kf::proto::DataValue;

namespace {
constexpr double kFrameMs = 1000.0 / 60;
// Bounds the catch-up after a slow stretch, so that the event loop gets back to the sockets after
// at most 8 frames (about 133 ms of game time).
constexpr int kMaxFramesPerTick = 8;
// Two ids, so that both sticks can be held at once; the tap on the back button in finishMatch()
// uses finger 0 and stays apart from them.
constexpr int kMoveFinger = 1, kAimFinger = 2;

StateMachine& ui() {
    return Root::root()->uiManager()->uiMachine();
}

// Null when the pop-up is absent or of another class, so the phases that wait for a result test
// the pointer before asking isBooked().
gameover::GameOverScreen* result() {
    return qobject_cast<gameover::GameOverScreen*>(PopUpManager::popUp(PopUps::GAME_OVER_POPUP));
}

// Scans the map's collectibles for the closest one of this type. Null entries and those no longer
// collidable are skipped, a tie keeps the one found first, and nullopt tells the caller that there
// is nothing to drive to.
std::optional<QPointF> nearestPickup(GameScreen* s, const QString& type, QPointF from) {
    std::optional<QPointF> best;
    for (Collectible* c : std::as_const(s->map->collectibles)) {
        if (!c || c->collectibleType() != type || !c->collisionRect().isCollidable)
            continue;
        const QPointF at(c->x(), c->y());
        if (!best || QLineF(from, at).length() < QLineF(from, *best).length())
            best = at;
    }
    return best;
}
} // namespace

MatchClient::MatchClient(kf::Stage* stage, const Options& options, QObject* parent)
    : QObject(parent), m_o(options), m_stage(stage) {
    // The ticker mode and the clock are set before the game is built, so nothing the game creates
    // starts out on wall time. From here frame() has to advance the tickers itself.
    MatchTicker::defaultMode = MatchTicker::Mode::Manual;
    // The callback captures this and is held outside the object, which is why the destructor has
    // to replace it.
    kf::Application::setClock([this] { return qint64(m_gameMs); });
    m_clock = new kf::FrameClock(kf::FrameClock::Mode::Manual, this);
    connect(m_clock, &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);
    if (m_o.loss > 0)
        m_relay =
            std::make_unique<LossyRelay>(QHostAddress(m_o.host), m_o.udpPort, m_o.loss, m_o.loss, m_o.seed);
    m_game = new KestrelField(stage, m_clock, this);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MatchClient::tick);
}

// Puts an empty clock in place of the one that reads m_gameMs; left installed, it would be called
// on a destroyed object.
MatchClient::~MatchClient() {
    MatchRoomLink::reset();
    kf::Application::setClock({});
}

kf::ServerClient* MatchClient::client() const {
    return Root::sfx();
}

// m_wall is the base of both the timeout and the game-time target. The 4 ms interval is shorter
// than a frame's wall time (16.67 / 3, about 5.6 ms at speed 3), so some ticks run no frame.
void MatchClient::start() {
    m_wall.start();
    m_timer.start(4);
}

// Flushed line by line, because stdout is buffered when it goes to a pipe and a reader would
// otherwise get the lines late.
void MatchClient::say(const QString& line) {
    std::printf("%s %s\n", qPrintable(m_o.name), qPrintable(line));
    std::fflush(stdout);
}

// The first failure wins: once the phase is Done, later calls return without a second line or a
// second finished(). That also covers a connection lost while a completed script is shutting down.
void MatchClient::fail(const QString& why) {
    if (m_phase == Phase::Done)
        return;
    say(QStringLiteral("FAIL match=%1 %2").arg(m_match).arg(why));
    m_phase = Phase::Done;
    m_timer.stop();
    emit finished(1);
}

// The part before the colon: "coins-all:A" gives "coins-all". An index past the script's end gives
// an empty string, since value() returns a default.
QString MatchClient::matchKind(int index) const {
    return m_o.matches.value(index).section(QLatin1Char(':'), 0, 0);
}

// The letters after the colon name the sides that act: "coins-clock:AB" gives "AB". An entry
// without a colon gives an empty string, so neither side counts as an actor.
QString MatchClient::actorOf(int index) const {
    return m_o.matches.value(index).section(QLatin1Char(':'), 1, 1);
}

// Both coin kinds share type 0 and differ just in how playFrame() drives them. A kind that matches
// nothing, an empty one included, falls through to 5.
qint32 MatchClient::typeOf(const QString& kind) const {
    if (kind.startsWith(QLatin1String("coins")))
        return 0;
    if (kind == QLatin1String("trophy"))
        return 1;
    return 5;
}

// The timeout counts wall time, while the target is wall time multiplied by speed. As the target
// comes from the total elapsed time, frames cut off by the per-tick limit are still owed: a
// backlog of 20 frames runs as 8, 8 and 4 over three ticks, plus what falls due meanwhile. The
// phase test ends the loop as soon as a frame fails or finishes the script.
void MatchClient::tick() {
    if (m_wall.elapsed() > m_o.timeoutMs)
        return fail(QStringLiteral("timed out"));
    const double target = double(m_wall.elapsed()) * m_o.speed;
    for (int n = 0; n < kMaxFramesPerTick && m_gameMs + kFrameMs <= target && m_phase != Phase::Done; ++n)
        frame();
}

// Callers ask on every frame while their condition holds, and m_shotsTaken lets the first one
// through. The name holds the kind and the side but not the match index, so a repeated kind keeps
// the picture of its first match.
void MatchClient::shot(const QString& what) {
    if (m_o.shots.isEmpty())
        return;
    const QString name =
        QStringLiteral("e2e_match_%1_%2_%3.png").arg(matchKind(m_match), m_o.challenger ? "A" : "B", what);
    if (m_shotsTaken.contains(name))
        return;
    m_shotsTaken.insert(name);
    QDir().mkpath(m_o.shots);
    m_stage->renderToImage().save(QDir(m_o.shots).filePath(name));
}

// One game frame, in a fixed order: input, tickers, the millisecond clock, the frame clock, then
// the phase checks. The checks thus see what this frame produced, and code that reads the time
// during the advance gets the frame's end time.
void MatchClient::frame() {
    Root* root = m_game->root();
    if (m_phase == Phase::Starting && root && root->isStarted())
        onStarted();
    if (m_phase == Phase::Playing)
        playFrame();

    // The match's clocks and counts move with the game's time.
    m_tickerRest += kFrameMs;
    // The tickers take whole milliseconds, so the fraction is carried over: 16.67 gives 16 and
    // leaves 0.67, and the next frame's 17.33 gives 17. Dropping it would make match time lag
    // behind m_gameMs.
    const int ms = int(m_tickerRest);
    m_tickerRest -= ms;
    if (m_state && m_state->isBuilt()) {
        if (GameHud* hud = m_state->gameHud())
            if (MatchTicker* t = hud->timerBar()->ticker())
                t->advance(ms);
        if (CountDownScreen* c = m_state->countDownScreen())
            c->countDownTimer()->advance(ms);
        if (GameScreen* s = m_state->gameScreen())
            if (RoundOverScreen* r = s->roundOverScreen())
                if (r->timer())
                    r->timer()->advance(ms);
    }
    m_gameMs += kFrameMs;
    // Sampled while the match is really running, so the countdown and the time after the game is
    // over do not colour the figures.
    if (m_o.measure && m_phase == Phase::Playing && m_state->startGame && !GameData::isGameOver) {
        QElapsedTimer t;
        t.start();
        m_clock->advance(kFrameMs / 1000);
        m_updateMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // Restarted so that the render time does not include the update.
        t.start();
        const QImage picture = m_stage->renderToImage();
        m_renderMs.push_back(double(t.nsecsElapsed()) / 1e6);
    } else {
        m_clock->advance(kFrameMs / 1000);
    }

    const qint64 now = qint64(m_gameMs);
    switch (m_phase) {
    case Phase::Connecting:
        // Each match waits here, the first one and those after a return. Testing isGame keeps a
        // match room joined earlier from being taken for the lobby.
        if (Root::root()->connectionState().current == States::LOBBY_STATE && client()->isUdpReady() &&
            client()->lastJoinedRoom().isValid() && !client()->lastJoinedRoom().isGame) {
            m_phase = Phase::Lobby;
            m_phaseAt = now;
        }
        break;
    case Phase::Challenging:
        if (m_o.challenger && m_accepted) {
            // Cleared before the match begins, so that one accepted answer starts one match.
            m_accepted = false;
            Root::root()->connectionState().setState(States::ROOM_STATE);
            beginMatch(MatchRoomLink::fromVariant(GameData::oppUser), typeOf(matchKind(m_match)),
                       quint32(m_match % 2 + 1));
            break;
        }
        // The invited side waits until it is in the room state and holds player slot 2. It takes
        // type and map from the stored invitation and not from its own script, so both sides load
        // what the challenger chose.
        if (!m_o.challenger && Root::root()->connectionState().current == States::ROOM_STATE &&
            GameData::I_AM_PLAYER == 2)
            beginMatch(MatchRoomLink::fromVariant(GameData::oppUser),
                       qint32(m_invitation.getByte(Constants::CHALLENGE_MATCH_TYPE)),
                       m_invitation.getByte(Constants::CHALLENGE_MAP_NUM));
        break;
    case Phase::Lobby:
        // Half a second of game time, about 167 ms of wall time at speed 3. tryChallenge() leaves
        // the phase alone while the partner is not in the room, so it is called again on each
        // following frame.
        if (m_o.challenger && now - m_phaseAt > 500)
            tryChallenge();
        break;
    case Phase::Loading:
        // Leaving the game state before the start would otherwise leave this phase waiting until
        // the overall timeout.
        if (m_state->isLeavingBeforeStart() || ui().current != UIStates::GAME_STATE)
            return fail(QStringLiteral("the match ended before its start"));
        if (m_state->playersHaveJoined && m_playStartedAt < 0 && m_state->countDownScreen() &&
            m_state->countDownScreen()->number(2)->visible())
            shot(QStringLiteral("countdown"));
        // The byte counters run for the whole connection, so their values at the start of play are
        // kept and report() subtracts them. Frame times of an earlier match are dropped here as
        // well.
        if (m_state->startGame) {
            m_phase = Phase::Playing;
            m_playStartedAt = now;
            kf::ServerClient* c = client();
            m_bytes[0] = c->tcpBytesSent();
            m_bytes[1] = c->tcpBytesReceived();
            m_bytes[2] = c->udpBytesSent();
            m_bytes[3] = c->udpBytesReceived();
            m_playWallAt = m_wall.elapsed();
            m_updateMs.clear();
            m_renderMs.clear();
        }
        if (result() && result()->isBooked())
            m_phase = Phase::Playing; // ended before its start (the opponent gone): the result shows
        break;
    case Phase::Playing:
        // m_playStartedAt is still -1 when a result was booked before the start, and then no
        // picture of play is taken.
        if (m_playStartedAt >= 0 && now - m_playStartedAt > 4000)
            shot(QStringLiteral("play"));
        // Where the match stands, every ten seconds of play (for a look after a failure).
        if (GameScreen* s = m_state->gameScreen();
            s && s->tank && s->oppTank && (now / 10000) != (m_lastStatus / 10000)) {
            // The condition compares ten-second buckets of game time: with the last line at 19990
            // (bucket 1), a frame at 20006 (bucket 2) prints again.
            m_lastStatus = now;
            say(QStringLiteral("STATUS i=%1 own=%2/%3%4 opp=%5/%6 coins=%7/%8 deaths=%9/%10 over=%11")
                    .arg(m_match)
                    .arg(s->tank->tankStates().current)
                    .arg(s->tank->tankHealth())
                    .arg(s->tank->isDeathPending() ? QStringLiteral("/pending") : QString())
                    .arg(s->oppTank->tankStates().current)
                    .arg(s->oppTank->tankHealth())
                    .arg(GameData::myCoins)
                    .arg(GameData::oppCoins)
                    .arg(GameData::myDeaths)
                    .arg(GameData::oppDeaths)
                    .arg(GameData::isGameOver));
        }
        // Full alpha means that the screen has finished fading in, so the picture does not catch
        // it half transparent.
        if (GameScreen* s = m_state->gameScreen())
            if (RoundOverScreen* r = s->roundOverScreen(); r && r->visible() && r->alpha() >= 1)
                shot(QStringLiteral("roundover"));
        if (result() && result()->isBooked()) {
            // Both fingers are lifted before the result is handled, so that no held touch is left
            // when the back button is tapped.
            holdStick(false, std::nullopt);
            holdStick(true, std::nullopt);
            m_phase = Phase::Result;
            m_resultAt = now;
            if (m_o.measure)
                report();
        } else if (now - m_matchStartedAt > 400000) {
            // The limit is game time counted from beginMatch(), so loading and countdown are part
            // of it. At speed 3 it comes to about 133 s of wall time.
            return fail(QStringLiteral("no result within 400 s of play"));
        }
        break;
    case Phase::Result:
        // Moves on after 0.9 s of game time if the loading text is gone, and after 2 s even if it
        // still shows. At 1000 ms with the text visible it waits; at 2001 ms it goes on
        // regardless.
        if (now - m_resultAt > 2000 ||
            (m_resultAt >= 0 && now - m_resultAt > 900 && !result()->loadingText()->visible()))
            finishMatch();
        break;
    case Phase::Returning:
        // The tap has to bring the lobby section back within 3 s of game time, counted from
        // m_phaseAt as finishMatch() set it.
        if (ui().current == UIStates::LOBBY_SECTION_STATE)
            returnToLobby();
        else if (now - m_phaseAt > 3000)
            return fail(QStringLiteral("BACK TO LOBBY did not return"));
        break;
    default:
        break;
    }
}

// Runs once, because it moves the phase off Starting on success and on failure. The match state is
// registered, the configuration written and the listeners added before the connection is opened,
// since each of them is needed once the server answers.
void MatchClient::onStarted() {
    Root* root = m_game->root();
    m_state = std::make_unique<GamePlayState>();
    // The match state as the UI manager registers it: entered from the lobby section only.
    ui().addState(UIStates::GAME_STATE, m_state.get(), {UIStates::LOBBY_SECTION_STATE});
    GamePlayState::coinMatchSeconds = m_o.coinSeconds;
    GameData::isTapShooting = false;
    GameData::isLeftMovement = false;
    // The name is cut to 12 characters, while onNet() and tryChallenge() compare a user's display
    // name with the whole partner option. Script names should therefore fit into 12 characters.
    if (GameData::playerProfile)
        GameData::playerProfile->setDisplayName(m_o.name.left(12));
    // The game's own login chain, to this server (the relay's port for the UDP channel when datagrams
    // are to be lost on the way).
    const QString config = QDir(QDir::homePath()).filePath(QStringLiteral("server-config.xml"));
    // The path depends on the home directory alone and the file is truncated, so two clients
    // running at once need separate homes to keep their own ports.
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write the configuration file"));
    // %1 stands in the text twice and arg() fills both places, so TCP and UDP share the host. With
    // a relay, just the UDP port differs.
    file.write(QStringLiteral("<ServerConfig><ip>%1</ip><port>%2</port><zone>TZone</zone><udpIp>%1</udpIp>"
                              "<udpPort>%3</udpPort><debug>true</debug></ServerConfig>")
                   .arg(m_o.host)
                   .arg(m_o.tcpPort)
                   .arg(m_relay ? m_relay->frontPort() : m_o.udpPort)
                   .toUtf8());
    file.close();
    ConnectionManager::setConfigPath(config);
    // The listeners are in place before connectToSfxServer(), so an early error or loss is heard.
    for (const QString& t : {NetEvent::CONNECTION_LOST, NetEvent::ROOM_JOIN_ERROR,
                             NetEvent::ROOM_CREATION_ERROR, NetEvent::INVITATION, NetEvent::INVITATION_REPLY})
        client()->addEventListener(
            t, [this](kf::Event& e) { onNet(e); }, this);
    // Set before the connect call: a failure reported from inside it then leaves Done standing and
    // is not overwritten.
    m_phase = Phase::Connecting;
    (void)root;
    ConnectionManager::connectToSfxServer();
}

// The cast is unchecked, so this handler may be registered just for types that are dispatched as
// NetEvent.
void MatchClient::onNet(kf::Event& event) {
    auto& e = static_cast<NetEvent&>(event);
    const QString& t = e.type();
    kf::ServerClient* c = client();
    if (t == NetEvent::CONNECTION_LOST) {
        fail(QStringLiteral("connection lost"));
    } else if (t == NetEvent::ROOM_JOIN_ERROR || t == NetEvent::ROOM_CREATION_ERROR) {
        fail(t + QStringLiteral(": ") + e.message);
    } else if (t == NetEvent::INVITATION) {
        // What the lobby section does with an accepted challenge: the challenger is the opponent,
        // the answer goes back and the room named in the challenge is joined.
        const QString from = e.invitation.inviter.variables.getObject(Constants::USER_OBJECT)
                                 .getUtf(Constants::USER_DISPLAY_NAME);
        // Invitations from others, or ones that arrive outside the Lobby phase, are ignored
        // without a reply.
        if (m_o.challenger || from != m_o.partner || m_phase != Phase::Lobby)
            return;
        // Kept for later: beginMatch() gets its type and map from these parameters once the room
        // state is reached.
        m_invitation = e.invitation.params;
        GameData::oppUser = MatchRoomLink::toVariant(e.invitation.inviter);
        m_phase = Phase::Challenging;
        // Reply code 0 accepts; the challenger's branch below treats every other code as a
        // refusal.
        c->replyToInvitation(e.invitation.id, 0);
        c->joinRoom(m_invitation.getUtf(Constants::CHALLENGE_ROOM_NAME));
    } else if (t == NetEvent::INVITATION_REPLY) {
        if (!m_o.challenger || m_phase != Phase::Challenging)
            return;
        if (e.replyCode != 0) {
            // The lobby state has taken this player back into the lobby room.
            say(QStringLiteral("challenge refused (%1), again").arg(e.replyCode));
            // The attempt number is part of the room name, so the next challenge asks for a new
            // room, "name-0-1" after "name-0-0". Going back to Connecting makes it wait for the
            // lobby room and the half second again.
            ++m_attempt;
            m_phase = Phase::Connecting;
            return;
        }
        // The lobby state hears the answer too and names the opponent; the lobby section's answer
        // (the room state, the match) follows on the next frame.
        m_accepted = true;
    }
}

// Looks for the partner by display name among the users of the lobby room and challenges the first
// match. If nobody fits, nothing changes and the next frame tries again.
void MatchClient::tryChallenge() {
    kf::ServerClient* c = client();
    const kf::NetRoom lobby = c->lastJoinedRoom();
    if (lobby.isGame)
        return;
    for (int id : lobby.userIds) {
        const kf::NetUser u = c->userById(id);
        if (u.variables.getObject(Constants::USER_OBJECT).getUtf(Constants::USER_DISPLAY_NAME) != m_o.partner)
            continue;
        const qint32 type = typeOf(matchKind(m_match));
        // The maps alternate 1, 2, 1, 2 with the match index. frame() repeats this expression when
        // the answer arrives, so the two have to stay alike.
        const quint32 map = quint32(m_match % 2 + 1);
        m_room = QStringLiteral("%1-%2-%3").arg(m_o.name).arg(m_match).arg(m_attempt);
        DataObject p;
        p.putUtf(Constants::CHALLENGE_ROOM_NAME, m_room);
        p.putUtf(Constants::CHALLENGE_SENDER_NAME, m_o.name);
        p.putByte(Constants::CHALLENGE_MATCH_TYPE, quint8(type));
        p.putByte(Constants::CHALLENGE_TANK_TYPE, quint8(GameData::currentTankNum));
        p.putByte(Constants::CHALLENGE_MAP_NUM, quint8(map));
        c->sendInvitation(u.id, int(Constants::INVITATION_TIME), p);
        // What the match-type chooser does next: the lobby state makes the room.
        GameData::CURRENT_MATCH_TYPE = type;
        // Type and map are stored before CHALLENGE_SENT goes out, so listeners that read them get
        // this match's values.
        GameData::currentMapNumber = map;
        CustomSFXEvent sent(CustomSFXEvent::CHALLENGE_SENT);
        sent.roomNameToJoin = m_room;
        Root::root()->dispatchEvent(sent);
        m_phase = Phase::Challenging;
        return;
    }
}

// The common start for both sides. The shared GameData fields, the clean pop-up list and the
// driver must be ready before the game state is entered, as that is where the match takes over.
void MatchClient::beginMatch(const kf::NetUser& opponent, qint32 type, quint32 map) {
    GameData::CURRENT_MATCH_TYPE = type;
    GameData::currentMapNumber = map;
    GameData::oppUser = MatchRoomLink::toVariant(opponent);
    const QString letter = m_o.challenger ? QStringLiteral("A") : QStringLiteral("B");
    const bool actor = actorOf(m_match).contains(letter);
    // Weapon 3 goes to the acting side of a type 5 match; every other case gets 0.
    GameData::primaryWeaponID = type == 5 && actor ? 3 : 0;
    GameData::currentTankNum = 0;
    // result() finds its screen by pop-up id, so a booked screen left from the previous match
    // would pass for the result of this one. keys() returns a list of its own, which stays valid
    // while pop-ups are destroyed.
    for (const QString& id : PopUpManager::allPopups().keys())
        PopUpManager::destroyPopUp(id);
    // A new driver for each match, since its grid belongs to one map and its path and stuck timers
    // must not carry over.
    m_driver = std::make_unique<MatchDriver>(
        QDir(kf::AssetManager::assetsRoot())
            .filePath(QStringLiteral("maps/") + GameMap::mapAssetName(type, map) + QStringLiteral(".tmx")));
    m_matchStartedAt = qint64(m_gameMs);
    // -1 means not reached yet; frame() tests for it before measuring from either time.
    m_playStartedAt = m_resultAt = -1;
    m_phase = Phase::Loading;
    // As the lobby does it: its own state first, then the match entered from it.
    if (ui().current != UIStates::LOBBY_SECTION_STATE)
        ui().setState(UIStates::LOBBY_SECTION_STATE);
    // The state was registered as reachable from the lobby section alone, so the step above has to
    // come first. The check that follows catches a refused transition.
    ui().setState(UIStates::GAME_STATE);
    if (ui().current != UIStates::GAME_STATE)
        fail(QStringLiteral("the match state did not enter"));
}

// Turns a wanted direction into a touch sequence: Began once, Moved on each call, and Ended when
// dir is empty. The down flags keep the sequence valid, so releasing a stick that is not held
// sends nothing. If the HUD is gone the flag is just cleared, and a later hold begins afresh.
void MatchClient::holdStick(bool aimStick, std::optional<QPointF> dir) {
    GameHud* hud = m_state ? m_state->gameHud() : nullptr;
    kf::Joystick* stick = hud ? (aimStick ? hud->leftStick() : hud->rightStick()) : nullptr;
    bool& down = aimStick ? m_aimDown : m_moveDown;
    const int finger = aimStick ? kAimFinger : kMoveFinger;
    if (!stick) {
        down = false;
        return;
    }
    const QPointF centre = stick->localToGlobal(QPointF());
    if (!dir) {
        if (down)
            m_stage->injectTouch(finger, kf::TouchPhase::Ended, centre);
        down = false;
        return;
    }
    if (!down)
        m_stage->injectTouch(finger, kf::TouchPhase::Began, centre);
    down = true;
    // A unit vector times the travel radius is full deflection: (1, 0) with a radius of 50 puts
    // the finger 50 units right of the centre in the stick's own coordinates.
    m_stage->injectTouch(finger, kf::TouchPhase::Moved, stick->localToGlobal(*dir * stick->travelRadius()));
}

// Chooses a goal and a target from the match kind, lets the driver turn them into directions and
// holds the sticks accordingly. With neither, the command stays empty and both sticks are
// released.
void MatchClient::playFrame() {
    GameScreen* s = m_state->gameScreen();
    if (!s || !s->tank || !s->tank->tankBody() || !m_state->startGame || GameData::isGameOver) {
        holdStick(false, std::nullopt);
        holdStick(true, std::nullopt);
        return;
    }
    const QString kind = matchKind(m_match);
    const QString letter = m_o.challenger ? QStringLiteral("A") : QStringLiteral("B");
    const bool actor = !m_o.victim && actorOf(m_match).contains(letter);
    const QPointF at = s->tank->tankBody()->position();
    std::optional<QPointF> goal, target;
    double keepAway = 0;
    // In coins-clock both sides collect whatever the script's letters say; in coins-all just the
    // acting side does.
    if (kind == QLatin1String("coins-clock") || (kind == QLatin1String("coins-all") && actor)) {
        goal = nearestPickup(s, Constants::COLLECTIBLE_COIN, at);
    } else if (kind == QLatin1String("trophy") && actor) {
        if (GameData::iHaveTrophy) {
            // The trophy is carried to the exit that belongs to this client's player slot. If the
            // map has no collectible at that index, the goal stays empty and the tank stands.
            const quint32 exit = GameData::I_AM_PLAYER == 1 ? GameData::indexOfExit1 : GameData::indexOfExit2;
            if (Collectible* c = s->map->collectibles.value(qint32(exit)))
                goal = QPointF(c->x(), c->y());
        } else {
            goal = nearestPickup(s, Constants::COLLECTIBLE_TROPHY, at);
        }
    } else if (kind == QLatin1String("oneonone") && actor && s->oppTank &&
               !s->oppTank->isInState(QStringLiteral("demolishState"))) {
        // The opponent is both goal and target. With keepAway at 330 the tank closes in until it
        // has a clear shot from nearer than that, then stands and fires; behind a wall it keeps
        // driving even at 300.
        target = QPointF(s->oppTank->x(), s->oppTank->y());
        goal = target;
        keepAway = 330;
    }
    const MatchDriver::Command cmd = m_driver->step(at, goal, target, kFrameMs / 1000, keepAway);
    // A null move means stand still and has to become an empty direction; passed on as a vector it
    // would keep the finger down at the centre.
    holdStick(false, cmd.move.isNull() ? std::nullopt : std::optional<QPointF>(cmd.move));
    holdStick(true, cmd.aim);
}

void MatchClient::report() {
    {
        kf::ServerClient* c = client();
        // The play's wall time: from the countdown's end to the result.
        const double seconds = std::max(0.001, double(m_wall.elapsed() - m_playWallAt) / 1000.0);
        // Takes the samples by value, so sorting leaves the recorded order alone. With 150
        // samples, 0.5 picks index 75 and 0.99 picks 148; the min() keeps p = 1 inside the vector,
        // and an empty one gives 0.
        auto pct = [](std::vector<double> v, double p) {
            if (v.empty())
                return 0.0;
            std::sort(v.begin(), v.end());
            return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
        };
        const double tcpUp = double(c->tcpBytesSent() - m_bytes[0]),
                     tcpDown = double(c->tcpBytesReceived() - m_bytes[1]);
        const double udpUp = double(c->udpBytesSent() - m_bytes[2]),
                     udpDown = double(c->udpBytesReceived() - m_bytes[3]);
        say(QStringLiteral(
                "MEASURE i=%1 kind=%2 frames=%3 update_median_ms=%4 update_p99_ms=%5 render_median_ms=%6 "
                "render_p99_ms=%7 up_Bps=%8 down_Bps=%9 udp_up_Bps=%10 udp_down_Bps=%11 tcp_up_Bps=%12 "
                "tcp_down_Bps=%13 seconds=%14 udp_up_per_frame=%15 udp_down_per_frame=%16")
                .arg(m_match)
                .arg(matchKind(m_match))
                .arg(m_updateMs.size())
                .arg(pct(m_updateMs, 0.5), 0, 'f', 3)
                .arg(pct(m_updateMs, 0.99), 0, 'f', 3)
                .arg(pct(m_renderMs, 0.5), 0, 'f', 2)
                .arg(pct(m_renderMs, 0.99), 0, 'f', 2)
                .arg((tcpUp + udpUp) / seconds, 0, 'f', 0)
                .arg((tcpDown + udpDown) / seconds, 0, 'f', 0)
                .arg(udpUp / seconds, 0, 'f', 0)
                .arg(udpDown / seconds, 0, 'f', 0)
                .arg(tcpUp / seconds, 0, 'f', 0)
                .arg(tcpDown / seconds, 0, 'f', 0)
                .arg(seconds, 0, 'f', 1)
                .arg(udpUp / std::max<size_t>(1, m_updateMs.size()), 0, 'f', 1)
                .arg(udpDown / std::max<size_t>(1, m_updateMs.size()), 0, 'f', 1));
    }
}

// Expects the booked result screen to be open still, as the Result phase ensures by coming from
// Playing. The counters are read before the tap, because leaving the screen starts the way back to
// the lobby.
void MatchClient::finishMatch() {
    gameover::GameOverScreen* r = result();
    const QString outcome = r->draw()  ? QStringLiteral("draw")
                            : r->won() ? QStringLiteral("won")
                                       : QStringLiteral("lost");
    const QString winner = MatchRoomLink::fromVariant(GameData::winner).name;
    const MatchData& d = GameData::playerProfile->matchesData().at(
        GameData::playerProfile->getMatchDataIndex(GameData::CURRENT_MATCH_TYPE));
    // Here seconds is game time since beginMatch(), unlike the wall time in the MEASURE line.
    say(QStringLiteral(
            "RESULT i=%1 kind=%2 type=%3 map=%4 outcome=%5 coins=%6/%7 deaths=%8/%9 rounds=%10/%11 "
            "played=%12 won=%13 dropped=%14 seconds=%15")
            .arg(m_match)
            .arg(matchKind(m_match))
            .arg(GameData::CURRENT_MATCH_TYPE)
            .arg(GameData::currentMapNumber)
            .arg(outcome)
            .arg(GameData::myCoins)
            .arg(GameData::oppCoins)
            .arg(GameData::myDeaths)
            .arg(GameData::oppDeaths)
            .arg(GameData::myTrophyScore)
            .arg(GameData::oppTrophyScore)
            .arg(d.matchesPlayed())
            .arg(d.matchesWon())
            .arg(m_state->droppedMessages())
            .arg((m_gameMs - double(m_matchStartedAt)) / 1000.0, 0, 'f', 1));
    (void)winner;
    shot(QStringLiteral("result"));
    // BACK TO LOBBY, tapped as a player taps it.
    const QPointF at = r->backButton()->bounds(nullptr).center();
    m_stage->injectTouch(0, kf::TouchPhase::Began, at);
    m_stage->injectTouch(0, kf::TouchPhase::Ended, at);
    m_phase = Phase::Returning;
    m_phaseAt = qint64(m_gameMs);
}

void MatchClient::returnToLobby() {
    // The lobby section, entered after the match, takes the player back into the lobby room (the
    // room state's exitGame) and runs the frame loop again once its store has loaded; the next
    // match waits for the lobby room (Phase::Connecting).
    ++m_match;
    // Room names stay distinct after this reset, because they contain the match index too.
    m_attempt = 0;
    m_phase = Phase::Connecting;
    // m_match has already moved on, so it now equals the number of matches played. The loss
    // figures read as dropped out of total: 5 dropped and 95 passed print as 5/100.
    if (m_match >= m_o.matches.size()) {
        QString loss;
        if (m_relay)
            loss = QStringLiteral(" udp_dropped_up=%1/%2 udp_dropped_down=%3/%4")
                       .arg(m_relay->droppedUp())
                       .arg(m_relay->droppedUp() + m_relay->passedUp())
                       .arg(m_relay->droppedDown())
                       .arg(m_relay->droppedDown() + m_relay->passedDown());
        say(QStringLiteral("DONE matches=%1").arg(m_match) + loss);
        // Done stops the frames at once, yet the event loop keeps serving the sockets until the
        // delayed call reports success.
        m_phase = Phase::Done;
        // A moment for the lobby join to leave, then out.
        QTimer::singleShot(300, this, [this] {
            m_timer.stop();
            emit finished(0);
        });
    }
}
