/*
 * Drives the server's numbered database commands through client sessions, then checks the answers,
 * the log lines and the stored rows. All tests share the fixture `m_fx`, which supplies the
 * backend, the sessions, the tokens and a wall clock that the tests move by hand. A session must
 * first prove a social id with command 0 and a token, and saves (5) and scores (8) for that id are
 * accepted after that. Saves, scores and feedback bring no answer of their own, so a test calls
 * `sync()` before it looks at the database or the log. Refused input is checked from three sides:
 * no answer, a trace in the log and unchanged rows.
 */
#include "CommandSuite.h"

#include "protocol/DataArray.h"
#include "server/auth/AccessTokens.h"
#include "server/db/AccountStore.h"
#include "server/db/Database.h"
#include "server/db/GameStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <thread>

using kf::proto::DataArray;
using kf::proto::DataObject;
using kf::proto::DataValue;
using Matches = QVector<QVector<qint32>>;

namespace {

// Four distinct ids of 15 digits. D never gets a profile in these tests, so it serves as the
// well-formed but unknown id.
const QString A = QStringLiteral("100000000000001");
const QString B = QStringLiteral("100000000000002");
const QString C = QStringLiteral("100000000000003");
const QString D = QStringLiteral("100000000000004");

// Pads the index to two digits so that the id keeps 15 digits: `player(7)` is 100000000000107. The
// 1 in the hundreds place keeps these ids apart from A to D for indexes 0 to 99.
QString player(int i) {
    return QStringLiteral("1000000000001%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Builds the record that a profile check must return. The bank money, coins and AI totals are
// fixed here, so they have to stay equal to what `commands::saveProfile` sends by default;
// changing one side alone breaks `profileRoundTrip`.
DataObject profileRecord(const QString& sid, qint32 updateNum, const QString& name, const QString& spp,
                         const QString& tbo, const QString& ubo) {
    DataObject r;
    r.putInt("update_num", updateNum);
    r.putUtf("social_id", sid);
    r.putUtf("display_name", name);
    r.putInt("bank_money", 7);
    r.putInt("total_coins", 2150);
    r.putInt("total_ai", 12);
    r.putUtf("singleplayerlevels", spp);
    r.putUtf("tanksBought", tbo);
    r.putUtf("upgradesBought", ubo);
    return r;
}

// Names the six ints of a match entry by position, so {0, 3, 2, 1, 7, 4} reads as type 0, 3
// played, 2 won, 1 lost, 7 kills, 4 deaths. The vector must hold at least six values.
DataObject matchRecord(const QVector<qint32>& m) {
    DataObject r;
    const char* keys[] = {"match_type",   "match_played", "matches_won",
                          "matches_lost", "total_kills",  "total_deaths"};
    for (int i = 0; i < 6; ++i)
        r.putInt(QLatin1String(keys[i]), m[i]);
    return r;
}

// "sid|name|score" of each row of an answer's array.
QStringList rowsOf(const DataObject& answer, const QString& array, const QStringList& keys) {
    QStringList out;
    for (const DataObject& r : answer.getObjectArray(array)) {
        QStringList cells;
        // A cell that is not text is read as an int with -1 as the fallback, so a missing column
        // shows up as "-1" in the compared row instead of passing for a real 0.
        for (const QString& k : keys)
            cells << (r.typeOf(k) == kf::proto::DataType::Utf ? r.getUtf(k)
                                                              : QString::number(r.getInt(k, -1)));
        out << cells.join(u'|');
    }
    return out;
}

// One value of the database, read directly.
QVariant scalar(Database& db, const QString& sql, const QVariantList& values = {}) {
    // A failed query and an empty result both give an invalid QVariant, which `toInt()` turns into
    // 0.
    QSqlQuery* q = db.prepared(sql, values);
    if (!db.run(q, "test query") || !q->next())
        return {};
    // The value is copied out first because a finished QSqlQuery no longer has a current row to
    // read from.
    const QVariant v = q->value(0);
    q->finish();
    return v;
}

} // namespace

// Qt Test runs this once before the test functions, and a skip here skips the whole suite. That is
// how a machine without PostgreSQL passes over this backend rather than failing on it.
void CommandSuite::initTestCase() {
    if (m_fx.backend() == Backend::Postgres && !PgCluster::available())
        QSKIP("PostgreSQL is not installed (./kf setup installs the package postgresql)");
    QString error;
    QVERIFY2(m_fx.prepare(&error), qPrintable(error));
}

// Runs before each test function and again before each data row. The tests count on starting
// without stored rows: several compare a plain COUNT(*) with an exact number.
void CommandSuite::init() {
    QString error;
    QVERIFY2(m_fx.start(&error), qPrintable(error));
}

// Qt Test calls this after a failed row too, so a failure does not leave the fixture running into
// the next one.
void CommandSuite::cleanup() {
    m_fx.stop();
}

void CommandSuite::profileRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spp");
    QTest::addColumn<QString>("tbo");
    QTest::addColumn<QString>("ubo");
    QTest::addColumn<Matches>("matches");

    // One all-zero entry for each of the match types 0 to 5, the full range the server accepts.
    Matches six;
    for (int t = 0; t < 6; ++t)
        six.append({t, 0, 0, 0, 0, 0});
    QTest::newRow("new profile") << "Guest"
                                 << "0"
                                 << "0"
                                 << "0" << six;
    // Only types 0 and 5 are sent, and the answer must hold just these two, with no zero entries
    // filled in for the types between them.
    QTest::newRow("played profile") << "Tester"
                                    << "3,2,1,0"
                                    << "0,2"
                                    << "0,11,23" << Matches{{0, 3, 2, 1, 7, 4}, {5, 1, 1, 0, 3, 0}};
    // The match count is the largest signed 32-bit value, so a narrower column or a sum that
    // overflows would show here.
    QTest::newRow("SQL metacharacters stored literally") << "x');DROP--"
                                                         << "3"
                                                         << "0"
                                                         << "0" << Matches{{1, 2147483647, 0, 0, 0, 0}};
    // The name mixes SQL quoting, LIKE wildcards and the placeholder forms `?` and `$1`. The level
    // 4294967295 is the largest piece a comma list may hold; `refusedWhole` sends the next number
    // up.
    QTest::newRow("quotes, backslash, wildcards") << "\"\\'%_;*$1?"
                                                  << "0,4294967295"
                                                  << "0"
                                                  << "0" << Matches{};
    // The name has 12 characters but takes 18 bytes in UTF-8, so it passes only while the length
    // limit counts characters. Thirteen characters are refused in `refusedWhole`.
    QTest::newRow("twelve characters of unicode") << QString::fromUtf8("Żółw ćma ąę!") << "1"
                                                  << "0"
                                                  << "0" << Matches{};
}

// Saves with command 5 and reads back with command 0 on the same session. Commands are handled in
// order, so the check already sees the save and no `sync()` is needed between them.
void CommandSuite::profileRoundTrip() {
    QFETCH(QString, name);
    QFETCH(QString, spp);
    QFETCH(QString, tbo);
    QFETCH(QString, ubo);
    QFETCH(Matches, matches);
    auto s = m_fx.boundSession(A);
    QVERIFY(s->ready());
    DataObject save = commands::saveProfile(A, 41, name, matches);
    save.putUtf("spp", spp);
    save.putUtf("tbo", tbo);
    save.putUtf("ubo", ubo);
    s->send(save);
    s->send(commands::checkProfile(A, m_fx.token(A)));
    const auto a = s->answer(2);
    QVERIFY(a);
    QCOMPARE(a->getObjectArray("profile"), QVector<DataObject>{profileRecord(A, 41, name, spp, tbo, ubo)});
    QVector<DataObject> expectedMatches;
    for (const QVector<qint32>& m : matches)
        expectedMatches << matchRecord(m);
    QCOMPARE(a->getObjectArray("matchdata"), expectedMatches);
    // The answer to one's own check carries only achievements 2 to 6, here with the values 12 to
    // 16. Command 4 returns 0 to 9 instead, as `friendAchievements` shows.
    DataObject ach;
    for (int i = 2; i <= 6; ++i)
        ach.putInt(QStringLiteral("achievement_id_%1").arg(i), 10 + i);
    QCOMPARE(a->getObjectArray("achData"), QVector<DataObject>{ach});
    // the other tables are still there
    QCOMPARE(scalar(m_fx.services->database(), "SELECT COUNT(*) FROM profiles").toInt(), 1);
}

// A valid token for an id without a profile still gets an answer: the three arrays are present but
// empty.
void CommandSuite::unknownSocialIdAnswersEmpty() {
    auto s = m_fx.session();
    s->send(commands::checkProfile(A, m_fx.token(A)));
    const auto a = s->answer(2);
    QVERIFY(a);
    QCOMPARE(a->keys(), (QStringList{"achData", "id", "matchdata", "profile"}));
    for (const char* array : {"profile", "matchdata", "achData"}) {
        // `ok` separates an array that is there and empty from one that is missing or of another
        // type.
        bool ok = false;
        QVERIFY(a->getObjectArray(QLatin1String(array), &ok).isEmpty());
        QVERIFY(ok);
    }
    // the check created nothing
    QCOMPARE(scalar(m_fx.services->database(), "SELECT COUNT(*) FROM profiles").toInt(), 0);
}

// A save replaces the stored profile when its update number is equal or higher, and is dropped
// when it is lower. The coins mark which save won.
void CommandSuite::updateNumberRuleOnTheServer() {
    auto s = m_fx.boundSession(A);
    // Reads the store directly, past the command layer. A missing or unreadable profile gives -1
    // for both values, which matches none of the expected pairs.
    auto stored = [&] {
        std::optional<GameStore::Profile> p;
        m_fx.services->store().loadProfile(A, &p);
        return p ? std::pair{p->updateNum, p->coins} : std::pair{qint64(-1), qint64(-1)};
    };
    DataObject save = commands::saveProfile(A, 10);
    s->send(save);
    QVERIFY(s->sync());
    QCOMPARE(stored(), (std::pair{qint64(10), qint64(2150)}));
    // An older save with other coins: the stored 10 and 2150 must both survive, so neither the
    // number nor the data of the late save gets through.
    save.putInt("unm", 9);
    save.putInt("tc", 5);
    s->send(save);
    QVERIFY(s->sync());
    QCOMPARE(stored(), (std::pair{qint64(10), qint64(2150)}));
    QVERIFY(m_fx.logged("kept the stored profile"));
    // The coins are still the 5 of the dropped save. Only the number changes from 9 to 10, so the
    // number alone decides that this save is taken.
    save.putInt("unm", 10);
    s->send(save);
    QVERIFY(s->sync());
    QCOMPARE(stored(), (std::pair{qint64(10), qint64(5)}));
    save.putInt("unm", 11);
    save.putInt("tc", 6);
    s->send(save);
    QVERIFY(s->sync());
    QCOMPARE(stored(), (std::pair{qint64(11), qint64(6)}));
}

// Checks the order of the top ten for wins (table 10) and kills (table 9), including ties, names
// and the cut after ten rows. The expected lists follow from the two arrays below plus the late
// posts, so a change to one number means working out both lists again.
void CommandSuite::leaderboardRanking() {
    // wins and kills of players 0 to 11, posted in that order, one second apart
    const int wins[] = {5, 9, 9, 1, 7, 9, 3, 8, 2, 6, 4, 0};
    const int kills[] = {40, 10, 30, 0, 35, 30, 20, 5, 50, 15, 45, 25};
    auto s = m_fx.session();
    // Moves the one session to another id. A score is accepted only for the id the session is
    // bound to, so this has to come before the posts of each player.
    auto bind = [&](const QString& id) {
        s->send(commands::checkProfile(id, m_fx.token(id)));
        return s->answer(2).has_value();
    };
    for (int i = 0; i < 12; ++i) {
        QVERIFY(bind(player(i)));
        s->send(commands::saveProfile(player(i), 1, QStringLiteral("P%1").arg(i)));
        s->send(commands::score(10, wins[i], player(i)));
        s->send(commands::score(9, kills[i], player(i)));
        // The server must have stamped the scores before the clock moves on; without this wait a
        // score could get the next player's time and the tie order would be left to chance.
        QVERIFY(s->sync());
        m_fx.wallMs += 1000;
    }
    // player 1 posts the same total again (it keeps its time); player 3 reaches 9 last
    QVERIFY(bind(player(1)));
    // Players 1, 2 and 5 reached 9 wins at seconds 1, 2 and 5. If this repeat at second 12 renewed
    // the time, player 1 would fall behind 2 and 5.
    s->send(commands::score(10, 9, player(1)));
    QVERIFY(bind(player(3)));
    // Raises player 3 from 1 win to 9 at second 12, which puts it last among the four players with
    // 9 wins.
    s->send(commands::score(10, 9, player(3)));
    QVERIFY(s->sync());
    // an account without a profile shows the account's name, an id without either shows none
    m_fx.services->accounts().addAccount({player(12), "AccountOnly", "x"}, {}, m_fx.wallMs);
    QVERIFY(bind(player(12)));
    s->send(commands::score(10, 100, player(12)));
    QVERIFY(bind(player(13)));
    s->send(commands::score(9, 100, player(13)));

    s->send(commands::leaderboard("mw"));
    const auto mw = s->answer(1);
    QVERIFY(mw);
    QStringList expected;
    expected << player(12) + "|AccountOnly|100";
    // Ties at 9 are ordered by who got there first: 1, 2, 5, 3. With the account-only player on
    // top this makes ten rows, and players 6, 8 and 11 with 3, 2 and 0 wins drop out.
    for (int i : {1, 2, 5, 3, 7, 4, 9, 0, 10})
        expected << QStringLiteral("%1|P%2|%3").arg(player(i)).arg(i).arg(i == 3 ? 9 : wins[i]);
    QCOMPARE(rowsOf(*mw, "lb", {"social_id", "display_name", "total_matches_won"}), expected);

    s->send(commands::leaderboard("k"));
    const auto k = s->answer(1);
    QVERIFY(k);
    expected = QStringList{player(13) + "||100"};
    // Players 2 and 5 tie at 30 kills and the earlier one leads. Players 1, 7 and 3 with 10, 5 and
    // 0 kills fall outside the ten rows.
    for (int i : {8, 10, 0, 4, 2, 5, 11, 6, 9})
        expected << QStringLiteral("%1|P%2|%3").arg(player(i)).arg(i).arg(kills[i]);
    QCOMPARE(rowsOf(*k, "lb", {"social_id", "display_name", "total_kills"}), expected);
    // A row carries only the total it is ordered by.
    QVERIFY(!k->getObjectArray("lb").first().contains("total_matches_won"));
}

void CommandSuite::playerActivity_data() {
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QStringList>("fids");
    QTest::addColumn<QStringList>("rows");

    // Expected rows as id, name, wins and kills. Cara has a profile but no scores, so both of her
    // totals must read 0 rather than drop the row.
    const QString a = A + "|Alice|4|11", b = B + "|Bob|2|0", c = C + "|Cara|0|0";
    // B, C, D and seven ids without profiles make exactly ten friends, the most the command takes;
    // eleven are refused in `refusedWhole`.
    QStringList ten{B, C, D};
    for (int i = 0; i < 7; ++i)
        ten << player(i);
    QTest::newRow("own row and a friend's") << A << QStringList{B} << QStringList{a, b};
    QTest::newRow("a friend without scores reads 0") << A << QStringList{C} << QStringList{a, c};
    QTest::newRow("ids without a profile are left out") << D << QStringList{B} << QStringList{b};
    QTest::newRow("no social login") << QString() << QStringList{} << QStringList{};
    QTest::newRow("ten friends") << A << ten << QStringList{a, b, c};
    QTest::newRow("own id among the friends once") << A << QStringList{A, B} << QStringList{a, b};
}

void CommandSuite::playerActivity() {
    QFETCH(QString, pid);
    QFETCH(QStringList, fids);
    QFETCH(QStringList, rows);
    auto s = m_fx.session();
    // A negative win count means that no scores are posted at all, which differs from Bob's posted
    // 0 kills: one leaves no row in the table, the other a row with value 0.
    for (const auto& [id, name, won, kills] :
         {std::tuple{A, "Alice", 4, 11}, std::tuple{B, "Bob", 2, 0}, std::tuple{C, "Cara", -1, -1}}) {
        s->send(commands::checkProfile(id, m_fx.token(id)));
        QVERIFY(s->answer(2));
        s->send(commands::saveProfile(id, 1, QLatin1String(name)));
        if (won >= 0) {
            s->send(commands::score(10, won, id));
            s->send(commands::score(9, kills, id));
        }
    }
    // After the loop the session is bound to C, while `pid` is A, D or empty. The rows must
    // therefore follow the ids in the command and not the bound one.
    s->send(commands::friendsCommand(3, pid, fids));
    const auto a = s->answer(3);
    QVERIFY(a);
    QCOMPARE(rowsOf(*a, "pa", {"social_id", "display_name", "total_matches_won", "total_kills"}), rows);
}

void CommandSuite::friendAchievements() {
    auto s = m_fx.session();
    // The bases 100 and 200 keep the two sets of values apart, so the answer shows whose
    // achievements were picked.
    for (const auto& [id, name, base] : {std::tuple{A, "Alice", 100}, std::tuple{B, "Bob", 200}}) {
        s->send(commands::checkProfile(id, m_fx.token(id)));
        QVERIFY(s->answer(2));
        DataObject save = commands::saveProfile(id, 1, QLatin1String(name));
        for (int i = 0; i <= 9; ++i)
            save.putInt(QStringLiteral("ach_id_%1").arg(i), base + i);
        s->send(save);
    }
    // the first friend that has a profile
    s->send(commands::friendsCommand(4, A, {D, B, A}));
    auto a = s->answer(4);
    QVERIFY(a);
    DataObject values;
    for (int i = 0; i <= 9; ++i)
        values.putInt(QStringLiteral("achievement_id_%1").arg(i), 200 + i);
    DataObject name;
    name.putUtf("display_name", "Bob");
    QCOMPARE(a->getObjectArray("pach"), QVector<DataObject>{values});
    QCOMPARE(a->getObjectArray("pachName"), QVector<DataObject>{name});
    // no friend known: both arrays empty
    for (const QStringList& fids : {QStringList{D}, QStringList{}}) {
        s->send(commands::friendsCommand(4, A, fids));
        a = s->answer(4);
        QVERIFY(a);
        // The presence test is needed beside the empty one, since an empty result alone does not
        // tell whether the answer carried the array.
        QVERIFY(a->contains("pach") && a->getObjectArray("pach").isEmpty());
        QVERIFY(a->contains("pachName") && a->getObjectArray("pachName").isEmpty());
    }
}

void CommandSuite::feedbackStoredLiterally() {
    // The text would end an SQL string and run a statement if it were pasted into the query. It
    // also has a newline, a tab, a backslash and a percent sign that must come back unchanged.
    const QString text =
        QStringLiteral("It's great'); DROP TABLE feedback;--\n\tsecond line \"quoted\" \\ %");
    auto bound = m_fx.boundSession(A);
    bound->send(commands::feedback(A, text));
    QVERIFY(bound->sync());
    auto guest = m_fx.session();
    guest->send(commands::feedback(QStringLiteral("Guest name"), QStringLiteral("plain")));
    QVERIFY(guest->sync());
    Database& db = m_fx.services->database();
    QSqlQuery* q =
        db.prepared("SELECT sender, social_id, user_name, text, created_at FROM feedback ORDER BY id", {});
    QVERIFY(db.run(q, "reading feedback"));
    QVERIFY(q->next());
    // `sender` is the text the client sent, whereas `social_id` comes from the session's proven
    // id. They agree here because the bound session sent its own id; the guest row below has a
    // sender but a null id.
    QCOMPARE(q->value(0).toString(), A);
    QCOMPARE(q->value(1).toString(), A);
    QCOMPARE(q->value(2).toString(), bound->name());
    QCOMPARE(q->value(3).toString(), text);
    // Exact equality works because the clock stands still unless a test moves it.
    QCOMPARE(q->value(4).toLongLong(), m_fx.wallMs);
    QVERIFY(q->next());
    QCOMPARE(q->value(0).toString(), QStringLiteral("Guest name"));
    QVERIFY(q->value(1).isNull()); // no social id proven
    QCOMPARE(q->value(3).toString(), QStringLiteral("plain"));
    QVERIFY(!q->next());
    q->finish();
}

// Checks the length limits of 1 to 2000 characters and the pause of 60000 ms between two feedbacks
// of one session, at the exact edges.
void CommandSuite::feedbackLimits() {
    auto s = m_fx.session();
    auto count = [&] { return scalar(m_fx.services->database(), "SELECT COUNT(*) FROM feedback").toInt(); };
    s->send(commands::feedback("Guest", QString(2000, u'x')));
    QVERIFY(s->sync());
    QCOMPARE(count(), 1);
    // One millisecond short of a full minute, so the second feedback must still be refused.
    m_fx.wallMs += 59999;
    s->send(commands::feedback("Guest", "again"));
    QVERIFY(s->sync());
    QCOMPARE(count(), 1);
    QVERIFY(m_fx.logged("one feedback a minute"));
    // Now exactly 60000 ms have passed, which is enough. The texts of 2001 and 0 characters that
    // follow are therefore turned down for their length and not for the pause.
    m_fx.wallMs += 1;
    s->send(commands::feedback("Guest", QString(2001, u'x')));
    s->send(commands::feedback("Guest", ""));
    QVERIFY(s->sync());
    QCOMPARE(count(), 1);
    // Accepted at the same clock time as the two refused texts, which shows that a refused
    // feedback does not start a new minute.
    s->send(commands::feedback("Guest", "a minute later"));
    QVERIFY(s->sync());
    QCOMPARE(count(), 2);
    // another session has its own minute
    auto other = m_fx.session();
    other->send(commands::feedback("Other", "mine"));
    QVERIFY(other->sync());
    QCOMPARE(count(), 3);
}

void CommandSuite::tokenGuards_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    // Three commands with six kinds of token give 18 rows, and only the "good" ones are accepted.
    for (int code : {0, 5, 8}) {
        for (const char* kind : {"good", "missing", "forged", "expired", "tampered", "other id"})
            QTest::addRow("command %d, %s token", code, kind)
                << code << QString::fromLatin1(kind) << (QLatin1String(kind) == QLatin1String("good"));
    }
}

// For command 0 the token itself is on trial. For 5 and 8 the bind is tried first and then a write
// for A, which may succeed only if the session was bound to A. The "missing" kind matches no
// branch and leaves the token empty.
void CommandSuite::tokenGuards() {
    QFETCH(int, code);
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    auto s = m_fx.session();
    QString token;
    QString boundTo = A; // whose token command 0 carries
    if (kind == "good") {
        token = m_fx.token(A);
    } else if (kind == "forged") {
        token = AccessTokens("another secret, not the server's, of 32+ chars", "kestrel-field", 3600)
                    .issue(A, m_fx.wallMs);
    } else if (kind == "expired") {
        // Issued 3601 seconds ago with a lifetime of 3600, so it ran out one second ago.
        token = m_fx.token(A, m_fx.wallMs - 3601 * 1000, 3600);
    } else if (kind == "tampered") {
        // B's signed token with a payload that claims A
        QStringList parts = m_fx.token(B).split(u'.');
        QJsonObject claims = QJsonDocument::fromJson(
                                 QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
                                 .object();
        claims["sub"] = A;
        // The payload goes back as base64url without padding, the form a signed token uses, while
        // B's signature stays in place. The token is still well formed, so only the signature
        // check can tell that the claim was changed.
        parts[1] = QString::fromLatin1(
            QJsonDocument(claims)
                .toJson(QJsonDocument::Compact)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        token = parts.join(u'.');
    } else if (kind == "other id") {
        token = m_fx.token(B);
        boundTo = B;
    }
    // command 0 names A; for "other id" on commands 5 and 8 the session is bound to B first
    const QString checkedId = code != 0 && kind == "other id" ? B : A;
    s->send(commands::checkProfile(checkedId, token));
    QVERIFY(s->sync()); // answers come in order: an answer 2 would be here by now
    if (code == 0) {
        QCOMPARE(s->hasAnswer(2), accepted);
    } else {
        s->send(code == 5 ? commands::saveProfile(A, 1) : commands::score(4, 77, A));
        QVERIFY(s->sync());
        // Looks at the store because neither write is answered. Command 5 must have left a
        // profile, or command 8 a row in table 4, exactly when the token was good.
        std::optional<GameStore::Profile> p;
        QVector<GameStore::ScoreRow> rows;
        m_fx.services->store().loadProfile(A, &p);
        m_fx.services->store().topTen(4, &rows);
        QCOMPARE(code == 5 ? p.has_value() : !rows.isEmpty(), accepted);
    }
    QCOMPARE(m_fx.logged(QStringLiteral("refused command %1").arg(code)), !accepted);
    // The third part of the token is its signature, and it must not show up in the log. The empty
    // check is needed because a line contains the empty string by definition, which would fail the
    // "missing" rows.
    for (const QString& line : m_fx.logLines())
        QVERIFY2(token.isEmpty() || !line.contains(token.section(u'.', 2)), "a token was logged");
}

void CommandSuite::refusedWhole_data() {
    QTest::addColumn<DataObject>("command");
    QTest::addColumn<QString>("trace");

    // Starts from a valid save with update number 2, newer than the stored 1, and changes one
    // field. The number would let it through, so the changed field is the reason for the refusal.
    auto save = [](auto change) {
        DataObject c = commands::saveProfile(A, 2);
        change(c);
        return c;
    };
    // Packs match entries in the form of the `md` field, as an array of int arrays, without
    // checking them, so that malformed ones can be sent too.
    auto md = [](const Matches& m) {
        DataArray a;
        for (const QVector<qint32>& v : m)
            a.add(DataValue::fromIntArray(v));
        return a;
    };
    const QString refused5 = "refused command 5";
    QTest::newRow("display name of 13 characters")
        << save([](DataObject& c) { c.putUtf("dn", "ThirteenChars"); }) << refused5;
    QTest::newRow("empty display name") << save([](DataObject& c) { c.putUtf("dn", ""); }) << refused5;
    QTest::newRow("control character in a name")
        << save([](DataObject& c) { c.putUtf("dn", QString("Bad") + QChar(1)); }) << refused5;
    QTest::newRow("coins below 0") << save([](DataObject& c) { c.putInt("tc", -1); }) << refused5;
    // The value 5 would be fine; the type is what is refused. The next row does the same with a
    // double.
    QTest::newRow("coins as a long") << save([](DataObject& c) { c.putLong("tc", 5); }) << refused5;
    QTest::newRow("coins as a double") << save([](DataObject& c) { c.putDouble("tc", 5); }) << refused5;
    QTest::newRow("a space in a comma list")
        << save([](DataObject& c) { c.putUtf("spp", "1, 2"); }) << refused5;
    QTest::newRow("an empty piece") << save([](DataObject& c) { c.putUtf("spp", "1,,2"); }) << refused5;
    QTest::newRow("a piece below 0") << save([](DataObject& c) { c.putUtf("tbo", "-1"); }) << refused5;
    // 4294967296 is 2 to the power of 32, one more than the largest accepted piece.
    QTest::newRow("a piece beyond 32 bits")
        << save([](DataObject& c) { c.putUtf("ubo", "4294967296"); }) << refused5;
    // 256 times "0," is 512 characters and the last "0" makes 513. All the pieces are valid, so
    // only the total length is at fault.
    QTest::newRow("a comma list of 513 characters")
        << save([](DataObject& c) { c.putUtf("spp", QString("0,").repeated(256) + "0"); }) << refused5;
    QTest::newRow("an SQL text for a list")
        << save([](DataObject& c) { c.putUtf("tbo", "0); DELETE FROM profiles;--"); }) << refused5;
    QTest::newRow("a match entry of five ints") << save([&](DataObject& c) {
        c.putArray("md", md({{0, 1, 1, 0, 0}}));
    }) << refused5;
    QTest::newRow("an unknown match type") << save([&](DataObject& c) {
        c.putArray("md", md({{6, 1, 1, 0, 0, 0}}));
    }) << refused5;
    // Both entries are valid alone, but a type may occur only once in a save.
    QTest::newRow("a repeated match type") << save([&](DataObject& c) {
        c.putArray("md", md({{0, 1, 1, 0, 0, 0}, {0, 2, 2, 0, 0, 0}}));
    }) << refused5;
    QTest::newRow("a match count below 0") << save([&](DataObject& c) {
        c.putArray("md", md({{0, -1, 0, 0, 0, 0}}));
    }) << refused5;
    QTest::newRow("match data not an array")
        << save([](DataObject& c) { c.putUtf("md", "0,1,1,0,0,0"); }) << refused5;
    QTest::newRow("no update number") << save([](DataObject& c) { c.remove("unm"); }) << refused5;
    QTest::newRow("no value of achievement 7")
        << save([](DataObject& c) { c.remove("ach_id_7"); }) << refused5;
    QTest::newRow("a guest id") << save([](DataObject& c) { c.putUtf("sid", "IS_A_GUEST"); }) << refused5;
    QTest::newRow("table 13") << commands::score(13, 5, A) << "refused command 8";
    QTest::newRow("a score below 0") << commands::score(4, -5, A) << "refused command 8";
    DataObject textScore = commands::score(4, 5, A);
    textScore.putUtf("score", "5");
    QTest::newRow("a score as a text") << textScore << "refused command 8";
    QTest::newRow("an unknown order") << commands::leaderboard("x") << "refused command 1";
    QTest::newRow("an order of SQL") << commands::leaderboard("mw' OR 1=1") << "refused command 1";
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << player(i);
    QTest::newRow("eleven friend ids") << commands::friendsCommand(3, A, eleven) << "refused command 3";
    QTest::newRow("a friend id that is no social id")
        << commands::friendsCommand(3, A, {"12345"}) << "refused command 3";
    DataObject noFids = commands::friendsCommand(4, A, {});
    noFids.remove("fids");
    QTest::newRow("no friend ids") << noFids << "refused command 4";
    QTest::newRow("a profile check with a long name")
        << commands::checkProfile(A, "x", "ThirteenChars") << "refused command 0";
    // From here on the trace says "ignored" and not "refused": these codes belong to no handled
    // command, and a missing code is logged as "?".
    QTest::newRow("code 2") << commands::friendsCommand(2, A, {}) << "ignored command 2";
    QTest::newRow("code 6") << commands::friendsCommand(6, A, {}) << "ignored command 6";
    QTest::newRow("code 99") << commands::friendsCommand(99, A, {}) << "ignored command 99";
    DataObject noCode = commands::leaderboard("mw");
    noCode.remove("sql_cmd");
    QTest::newRow("no code") << noCode << "ignored command ?";
}

// Stores a valid profile first, then sends the bad command and checks that nothing of it was kept.
// One bad field must reject the whole save, since a partial one would mix old and new data.
void CommandSuite::refusedWhole() {
    QFETCH(DataObject, command);
    QFETCH(QString, trace);
    auto s = m_fx.boundSession(A);
    s->send(commands::saveProfile(A, 1));
    QVERIFY(s->sync());
    const int answers = s->answersSeen();
    s->send(command);
    QVERIFY(s->sync());
    QCOMPARE(s->answersSeen(), answers + 1); // only the sync's own answer
    QVERIFY2(m_fx.logged(trace), qPrintable(m_fx.logLines().join('\n')));
    std::optional<GameStore::Profile> p;
    QVERIFY(m_fx.services->store().loadProfile(A, &p));
    QVERIFY(p);
    // Still update 1 with its two match entries; a save that got through would have left 2 here.
    QCOMPARE(p->updateNum, 1);
    QCOMPARE(p->matches.size(), 2);
    Database& db = m_fx.services->database();
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM scores").toInt(), 0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM profiles").toInt(), 1);
}

// A second client watches what others are shown about Alice. The login type and social id must
// come from the bound token, whatever she writes into her own user object.
void CommandSuite::userObjectShowsTheBoundId() {
    auto observer = m_fx.session();
    auto alice = m_fx.session();
    QVERIFY(observer->ready() && alice->ready());
    const int aliceId = alice->client().mySelf().id;
    auto setUo = [&](const QString& lp, const QString& ufi) {
        // The count is taken before sending, so the wait ends on a new update and not on one that
        // had already arrived.
        const int seen = observer->userVarUpdates();
        DataObject uo;
        uo.putUtf("udn", "Alice");
        uo.putByte("utt", 1);
        uo.putUtf("lp", lp);
        uo.putUtf("ufi", ufi);
        DataObject vars;
        vars.putObject("uo", uo);
        alice->client().setUserVariables(vars);
        return QTest::qWaitFor([&] { return observer->userVarUpdates() > seen; }, 5000);
    };
    // a claimed social login without a token shows as a guest
    QVERIFY(setUo("LPFb", "999999999999999"));
    DataObject uo = observer->userObject(aliceId);
    QCOMPARE(uo.getUtf("udn"), QStringLiteral("Alice"));
    QCOMPARE(uo.getUtf("lp"), QStringLiteral("LPG"));
    QVERIFY(!uo.contains("ufi"));
    // the token's id, announced when command 0 binds it
    const int seen = observer->userVarUpdates();
    alice->send(commands::checkProfile(A, m_fx.token(A)));
    QVERIFY(alice->answer(2));
    QVERIFY(QTest::qWaitFor([&] { return observer->userVarUpdates() > seen; }, 5000));
    uo = observer->userObject(aliceId);
    QCOMPARE(uo.getUtf("ufi"), A);
    QCOMPARE(uo.getUtf("lp"), QStringLiteral("LPFb"));
    // later writes cannot change who it is
    QVERIFY(setUo("LPG", "999999999999999"));
    uo = observer->userObject(aliceId);
    QCOMPARE(uo.getUtf("ufi"), A);
    QCOMPARE(uo.getUtf("lp"), QStringLiteral("LPFb"));
    // The rest of the object remains the client's to set: `utt` keeps the value she wrote.
    QCOMPARE(uo.getByte("utt"), quint8(1));
}

void CommandSuite::concurrentWritersLoseNothing() {
    // Two writers on their own connections, as two servers on one database: distinct rows and
    // the same rows, at once.
    constexpr int rounds = 150;
    // The writers count failures instead of asserting, because a QVERIFY returns from the
    // enclosing function and the result has to reach the main thread. Being atomic, the counter
    // can be raised by both threads.
    std::atomic<int> failures{0};
    const QString url = m_fx.databaseUrl();
    const QString dataDir = m_fx.settings.dataDir;
    auto writer = [&](int t) {
        // Opened inside the thread because a Qt SQL connection may be used only by the thread that
        // created it. The number in the name keeps the two connections apart.
        Database db(QStringLiteral("writer-%1").arg(t));
        QString error;
        const auto target = Database::parseUrl(url, dataDir, &error);
        if (!target || !db.open(*target, &error)) {
            ++failures;
            return;
        }
        GameStore store(db);
        for (int i = 0; i < rounds; ++i) {
            // The writer's number follows the leading 2, so the ids of the two never meet: writer
            // 1 in round 7 uses 2100000000000007.
            const QString own = QStringLiteral("2%1%2").arg(t).arg(i, 14, 10, QLatin1Char('0'));
            if (!store.saveScore(10, own, i, 1000 + i) || !store.saveScore(9, A, t * 1000 + i, 1000 + i))
                ++failures;
            GameStore::Profile p;
            p.socialId = A;
            p.userName = QStringLiteral("writer");
            p.displayName = QStringLiteral("W%1").arg(t);
            p.levels = p.tanks = p.upgrades = QStringLiteral("0");
            p.updateNum = i;
            // The kills hold the writer's number, as does the display name, so a profile of one
            // writer with the match data of the other can be recognised at the end.
            p.matches = {{0, i, i, 0, t, 0}};
            // Only `Failed` counts as an error. A save that is dropped because the other writer is
            // already ahead is a normal outcome.
            if (store.saveProfile(p, 1000 + i) == GameStore::SaveOutcome::Failed)
                ++failures;
        }
    };
    std::thread first(writer, 1), second(writer, 2);
    first.join();
    second.join();
    QCOMPARE(failures.load(), 0);
    Database& db = m_fx.services->database();
    // 150 rounds by two writers give 300 separate rows in table 10, while the shared id leaves a
    // single row in table 9.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM scores WHERE table_id = 10").toInt(), 2 * rounds);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM scores WHERE table_id = 9").toInt(), 1);
    // Both writers end with number 149 and a lower number never replaces a higher one, so 149 must
    // remain whichever finishes last.
    QCOMPARE(scalar(db, "SELECT update_num FROM profiles WHERE social_id = ?", {A}).toInt(), rounds - 1);
    // the profile and its match record come from the same save
    const int writerOfProfile = scalar(db, "SELECT display_name FROM profiles").toString().mid(1).toInt();
    QCOMPARE(scalar(db, "SELECT total_kills FROM match_data WHERE social_id = ?", {A}).toInt(),
             writerOfProfile);
}
