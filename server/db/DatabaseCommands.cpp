/*
 * Carries out the database commands of a connected user. handle chooses a routine by number; the
 * routine reads its fields through Fields, checks them once, and only then goes to the store. The
 * profile check ties a social id to the session, and profile saves and scores depend on that, so
 * it has to come first. Refusals and failed reads send nothing back to the client; refusals are
 * logged and counted.
 */
#include "server/db/DatabaseCommands.h"

#include "protocol/DataArray.h"
#include "server/ServerLog.h"
#include "server/ServerUser.h"
#include "server/Zone.h"
#include "server/auth/AccessTokens.h"
#include "server/auth/SocialId.h"
#include "server/db/GameStore.h"

#include <limits>
#include <set>

using kf::proto::DataArray;
using kf::proto::DataObject;
using kf::proto::DataType;

namespace {

// Reads the fields of one command, each checked; the first fault is kept and the command is then
// refused whole.
class Fields {
public:
    explicit Fields(const DataObject& o) : m_o(o) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Later faults are dropped, so a handler can read all its fields in a row and test ok() once.
    // Until then the values may be empty, 0 or unchecked and must not be used.
    void fail(const QString& why) {
        if (m_error.isEmpty())
            m_error = why;
    }

    // A text of min to max UTF-16 units without control characters (line breaks and tabs allowed
    // when `multiline`).
    QString text(const char* key, int min, int max, bool multiline = false) {
        // Tells a missing field or another type apart from an empty text, which is allowed when
        // min is 0. In the returns below, fail runs first and the value after the comma is
        // returned.
        bool isText = false;
        const QString v = m_o.getUtf(QLatin1String(key), {}, &isText);
        if (!isText)
            return fail(QStringLiteral("%1 missing or not a text").arg(QLatin1String(key))), QString();
        // A character outside the basic plane, such as most emoji, counts as two units, so a limit
        // of 12 holds six of them.
        if (v.size() < min || v.size() > max)
            return fail(QStringLiteral("%1 has %2 characters").arg(QLatin1String(key)).arg(v.size())),
                   QString();
        for (QChar c : v)
            if (c.category() == QChar::Other_Control &&
                !(multiline && (c == u'\n' || c == u'\r' || c == u'\t')))
                return fail(QStringLiteral("%1 holds a control character").arg(QLatin1String(key))),
                       QString();
        return v;
    }
    // A whole number from 0 to 2^31 - 1 (a byte or an int on the wire).
    qint32 count(const char* key) {
        bool isInt = false;
        const qint32 v = m_o.getInt(QLatin1String(key), 0, &isInt);
        if (!isInt)
            return fail(QStringLiteral("%1 missing or not an int").arg(QLatin1String(key))), 0;
        // The upper bound needs no test, as it is the limit of qint32.
        if (v < 0)
            return fail(QStringLiteral("%1 is below 0").arg(QLatin1String(key))), 0;
        return v;
    }
    // The length is checked before the form. After any earlier fault ok() is false and the form is
    // not tested, as the command is refused already.
    QString socialId(const char* key) {
        const QString v = text(key, 15, 17);
        if (ok() && !SocialId::isValid(v))
            fail(QStringLiteral("%1 is not a social id").arg(QLatin1String(key)));
        return v;
    }
    // Whole numbers (0 to 2^32 - 1) joined by "," without spaces.
    QString commaList(const char* key) {
        // "0,12,4294967295" passes. "1,,2" fails on its empty piece, "4294967296" on its value,
        // and an empty list on the minimum length of 1.
        const QString v = text(key, 1, DatabaseCommands::MAX_COMMA_LIST);
        if (!ok())
            return v;
        for (const QString& piece : v.split(u',')) {
            // 4294967295 has ten digits, so the limit keeps toULongLong from overflowing; leading
            // zeros count towards it. The comparison with '0' and '9' admits ASCII digits only,
            // while QChar::isDigit would take those of other scripts.
            bool digits = !piece.isEmpty() && piece.size() <= 10;
            for (QChar c : piece)
                digits = digits && c >= u'0' && c <= u'9';
            if (!digits || piece.toULongLong() > std::numeric_limits<quint32>::max())
                return fail(QStringLiteral("%1 is not a list of whole numbers").arg(QLatin1String(key))), v;
        }
        return v;
    }
    // Friend ids: a utf array of at most ten social ids.
    QStringList friendIds(const char* key) {
        // An empty array is accepted, and repeated ids are kept.
        bool isArray = false;
        const QStringList ids = m_o.getUtfArray(QLatin1String(key), &isArray);
        if (!isArray)
            return fail(QStringLiteral("%1 missing or not a text array").arg(QLatin1String(key))),
                   QStringList();
        if (ids.size() > DatabaseCommands::MAX_FRIEND_IDS)
            return fail(QStringLiteral("%1 names %2 ids").arg(QLatin1String(key)).arg(ids.size())),
                   QStringList();
        for (const QString& id : ids)
            if (!SocialId::isValid(id))
                return fail(QStringLiteral("%1 holds a bad id").arg(QLatin1String(key))), QStringList();
        return ids;
    }
    // Lets a handler treat a field as optional: absent is no fault, but present and wrong still
    // is.
    bool has(const char* key) const { return m_o.contains(QLatin1String(key)); }

private:
    // Only a reference, so the command must outlive this reader; the handlers keep theirs on the
    // stack for one call.
    const DataObject& m_o;
    QString m_error;
};

DataObject answer(int id) {
    DataObject a;
    a.putInt("id", id);
    return a;
}

// Fits a 64-bit number into the int of the answers: 3000000000 becomes 2147483647, where a plain
// cast would wrap to -1294967296, and -5 becomes 0.
qint32 toInt(qint64 v) {
    return qint32(std::clamp<qint64>(v, 0, std::numeric_limits<qint32>::max()));
}

// A player row of answers 1 and 3.
DataObject playerRow(const QString& socialId, const QString& displayName,
                     std::initializer_list<std::pair<const char*, qint64>> numbers) {
    DataObject r;
    r.putUtf("social_id", socialId);
    r.putUtf("display_name", displayName);
    for (const auto& [key, value] : numbers)
        r.putInt(QLatin1String(key), toInt(value));
    return r;
}

} // namespace

// Store, tokens and zone are kept by reference and must outlive this object. clockMs must be
// callable; it gives the time for token checks, stored rows and the feedback interval.
DatabaseCommands::DatabaseCommands(GameStore& store, const AccessTokens& tokens, Zone& zone,
                                   std::function<qint64()> clockMs)
    : m_store(store), m_tokens(tokens), m_zone(zone), m_clock(std::move(clockMs)) {}

// Returns nothing, so handlers can leave with "return refuse(...)", which also keeps the count at
// one for each refused command.
void DatabaseCommands::refuse(const ServerUser& user, int code, const QString& reason) {
    ++m_refused;
    qCInfo(lcServer).noquote() << "[DatabaseCommands] refused command" << code << "from" << user.name << ":"
                               << reason;
}

// Called after the field checks, so sid already has a valid form. A session without a bound id is
// refused first, with its own reason.
bool DatabaseCommands::actsForBoundId(const ServerUser& user, int code, const QString& sid) {
    if (user.socialId.isEmpty()) {
        refuse(user, code,
               QStringLiteral("no social id bound to the session (command 0 with a good token first)"));
        return false;
    }
    if (sid != user.socialId) {
        refuse(user, code, QStringLiteral("sid is not the session's social id"));
        return false;
    }
    return true;
}

void DatabaseCommands::handle(ServerUser& user, const DataObject& command, const Reply& reply) {
    bool isInt = false;
    const int code = command.getInt(QStringLiteral("sql_cmd"), -1, &isInt);
    // A sql_cmd that is missing or not an int becomes -1 and lands in default, where it is logged
    // as "?"; an unknown number is logged as sent.
    switch (isInt ? code : -1) {
    case CHECK_PROFILE:
        return checkProfile(user, command, reply);
    case LEADERBOARD:
        return leaderboard(user, command, reply);
    // Both commands carry the same fields, so they share a routine that gets the code to tell them
    // apart.
    case PLAYER_ACTIVITY:
    case FRIEND_ACHIEVEMENTS:
        return friendsData(user, code, command, reply);
    // This command and the two below do not get `reply`: the client is not told whether its data
    // was stored.
    case SAVE_PROFILE:
        return saveProfile(user, command);
    case FEEDBACK:
        return feedback(user, command);
    case SCORE:
        return score(user, command);
    default:
        ++m_refused;
        qCInfo(lcServer).noquote() << "[DatabaseCommands] ignored command"
                                   << (isInt ? QString::number(code) : QStringLiteral("?")) << "from"
                                   << user.name;
    }
}

// The order is fields, token, comparison of the ids, binding, loading. Each step relies on the one
// before it, and nothing is bound until the token has proved the id.
void DatabaseCommands::checkProfile(ServerUser& user, const DataObject& c, const Reply& reply) {
    Fields f(c);
    const QString sid = f.socialId("sid");
    // Read only for the check: a bad value refuses the command, a good one is not used further.
    // The same holds for "dn" and "md".
    f.text("un", 1, 64);
    f.text("dn", 1, MAX_DISPLAY_NAME);
    f.count("md");
    // A missing token is no field fault; it reaches verify as an empty text, and the result
    // decides.
    const QString token = f.has("tok") ? f.text("tok", 0, 4096) : QString();
    if (!f.ok())
        return refuse(user, CHECK_PROFILE, f.error());
    const AccessTokens::Check check = m_tokens.verify(token, m_clock());
    if (!check.ok)
        return refuse(user, CHECK_PROFILE, QStringLiteral("access token refused: ") + check.reason);
    // The sid is only the client's claim, the token is the proof. Without this test a good token
    // for one id could bind the session to another.
    if (check.socialId != sid)
        return refuse(user, CHECK_PROFILE, QStringLiteral("sid is not the token's social id"));
    // Comes before loading, so the session stays bound even when the load fails or the player has
    // no profile yet.
    m_zone.bindSocialId(user, sid);

    // Two cases differ here: false ends the command without an answer, while true with p still
    // empty gives an answer whose three arrays are empty.
    std::optional<GameStore::Profile> p;
    if (!m_store.loadProfile(sid, &p))
        return;
    DataObject a = answer(2);
    QVector<DataObject> profile, matches, ach;
    if (p) {
        DataObject r;
        r.putInt("update_num", toInt(p->updateNum));
        r.putUtf("social_id", p->socialId);
        r.putUtf("display_name", p->displayName);
        r.putInt("bank_money", toInt(p->bankMoney));
        r.putInt("total_coins", toInt(p->coins));
        r.putInt("total_ai", toInt(p->chips));
        r.putUtf("singleplayerlevels", p->levels);
        r.putUtf("tanksBought", p->tanks);
        r.putUtf("upgradesBought", p->upgrades);
        profile << r;
        for (const GameStore::MatchRecord& m : p->matches) {
            DataObject md;
            md.putInt("match_type", m.matchType);
            md.putInt("match_played", m.played);
            md.putInt("matches_won", m.won);
            md.putInt("matches_lost", m.lost);
            md.putInt("total_kills", m.kills);
            md.putInt("total_deaths", m.deaths);
            matches << md;
        }
        DataObject achievements;
        // Only 2 to 6 are sent, under their own index, so the first key is achievement_id_2.
        // Saving takes all ten, 0 to 9.
        for (int i = 2; i <= 6; ++i)
            achievements.putInt(QStringLiteral("achievement_id_%1").arg(i),
                                toInt(p->achievements[size_t(i)]));
        ach << achievements;
    }
    a.putObjectArray("profile", profile);
    a.putObjectArray("matchdata", matches);
    a.putObjectArray("achData", ach);
    reply(a);
}

// Needs no bound id, so a session can ask before its profile check.
void DatabaseCommands::leaderboard(ServerUser& user, const DataObject& c, const Reply& reply) {
    Fields f(c);
    const QString order = f.text("elo", 1, 2);
    if (!f.ok())
        return refuse(user, LEADERBOARD, f.error());
    const bool byWins = order == QLatin1String("mw");
    // The length check lets other short texts through, such as "ab"; they stop here.
    if (!byWins && order != QLatin1String("k"))
        return refuse(user, LEADERBOARD, QStringLiteral("elo is neither \"mw\" nor \"k\""));
    QVector<GameStore::ScoreRow> rows;
    if (!m_store.topTen(byWins ? GameStore::TOTAL_WONS_TABLE : GameStore::TOTAL_KILLS_TABLE, &rows))
        return;
    QVector<DataObject> lb;
    // The name of the number follows the order asked for: total_matches_won for "mw", total_kills
    // for "k".
    for (const GameStore::ScoreRow& row : rows)
        lb << playerRow(row.socialId, row.displayName,
                        {{byWins ? "total_matches_won" : "total_kills", row.score}});
    DataObject a = answer(1);
    a.putObjectArray("lb", lb);
    reply(a);
}

// Needs no bound id. "pid" may be left out, but is checked when sent, also for the achievements
// command, which does not use it.
void DatabaseCommands::friendsData(ServerUser& user, int code, const DataObject& c, const Reply& reply) {
    Fields f(c);
    const QString pid = f.has("pid") ? f.socialId("pid") : QString();
    const QStringList fids = f.friendIds("fids");
    if (!f.ok())
        return refuse(user, code, f.error());
    if (code == PLAYER_ACTIVITY) {
        // The player comes first, then the friends without repeats: pid A with friends B, A, B
        // gives A, B. That makes at most 11 ids.
        QStringList ids;
        if (!pid.isEmpty())
            ids << pid;
        for (const QString& id : fids)
            if (!ids.contains(id))
                ids << id;
        QVector<GameStore::ActivityRow> rows;
        if (!m_store.activity(ids, &rows))
            return;
        QVector<DataObject> pa;
        for (const GameStore::ActivityRow& row : rows)
            pa << playerRow(row.socialId, row.displayName,
                            {{"total_matches_won", row.matchesWon}, {"total_kills", row.kills}});
        DataObject a = answer(3);
        a.putObjectArray("pa", pa);
        reply(a);
        return;
    }
    // Holds one friend or none, so both arrays of the answer have the same length, 1 or 0.
    std::optional<GameStore::FriendAchievements> friendData;
    if (!m_store.friendAchievements(fids, &friendData))
        return;
    QVector<DataObject> pach, names;
    if (friendData) {
        DataObject values, name;
        for (int i = 0; i < 10; ++i)
            values.putInt(QStringLiteral("achievement_id_%1").arg(i),
                          toInt(friendData->achievements[size_t(i)]));
        name.putUtf("display_name", friendData->displayName);
        pach << values;
        names << name;
    }
    DataObject a = answer(4);
    a.putObjectArray("pach", pach);
    a.putObjectArray("pachName", names);
    reply(a);
}

// Fills p while the fields are still being checked, so p may be half valid until ok() is tested.
// The store sees it only after that test and the comparison with the bound id.
void DatabaseCommands::saveProfile(ServerUser& user, const DataObject& c) {
    Fields f(c);
    GameStore::Profile p;
    p.socialId = f.socialId("sid");
    f.text("un", 1, 64);
    p.userName = user.name; // the server knows whose session it is
    p.displayName = f.text("dn", 1, MAX_DISPLAY_NAME);
    p.bankMoney = f.count("bm");
    p.coins = f.count("tc");
    p.chips = f.count("tai");
    p.played = f.count("tmp");
    p.won = f.count("tmw");
    p.lost = f.count("tml");
    p.kills = f.count("tk");
    p.deaths = f.count("td");
    p.levels = f.commaList("spp");
    p.tanks = f.commaList("tbo");
    p.upgrades = f.commaList("ubo");
    p.updateNum = f.count("unm");
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during count. The keys run from ach_id_0 to ach_id_9.
    for (int i = 0; i < 10; ++i)
        p.achievements[size_t(i)] = f.count(QStringLiteral("ach_id_%1").arg(i).toLatin1().constData());
    // Fields has no reader for this array, so its faults are handed to fail here and meet the same
    // single check below.
    bool isArray = false;
    const DataArray md = c.getArray(QStringLiteral("md"), &isArray);
    if (!isArray)
        f.fail(QStringLiteral("md missing or not an array"));
    std::set<int> types;
    // Stops at the first fault. An empty array is accepted, and since each type may occur once, no
    // more than six entries pass.
    for (int i = 0; isArray && f.ok() && i < md.size(); ++i) {
        bool isInts = false;
        const QVector<qint32> v = md.at(i).toIntArray(&isInts);
        // The size has to be tested first, as the branches below index into v.
        if (!isInts || v.size() != 6) {
            f.fail(QStringLiteral("md entry %1 is not six ints").arg(i));
        } else if (v[0] < 0 || v[0] >= MATCH_TYPE_COUNT || !types.insert(v[0]).second) {
            // The insert in the condition both records the type and finds repeats: with types 0,
            // 3, 0 the third entry is refused.
            f.fail(QStringLiteral("md entry %1 has an unknown or repeated match type").arg(i));
        } else if (std::any_of(v.begin(), v.end(), [](qint32 n) { return n < 0; })) {
            f.fail(QStringLiteral("md entry %1 has a number below 0").arg(i));
        } else {
            p.matches.append({v[0], v[1], v[2], v[3], v[4], v[5]});
        }
    }
    if (!f.ok())
        return refuse(user, SAVE_PROFILE, f.error());
    // Comes after the field check, so a malformed command is refused for its form, whoever sent
    // it.
    if (!actsForBoundId(user, SAVE_PROFILE, p.socialId))
        return;
    // A stale save is not a refusal: it is logged but not counted.
    if (m_store.saveProfile(p, m_clock()) == GameStore::SaveOutcome::Stale)
        qCInfo(lcServer).noquote() << "[DatabaseCommands] kept the stored profile of" << p.socialId
                                   << ": it has a higher update number than the save from" << user.name;
}

// Here "sid" is any text of 1 to 32 units, neither checked as a social id nor compared with the
// bound one. The session's own id, which may be empty, and the user name are passed on beside it.
void DatabaseCommands::feedback(ServerUser& user, const DataObject& c) {
    Fields f(c);
    const QString sender = f.text("sid", 1, 32);
    const QString text = f.text("feed", 1, MAX_FEEDBACK, true);
    if (!f.ok())
        return refuse(user, FEEDBACK, f.error());
    const qint64 now = m_clock();
    // A negative time means that no feedback was stored yet. With the last one at 100000, 159999
    // is refused and 160000 accepted.
    if (user.lastFeedbackMs >= 0 && now - user.lastFeedbackMs < FEEDBACK_INTERVAL_MS)
        return refuse(user, FEEDBACK, QStringLiteral("one feedback a minute"));
    // The time moves on only after a successful store, so a user whose feedback was not stored can
    // try again at once.
    if (m_store.addFeedback(sender, user.socialId, user.name, text, now))
        user.lastFeedbackMs = now;
}

void DatabaseCommands::score(ServerUser& user, const DataObject& c) {
    Fields f(c);
    const qint32 table = f.count("tableid");
    const qint32 value = f.count("score");
    const QString sid = f.socialId("sid");
    // count has already refused numbers below 0, so only the upper end is left: 12 passes, 13 does
    // not.
    if (f.ok() && table >= TABLE_COUNT)
        f.fail(QStringLiteral("tableid %1 is not 0 to 12").arg(table));
    if (!f.ok())
        return refuse(user, SCORE, f.error());
    // Keeps a session from writing scores under another player's id.
    if (!actsForBoundId(user, SCORE, sid))
        return;
    m_store.saveScore(table, sid, value, m_clock());
}
