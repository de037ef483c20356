/*
 * Answers position updates and relays gameplay events for one room at a time. A position is
 * checked, stamped, stored in the room and answered to its sender with the known positions of the
 * room's players. Because that answer is needed so often, its encoded bytes are kept in the room
 * along with the offsets of the numbers, and later calls overwrite those numbers in place.
 * positionAnswer, which writes the bytes, and currentPositionAnswer, which patches them, must
 * therefore agree on field order and integer widths.
 */
#include "server/GameRoomExtension.h"

#include "protocol/CborWriter.h"
#include "protocol/Commands.h"
#include "server/ServerLog.h"
#include "server/ServerRoom.h"
#include "server/ServerUser.h"

#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

using kf::proto::Commands;
using kf::proto::DataObject;
using kf::proto::Message;

GameRoomExtension::GameRoomExtension(Outbox& outbox, std::function<qint64()> clock)
    : m_outbox(outbox), m_clock(std::move(clock)) {}

const QSet<QString>& GameRoomExtension::gameplayCodes() {
    static const QSet<QString> codes = {"cc", "sc",  "fc",  "tc", "bdc", "tsc", "thc", "H",    "tk",
                                        "tcids", "SPW", "B", "td", "tmo", "gpp", "ildg", "godi"};
    return codes;
}

void GameRoomExtension::send(const QVector<int>& to, const ServerRoom& room, const QString& command,
                             const DataObject& params, Outbox::Route route) {
    // Wraps the parameters in the envelope that the "xt" answers share: the command under "x", the
    // room id under "rid" and the parameters under "p".
    DataObject p;
    p.putUtf("x", command);
    p.putInt("rid", room.id);
    p.putObject("p", params);
    m_outbox.send(to, Message{Commands::Extension, p}, route);
}

void GameRoomExtension::handle(ServerRoom& room, const ServerUser& sender, const QString& command,
                               const DataObject& params, const QHash<int, ServerUser*>& users) {
    if (command == "U") {
        PlayerState s;
        bool ok[5] = {};
        s.x = params.getDouble("x", 0, &ok[0]);
        s.y = params.getDouble("y", 0, &ok[1]);
        s.xv = params.getDouble("xv", 0, &ok[2]);
        s.yv = params.getDouble("yv", 0, &ok[3]);
        s.tr = params.getDouble("tr", 0, &ok[4]);
        // A missing or mistyped number drops the whole update, so the default 0 never reaches the
        // room as a coordinate.
        for (int i = 0; i < 5; ++i)
            if (!ok[i]) {
                ++m_dropped;
                return;
            }
        handlePosition(room, sender, s, users);
        return;
    }
    if (command.startsWith("GU.")) {
        const QString code = command.mid(3);
        if (!gameplayCodes().contains(code)) {
            ++m_dropped;
            qCDebug(lcServer) << "[GameRoomExtension] dropped unknown gameplay code" << code;
            return;
        }
        // The request is const, so the name is added to a copy. It comes from the server's own
        // user record.
        DataObject relay = params;
        relay.putUtf("pn", sender.name);
        send(room.users, room, code, relay, Outbox::Route::UdpReliable);
        return;
    }
    ++m_dropped;
    qCDebug(lcServer) << "[GameRoomExtension] dropped request" << command;
}

void GameRoomExtension::handlePosition(ServerRoom& room, const ServerUser& sender, PlayerState s,
                                       const QHash<int, ServerUser*>& users) {
    for (double v : {s.x, s.y, s.xv, s.yv, s.tr})
        if (!std::isfinite(v)) {
            ++m_dropped;
            return;
        }
    const qint64 now = m_clock();
    // Keeps the low 31 bits, so the stamp is never negative and starts again at 0 after
    // 2147483647. patchInteger depends on this, as it refuses negative values.
    s.stamp = qint32(now & 0x7fffffff);
    // Stored before the answer is made, so the sender's new position can be part of it.
    room.states.insert(sender.id, s);
    m_outbox.sendPayloadTo(sender.id, currentPositionAnswer(room, users, now), Outbox::Route::UdpSequenced);
}

namespace {

// A player whose name is the clock's key "t" has no entry: the clock takes the key.
bool hiddenByClock(const ServerUser& u) { return u.name.size() == 1 && u.name.front() == u't'; }

// Overwrites the integer whose head starts at `at` when the new value needs the same width.
bool patchInteger(QByteArray& bytes, qsizetype at, qint64 v) {
    if (v < 0 || at < 0 || at >= bytes.size())
        return false;
    const quint8 lead = quint8(bytes[at]);
    // Only major type 0, an unsigned integer, can be patched.
    if ((lead >> 5) != 0)
        return false;
    const quint64 u = quint64(v);
    const int info = lead & 0x1f;
    // Picks the shortest CBOR width for the value: 20 fits in the head itself, 200 needs 24, 300
    // needs 25 and 70000 needs 26.
    const int wanted = u < 24 ? int(u) : u <= 0xff ? 24 : u <= 0xffff ? 25 : u <= 0xffffffffu ? 26 : 27;
    // Two values below 24 both fit in the head byte, so 5 may become 23. Going from 200 to 300
    // would need an extra byte and shift everything after it, so the caller has to encode anew.
    if ((info < 24) != (wanted < 24) || (info >= 24 && info != wanted))
        return false;
    char* d = bytes.data() + at;
    switch (info) {
    case 24: d[1] = char(u); break;
    case 25: qToBigEndian<quint16>(quint16(u), d + 1); break;
    case 26: qToBigEndian<quint32>(quint32(u), d + 1); break;
    case 27: qToBigEndian<quint64>(u, d + 1); break;
    // With major type 0 the three top bits are zero, so the head byte equals the value.
    default: d[0] = char(u); break;
    }
    return true;
}

// A double takes nine bytes whatever its value, so no width test is needed. `at` must be an offset
// recorded for these same bytes.
void patchDouble(QByteArray& bytes, qsizetype at, double v) {
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    qToBigEndian<quint64>(bits, bytes.data() + at + 1); // after the 0xfb head
}

} // namespace

QByteArray GameRoomExtension::positionAnswer(const ServerRoom& room, const QHash<int, ServerUser*>& users,
                                             qint64 now, PositionAnswerLayout* layout) {
    // players with a position, in key order
    struct Entry {
        // The entries point into the user table and the room's states, so they are valid only
        // while those stay unchanged.
        int uid;
        const QString* name;
        const PlayerState* state;
    };
    QVarLengthArray<Entry, 4> entries;
    for (int uid : room.users) {
        const PlayerState* state = room.states.find(uid);
        const ServerUser* u = users.value(uid);
        if (!state || !u || hiddenByClock(*u))
            continue;
        entries.append({uid, &u->name, state});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return *a.name < *b.name; });
    if (layout) {
        layout->users.clear();
        layout->stampAt.clear();
        layout->numbersAt.clear();
    }
    // {"c": "xt", "p": {"p": {name: {T, tr, x, xv, y, yv}..., "t"}, "rid", "x": "U"}}
    QByteArray out;
    out.reserve(48 + entries.size() * (80 + 16));
    kf::proto::CborWriter w(out);
    using kf::proto::DataType;
    w.map(2);
    w.latin1("c");
    w.typed(int(DataType::Utf));
    w.latin1("xt");
    w.latin1("p");
    w.typed(int(DataType::Object));
    w.map(3);
    w.latin1("p");
    w.typed(int(DataType::Object));
    // One more entry than there are players, for the clock.
    w.map(quint64(entries.size()) + 1);
    const QString clockKey = QStringLiteral("t");
    bool clockWritten = false;
    const auto writeClock = [&] {
        w.latin1("t");
        w.typed(int(DataType::Long));
        // Offsets are taken just before a value is written, so they point at its head byte, which
        // is where the patch functions expect them.
        if (layout)
            layout->clockAt = int(out.size());
        w.integer(now & 0x7fffffff);
        clockWritten = true;
    };
    for (const Entry& e : entries) {
        // The clock is placed where its key sorts among the names. With players "alice" and "zoe"
        // the order is alice, t, zoe.
        if (!clockWritten && clockKey < *e.name)
            writeClock();
        w.text(*e.name);
        w.typed(int(DataType::Object));
        w.map(6);
        w.latin1("T");
        w.typed(int(DataType::Int));
        if (layout) {
            layout->users.append(e.uid);
            layout->stampAt.append(int(out.size()));
        }
        w.integer(e.state->stamp);
        // numbersAt gets five offsets per player in this order, and currentPositionAnswer lists
        // its numbers the same way. Changing one without the other would put values under the
        // wrong keys.
        const std::initializer_list<std::pair<const char*, double>> doubles = {
            {"tr", e.state->tr}, {"x", e.state->x}, {"xv", e.state->xv}, {"y", e.state->y}, {"yv", e.state->yv}};
        for (const auto& [key, v] : doubles) {
            w.latin1(key);
            w.typed(int(DataType::Double));
            if (layout)
                layout->numbersAt.append(int(out.size()));
            w.real(v);
        }
    }
    // Reached without a clock when no name sorts after "t", or when there are no entries at all.
    if (!clockWritten)
        writeClock();
    w.latin1("rid");
    w.typed(int(DataType::Int));
    w.integer(room.id);
    w.latin1("x");
    w.typed(int(DataType::Utf));
    w.latin1("U");
    return out;
}

const QByteArray& GameRoomExtension::currentPositionAnswer(ServerRoom& room, const QHash<int, ServerUser*>& users,
                                                           qint64 now) {
    PositionAnswerLayout& layout = room.answerLayout;
    // the same players with positions as when the layout was made? (their key order is then the same)
    int current = 0;
    // Empty bytes mean that no answer has been built for this room yet.
    bool same = !layout.bytes.isEmpty();
    for (int uid : room.users) {
        if (!same)
            break;
        if (!room.states.contains(uid))
            continue;
        const ServerUser* u = users.value(uid);
        if (!u || hiddenByClock(*u))
            continue;
        ++current;
        same = layout.users.contains(uid);
    }
    // The loop shows that each current player is in the layout, and the equal count shows that
    // nobody in the layout has left. With users 1 and 2 in the layout and only 1 present, the
    // count is 1 against 2 and the answer is rebuilt.
    same = same && current == layout.users.size();
    for (qsizetype i = 0; same && i < layout.users.size(); ++i) {
        const PlayerState& s = *room.states.find(layout.users[i]);
        same = patchInteger(layout.bytes, layout.stampAt[i], s.stamp);
        const double numbers[5] = {s.tr, s.x, s.xv, s.y, s.yv};
        // Player i's numbers start at i * 5, so the "xv" of the second player is at index 7.
        for (int k = 0; same && k < 5; ++k)
            patchDouble(layout.bytes, layout.numbersAt[i * 5 + k], numbers[k]);
    }
    // A patch that stops halfway leaves mixed old and new numbers, but then the whole answer is
    // replaced here before it is returned. The returned reference points into the room and changes
    // with the next call for it.
    if (!same || !patchInteger(layout.bytes, layout.clockAt, now & 0x7fffffff))
        layout.bytes = positionAnswer(room, users, now, &layout);
    return layout.bytes;
}

void GameRoomExtension::variablesChanged(ServerRoom& room) {
    if (room.startAnnounced)
        return;
    if (room.variables.value("rp1s").value.toBool() && room.variables.value("rp2s").value.toBool()) {
        // The flag is not cleared here, so ready flags that go off and on again do not announce a
        // second start.
        room.startAnnounced = true;
        send(room.users, room, "C", DataObject{}, Outbox::Route::Tcp);
    }
}
