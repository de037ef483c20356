#include "server/GameRoomExtension.h"

#include "protocol/CborWriter.h"
#include "protocol/Commands.h"
#include "server/ServerLog.h"
#include "server/ServerRoom.h"
#include "server/ServerUser.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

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
    s.stamp = qint32(now & 0x7fffffff);
    room.states.insert(sender.id, s);
    m_outbox.sendPayload({sender.id}, positionAnswer(room, users, now), Outbox::Route::UdpSequenced);
}

QByteArray GameRoomExtension::positionAnswer(const ServerRoom& room, const QHash<int, ServerUser*>& users,
                                             qint64 now) {
    // players with a position, in key order; a player named "t" is hidden by the clock entry
    QVarLengthArray<std::pair<const QString*, const PlayerState*>, 4> entries;
    for (int uid : room.users) {
        const auto it = room.states.constFind(uid);
        const ServerUser* u = users.value(uid);
        if (it == room.states.cend() || !u || u->name == QLatin1String("t"))
            continue;
        entries.append({&u->name, &*it});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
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
    w.map(quint64(entries.size()) + 1);
    const QString clockKey = QStringLiteral("t");
    bool clockWritten = false;
    const auto writeClock = [&] {
        w.latin1("t");
        w.typed(int(DataType::Long));
        w.integer(now & 0x7fffffff);
        clockWritten = true;
    };
    for (const auto& [name, s] : entries) {
        if (!clockWritten && clockKey < *name)
            writeClock();
        w.text(*name);
        w.typed(int(DataType::Object));
        w.map(6);
        w.latin1("T");
        w.typed(int(DataType::Int));
        w.integer(s->stamp);
        const std::initializer_list<std::pair<const char*, double>> doubles = {
            {"tr", s->tr}, {"x", s->x}, {"xv", s->xv}, {"y", s->y}, {"yv", s->yv}};
        for (const auto& [key, v] : doubles) {
            w.latin1(key);
            w.typed(int(DataType::Double));
            w.real(v);
        }
    }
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

void GameRoomExtension::variablesChanged(ServerRoom& room) {
    if (room.startAnnounced)
        return;
    if (room.variables.value("rp1s").value.toBool() && room.variables.value("rp2s").value.toBool()) {
        room.startAnnounced = true;
        send(room.users, room, "C", DataObject{}, Outbox::Route::Tcp);
    }
}
