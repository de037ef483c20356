#pragma once

#include "server/RoomVariable.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVarLengthArray>
#include <QVector>

#include <limits>

#include <utility>

struct ServerUser;

// The latest position state a player sent in a match room, stamped with the server clock.
struct PlayerState {
    double x = 0, y = 0, xv = 0, yv = 0, tr = 0;
    qint32 stamp = 0;
};

// The latest state of each player of a match room, by user id. A room holds two players, so a
// short flat list, read 60 times a second per player, beats a hash table.
class PlayerStates {
public:
    const PlayerState* find(int userId) const {
        for (const auto& e : m_entries)
            if (e.first == userId)
                return &e.second;
        return nullptr;
    }
    PlayerState* find(int userId) { return const_cast<PlayerState*>(std::as_const(*this).find(userId)); }
    bool contains(int userId) const { return find(userId) != nullptr; }
    void insert(int userId, const PlayerState& state) { (*this)[userId] = state; }
    // the state of `userId`, a new zero state when it has none
    PlayerState& operator[](int userId) {
        if (PlayerState* s = find(userId))
            return *s;
        m_entries.append({userId, PlayerState{}});
        return m_entries.back().second;
    }
    void remove(int userId) {
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].first == userId) {
                m_entries.remove(i);
                return;
            }
    }

private:
    QVarLengthArray<std::pair<int, PlayerState>, 2> m_entries;
};

// A match room's last "U" answer and where its numbers stand in it, so that the next answer only
// rewrites the numbers while the same players have positions.
struct PositionAnswerLayout {
    QVarLengthArray<int, 4> users; // the entries' users, in the answer's key order
    QVarLengthArray<int, 4> stampAt;
    QVarLengthArray<int, 20> numbersAt; // five doubles per entry: tr, x, xv, y, yv
    int clockAt = -1;
    QByteArray bytes;
};

// A room: the lobby or a match room of a room group, with its users in joining order.
struct ServerRoom {
    int id = 0;
    QString name;
    QString group;
    bool isGame = false;
    int maxUsers = 0;
    int creatorId = 0;
    bool hasExtension = false;
    QVector<int> users;
    QMap<QString, RoomVariable> variables;
    // match rooms: the start announced once, and each player's latest state by user id
    bool startAnnounced = false;
    PlayerStates states;
    PositionAnswerLayout answerLayout;

    bool contains(int userId) const { return users.contains(userId); }
    // How much of the room's user list one answer may carry: users, and what they cost in the
    // frame (each user's objectBytes and objectValues).
    struct ListBudget {
        int users = 0;
        qint64 bytes = std::numeric_limits<qint64>::max();
        qint64 values = std::numeric_limits<qint64>::max();
    };
    // {"id", "n", "grp", "game", "maxu", "users": object array (as many as the budget holds),
    // "vars"} in joining order, except that `firstUserId` (the joiner) comes first when given;
    // `listed` receives the ids of the users in the list.
    kf::proto::DataObject toObject(const QHash<int, ServerUser*>& allUsers, const ListBudget& budget,
                                   int firstUserId = 0, QVector<int>* listed = nullptr) const;
};
