/*
 * Plays one bot's script as a state machine driven by network events and by an outside timer.
 * onEvent() takes the bot from connection through login and UDP set-up to the lobby and the match
 * room, and beginMatch() opens the phase in which tick() sends. The opponent's events are counted
 * in onEvent(), so a match ends either there or in tick(), whichever completes it last. finish()
 * and fail() close the script through m_finished, while matchOver() resets the per-match state for
 * another round.
 */
#include "BotPlayer.h"

#include <chrono>

using kf::NetEvent;
using kf::proto::DataObject;
using kf::proto::DataValue;

namespace {
// A steady clock does not jump when the system time is changed, so differences between two
// readings are true durations. The readings themselves mean nothing as a date.
qint64 nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

BotPlayer::BotPlayer(const kf::ClientConfig& config, const Script& script, kf::proto::EnetHost* sharedUdp,
                     QObject* parent)
    : QObject(parent), m_script(script) {
    m_client.setConfig(config);
    m_client.setSharedUdpHost(sharedUdp);
    // One handler serves all these types. A new branch in onEvent() also needs its type in this
    // list, or it is never reached.
    for (const QString& t : {NetEvent::CONNECTION, NetEvent::CONNECTION_LOST, NetEvent::LOGIN, NetEvent::LOGIN_ERROR,
                             NetEvent::UDP_INIT, NetEvent::ROOM_JOIN, NetEvent::ROOM_JOIN_ERROR,
                             NetEvent::ROOM_CREATION_ERROR, NetEvent::INVITATION, NetEvent::INVITATION_REPLY,
                             NetEvent::ROOM_VARIABLES_UPDATE, NetEvent::EXTENSION_RESPONSE})
        m_client.addEventListener(t, [this](kf::Event& e) { onEvent(e); });
}

// The creator is entered as "rp1" from the start, while "rp2" is left for the player who joins.
// onEvent() relies on both: the first decides a bot's slot, the second tells the creator that the
// opponent has come.
kf::RoomSettings BotPlayer::matchRoomSettings(const QString& name, const QString& creator) {
    kf::RoomSettings s;
    s.name = name;
    s.isGame = true;
    s.maxUsers = 2;
    s.groupId = "kw";
    s.extensionId = "gamezone";
    s.extensionClass = "kestrel.bot.MatchRoom";
    auto add = [&](const QString& n, const DataValue& v) { s.variables.append({n, v, true}); };
    add("rp1", DataValue::fromUtf(creator));
    add("rp2", DataValue::fromUtf(""));
    add("rmt", DataValue::fromInt(1));
    add("rmn", DataValue::fromInt(2));
    for (const char* n : {"rpc", "rpk", "rpd", "rpt", "rpts"})
        add(n, DataValue::fromIntArray({0, 0}));
    add("rptr", DataValue::fromInt(0));
    add("rph", DataValue::fromIntArray({100, 100}));
    add("rp1s", DataValue::fromBool(false));
    add("rp2s", DataValue::fromBool(false));
    return s;
}

void BotPlayer::start() {
    // Taken once and not renewed between matches: finish() measures untilMs from here, so
    // connecting and logging in count towards that time.
    m_started = nowUs();
    m_client.connectToServer();
}

void BotPlayer::endHold() {
    if (m_finished)
        return;
    // m_inLobby is cleared only by joining a game room, so it would stay true after a dropped
    // connection; the connection is therefore asked as well.
    if (!m_client.isConnected() || !m_inLobby)
        fail(QStringLiteral("not in the lobby when the hold ended"));
    else
        finish();
}

QVector<qint64> BotPlayer::takeRecentDelays() {
    // With 50 delays stored and 30 already reported, this returns the last 20 and moves the mark
    // to 50. m_delays keeps everything, since the final summary needs all of it.
    const QVector<qint64> recent = m_delays.mid(m_reported);
    m_reported = m_delays.size();
    return recent;
}

quint64 BotPlayer::bytesOut() const { return m_client.tcpBytesSent() + m_client.udpBytesSent(); }
quint64 BotPlayer::bytesIn() const { return m_client.tcpBytesReceived() + m_client.udpBytesReceived(); }

void BotPlayer::challenge(int userId) {
    // Makes wantsOpponent() false, so that the matchmaker does not challenge again on its next
    // round.
    m_challenged = true;
    // Each match gets a room name of its own: "bot-77-0" for the first, then "bot-77-0-1",
    // "bot-77-0-2" and so on, as m_matches counts the completed ones.
    m_room = m_matches == 0 ? m_script.roomName : QStringLiteral("%1-%2").arg(m_script.roomName).arg(m_matches);
    DataObject p;
    p.putUtf("crm", m_room);
    p.putUtf("csn", "bot");
    p.putByte("cmt", 0);
    p.putByte("ctt", 1);
    p.putByte("cmn", 1);
    m_client.sendInvitation(userId, 20, p);
    m_client.createRoom(matchRoomSettings(m_room, m_client.mySelf().name));
}

void BotPlayer::onEvent(kf::Event& ev) {
    auto& e = static_cast<NetEvent&>(ev);
    const QString& t = e.type();
    if (t == NetEvent::CONNECTION) {
        e.success ? m_client.login("GameZone") : fail("connection: " + e.message);
    } else if (t == NetEvent::CONNECTION_LOST) {
        // an idle player's script is the standing itself: losing it is a failure at any time
        if (!m_finished)
            fail("connection lost");
    } else if (t == NetEvent::LOGIN) {
        // Idle bots send no positions and go straight to the lobby; the others join it from the
        // UDP_INIT branch.
        if (m_script.role == Role::Idle)
            m_client.joinRoom("lobby");
        else
            m_client.initUdp();
    } else if (t == NetEvent::LOGIN_ERROR || t == NetEvent::ROOM_JOIN_ERROR || t == NetEvent::ROOM_CREATION_ERROR) {
        fail(t + ": " + e.message);
    } else if (t == NetEvent::UDP_INIT) {
        if (!e.success)
            return fail("udp: " + e.message);
        // The variables are set before the lobby is joined, because a challenger in another
        // process recognises acceptors there by "udn".
        DataObject uo;
        uo.putUtf("udn", m_script.role == Role::Acceptor ? "bot-accept" : "bot-challenge");
        uo.putUtf("ust", "atp");
        DataObject vars;
        vars.putObject("uo", uo);
        m_client.setUserVariables(vars);
        m_client.joinRoom("lobby");
    } else if (t == NetEvent::ROOM_JOIN) {
        if (!e.room.isGame) {
            m_inLobby = true;
            return;
        }
        m_inLobby = false;
        m_room = e.room.name;
        // Both players run this same code, so the slot rests on their names being different: the
        // one named in "rp1" is the creator.
        m_slot = e.room.variable("rp1").value.toUtf() == m_client.mySelf().name ? 1 : 2;
        if (m_slot == 2) {
            m_client.setRoomVariables({{"rp2", DataValue::fromUtf(m_client.mySelf().name), true}});
            m_client.setRoomVariables({{"rp2s", DataValue::fromBool(true), true}});
        }
    } else if (t == NetEvent::INVITATION) {
        // A room name that is already set means a challenge was accepted before. matchOver()
        // clears it, which opens the bot to the next one.
        if (m_script.role != Role::Acceptor || !m_room.isEmpty())
            return;
        m_room = e.invitation.params.getUtf("crm");
        m_client.replyToInvitation(e.invitation.id, 0);
        m_client.joinRoom(m_room);
    } else if (t == NetEvent::INVITATION_REPLY) {
        // 0 is acceptance, as sent in the INVITATION branch. It needs no action, since challenge()
        // has already asked for the room.
        if (e.replyCode != 0)
            fail(QStringLiteral("challenge refused (%1)").arg(e.replyCode));
    } else if (t == NetEvent::ROOM_VARIABLES_UPDATE) {
        // The creator declares itself ready once the second player has entered a name. m_ready
        // stops later updates, including those from its own variables, from sending this again.
        if (m_slot == 1 && !m_ready && !e.room.variable("rp2").value.toUtf().isEmpty()) {
            m_ready = true;
            m_client.setRoomVariables({{"rp1s", DataValue::fromBool(true), true}});
        }
    } else if (t == NetEvent::EXTENSION_RESPONSE) {
        if (e.command == "C") {
            beginMatch();
        } else if (e.command == "cc") {
            if (e.params.getUtf("pn") == m_client.mySelf().name)
                return;
            const int index = e.params.getInt("cc", -1);
            // The index must equal the number of events received so far: after 0 and 1, a 3
            // arrives while 2 is expected and clears m_ordered. A missing index reads as -1 and
            // never matches. The flag is not restored between matches, so one gap fails the whole
            // script.
            if (index != m_received)
                m_ordered = false;
            ++m_received;
            const qint64 sentAt = e.params.getLong("ts", 0);
            if (sentAt > 0)
                m_delays.append(nowUs() - sentAt);
            // While the bot is still sending, tick() does the finishing instead.
            if (!m_playing && m_received >= m_script.events)
                finish();
        }
    }
}

void BotPlayer::beginMatch() {
    // A repeated start command must not restart the match clock.
    if (m_playing || m_finished)
        return;
    m_playing = true;
    m_matchStart = nowUs();
    // The room id is part of the template's constant bytes, so every match needs a new one.
    m_position = std::make_unique<PositionTemplate>(m_client.lastJoinedRoom().id);
}

void BotPlayer::tick() {
    if (!m_playing)
        return;
    const qint64 elapsedMs = (nowUs() - m_matchStart) / 1000;
    // 60 positions a second, whatever the timer's own rate (it ticks a little faster)
    if (qint64(m_frameCount) * 1000 <= elapsedMs * 60) {
        const double x = 100 + m_frameCount % 500;
        // the encoded request with this frame's numbers; the general path while UDP is not up
        const int sc = m_frameCount % 1000;
        if (!m_client.sendEncodedPosition(m_position->fill(x, sc, int(elapsedMs))))
            m_client.sendRoomExtensionRequest("U", PositionTemplate::params(x, sc, int(elapsedMs)), true);
        // At most one position leaves per tick. Frame 3 is due at 50 ms (3 * 1000 <= 50 * 60), so
        // after a late tick the count catches up one frame at a time.
        ++m_frameCount;
    }
    // gameplay events spread evenly over the match
    while (m_sent < m_script.events && elapsedMs * m_script.events >= qint64(m_sent) * m_script.matchMs) {
        // With 20 events in 3000 ms, event k is due at k * 150 ms. The loop sends several at once
        // after a late tick, so none is skipped.
        DataObject cc;
        // The index travels in one byte, so a script must not have more than 256 events; the
        // command line allows 255.
        cc.putByte("cc", quint8(m_sent));
        cc.putLong("ts", nowUs());
        m_client.sendRoomExtensionRequest("GU.cc", cc, true);
        ++m_sent;
    }
    if (elapsedMs >= m_script.matchMs && m_sent >= m_script.events) {
        // Once this is false, the "cc" branch of onEvent() may finish the match when the
        // opponent's last events are still on their way.
        m_playing = false;
        if (m_received >= m_script.events)
            finish();
    }
}

void BotPlayer::fail(const QString& why) {
    // The first outcome stands: a failure after finish(), or a second failure, changes nothing and
    // does not emit done() again.
    if (m_finished)
        return;
    m_failure = why;
    m_ok = false;
    m_finished = true;
    m_playing = false;
    emit done();
}

void BotPlayer::finish() {
    if (m_finished)
        return;
    // The count must match exactly, so surplus events fail the match as missing ones do.
    const bool matchOk = m_ordered && (m_script.role == Role::Idle || m_received == m_script.events);
    if (matchOk && m_script.role != Role::Idle) {
        ++m_matches;
        // Returns before m_finished is set, so done() is emitted once per script and not per
        // match. The time is checked only between matches, so a match that has begun is played to
        // its end.
        if (m_script.untilMs > 0 && (nowUs() - m_started) / 1000 < m_script.untilMs)
            return matchOver();
    }
    m_finished = true;
    m_ok = matchOk;
    if (!m_ok)
        m_failure = QStringLiteral("received %1 of %2, ordered %3").arg(m_received).arg(m_script.events).arg(m_ordered);
    emit done();
}

// Back to the lobby for the next match.
void BotPlayer::matchOver() {
    // m_ordered, m_delays and m_matches are kept on purpose, as they cover the whole script.
    // Clearing m_challenged does not bring a new challenge at once, because m_inLobby stays false
    // until the lobby join is confirmed.
    m_ready = false;
    m_playing = false;
    m_challenged = false;
    m_slot = 0;
    m_frameCount = 0;
    m_sent = 0;
    m_received = 0;
    m_room.clear();
    m_position.reset();
    m_client.joinRoom("lobby");
}
