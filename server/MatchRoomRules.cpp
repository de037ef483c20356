/*
 * Decides whether a write to a match room variable is taken and which value results, keeping no
 * state of its own. write() finds the writer's slot by name through slotOf(), then tests the
 * variable name in a fixed order: unknown, read-only, rp2, ready flags, int pairs. The map it gets
 * is never changed, so an accepted result takes effect only once the caller stores it.
 */
#include "server/MatchRoomRules.h"

using kf::proto::DataType;
using kf::proto::DataValue;

namespace {
// rpk and rph have two slots but are also read-only: acceptsInitial() lets a creator choose their
// pairs, while write() refuses them afterwards.
const QStringList kTwoSlot = {"rpc", "rpk", "rpd", "rpt", "rpts", "rph"};
const QStringList kWritablePairs = {"rpc", "rpd", "rpt", "rpts"};
const QStringList kReadOnly = {"rp1", "rmt", "rmn", "rptr", "rpk", "rph"};

bool isIntPair(const DataValue& v) { return v.type() == DataType::IntArray && v.toIntArray().size() == 2; }
} // namespace

bool MatchRoomRules::isTwoSlot(const QString& name) { return kTwoSlot.contains(name); }

QMap<QString, RoomVariable> MatchRoomRules::initialVariables(const QString& creatorName, int creatorId) {
    QMap<QString, RoomVariable> v;
    auto set = [&](const QString& name, const DataValue& value) { v.insert(name, {value, true, creatorId}); };
    set("rp1", DataValue::fromUtf(creatorName));
    set("rp2", DataValue::fromUtf(""));
    set("rmt", DataValue::fromInt(0));
    set("rmn", DataValue::fromInt(0));
    for (const char* n : {"rpc", "rpk", "rpd", "rpt", "rpts"})
        set(n, DataValue::fromIntArray({0, 0}));
    set("rptr", DataValue::fromInt(0));
    set("rph", DataValue::fromIntArray({100, 100}));
    set("rp1s", DataValue::fromBool(false));
    set("rp2s", DataValue::fromBool(false));
    return v;
}

bool MatchRoomRules::acceptsInitial(const QString& name, const DataValue& value) {
    if (name == "rp1" || name == "rp2")
        return value.type() == DataType::Utf;
    // A Byte passes as well as an Int, although the defaults for these names are Ints.
    if (name == "rmt" || name == "rmn" || name == "rptr")
        return value.type() == DataType::Int || value.type() == DataType::Byte;
    if (name == "rp1s" || name == "rp2s")
        return value.type() == DataType::Bool;
    if (isTwoSlot(name))
        return isIntPair(value);
    return false;
}

int MatchRoomRules::slotOf(const QMap<QString, RoomVariable>& variables, const QString& userName) {
    // rp2 starts out empty, so without this test an empty user name would match it and be given
    // slot 2.
    if (userName.isEmpty())
        return 0;
    if (variables.value("rp1").value.toUtf() == userName)
        return 1;
    if (variables.value("rp2").value.toUtf() == userName)
        return 2;
    return 0;
}

MatchRoomRules::Outcome MatchRoomRules::write(const QMap<QString, RoomVariable>& variables, const QString& name,
                                              const DataValue& value, const QString& writerName) {
    Outcome out;
    const int slot = slotOf(variables, writerName);
    // A write can only replace a variable the room already has, never add one.
    if (!variables.contains(name)) {
        out.reason = QStringLiteral("unknown variable");
        return out;
    }
    if (kReadOnly.contains(name)) {
        out.reason = QStringLiteral("read-only variable");
        return out;
    }
    if (name == "rp2") {
        if (value.type() != DataType::Utf) {
            out.reason = QStringLiteral("wrong type");
        } else if (!variables.value("rp2").value.toUtf().isEmpty()) {
            // An empty rp2 means the place is free; the first accepted write fills it and every
            // later one ends here.
            out.reason = QStringLiteral("player 2 already set");
        } else if (slot == 1) {
            out.reason = QStringLiteral("player 1 cannot be player 2");
        } else {
            out.accepted = true;
            // The value sent counts only for its type; its text is dropped, so a writer cannot
            // seat somebody else.
            out.stored = DataValue::fromUtf(writerName);
        }
        return out;
    }
    if (name == "rp1s" || name == "rp2s") {
        const int owner = name == "rp1s" ? 1 : 2;
        if (value.type() != DataType::Bool)
            out.reason = QStringLiteral("wrong type");
        else if (slot != owner)
            out.reason = QStringLiteral("not this player's flag");
        else {
            out.accepted = true;
            out.stored = value;
        }
        return out;
    }
    if (kWritablePairs.contains(name)) {
        if (!isIntPair(value)) {
            out.reason = QStringLiteral("int pair expected");
            return out;
        }
        if (slot == 0) {
            out.reason = QStringLiteral("writer holds no slot");
            return out;
        }
        QVector<qint32> current = variables.value(name).value.toIntArray();
        // A stored value of another shape restarts from zeros, which keeps both indexes below in
        // range.
        if (current.size() != 2)
            current = {0, 0};
        const QVector<qint32> incoming = value.toIntArray();
        // Slot 2 writing {7, 9} over {3, 4} has own = 1 and other = 0, giving {3, 9}, or {0, 9}
        // for rpt.
        const int own = slot - 1, other = 1 - own;
        current[own] = incoming[own];
        if (name == "rpt")
            current[other] = 0;
        out.accepted = true;
        out.stored = DataValue::fromIntArray(current);
        return out;
    }
    // The starting variables are all handled above, so only a name added to the map by other means
    // gets here.
    out.reason = QStringLiteral("not writable");
    return out;
}
