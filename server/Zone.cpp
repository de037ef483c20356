/*
 * Takes the requests of logged-in users in handle() and handlePosition(), checks them against the
 * settings and the user's current room, changes the state and announces the result through the
 * outbox. A match is arranged in a fixed order: create() opens the room, invite() offers it by
 * name, reply() turns an acceptance into a grant, and join() spends that grant. Users and rooms
 * are owned here and refer to one another by id, so a failed lookup means the other side is gone.
 * tick() has to be called regularly, because the deadlines of invitations and grants are acted on
 * there.
 */
#include "server/Zone.h"

#include "protocol/Codec.h"
#include "protocol/Commands.h"
#include "server/DatabaseHandler.h"
#include "server/MatchRoomRules.h"
#include "server/ServerLog.h"
#include "server/UserIdentity.h"

#include <limits>

using kf::proto::Codec;
using kf::proto::Commands;
using kf::proto::DataObject;
using kf::proto::DataType;
using kf::proto::DataValue;
using kf::proto::Message;

namespace {
// What a "userExit" frame costs each receiver, about; a "userEnter" frame costs the user object
// and this much.
constexpr qint64 kExitFrameBytes = 48;
} // namespace

// The extension is given m_clock and not the parameter, which has been moved from by then; this
// relies on m_clock being declared before m_extension. The lobby takes the first room id, 1, which
// leaves 0 and negative numbers free to mean no room.
Zone::Zone(const ServerSettings& settings, Outbox& outbox, std::function<qint64()> clock)
    : m_settings(settings), m_outbox(outbox), m_clock(std::move(clock)), m_extension(outbox, m_clock) {
    auto* lobby = new ServerRoom;
    lobby->id = m_nextRoomId++;
    lobby->name = Lobby;
    lobby->group = QStringLiteral("default");
    lobby->maxUsers = settings.maxLobbyUsers;
    m_rooms.insert(lobby->id, lobby);
    m_roomsByName.insert(lobby->name, lobby->id);
}

// m_users and m_rooms own their objects through plain pointers, so whatever is taken out of either
// map earlier must be deleted at that place, as removeUser() and leaveRoom() do.
Zone::~Zone() {
    qDeleteAll(m_users);
    qDeleteAll(m_rooms);
}

// An unknown name becomes id -1, which no room has because ids count up from 1, so the second
// lookup gives nullptr. Both maps must change together for this to hold.
const ServerRoom* Zone::room(const QString& name) const { return m_rooms.value(m_roomsByName.value(name, -1)); }

void Zone::send(const QVector<int>& to, const QString& command, const DataObject& params, Outbox::Route route) {
    if (!to.isEmpty())
        m_outbox.send(to, Message{command, params}, route);
}

// Counts the refusal and tells the user why. `extra` carries fields the client needs to match the
// error to its request, such as the "iid" of a reply; a "msg" in it would be overwritten.
void Zone::refuse(int userId, const QString& command, const QString& reason, const DataObject& extra) {
    ++m_refused;
    DataObject p = extra;
    p.putUtf("msg", reason);
    send({userId}, command, p);
}

// The length is counted in QString units and the limit itself is allowed: with a maximum of 32, a
// name of 32 passes and one of 33 does not. Used for room names, variable names and the match room
// named in an invitation.
bool Zone::validName(const QString& name) const {
    if (name.isEmpty() || name.size() > m_settings.maxNameLength)
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

// The new user is in no room yet and nobody is told of it; the client has to send a join request
// next. `error` is written without a check, so it must point to a string.
ServerUser* Zone::login(const DataObject& params, QString* error) {
    const QString zone = params.getUtf("zn");
    if (zone != m_settings.zoneName) {
        *error = QStringLiteral("unknown zone");
        return nullptr;
    }
    // Players enter as guests: an empty name and password. There are no accounts to check a
    // name against, so any other name is refused rather than trusted.
    if (!params.getUtf("un").isEmpty() || !params.getUtf("pw").isEmpty()) {
        *error = QStringLiteral("guest login only");
        return nullptr;
    }
    // Ids are not reused, so this limit counts all logins since the start and not the users
    // present. Stopping here keeps the increment below from overflowing.
    if (m_nextUserId == std::numeric_limits<int>::max()) {
        *error = QStringLiteral("zone full");
        return nullptr;
    }
    auto* u = new ServerUser;
    u->id = m_nextUserId++;
    u->name = QStringLiteral("Guest#%1").arg(u->id);
    u->fanout = RateLimiter(m_settings.fanoutBytesPerSecond, m_settings.fanoutBurstBytes);
    // join() prices an entry by objectBytes, so the size has to be known before the first request.
    u->measure();
    m_users.insert(u->id, u);
    return u;
}

// The user stays in m_users until the end, because the answers sent on the way look it up to
// describe the invitee. Calling this for an unknown id does nothing.
void Zone::removeUser(int userId) {
    ServerUser* u = m_users.value(userId);
    if (!u)
        return;
    // Goes first, while the room can still be found through the user: the others get their exit
    // message, and an emptied game room is deleted.
    leaveRoom(*u);
    for (auto it = m_invitations.begin(); it != m_invitations.end();) {
        if (it->inviteeId == userId) {
            // Copied before the erase, which would leave a reference into the map dangling.
            const Invitation inv = *it;
            it = m_invitations.erase(it);
            answerInviter(inv, Commands::ReplyInviteeGone);
        } else if (it->inviterId == userId) {
            // The inviter is the one leaving, so no answer is owed to anybody.
            it = m_invitations.erase(it);
        } else {
            ++it;
        }
    }
    m_grants.removeIf([&](const Grant& g) { return g.inviterId == userId; });
    // Grants held as invitee are marked and not removed: tick() still needs them to tell the
    // waiting inviter when they expire.
    inviteeGone(userId);
    m_users.remove(userId);
    delete u;
}

void Zone::handle(int userId, const Message& m, bool viaUdp) {
    ServerUser* u = m_users.value(userId);
    if (!u)
        return;
    const QString& c = m.command;
    // Tested before the channel, since extension requests are accepted on both; whatever passes
    // the UDP check below has come over TCP.
    if (c == Commands::Extension) {
        extension(*u, m.params);
        return;
    }
    if (viaUdp) {
        ++m_refused; // only extension requests travel over UDP
        return;
    }
    if (c == Commands::Join)
        join(*u, m.params);
    else if (c == Commands::CreateRoom)
        create(*u, m.params);
    else if (c == Commands::SetUserVars)
        setUserVariables(*u, m.params);
    else if (c == Commands::SetRoomVars)
        setRoomVariables(*u, m.params);
    else if (c == Commands::Invite)
        invite(*u, m.params);
    else if (c == Commands::InviteReply)
        reply(*u, m.params);
    else {
        ++m_refused;
        qCDebug(lcServer) << "[Zone] unknown request" << c << "from" << u->name;
    }
}

// The checks run from cheap to binding: nothing is changed until the broadcast budget has been
// charged, so a refused user keeps both its present room and its grant.
void Zone::join(ServerUser& u, const DataObject& params) {
    const QString name = params.getUtf("rn");
    ServerRoom* r = m_rooms.value(m_roomsByName.value(name, -1));
    if (!r) {
        refuse(u.id, Commands::RoomJoinError, QStringLiteral("no such room"));
        return;
    }
    if (r->contains(u.id)) {
        refuse(u.id, Commands::RoomJoinError, QStringLiteral("already in the room"));
        return;
    }
    if (r->users.size() >= r->maxUsers) {
        refuse(u.id, Commands::RoomJoinError, QStringLiteral("room full"));
        return;
    }
    qsizetype grant = -1;
    // The creator needs no grant for its own room. For anyone else the grant must match room,
    // invitee and creator, be unexpired and not be marked gone.
    if (r->group == MatchGroup && u.id != r->creatorId) {
        // Only the invitee whose acceptance named this room may come in, in time.
        const qint64 now = m_clock();
        for (qsizetype i = 0; i < m_grants.size() && grant < 0; ++i) {
            const Grant& g = m_grants[i];
            if (g.roomId == r->id && g.inviteeId == u.id && g.inviterId == r->creatorId && g.expiresAtMs > now &&
                !g.gone)
                grant = i;
        }
        if (grant < 0) {
            refuse(u.id, Commands::RoomJoinError, QStringLiteral("not invited"));
            return;
        }
    }
    // the entry is announced to everyone in the room and the exit to everyone in the last one
    const ServerRoom* previous = m_rooms.value(u.roomId);
    // The user is not yet in the new room but is still counted in the old one, hence the minus
    // one. With an object of 200 bytes, 10 users in the new room and 5 in the old, the cost is 248
    // * 10 + 48 * 4 = 2672 bytes.
    const qint64 cost = (u.objectBytes + kExitFrameBytes) * r->users.size() +
                        (previous ? kExitFrameBytes * (previous->users.size() - 1) : 0);
    if (!fanoutAllowed(u, cost)) {
        refuse(u.id, Commands::RoomJoinError, QStringLiteral("too many room changes, try again later"));
        return;
    }
    // Spent before enterRoom(), which marks all remaining grants of this invitee as gone. `grant`
    // is an index, so m_grants must not change between the search and this line.
    if (grant >= 0)
        m_grants.remove(grant);
    enterRoom(u, *r);
}

// A cost of zero, as when nobody else is in the room, passes without touching the limiter. A
// refusal is counted here, so callers that return silently need not count it again.
bool Zone::fanoutAllowed(ServerUser& u, qint64 bytes) {
    if (bytes <= 0 || u.fanout.allow(m_clock(), double(bytes)))
        return true;
    ++m_refused;
    qCDebug(lcServer) << "[Zone] over its broadcast budget:" << u.name << bytes << "bytes";
    return false;
}

// Three quarters of the default codec limits are used, leaving a quarter for the rest of the
// message. The product is formed in 64 bits before dividing, so it neither overflows an int nor
// loses the fraction early.
ServerRoom::ListBudget Zone::joinListBudget() const {
    // a join answer stays well inside what a client decodes, whatever the users carry
    const kf::proto::CodecLimits client;
    return {m_settings.lobbyJoinListLimit, qint64(client.maxFrameBytes) * 3 / 4, qint64(client.maxElements) * 3 / 4};
}

// Moves the user without any checks, so join() and create() must have made them. `r` must not be
// the user's present room: leaveRoom() could delete it when it empties.
void Zone::enterRoom(ServerUser& u, ServerRoom& r) {
    // an acceptance not used by now is given up: its invitee went elsewhere
    inviteeGone(u.id);
    leaveRoom(u);
    // The kept frame names the room left behind and would announce the wrong "rid" in the new one.
    u.enterFrame.clear();
    // Taken before the joiner is added, so it holds exactly those who must hear of the entry, in
    // the order that the index arithmetic below depends on.
    const QVector<int> others = r.users;
    r.users.append(u.id);
    u.roomId = r.id;
    DataObject joined;
    // in joining order, as many as fit the answer; when not all fit, the joiner itself comes
    // first so that it is listed
    const ServerRoom::ListBudget budget = joinListBudget();
    bool fitsAll = r.users.size() <= budget.users;
    qint64 bytes = 0, values = 0;
    // Adds up sizes and stops at the first user that exceeds a budget. The outcome only decides
    // whether the joiner is passed on to be listed first; toObject() reports in `listed` who was
    // really included.
    for (int i = 0; fitsAll && i < r.users.size(); ++i)
        if (const ServerUser* other = m_users.value(r.users[i])) {
            bytes += other->objectBytes;
            values += other->objectValues;
            fitsAll = bytes <= budget.bytes && values <= budget.values;
        }
    QVector<int> listed;
    joined.putObject("room", r.toObject(m_users, budget, fitsAll ? 0 : u.id, &listed));
    send({u.id}, Commands::RoomJoin, joined);
    // users beyond what the join answer lists follow as entries, in one write; the listed others
    // are the first of the room
    QByteArray entries;
    // The joiner is in `listed` but not in `others`, so it is subtracted to get the first index
    // not covered. With 100 users present and 40 listed including the joiner, 39 others are
    // covered and indexes 39 to 99 follow as 61 frames. When all fit, the start equals
    // others.size() and nothing is sent.
    for (qsizetype i = listed.size() - (listed.contains(u.id) ? 1 : 0); i < others.size(); ++i)
        if (ServerUser* other = m_users.value(others[i]))
            entries += enterFrame(*other, r);
    if (!entries.isEmpty())
        m_outbox.sendFrames({u.id}, entries);
    m_outbox.sendFrames(others, enterFrame(u, r));
}

// The reference points into the user and is good until enterFrame is cleared or the user deleted.
// Code that changes the variables or the room must clear it, or later joiners receive old data.
const QByteArray& Zone::enterFrame(ServerUser& u, const ServerRoom& r) {
    // a room's users enter it once each and the frame names the room, so it stays valid until
    // the user's variables change or the user moves on
    if (u.enterFrame.isEmpty()) {
        DataObject entered;
        entered.putInt("rid", r.id);
        entered.putObject("user", u.toObject());
        u.enterFrame = Message{Commands::UserEnter, entered}.encodeFrame();
    }
    return u.enterFrame;
}

// May delete the room, so a caller must not use a pointer to the user's old room afterwards. A
// user without a room passes through unchanged.
void Zone::leaveRoom(ServerUser& u) {
    ServerRoom* r = m_rooms.value(u.roomId);
    u.roomId = 0;
    if (!r)
        return;
    // Done before the exit message, so the one who leaves does not receive it.
    r->users.removeAll(u.id);
    r->states.remove(u.id);
    // Variables written through setRoomVariables() are marked persistent and therefore outlive
    // their writer; the others go with their owner.
    for (auto it = r->variables.begin(); it != r->variables.end();) {
        if (!it->persistent && it->ownerId == u.id)
            it = r->variables.erase(it);
        else
            ++it;
    }
    DataObject left;
    left.putInt("rid", r->id);
    left.putInt("uid", u.id);
    left.putUtf("un", u.name);
    send(r->users, Commands::UserExit, left);
    // the inviter leaving its match room takes back what it offered
    m_grants.removeIf([&](const Grant& g) { return g.roomId == r->id && g.inviterId == u.id; });
    // A room without isGame stays when empty, which keeps the lobby. For a game room its grants
    // and its name go together with it, so no grant is left for a deleted room and the name can be
    // used again.
    if (r->isGame && r->users.isEmpty()) {
        m_grants.removeIf([&](const Grant& g) { return g.roomId == r->id; });
        m_roomsByName.remove(r->name);
        m_rooms.remove(r->id);
        delete r;
    }
}

// The room is allocated only after the last check, so any failure leaves nothing to undo and the
// user where it was.
void Zone::create(ServerUser& u, const DataObject& params) {
    const QString name = params.getUtf("rn");
    const auto fail = [&](const QString& why) { refuse(u.id, Commands::RoomCreateError, why); };
    if (!validName(name))
        return fail(QStringLiteral("bad room name"));
    if (m_roomsByName.contains(name))
        return fail(QStringLiteral("room exists"));
    if (!params.getBool("game"))
        return fail(QStringLiteral("only game rooms can be created"));
    if (params.getUtf("grp") != MatchGroup)
        return fail(QStringLiteral("unknown room group"));
    // The extension is named by its id; the class name a client sends is never loaded.
    if (params.getUtf("xid") != ExtensionId)
        return fail(QStringLiteral("unknown extension"));
    const int maxUsers = params.getInt("maxu", 2);
    if (maxUsers < 1 || maxUsers > m_settings.maxGameRoomUsers)
        return fail(QStringLiteral("bad user limit"));
    const ServerRoom* previous = m_rooms.value(u.roomId);
    // A new room has nobody to hear the entry, so only the exit from the old one is charged:
    // leaving a lobby of 30 costs 48 * 29 = 1392 bytes.
    if (previous && !fanoutAllowed(u, kExitFrameBytes * (previous->users.size() - 1)))
        return fail(QStringLiteral("too many room changes, try again later"));
    // The server's starting set comes first and the client's values are laid over it. Only the
    // value of an existing entry is replaced; its other fields keep what the rules gave them.
    auto vars = MatchRoomRules::initialVariables(u.name, u.id);
    const auto given = params.getObjectArray("vars");
    if (given.size() > m_settings.maxRoomVariables)
        return fail(QStringLiteral("too many room variables"));
    for (const DataObject& v : given) {
        const QString vn = v.getUtf("n");
        const DataValue value = v.value("v");
        // Checked before the reserved names are skipped, so an unacceptable "rp1" still fails the
        // whole request, while an acceptable one is ignored.
        if (!MatchRoomRules::acceptsInitial(vn, value))
            return fail(QStringLiteral("bad room variable %1").arg(vn.left(16)));
        // who the players are and whether they are ready is the server's to say
        if (vn == "rp1" || vn == "rp2" || vn == "rp1s" || vn == "rp2s")
            continue;
        // Bytes are widened, so a number is stored as an int whichever of the two types the client
        // chose. A name given twice keeps the later value.
        vars[vn].value = value.type() == DataType::Byte ? DataValue::fromInt(value.toInt()) : value;
    }
    auto* r = new ServerRoom;
    r->id = m_nextRoomId++;
    r->name = name;
    r->group = MatchGroup;
    r->isGame = true;
    r->maxUsers = maxUsers;
    r->creatorId = u.id;
    r->hasExtension = true;
    r->variables = vars;
    m_rooms.insert(r->id, r);
    m_roomsByName.insert(name, r->id);
    enterRoom(u, *r);
}

// All or nothing: the changes are collected in a copy, and the user is touched only once names,
// count, size and budget have passed.
void Zone::setUserVariables(ServerUser& u, const DataObject& params) {
    const auto fail = [&](const QString& why) { refuse(u.id, Commands::UserVarsError, why); };
    bool ok = false;
    const DataObject vars = params.getObject("vars", &ok);
    if (!ok || vars.isEmpty())
        return fail(QStringLiteral("no variables"));
    QStringList changed;
    DataObject next = u.variables;
    for (auto it = vars.values().cbegin(); it != vars.values().cend(); ++it) {
        if (!validName(it.key()) || it.key().size() > 16)
            return fail(QStringLiteral("bad variable name"));
        // A null value deletes the variable. Its name is still listed in "changed", which is how
        // receivers learn of the removal.
        if (it->isNull())
            next.remove(it.key());
        else
            next.put(it.key(), *it);
        changed << it.key();
    }
    // Counted after merging, so a full set can still have values replaced, or one removed and
    // another added in the same request.
    if (next.size() > m_settings.maxUserVariables)
        return fail(QStringLiteral("too many variables"));
    // the server's own word on the social identity, before the size is measured
    if (m_identity)
        UserIdentity::apply(next, u.socialId);
    // A user's variables travel in every frame that carries the user, many users to a frame:
    // they stay small enough that any such frame fits what a client decodes.
    const Codec::Measure measure = Codec::measure(next);
    if (measure.values > m_settings.maxUserVariableValues || measure.depth > m_settings.maxUserVariableDepth ||
        Codec::encode(next).size() > m_settings.maxUserVariableBytes)
        return fail(QStringLiteral("variables too large"));
    DataObject user;
    user.putInt("id", u.id);
    user.putUtf("un", u.name);
    user.putObject("vars", next);
    DataObject update;
    update.putObject("user", user);
    update.putUtfArray("changed", changed);
    const QByteArray payload = Message{Commands::UserVars, update}.encode();
    const ServerRoom* r = m_rooms.value(u.roomId);
    const QVector<int> to = r ? r->users : QVector<int>{u.id};
    // The sender gets the update too but is not charged for it. A payload of 300 bytes in a room
    // of 11 costs 304 * 10 = 3040.
    if (!fanoutAllowed(u, qint64(payload.size() + 4) * (to.size() - 1)))
        return fail(QStringLiteral("too many changes, try again later"));
    // The stored sizes and the kept entry frame both derive from the variables, so they have to be
    // renewed with them: join() charges by the size, and newcomers are sent the frame.
    u.variables = next;
    u.measure();
    u.enterFrame.clear();
    m_outbox.sendPayload(to, payload, Outbox::Route::Tcp);
}

// Expects u.variables to have been changed already. It charges no budget, since the change comes
// from the server and not from a request of the user.
void Zone::announceVariables(ServerUser& u, const QStringList& changed) {
    u.measure();
    u.enterFrame.clear();
    DataObject update;
    update.putObject("user", u.toObject());
    update.putUtfArray("changed", changed);
    const ServerRoom* r = m_rooms.value(u.roomId);
    send(r ? r->users : QVector<int>{u.id}, Commands::UserVars, update);
}

void Zone::bindSocialId(ServerUser& u, const QString& socialId) {
    if (u.socialId == socialId)
        return;
    // Stored even if "uo" does not change now, for instance because it has not been set yet;
    // setUserVariables() applies it to later writes when identity is enforced.
    u.socialId = socialId;
    if (UserIdentity::apply(u.variables, socialId))
        announceVariables(u, {QStringLiteral("uo")});
}

void Zone::setRoomVariables(ServerUser& u, const DataObject& params) {
    ServerRoom* r = m_rooms.value(u.roomId);
    // The request must name the room the user is in. A missing "rid" reads as -1 and matches none,
    // and a room that is not a game takes no variables from clients.
    if (!r || params.getInt("rid", -1) != r->id || !r->isGame) {
        ++m_refused;
        return;
    }
    const auto list = params.getObjectArray("vars");
    if (list.isEmpty() || list.size() > m_settings.maxRoomVariables) {
        ++m_refused;
        return;
    }
    QStringList changed;
    QVector<DataObject> entries;
    // Unlike user variables, these are judged one by one: a refused entry is counted and skipped,
    // and the accepted ones still take effect. Each write is judged against the room as the
    // earlier ones in the list left it.
    for (const DataObject& v : list) {
        const QString name = v.getUtf("n");
        const auto outcome = MatchRoomRules::write(r->variables, name, v.value("v"), u.name);
        if (!outcome.accepted) {
            ++m_refused;
            qCDebug(lcServer) << "[Zone] refused" << name << "from" << u.name << ":" << outcome.reason;
            continue;
        }
        RoomVariable& stored = r->variables[name];
        stored.value = outcome.stored;
        stored.persistent = true;
        stored.ownerId = u.id;
        if (!changed.contains(name))
            changed << name;
    }
    if (changed.isEmpty())
        return;
    // Read back after all writes, so a name written twice is sent once with its final value: 1 and
    // then 2 gives a single entry holding 2.
    for (const QString& name : changed)
        entries.append(r->variables.value(name).toObject(name));
    DataObject update;
    update.putInt("rid", r->id);
    update.putObjectArray("vars", entries);
    update.putUtfArray("changed", changed);
    send(r->users, Commands::RoomVars, update);
    // Told last, when the stored values are complete and the room has been sent the update.
    m_extension.variablesChanged(*r);
}

// The id is taken before any check, so a failure answer can carry it too; refused invitations
// therefore use up ids. Only an invitation that passes all checks is stored and sent.
void Zone::invite(ServerUser& u, const DataObject& params) {
    Invitation inv;
    inv.id = m_nextInvitationId++;
    inv.inviterId = u.id;
    inv.inviteeId = params.getInt("to", 0);
    inv.params = params.getObject("p");
    // An invitation the server does not send is answered at once: the inviter waits for an answer.
    const auto fail = [&](int code, const char* why) {
        ++m_refused;
        qCDebug(lcServer) << "[Zone] invitation from" << u.name << "not sent:" << why;
        answerInviter(inv, code);
    };
    const ServerUser* invitee = m_users.value(inv.inviteeId);
    if (inv.inviteeId == u.id)
        return fail(Commands::ReplyRefused, "to the inviter");
    if (!invitee)
        return fail(Commands::ReplyInviteeGone, "no such user");
    // Counts this inviter's unanswered invitations, without the new one: with a limit of 3, the
    // third is sent and the fourth refused.
    int pending = 0;
    for (const Invitation& other : m_invitations)
        pending += other.inviterId == u.id ? 1 : 0;
    if (pending >= m_settings.maxPendingInvitations)
        return fail(Commands::ReplyRefused, "too many pending");
    // the parameters go to the invitee with the inviter's user object and are kept meanwhile;
    // the match room they name is a room name
    if (Codec::encode(inv.params).size() > m_settings.maxInvitationParamsBytes)
        return fail(Commands::ReplyRefused, "parameters too large");
    if (inv.params.contains("crm") && !validName(inv.params.getUtf("crm")))
        return fail(Commands::ReplyRefused, "bad match room name");
    // A missing time means 20 seconds before the upper limit applies, and zero or less becomes 1.
    // With the clock at 5000 ms and 20 seconds allowed, the invitation expires at 25000.
    const int seconds = std::clamp(params.getInt("t", 20), 1, m_settings.maxInvitationSeconds);
    inv.expiresAtMs = m_clock() + qint64(seconds) * 1000;
    m_invitations.insert(inv.id, inv);
    DataObject out;
    out.putInt("iid", inv.id);
    out.putObject("from", u.toObject());
    out.putInt("t", seconds);
    out.putObject("p", inv.params);
    send({inv.inviteeId}, Commands::Invitation, out);
}

// The common way back to the inviter for acceptance, refusal, expiry and failure. It does not
// remove the invitation, and callers that erase one must pass a copy.
void Zone::answerInviter(const Invitation& inv, int code) {
    if (!m_users.contains(inv.inviterId))
        return;
    DataObject out;
    out.putInt("iid", inv.id);
    out.putByte("r", quint8(code));
    if (const ServerUser* invitee = m_users.value(inv.inviteeId)) {
        out.putObject("from", invitee->toObject());
    } else {
        // The invitee may be gone or may never have existed; a temporary user with just the id
        // keeps "from" present in the answer.
        ServerUser gone;
        gone.id = inv.inviteeId;
        out.putObject("from", gone.toObject());
    }
    send({inv.inviterId}, Commands::InviteReply, out);
}

// An unknown id and an invitation meant for somebody else get the same answer. A bad reply code
// leaves the invitation open, so the invitee can answer again until it expires.
void Zone::reply(ServerUser& u, const DataObject& params) {
    const int iid = params.getInt("iid", 0);
    bool ok = false;
    const int code = params.getInt("r", -1, &ok);
    DataObject idOnly;
    idOnly.putInt("iid", iid);
    const auto it = m_invitations.find(iid);
    if (it == m_invitations.end() || it->inviteeId != u.id) {
        refuse(u.id, Commands::InviteReplyError, QStringLiteral("invitation gone"), idOnly);
        return;
    }
    if (!ok || (code != Commands::ReplyAccept && code != Commands::ReplyRefuse)) {
        refuse(u.id, Commands::InviteReplyError, QStringLiteral("bad reply"), idOnly);
        return;
    }
    // From here the invitation is used up, even when the acceptance fails for want of a match
    // room.
    const Invitation inv = *it;
    m_invitations.erase(it);
    if (code == Commands::ReplyAccept) {
        // Taken only when the match room it names stands with its inviter in it and room for the
        // invitee, offered to no one else; otherwise nothing waits for the invitee there.
        const ServerRoom* r = room(inv.params.getUtf("crm"));
        // Grants marked gone count here and in the room check below until they are removed, so a
        // room whose invitee went elsewhere takes no new acceptance before then.
        int accepted = 0;
        for (const Grant& g : std::as_const(m_grants))
            accepted += g.inviteeId == u.id ? 1 : 0;
        const bool open = r && r->isGame && r->contains(inv.inviterId) && r->users.size() < r->maxUsers &&
                          std::none_of(m_grants.cbegin(), m_grants.cend(),
                                       [&](const Grant& g) { return g.roomId == r->id; }) &&
                          accepted < m_settings.maxPendingInvitations;
        if (!open) {
            answerInviter(inv, Commands::ReplyNoMatchRoom);
            refuse(u.id, Commands::InviteReplyError, QStringLiteral("the match room is gone"), idOnly);
            return;
        }
        // Recorded before the inviter is told. The invitee's name is kept in the grant because
        // abandon() may need it after that user has been deleted.
        m_grants.append({r->id, inv.inviterId, inv.inviteeId, u.name, m_clock() + m_settings.acceptedJoinTimeoutMs});
    }
    answerInviter(inv, code);
}

void Zone::inviteeGone(int inviteeId) {
    for (Grant& g : m_grants)
        if (g.inviteeId == inviteeId)
            g.gone = true;
}

// Sends an exit message for someone who never entered, so an inviter still waiting stops doing so.
// Nothing is sent if the room is gone, the inviter has left it or the invitee is inside.
void Zone::abandon(const Grant& g) {
    ServerRoom* r = m_rooms.value(g.roomId);
    if (!r || !r->contains(g.inviterId) || r->contains(g.inviteeId))
        return;
    qCDebug(lcServer) << "[Zone]" << g.inviteeName << "did not come to" << r->name;
    DataObject left;
    left.putInt("rid", r->id);
    left.putInt("uid", g.inviteeId);
    left.putUtf("un", g.inviteeName);
    send(r->users, Commands::UserExit, left);
}

void Zone::tick() {
    const qint64 now = m_clock();
    for (auto it = m_invitations.begin(); it != m_invitations.end();) {
        // A deadline equal to the present time has passed. join() asks for one later than now, so
        // the two agree and no grant is both usable and expired.
        if (it->expiresAtMs <= now) {
            const Invitation inv = *it;
            it = m_invitations.erase(it);
            answerInviter(inv, Commands::ReplyExpired);
        } else {
            ++it;
        }
    }
    for (qsizetype i = 0; i < m_grants.size();) {
        if (m_grants[i].expiresAtMs > now) {
            ++i;
            continue;
        }
        // Taking the grant out moves the next one to index i, so the index advances only past
        // grants that are kept.
        const Grant g = m_grants.takeAt(i);
        abandon(g);
    }
}

void Zone::handlePosition(int userId, const kf::proto::PositionRequest& request) {
    ServerUser* u = m_users.value(userId);
    if (!u)
        return;
    // A negative "rid" can name no room. Membership is checked as in extension(), so a position
    // reaches the extension only from a user inside the room it names.
    ServerRoom* r = request.rid < 0 ? nullptr : m_rooms.value(request.rid);
    if (!r || !r->hasExtension || !r->contains(u->id)) {
        ++m_refused;
        return;
    }
    PlayerState s;
    s.x = request.x;
    s.y = request.y;
    s.xv = request.xv;
    s.yv = request.yv;
    s.tr = request.tr;
    m_extension.handlePosition(*r, *u, s, m_users);
}

void Zone::extension(ServerUser& u, const DataObject& params) {
    const QString command = params.getUtf("x");
    const int rid = params.getInt("rid", -1);
    const DataObject payload = params.getObject("p");
    // A missing or negative "rid" addresses the zone itself. "dbq" is the one command served
    // there, and only while a database handler is set; anything else is counted as refused.
    if (rid < 0) {
        if (command == "dbq" && m_database) {
            // The answer is tied to the id and not to the user object, and the id is looked up
            // again before sending, so an answer for a user who has left is dropped. The zone
            // itself must still exist when the callback runs.
            const int uid = u.id;
            m_database->handle(u, payload, [this, uid](const DataObject& answer) {
                DataObject p;
                p.putUtf("x", "dbr");
                p.putInt("rid", -1);
                p.putObject("p", answer);
                if (m_users.contains(uid))
                    send({uid}, Commands::Extension, p);
            });
        } else {
            ++m_refused;
        }
        return;
    }
    ServerRoom* r = m_rooms.value(rid);
    if (!r || !r->hasExtension || !r->contains(u.id)) {
        ++m_refused;
        return;
    }
    // a relay goes to every other user of the room
    if (command.startsWith(QLatin1String("GU.")) &&
        !fanoutAllowed(u, (Codec::encode(payload).size() + kExitFrameBytes) * (r->users.size() - 1)))
        return;
    m_extension.handle(*r, u, command, payload, m_users);
}
