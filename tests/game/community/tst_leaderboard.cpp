// The leaderboard: opened from the options fan, the top ten of the real server's database by wins
// and by kills through the picker, answers read only while it is shown, and the ways it closes.

#include "CommunityFixture.h"

#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "engine/ui/PickerList.h"
#include "engine/ui/ScrollList.h"
#include "game/core/ServiceHooks.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/lb/LeaderBoard.h"
#include "game/ui/lb/LeaderBoardRows.h"
#include "game/ui/lb/PlayerBox.h"
#include "protocol/DataObject.h"

using kf::proto::DataObject;

// Plays the leaderboard through taps on a running game. The first test fills a server's database,
// connects to it and waits up to five seconds for each answer. The others replace the connection
// hooks, and where they need rows they dispatch a hand-made response into Root::sfx(), so no
// server takes part. The texts drawn in the rows are compared as "rank name score" strings. The
// fixture is started before each test and stopped after it, and a board pointer is good until the
// closing board has been flushed away.
class TestLeaderBoard : public QObject {
    Q_OBJECT
    CommunityFixture f;

    // Returns null when the pop-up is not up or is of another type, so callers check the result
    // before using the board.
    LeaderBoard* open() {
        GameOptions* o = f.options();
        // The option button toggles the fan: tapping it while the fan is open would close it and
        // take the leaderboard button away.
        if (!o->isFanOpen()) {
            f.tap(o->optionButton());
            f.advance(0.65);
        }
        f.tap(o->leaderboardButton());
        f.advance(0.7);
        return qobject_cast<LeaderBoard*>(PopUpManager::popUp(PopUps::LEADERBOARD));
    }
    // Reads the drawn text fields instead of the answer's data, so a row that was parsed correctly
    // but filled wrongly still fails the comparison.
    static QStringList shown(const LeaderBoard* board) {
        QStringList out;
        for (const PlayerBox* row : board->rows())
            out << row->rankField()->text() + u' ' + row->nameField()->text() + u' ' +
                       row->scoreField()->text();
        return out;
    }
    // The two tables rank the players in opposite order. Player 3 gets 97 wins and 30 kills,
    // player 12 gets 88 wins and 120 kills. Twelve players for ten places means that each table
    // leaves two out: 11 and 12 by wins, 1 and 2 by kills.
    void seed() {
        GameStore& store = f.services->store();
        const qint64 now = 1'800'000'000'000;
        // Twelve players: wins fall with the number, kills rise with it.
        for (int i = 1; i <= 12; ++i) {
            GameStore::Profile p;
            p.socialId = QString::number(5000 + i);
            p.userName = QStringLiteral("u%1").arg(i);
            p.displayName = QStringLiteral("Player %1").arg(i);
            // A failing QVERIFY marks the test as failed but returns from this helper alone; the
            // calling test runs on.
            QVERIFY(store.saveProfile(p, now) == GameStore::SaveOutcome::Saved);
            QVERIFY(store.saveScore(GameStore::TOTAL_WONS_TABLE, p.socialId, 100 - i, now));
            QVERIFY(store.saveScore(GameStore::TOTAL_KILLS_TABLE, p.socialId, 10 * i, now));
        }
    }
    // A recorded answer of the server, delivered as the client delivers its responses.
    void answer(const QVector<DataObject>& rows, int id = 1) {
        // The tests compare rows straight after this call, so they count on the listeners having
        // run before dispatchEvent returns.
        kf::NetEvent e(kf::NetEvent::EXTENSION_RESPONSE);
        e.command = QStringLiteral("dbr");
        e.params.putInt(QStringLiteral("id"), id);
        e.params.putObjectArray(QStringLiteral("lb"), rows);
        Root::sfx()->dispatchEvent(e);
    }
    // The score's key is the caller's choice, because wins and kills travel under different keys.
    static DataObject row(const QString& id, const QString& name, const QString& key, int score) {
        DataObject r;
        r.putUtf(QStringLiteral("social_id"), id);
        r.putUtf(QStringLiteral("display_name"), name);
        r.putInt(key, score);
        return r;
    }

private slots:
    void initTestCase() { QVERIFY(f.initOnce()); }
    void init() { f.start(); }
    void cleanup() {
        // The hook is global to the program, so a replacement set by one test would otherwise
        // still be in force in the next.
        ServiceHooks::isUdpReady = {};
        f.stopServer();
        f.stop();
    }

    void theTopTenOfTheServerByWinsAndByKills() {
        QVERIFY(f.startServerWithDatabase());
        // The scores are stored before the board opens, so its first answer can already hold all
        // ten rows.
        seed();
        QVERIFY(f.g.connect());
        QVERIFY(f.g.client()->isUdpReady());
        // This is player 3, third by wins, whose row is therefore at index 2.
        GameData::playerProfile->setSocialID(QStringLiteral("5003"));
        LeaderBoard* board = open();
        QVERIFY(board);
        QCOMPARE(board->selectedIndex(), 0);
        QCOMPARE(board->picker()->button()->text(), QStringLiteral("Matches Won"));
        // The answer comes over a real connection, so the wait keeps the event loop running. The
        // list is tested for null first, as a board need not have one.
        QVERIFY(QTest::qWaitFor([&] { return board->list() && board->list()->numItems() == 10; }, 5000));
        QStringList byWins;
        // The first arg() fills both %1 markers: i = 3 gives "3 Player 3 97".
        for (int i = 1; i <= 10; ++i)
            byWins << QStringLiteral("%1 Player %1 %2").arg(i).arg(100 - i);
        QCOMPARE(shown(board), byWins);
        // The player's own row stands out.
        QVERIFY(board->rows()[2]->isOwnRow());
        QVERIFY(!board->rows()[1]->isOwnRow());
        f.save(QStringLiteral("leaderboard_wins"));

        // Kills, chosen in the picker.
        f.tap(board->picker()->button());
        QVERIFY(board->picker()->isOpen());
        f.save(QStringLiteral("leaderboard_picker"));
        // Entry 1 is Kills, entry 0 Matches Won.
        kf::DisplayObject* kills = board->picker()->list()->makeRenderer(1);
        f.tap(kills);
        QVERIFY(!board->picker()->isOpen());
        QCOMPARE(board->selectedIndex(), 1);
        QCOMPARE(board->picker()->button()->text(), QStringLiteral("Kills"));
        // Both tables give ten rows, so the row count cannot tell the new answer from the old one.
        // The first row can: player 12 with 10 * 12 = 120 kills.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !shown(board).isEmpty() && shown(board).first() == QLatin1String("1 Player 12 120");
            },
            5000));
        QStringList byKills;
        // Rank is 13 - i: player 12 gives "1 Player 12 120" and player 3 gives "10 Player 3 30".
        for (int i = 12; i >= 3; --i)
            byKills << QStringLiteral("%1 Player %2 %3").arg(13 - i).arg(i).arg(10 * i);
        QCOMPARE(shown(board), byKills);
        f.save(QStringLiteral("leaderboard_kills"));
        const QStringList reports = f.g.analyticsReports();
        QVERIFY(reports.contains(QStringLiteral("page viewLbSection")));
        // No tap chose Matches Won, so its single report comes from opening the board with that
        // entry selected.
        QCOMPARE(reports.count(QStringLiteral("catLbFilterBtn eventBtnTap MATCHES_WON_BTN")), 1);
        QCOMPARE(reports.count(QStringLiteral("catLbFilterBtn eventBtnTap TOTAL_KILLS_BTN")), 1);
        // The entry already chosen asks for nothing.
        f.tap(board->picker()->button());
        f.tap(board->picker()->list()->makeRenderer(1));
        // The reports are fetched again because the list above is a copy taken before these two
        // taps.
        QCOMPARE(f.g.analyticsReports().count(QStringLiteral("catLbFilterBtn eventBtnTap TOTAL_KILLS_BTN")),
                 1);
    }

    void answersWhileShown() {
        ServiceHooks::isUdpReady = [] { return true; };
        // Both hooks are needed for a board with a list: with the UDP one alone the board opens
        // without it, as theWaysItCloses checks.
        Root::clientConnected = [] { return true; };
        LeaderBoard* board = open();
        QVERIFY(board);
        QVERIFY(board->list());
        QCOMPARE(board->list()->numItems(), 0);
        const QString won = LeaderBoardRows::MATCHES_WON_KEY;
        answer({row("1", "Ace", won, 9), row("2", "Bo", won, 8), row("3", "Cy", won, 7),
                row("4", "Di", won, 6)});
        QCOMPARE(shown(board), (QStringList{"1 Ace 9", "2 Bo 8", "3 Cy 7", "4 Di 6"}));
        QCOMPARE(board->rows()[0]->medal()->texture().name, QStringLiteral("Leaderboard/GoldMedal"));
        QCOMPARE(board->rows()[3]->medal()->texture().name, QStringLiteral("Leaderboard/TopTenCommenMedal"));
        // Another answer replaces the rows; other responses are ignored.
        answer({row("9", "Zed", won, 1)});
        QCOMPARE(shown(board), QStringList{"1 Zed 1"});
        // The same kind of response under id 3 is not the leaderboard's, so the row of Zed stays.
        answer({row("8", "Yan", won, 5)}, 3);
        QCOMPARE(shown(board), QStringList{"1 Zed 1"});
        // Switched to Kills, a late matches-won answer shows its own scores.
        board->select(1);
        answer({row("1", "Ace", won, 9)});
        QCOMPARE(shown(board), QStringList{"1 Ace 9"});
        Root::clientConnected = {};
        // The close button hides it; answers go unread from then on.
        f.tap(board->closeButton());
        QVERIFY(board->isHiding());
        answer({row("7", "Late", won, 3)});
        // The hiding board still exists here, which is why its rows can be compared; after the
        // flush below the pointer must not be used.
        QCOMPARE(shown(board), QStringList{"1 Ace 9"});
        f.advance(0.6);
        f.flush();
        QVERIFY(!PopUpManager::popUp(PopUps::LEADERBOARD));
    }

    void theWaysItCloses() {
        ServiceHooks::isUdpReady = [] { return true; };
        // A touch that ends on the backdrop.
        LeaderBoard* board = open();
        f.tapAt({20, 20});
        QVERIFY(board->isHiding());
        f.advance(0.6);
        f.flush();
        QVERIFY(!PopUpManager::popUp(PopUps::LEADERBOARD));
        // Not connected: no list of rows.
        board = open();
        QVERIFY(!board->list());
        // The option button closing the fan destroys an open board.
        f.tap(f.options()->optionButton());
        QVERIFY(!PopUpManager::popUp(PopUps::LEADERBOARD));
    }
};

QTEST_MAIN(TestLeaderBoard)
#include "tst_leaderboard.moc"
