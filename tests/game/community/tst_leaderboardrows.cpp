// The leaderboard's rows: how an answer is read (the key each row carries, the order, the ranks,
// what other players send made safe) and how a row is drawn (its background, medal, rank, picture,
// name and score).

#include "CommunityFixture.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/ui/ImageLoader.h"
#include "game/ui/lb/LeaderBoardRows.h"
#include "game/ui/lb/PlayerBox.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "protocol/DataObject.h"

#include <QPainter>

using kf::proto::DataObject;

namespace {
// Checks the two steps between a server answer and a drawn row, without opening a board.
// theAnswerRule passes answers built by the helpers here to LeaderBoardRows::read and compares the
// rows that come back. The other tests fill a PlayerBox directly through setData and look at its
// parts. The player's social id and the picture address are global, so the tests that depend on
// them set them before filling a box.
DataObject row(const QString& id, const QString& name, const QString& key, qint64 score) {
    DataObject r;
    r.putUtf(QStringLiteral("social_id"), id);
    r.putUtf(QStringLiteral("display_name"), name);
    // An empty key builds a row that carries no score at all. Scores go in as long here, while the
    // board's own test sends them as int, so the reader has to take both.
    if (!key.isEmpty())
        r.putLong(key, score);
    return r;
}
// Wraps rows in the same envelope the board's test sends: id 1 and the rows under "lb".
DataObject answer(const QVector<DataObject>& rows) {
    DataObject a;
    a.putInt(QStringLiteral("id"), 1);
    a.putObjectArray(QStringLiteral("lb"), rows);
    return a;
}
const QString kWon = LeaderBoardRows::MATCHES_WON_KEY;
const QString kKills = LeaderBoardRows::KILLS_KEY;
} // namespace

class TestLeaderBoardRows : public QObject {
    Q_OBJECT
    CommunityFixture f;
    // Lives as long as the test object and removes its folder when destroyed, so the picture
    // written once serves every test.
    QTemporaryDir m_pictures;

private slots:
    void initTestCase() {
        QVERIFY(f.initOnce());
        QImage face(60, 60, QImage::Format_RGB32);
        face.fill(QColor(0x98A552));
        // The file is named after a social id, so that the "{id}.png" address used later leads to
        // it.
        QVERIFY(face.save(m_pictures.filePath(QStringLiteral("1001.png"))));
    }
    void init() { f.start(); }
    void cleanup() {
        // The address is global; left set, it would point the boxes of later tests at this folder.
        GameOverLinks::profilePictureAddress.clear();
        f.stop();
    }

    void theAnswerRule_data() {
        // True stands for the Kills table being chosen in the picker, false for Matches Won.
        QTest::addColumn<bool>("byKills");
        QTest::addColumn<QVector<DataObject>>("rows");
        QTest::addColumn<QStringList>("shown"); // "rank name score"
        // The second score is higher than the first and still stays second: rows are not sorted
        // again, and the rank is the place in the answer.
        QTest::newRow("matches won, in the server's order")
            << false
            << QVector<DataObject>{row("11", "Ace", kWon, 40), row("12", "Bo", kWon, 52),
                                   row("13", "Cy", kWon, 3)}
            << QStringList{"1 Ace 40", "2 Bo 52", "3 Cy 3"};
        QTest::newRow("kills") << true
                               << QVector<DataObject>{row("11", "Ace", kKills, 9), row("12", "Bo", kKills, 7)}
                               << QStringList{"1 Ace 9", "2 Bo 7"};
        // An answer that comes after the picker has changed: the key each row carries, never blanks.
        QTest::newRow("a late matches-won answer under Kills")
            << true << QVector<DataObject>{row("11", "Ace", kWon, 40), row("12", "Bo", kWon, 30)}
            << QStringList{"1 Ace 40", "2 Bo 30"};
        QTest::newRow("a late kills answer under Matches Won")
            << false << QVector<DataObject>{row("11", "Ace", kKills, 9)} << QStringList{"1 Ace 9"};
        {
            // Under Kills this row must show 9 and not 40, so the other table's key counts only
            // when the chosen one is missing.
            DataObject both = row("11", "Ace", kWon, 40);
            both.putLong(kKills, 9);
            QTest::newRow("both keys: the chosen table's")
                << true << QVector<DataObject>{both} << QStringList{"1 Ace 9"};
        }
        // Bo has no score and Cy a negative one, so both drop out. Di was fourth in the answer and
        // keeps rank 4 instead of moving up to 2.
        QTest::newRow("rows without a usable score are left out, ranks kept")
            << false
            << QVector<DataObject>{row("11", "Ace", kWon, 40), row("12", "Bo", QString(), 0),
                                   row("13", "Cy", kWon, -5), row("14", "Di", kWon, 20)}
            << QStringList{"1 Ace 40", "4 Di 20"};
        // The tag is kept as ordinary characters and counts towards the length: "<b>" is 3 and
        // "Commander" 9, which makes 12, so the cut falls just before the line break.
        QTest::newRow("names as plain one-line text of 12 characters")
            << false << QVector<DataObject>{row("11", "<b>Commander\nRex the Great</b>", kWon, 1)}
            << QStringList{"1 <b>Commander 1"};
        QTest::newRow("an empty answer") << false << QVector<DataObject>{} << QStringList{};
        QVector<DataObject> many;
        QStringList all;
        // Reading sets no limit of ten; i = 12 must still come out as "12 P12 88".
        for (int i = 1; i <= 12; ++i) {
            many << row(QString::number(100 + i), QStringLiteral("P%1").arg(i), kWon, 100 - i);
            all << QStringLiteral("%1 P%1 %2").arg(i).arg(100 - i);
        }
        QTest::newRow("more than ten: every one") << false << many << all;
    }
    void theAnswerRule() {
        QFETCH(bool, byKills);
        QFETCH(QVector<DataObject>, rows);
        QFETCH(QStringList, shown);
        QStringList got;
        // Name and score are compared as read returns them, before any row is drawn.
        for (const LeaderBoardRows::Row& r : LeaderBoardRows::read(answer(rows), byKills))
            got << QStringLiteral("%1 %2 %3").arg(r.rank).arg(r.displayName).arg(r.score);
        QCOMPARE(got, shown);
    }

    // The first three ranks have a medal each, 4 to 10 share one, and from 11 there is none,
    // written as an empty name.
    void theRows_data() {
        QTest::addColumn<quint32>("rank");
        QTest::addColumn<QString>("medal");
        QTest::newRow("1") << 1u << "Leaderboard/GoldMedal";
        QTest::newRow("2") << 2u << "Leaderboard/SilverMedal";
        QTest::newRow("3") << 3u << "Leaderboard/CopperMedal";
        QTest::newRow("4") << 4u << "Leaderboard/TopTenCommenMedal";
        QTest::newRow("10") << 10u << "Leaderboard/TopTenCommenMedal";
        QTest::newRow("11") << 11u << "";
    }
    void theRows() {
        QFETCH(quint32, rank);
        QFETCH(QString, medal);
        QCOMPARE(PlayerBox::medalFor(rank), medal);
        PlayerBox box;
        // The arguments are social id, name, rank, picture id and score. The picture id is left
        // empty, so no picture may start loading, which the last check confirms.
        box.setData(QStringLiteral("42"), QStringLiteral("Ace"), rank, {}, 17);
        // Without a medal the image is hidden, not missing: medal() is still used for rank 11.
        QCOMPARE(box.medal()->visible(), !medal.isEmpty());
        if (!medal.isEmpty())
            QCOMPARE(box.medal()->texture().name, f.g.root->assets()->getTexture(medal).name);
        QCOMPARE(box.rankField()->text(), QString::number(rank));
        QCOMPARE(box.rankField()->fontName(), Constants::TEXT_FONT_2);
        QCOMPARE(box.nameField()->text(), QStringLiteral("Ace"));
        QCOMPARE(box.scoreField()->text(), QStringLiteral("17"));
        QVERIFY(!box.picture()->isLoading());
    }

    void theOwnRowAndThePictures() {
        // The picture id takes the place of {id}, so 1001 leads to 1001.png in the temporary
        // folder.
        GameOverLinks::profilePictureAddress =
            QUrl::fromLocalFile(m_pictures.path()).toString() + QStringLiteral("/{id}.png");
        // A row is the player's own when its social id equals the one in the profile.
        GameData::playerProfile->setSocialID(QStringLiteral("1001"));
        PlayerBox own;
        own.setData(QStringLiteral("1001"), QStringLiteral("Me"), 1, QStringLiteral("1001"), 5);
        QVERIFY(own.isOwnRow());
        QCOMPARE(own.background()->texture().name, QStringLiteral("Leaderboard/ListBox_02"));
        // The picture loads in the background, so the wait lets events run until it has arrived;
        // its 60 by 60 size is then that of the file.
        QVERIFY(QTest::qWaitFor([&] { return own.picture()->isLoaded(); }, 5000));
        QCOMPARE(own.picture()->size(), QSizeF(60, 60));
        // Another's row; an id that is no plain digits fetches nothing, an empty one neither.
        for (const QString& id : {QStringLiteral("../../etc/passwd"), QString()}) {
            PlayerBox other;
            other.setData(id, QStringLiteral("Bo"), 2, id, 3);
            QVERIFY(!other.isOwnRow());
            QCOMPARE(other.background()->texture().name, QStringLiteral("Leaderboard/ListBox_01"));
            // Gives a load that had been started after all a chance to show up before the check.
            QCoreApplication::processEvents();
            QVERIFY(!other.picture()->isLoaded());
        }
        // A guest's board has no highlighted row.
        GameData::playerProfile->setSocialID(UserProfile::DEFAULT_SOCIAL_ID);
        PlayerBox guest;
        guest.setData(QStringLiteral("1001"), QStringLiteral("Me"), 1, {}, 5);
        QVERIFY(!guest.isOwnRow());
    }
};

QTEST_MAIN(TestLeaderBoardRows)
#include "tst_leaderboardrows.moc"
