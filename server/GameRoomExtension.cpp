#include "server/GameRoomExtension.h"

#include "protocol/Commands.h"
#include "server/ServerLog.h"
#include "server/ServerRoom.h"
#include "server/ServerUser.h"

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
        for (double v : {s.x, s.y, s.xv, s.yv, s.tr})
            if (!std::isfinite(v)) {
                ++m_dropped;
                return;
            }
        const qint64 now = m_clock();
        s.stamp = qint32(now & 0x7fffffff);
        room.states.insert(sender.id, s);
        DataObject answer;
        for (int uid : room.users) {
            const auto it = room.states.constFind(uid);
            const ServerUser* u = users.value(uid);
            if (it == room.states.cend() || !u)
                continue;
            DataObject e;
            e.putDouble("x", it->x);
            e.putDouble("y", it->y);
            e.putDouble("xv", it->xv);
            e.putDouble("yv", it->yv);
            e.putDouble("tr", it->tr);
            e.putInt("T", it->stamp);
            answer.putObject(u->name, e);
        }
        answer.putLong("t", now & 0x7fffffff);
        send({sender.id}, room, "U", answer, Outbox::Route::UdpSequenced);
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

void GameRoomExtension::variablesChanged(ServerRoom& room) {
    if (room.startAnnounced)
        return;
    if (room.variables.value("rp1s").value.toBool() && room.variables.value("rp2s").value.toBool()) {
        room.startAnnounced = true;
        send(room.users, room, "C", DataObject{}, Outbox::Route::Tcp);
    }
}
