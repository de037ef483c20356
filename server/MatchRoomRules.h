#pragma once

#include "protocol/DataObject.h"

#include <QMap>
#include <QString>

#include "server/RoomVariable.h"

// Who may write which variable of a two-player match room, and what the server stores.
//
// Player 1 is the user named by "rp1" (the creator), player 2 the user named by "rp2". Read-only
// variables are never rewritten; "rp2" is written once, by the second user of the room, and
// always holds that user's own name; each ready flag only by its own player. An int pair is
// merged into the writer's own slot: the other slot keeps the server's value, except for "rpt",
// whose other slot becomes 0. That merge also means two players writing at once never undo each
// other's slot.
class MatchRoomRules {
public:
    struct Outcome {
        bool accepted = false;
        kf::proto::DataValue stored;
        QString reason; // why a write was refused
    };

    // The thirteen variables a match room starts with, rp1 naming the creator.
    static QMap<QString, RoomVariable> initialVariables(const QString& creatorName, int creatorId);
    // Checks a creator's initial values: known names and their types only.
    static bool acceptsInitial(const QString& name, const kf::proto::DataValue& value);
    // 1 or 2, or 0 when the writer holds no slot yet.
    static int slotOf(const QMap<QString, RoomVariable>& variables, const QString& userName);

    static Outcome write(const QMap<QString, RoomVariable>& variables, const QString& name,
                         const kf::proto::DataValue& value, const QString& writerName);

    static bool isTwoSlot(const QString& name);
};
