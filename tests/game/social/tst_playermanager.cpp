// The backend player statistics as a table: what a booked match of each kind posts to the
// backend's named leaderboards (and, with the server out of reach, the commands 8 left unsent);
// the backend login's trace lines.

#include "tests/engine/assets/MessageCapture.h"

#include "engine/services/RecordingBackendService.h"
#include "game/data/Constants.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/managers/PlayerManager.h"

#include <QFile>
#include <QtTest>

using Score = kf::RecordingBackendService::Score;
// Lets QList<Score> be the type of a test data column. The macro has to stand outside any
// namespace and ahead of the first use.
Q_DECLARE_METATYPE(QList<Score>)

namespace {

// Reads the match data from the source tree by its full path, so the test does not depend on the
// folder it is started from.
QDomDocument shippedMatchData() {
    QFile f(QStringLiteral(KF_SOURCE_DIR "/assets/data/MatchData.xml"));
    f.open(QIODevice::ReadOnly);
    QDomDocument doc;
    doc.setContent(&f);
    return doc;
}

// Books won and lost matches one by one. All the kills and deaths go into the first win and the
// other matches add none, so the sums equal the arguments. With no win at all they would not be
// booked.
void book(UserProfile& p, quint32 type, quint32 won, quint32 lost, quint32 kills, quint32 deaths) {
    for (quint32 i = 0; i < won; ++i)
        p.setMatchData(type, true, i == 0 ? kills : 0, i == 0 ? deaths : 0);
    for (quint32 i = 0; i < lost; ++i)
        p.setMatchData(type, false);
}

} // namespace

class TstPlayerManager : public QObject {
    Q_OBJECT
    std::shared_ptr<kf::RecordingBackendService> m_backend;
    // Shares m_backend with the test, which reads from it what this manager has posted.
    std::unique_ptr<PlayerManager> m_players;
    std::unique_ptr<MessageCapture> m_capture;

private slots:
    // Done once, before init books the first match.
    void initTestCase() { DataFiles::readMatchData(shippedMatchData()); }
    void init() {
        // Made anew for each row and dropped in cleanup, so that a row counts only its own trace
        // lines.
        m_capture = std::make_unique<MessageCapture>();
        m_backend = std::make_shared<kf::RecordingBackendService>();
        m_players = std::make_unique<PlayerManager>(m_backend);
        GameData::playerProfile = std::make_unique<UserProfile>();
        UserProfile& p = *GameData::playerProfile;
        p.setDisplayName(QStringLiteral("Alice"));
        p.setCoins(3100);
        book(p, Constants::MATCH_COINS, 2, 1, 5, 3);
        book(p, Constants::MATCH_TROPHY, 4, 0, 1, 2);
        book(p, Constants::MATCH_ONE_ON_ONE, 7, 2, 9, 4);
        book(p, Constants::MATCH_INFILTRATE, 3, 0, 30, 1); // not a multiplayer type: in no total
        // Logged in unless a row says otherwise; the guest row turns this off again before
        // posting.
        GameData::fbIsLoggedIn = true;
        GameData::fbID = QStringLiteral("100000000000001");
    }
    void cleanup() {
        m_capture.reset();
        // GameData is global, so the login flag and the profile are put back for the next test.
        GameData::fbIsLoggedIn = false;
        GameData::playerProfile.reset();
    }

    void theScoresOfABookedMatch_data() {
        QTest::addColumn<int>("matchType");
        QTest::addColumn<bool>("social");
        QTest::addColumn<QList<Score>>("scores");
        // The sums over the three multiplayer types booked in init: 2 + 4 + 7 = 13 wins, 5 + 1 + 9
        // = 15 kills, 3 + 2 + 4 = 9 deaths. Lost matches appear in no score.
        const QList<Score> totals = {{"totalcoins", 3100, "Alice"},
                                     {"multiplayermatcheswon", 13, "Alice"},
                                     {"multiplayermatcheskills", 15, "Alice"},
                                     {"multiplayermatchesdeaths", 9, "Alice"}};
        QTest::newRow("coin collection") << 0 << true
                                         << (QList<Score>{{"coinsmatcheswon", 2, "Alice"},
                                                          {"coinsmatcheskills", 5, "Alice"},
                                                          {"coinsmatchesdeaths", 3, "Alice"}} +
                                             totals);
        QTest::newRow("capture the trophy") << 1 << true
                                            << (QList<Score>{{"trophymatcheswon", 4, "Alice"},
                                                             {"trophymatcheskills", 1, "Alice"},
                                                             {"trophymatchesdeaths", 2, "Alice"}} +
                                                totals);
        QTest::newRow("one on one: the seventh win") << 5 << true
                                                     << (QList<Score>{{"oneononematcheswon", 7, "Alice"},
                                                                      {"oneononekills", 9, "Alice"},
                                                                      {"oneononedeaths", 4, "Alice"}} +
                                                         totals);
        QTest::newRow("practice") << 2 << true << QList<Score>();
        QTest::newRow("defend your base") << 3 << true << QList<Score>();
        // Posts nothing, although init has booked three wins of this type.
        QTest::newRow("infiltration") << 4 << true << QList<Score>();
        // The same type as the one on one row, so the missing login alone makes the list empty.
        QTest::newRow("a guest's match") << 5 << false << QList<Score>();
    }
    void theScoresOfABookedMatch() {
        QFETCH(int, matchType);
        QFETCH(bool, social);
        QFETCH(QList<Score>, scores);
        GameData::CURRENT_MATCH_TYPE = matchType;
        GameData::fbIsLoggedIn = social;
        m_players->postScore();
        // Comparing whole lists checks the order of the posts too: the type's three scores first,
        // then the totals.
        QCOMPARE(m_backend->scores, scores);
        // Seven posts (three of the type, the coins, three totals), and a command 8 for each,
        // skipped while the server is out of reach.
        QCOMPARE(m_capture->lines(QStringLiteral("[DBManager] Leaderboard not connected")).size(),
                 int(scores.size()));
    }

    // The name is the display name at the time of posting.
    void aNewDisplayNamePostsUnderItself() {
        GameData::CURRENT_MATCH_TYPE = Constants::MATCH_COINS;
        m_players->postScore();
        GameData::playerProfile->setDisplayName(QStringLiteral("Ace"));
        m_players->postScore();
        // Two rounds of seven posts: 0 to 6 belong to the first name, 7 to 13 to the second.
        QCOMPARE(m_backend->scores.size(), 14);
        QCOMPARE(m_backend->scores[6].playerName, QStringLiteral("Alice"));
        QCOMPARE(m_backend->scores[7].playerName, QStringLiteral("Ace"));
    }

    void theLoginProvesTheKeyWithTheToken_data() {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("line");
        QTest::newRow("taken") << true << "[PlayerManager] Login Successful";
        QTest::newRow("refused") << false << "[PlayerManager] Login failed";
    }
    void theLoginProvesTheKeyWithTheToken() {
        QFETCH(bool, succeeds);
        QFETCH(QString, line);
        // Chosen before the login, because the answer comes within the call and its trace line is
        // read without waiting.
        m_backend->loginSucceeds = succeeds;
        GameData::socialAccessToken = QStringLiteral("the token");
        m_players->login(GameData::fbID);
        QCOMPARE(m_backend->logins.size(), 1);
        QCOMPARE(m_backend->logins[0].key, GameData::fbID);
        QCOMPARE(m_backend->logins[0].accessToken, QStringLiteral("the token"));
        QCOMPARE(m_capture->lines(QStringLiteral("[PlayerManager]")), QStringList{line});
        // posts made afterwards are attempted either way
        GameData::CURRENT_MATCH_TYPE = Constants::MATCH_ONE_ON_ONE;
        m_players->postScore();
        // All seven scores arrive in both rows, so a refused login does not hold them back.
        QCOMPARE(m_backend->scores.size(), 7);
        // cleanup does not touch the token, so the test clears it itself.
        GameData::socialAccessToken.clear();
    }

    void withoutABackendNothingBreaks() {
        // Built without a backend: posting does nothing, and a login counts as failed.
        PlayerManager none;
        GameData::CURRENT_MATCH_TYPE = Constants::MATCH_COINS;
        none.postScore();
        none.login(GameData::fbID);
        // The list holds the login's line alone, so postScore has traced nothing under this tag.
        QCOMPARE(m_capture->lines(QStringLiteral("[PlayerManager]")),
                 QStringList{"[PlayerManager] Login failed"});
    }
};

// Nothing is drawn here, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TstPlayerManager)
#include "tst_playermanager.moc"
