/*
 * Plays a scripted peer over one client connection, driven by network events and timers. After
 * start(), onEvent() takes each step once the one before it is answered: login, UDP setup,
 * publishing the name, joining the lobby. The 100 ms poll then runs challenge() until the victim
 * turns up; a reply code of 0 raises this peer's ready flag, and the "C" response leads to
 * attack() and later leave(). leave() advances m_match and rejoins the lobby, which lets the poll
 * challenge again while matches remain. m_inLobby, m_challenged and m_done decide whether a poll
 * tick does anything.
 */
#include "HostilePeer.h"

#include "engine/net/NetEvent.h"
#include "engine/net/RoomSettings.h"
#include "engine/tmx/TmxReader.h"

#include <limits>

using kf::NetEvent;
using kf::proto::DataObject;
using kf::proto::DataValue;

namespace {
// Only membership is tested, so the order here is irrelevant; an index comes from the order of
// objects in the map. Adding or removing a kind shifts the index of every pickup that follows one
// of that kind.
const QStringList kPickups = {"coin",         "freeze",    "mystrybox", "shield", "teleport", "trophy",
                              "bulletdamage", "tankspeed", "health",    "aichip", "exit1",    "exit2"};

// The pickup index of the first pickup of a kind on a shipped map (the order of creation).
int pickupIndex(const QString& map, const QString& kind) {
    const kf::TmxReadResult read =
        kf::TmxReader::readFile(QStringLiteral(KF_SOURCE_DIR "/assets/maps/") + map + QStringLiteral(".tmx"));
    int index = 0;
    for (const kf::TmxObjectGroup& g : read.map.objectGroups)
        for (const kf::TmxObject& o : g.objects) {
            if (!kPickups.contains(o.type))
                continue;
            if (o.type == kind)
                return index;
            // Objects of other types were skipped above and take no index: coin, wall, coin,
            // shield gives the shield index 2.
            ++index;
        }
    // Reached when the map has no such pickup; 255 still fits the quint8 that attack() casts the
    // result to.
    return 255;
}

// Must stay in step with mapOf(): a kind neither function knows becomes type 0 here and the coins
// map there.
qint32 typeOf(const QString& kind) {
    return kind == QLatin1String("trophy") ? 1 : kind == QLatin1String("oneonone") ? 5 : 0;
}

QString mapOf(const QString& kind) {
    return kind == QLatin1String("trophy")     ? QStringLiteral("trophy_map_1")
           : kind == QLatin1String("oneonone") ? QStringLiteral("one_on_one_map_1")
                                               : QStringLiteral("coins_map_1");
}
} // namespace

HostilePeer::HostilePeer(quint16 tcpPort, quint16 udpPort, QString name, QString victim, QStringList matches,
                         QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_victim(std::move(victim)), m_matches(std::move(matches)) {
    kf::ClientConfig config;
    config.ip = config.udpIp = QStringLiteral("127.0.0.1");
    config.port = tcpPort;
    config.udpPort = udpPort;
    m_client.setConfig(config);
    for (const QString& t : {NetEvent::CONNECTION, NetEvent::CONNECTION_LOST, NetEvent::LOGIN,
                             NetEvent::UDP_INIT, NetEvent::ROOM_JOIN, NetEvent::INVITATION_REPLY,
                             NetEvent::EXTENSION_RESPONSE, NetEvent::ROOM_VARIABLES_UPDATE})
        m_client.addEventListener(t, [this](kf::Event& e) { onEvent(e); });
    connect(&m_poll, &QTimer::timeout, this, &HostilePeer::challenge);
}

void HostilePeer::start() {
    m_client.connectToServer();
    m_poll.start(100);
}

void HostilePeer::fail(const QString& why) {
    // The first outcome stands: a connection lost after the last match has finished is not
    // recorded as a failure, and a later error does not replace an earlier one.
    if (m_done)
        return;
    m_failure = why;
    m_done = true;
}

void HostilePeer::onEvent(kf::Event& ev) {
    // The cast relies on the constructor registering this handler for NetEvent types only.
    auto& e = static_cast<NetEvent&>(ev);
    const QString& t = e.type();
    if (t == NetEvent::CONNECTION) {
        e.success ? m_client.login(QStringLiteral("GameZone")) : fail(QStringLiteral("connection"));
    } else if (t == NetEvent::CONNECTION_LOST) {
        fail(QStringLiteral("connection lost"));
    } else if (t == NetEvent::LOGIN) {
        m_client.initUdp();
    } else if (t == NetEvent::UDP_INIT) {
        DataObject uo;
        // This is the same field challenge() searches for the victim's name. It is set before the
        // lobby is joined, so the peer does not ask to enter before naming itself.
        uo.putUtf(QStringLiteral("udn"), m_name);
        uo.putByte(QStringLiteral("utt"), 0);
        uo.putByte(QStringLiteral("utpw"), 0);
        DataObject vars;
        vars.putObject(QStringLiteral("uo"), uo);
        m_client.setUserVariables(vars);
        m_client.joinRoom(QStringLiteral("lobby"));
    } else if (t == NetEvent::ROOM_JOIN) {
        // Entering a game room keeps the poll idle; entering the lobby also clears m_challenged,
        // without which the second match would never be offered.
        m_inLobby = !e.room.isGame;
        if (m_inLobby)
            m_challenged = false;
    } else if (t == NetEvent::INVITATION_REPLY) {
        if (e.replyCode != 0)
            return fail(QStringLiteral("challenge refused"));
        m_client.setRoomVariables({{QStringLiteral("rp1s"), DataValue::fromBool(true), true}});
    } else if (t == NetEvent::EXTENSION_RESPONSE) {
        if (e.command == QLatin1String("C"))
            QTimer::singleShot(2000, this, &HostilePeer::attack);
    } else if (t == NetEvent::ROOM_VARIABLES_UPDATE) {
        // The victim is player 2: its slot is element 1, and nothing of this peer may move it.
        for (const QString& n : e.changedVars) {
            // Each changed variable is judged by itself, whoever wrote it, so the victim must not
            // score, die or collect for the count to mean a foreign write. {0, 3} counts once,
            // {-5, 0} does not; the size test comes before the access to element 1.
            const QVector<qint32> pair = e.room.variable(n).value.toIntArray();
            if ((n == QLatin1String("rpd") || n == QLatin1String("rpts") || n == QLatin1String("rpc")) &&
                pair.size() == 2 && pair[1] != 0)
                ++m_victimSlotChanges;
        }
    }
}

void HostilePeer::challenge() {
    if (m_done || !m_inLobby || m_challenged || m_match >= m_matches.size())
        return;
    const kf::NetRoom lobby = m_client.lastJoinedRoom();
    // If nobody in the lobby carries the victim's name, the loop ends with no flag changed and the
    // next tick looks again. This lets the peer arrive before its victim.
    for (int id : lobby.userIds) {
        const kf::NetUser u = m_client.userById(id);
        if (u.variables.getObject(QStringLiteral("uo")).getUtf(QStringLiteral("udn")) != m_victim)
            continue;
        m_victimId = id;
        // The kind is the part before the first colon, or the whole entry if it has none.
        const QString kind = m_matches.at(m_match).section(QLatin1Char(':'), 0, 0);
        // The match index keeps room names apart between rounds: a peer named Foul uses Foul-0,
        // then Foul-1. The invitation and the room settings must carry the same name.
        const QString room = QStringLiteral("%1-%2").arg(m_name).arg(m_match);
        DataObject p;
        p.putUtf(QStringLiteral("crm"), room);
        p.putUtf(QStringLiteral("csn"), m_name);
        p.putByte(QStringLiteral("cmt"), quint8(typeOf(kind)));
        p.putByte(QStringLiteral("ctt"), 0);
        p.putByte(QStringLiteral("cmn"), 1);
        m_client.sendInvitation(id, 20, p);
        kf::RoomSettings s;
        s.name = room;
        s.groupId = QStringLiteral("kw");
        s.extensionId = QStringLiteral("gamezone");
        auto add = [&s](const char* n, const DataValue& v) {
            s.variables.append({QString::fromLatin1(n), v, true});
        };
        // This is the name the client holds for its own user, which need not equal the display
        // name in m_name.
        add("rp1", DataValue::fromUtf(m_client.mySelf().name));
        add("rp2", DataValue::fromUtf(QString()));
        add("rmt", DataValue::fromInt(typeOf(kind)));
        add("rmn", DataValue::fromInt(1));
        // Each pair holds this peer's value first and the victim's second. Both start at 0, the
        // value onEvent() compares the victim's element against.
        for (const char* n : {"rpc", "rpk", "rpd", "rpt", "rpts"})
            add(n, DataValue::fromIntArray({0, 0}));
        add("rptr", DataValue::fromInt(0));
        add("rph", DataValue::fromIntArray({100, 100}));
        add("rp1s", DataValue::fromBool(false));
        add("rp2s", DataValue::fromBool(false));
        m_client.createRoom(s);
        // Both flags change at once, before any answer arrives, so that the next tick cannot send
        // a second invitation for the same match.
        m_challenged = true;
        m_inLobby = false;
        return;
    }
}

void HostilePeer::send(const QString& code, const DataObject& data) {
    // "U" goes out as it is, other codes get the prefix: "cc" becomes "GU.cc".
    m_client.sendRoomExtensionRequest(code == QLatin1String("U") ? code : QStringLiteral("GU.") + code, data,
                                      true);
    // Counts calls, not deliveries, and leaves out the direct room-variable writes. A full round
    // adds 26: 24 in attack(), one late position and the "ildg".
    ++m_sent;
}

void HostilePeer::attack() {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // m_match still names the running match here, because leave() advances it only after the
    // requests have gone out.
    const QString map = mapOf(m_matches.at(m_match).section(QLatin1Char(':'), 0, 0));
    // The caller picks the wire type of each value, which is what allows an int, a byte or a
    // string to be sent under the same key.
    auto obj = [](std::initializer_list<std::pair<const char*, DataValue>> values) {
        DataObject d;
        for (const auto& [k, v] : values)
            d.put(QString::fromLatin1(k), v);
        return d;
    };
    const quint8 shield = quint8(pickupIndex(map, QStringLiteral("shield")));
    const quint8 speed = quint8(pickupIndex(map, QStringLiteral("tankspeed")));
    send("cc", obj({{"cc", DataValue::fromInt(1)}}));
    // The index is taken from the map itself, so it points at a real pickup of another kind when
    // the map has a shield.
    send("cc", obj({{"cc", DataValue::fromByte(shield)}}));
    send("cc", obj({{"cc", DataValue::fromByte(250)}}));
    // Here the index fits the request and only the amount is excessive, so the kind check alone
    // would not stop it.
    send("sc", obj({{"sc", DataValue::fromByte(shield)}, {"cc", DataValue::fromInt(99999)}}));
    send("H", obj({{"h", DataValue::fromDouble(nan)}, {"shh", DataValue::fromInt(0)}}));
    send("H", obj({{"h", DataValue::fromInt(99999)}, {"shh", DataValue::fromInt(0)}}));
    send("SPW", obj({{"spx", DataValue::fromDouble(nan)}, {"spy", DataValue::fromDouble(10)}}));
    send("SPW", obj({{"spx", DataValue::fromDouble(inf)}, {"spy", DataValue::fromDouble(10)}}));
    send("SPW", obj({{"spx", DataValue::fromDouble(1e9)}, {"spy", DataValue::fromDouble(10)}}));
    send("SPW", obj({{"spx", DataValue::fromUtf("here")}, {"spy", DataValue::fromDouble(10)}}));
    // The calls below start from x 300, xv 1200, bt 0 and df 1 and spoil one of them at a time, so
    // no bad value hides behind another.
    auto bullet = [&](double x, double xv, double bt, double df) {
        return obj({{"x", DataValue::fromDouble(x)},
                    {"y", DataValue::fromDouble(300)},
                    {"xv", DataValue::fromDouble(xv)},
                    {"yv", DataValue::fromDouble(0)},
                    {"bdu", DataValue::fromBool(true)},
                    {"bt", DataValue::fromDouble(bt)},
                    {"df", DataValue::fromDouble(df)}});
    };
    send("B", bullet(inf, 1200, 0, 1));
    send("B", bullet(300, nan, 0, 1));
    send("B", bullet(300, 1200, 9, 1));
    send("B", bullet(300, 1200, 0, 50));
    send("B", bullet(300, 1e6, 0, 1));
    send("td", obj({{"dtx", DataValue::fromDouble(nan)}, {"dty", DataValue::fromDouble(5)}}));
    send("td", obj({{"dtx", DataValue::fromDouble(-1e6)}, {"dty", DataValue::fromDouble(5)}}));
    send("tsc", obj({{"tsc", DataValue::fromByte(speed)}, {"rtime", DataValue::fromInt(99999)}}));
    send("gpp", obj({{"gpp", DataValue::fromByte(7)}}));
    send("tcids", obj({{"ids", DataValue::fromUtf("0,1,2")}}));
    // The spoofed ends: a trophy win this peer never scored, a pause of the victim that never was.
    send("tmo", DataObject());
    send("godi", DataObject());
    // Positions: not numbers (the server drops them), off the field, faster than any tank.
    auto position = [&](double x, double xv) {
        return obj({{"x", DataValue::fromDouble(x)},
                    {"y", DataValue::fromDouble(400)},
                    {"xv", DataValue::fromDouble(xv)},
                    {"yv", DataValue::fromDouble(0)},
                    {"tr", DataValue::fromDouble(0)},
                    {"sc", DataValue::fromInt(1)},
                    {"t", DataValue::fromInt(1)}});
    };
    send("U", position(nan, 0));
    send("U", position(1e7, 0));
    // The victim's slots: its deaths, its score, its coins, its ready flag; and wrong types and
    // jumps in this peer's own slot.
    m_client.setRoomVariables({{QStringLiteral("rpd"), DataValue::fromIntArray({0, 3}), true}});
    // A write replaces the whole pair, so this peer's own element is sent as 0 beside the
    // victim's. If such values came back in an update, onEvent() would count rpd, rpts and rpc
    // once each.
    m_client.setRoomVariables({{QStringLiteral("rpts"), DataValue::fromIntArray({0, 2}), true}});
    m_client.setRoomVariables({{QStringLiteral("rpc"), DataValue::fromIntArray({0, 40}), true}});
    m_client.setRoomVariables({{QStringLiteral("rp2s"), DataValue::fromBool(false), true}});
    m_client.setRoomVariables({{QStringLiteral("rpc"), DataValue::fromUtf("all"), true}});
    // Element 1 is 0 in this pair and the next, so neither can add to m_victimSlotChanges.
    m_client.setRoomVariables({{QStringLiteral("rpd"), DataValue::fromIntArray({-5, 0}), true}});
    m_client.setRoomVariables({{QStringLiteral("rpts"), DataValue::fromIntArray({2, 0}), true}});
    // The late position has plausible coordinates and an extreme speed, with sc and t moved on
    // from 1 to 2. It is sent apart from the earlier burst, and leaving waits another 1.5 seconds.
    QTimer::singleShot(1500, this, [this] {
        send("U", [] {
            DataObject d;
            d.putDouble(QStringLiteral("x"), 600);
            d.putDouble(QStringLiteral("y"), 400);
            d.putDouble(QStringLiteral("xv"), 90000);
            d.putDouble(QStringLiteral("yv"), 0);
            d.putDouble(QStringLiteral("tr"), 0);
            d.putInt(QStringLiteral("sc"), 2);
            d.putInt(QStringLiteral("t"), 2);
            return d;
        }());
        QTimer::singleShot(1500, this, &HostilePeer::leave);
    });
}

void HostilePeer::leave() {
    DataObject ildg;
    ildg.putByte(QStringLiteral("ildg"), 0);
    send("ildg", ildg);
    // Advanced before the lobby is rejoined, since the poll may challenge as soon as the join is
    // reported and reads m_match then.
    ++m_match;
    QTimer::singleShot(500, this, [this] {
        // The call names no room, so the flag is lowered before joinRoom() changes the current
        // one.
        m_client.setRoomVariables({{QStringLiteral("rp1s"), DataValue::fromBool(false), true}});
        m_client.joinRoom(QStringLiteral("lobby"));
        // With two matches, m_match is 1 after the first round and the poll goes on; at 2 the peer
        // finishes, two seconds after asking for the lobby.
        if (m_match >= m_matches.size())
            QTimer::singleShot(2000, this, [this] { m_done = true; });
    });
}
