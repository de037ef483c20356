#pragma once

#include "server/Outbox.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

struct PlayerState;
struct PositionAnswerLayout;
struct ServerRoom;
struct ServerUser;

// The built-in extension of the match rooms:
// - "C" to every user of the room, once per room, when both ready flags are true;
// - "U" (a player's position) stored with the server's clock and answered with one entry per
//   player of the room that has sent a position, and the clock "t";
// - "GU." + a gameplay code relayed to every user of the room under the bare code, with the
//   sender's user name set as "pn" by the server. Codes outside the game's list are dropped.
class GameRoomExtension {
public:
    GameRoomExtension(Outbox& outbox, std::function<qint64()> clock);

    static const QSet<QString>& gameplayCodes();

    void handle(ServerRoom& room, const ServerUser& sender, const QString& command,
                const kf::proto::DataObject& params, const QHash<int, ServerUser*>& users);
    // "U" with its five numbers already read (the stamp is set here); non-finite numbers are dropped.
    void handlePosition(ServerRoom& room, const ServerUser& sender, PlayerState state,
                        const QHash<int, ServerUser*>& users);
    void variablesChanged(ServerRoom& room);

    quint64 dropped() const { return m_dropped; }

    // The encoded "U" answer: one entry per player of the room with a position, and the clock.
    // With a layout, also notes where the numbers stand in it.
    static QByteArray positionAnswer(const ServerRoom& room, const QHash<int, ServerUser*>& users, qint64 now,
                                     PositionAnswerLayout* layout = nullptr);
    // The same bytes, from the room's kept layout when the same players have positions and every
    // integer keeps its width; built anew (and kept) otherwise.
    static const QByteArray& currentPositionAnswer(ServerRoom& room, const QHash<int, ServerUser*>& users,
                                                   qint64 now);

private:
    void send(const QVector<int>& to, const ServerRoom& room, const QString& command,
              const kf::proto::DataObject& params, Outbox::Route route);

    Outbox& m_outbox;
    std::function<qint64()> m_clock;
    quint64 m_dropped = 0;
};
