/*
 * Checks the Utils helpers and the conversions from double to 32-bit integers against fixed
 * expected results. The match data and the word lists are read once from the shipped XML files
 * before the first test; after that each test starts with a new profile named "Before" and with
 * the service hooks reset. Tests of the server calls put lambdas into those hooks, so the outcome
 * is the map handed to sendUserObject and not network traffic.
 */
#include "tests/game/data/DataFileLoader.h"

#include "engine/runtime/SaveDialog.h"
#include "game/core/ServiceHooks.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/utils/NumberConversion.h"
#include "game/utils/Utils.h"

#include <QtTest>

class TestUtils : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // ignoreMessage also demands the message: the run fails if it does not arrive, so it has
        // to be registered before the read that logs it.
        QTest::ignoreMessage(QtInfoMsg, "[DataFiles] MatchData : length,6");
        DataFiles::readMatchData(loadXml(shipped("MatchData.xml")));
        // The lists are indexed without a size check, so readBadWords has to return at least three
        // strings, in the order initProfanityFilter takes them.
        const QStringList lists = DataFiles::readBadWords(loadXml(shipped("BadWords.xml")));
        Utils::initProfanityFilter(lists[0], lists[1], lists[2]);
    }
    // Qt Test calls this before every data row too, which is why each row of displayNames can
    // expect "Before" after a refusal.
    void init() {
        GameData::playerProfile = std::make_unique<UserProfile>();
        GameData::playerProfile->setDisplayName("Before");
        ServiceHooks::reset();
    }
    // Runs after a failed test as well. The hooks capture locals of the test function by reference
    // and must not stay installed once it has returned.
    void cleanup() { ServiceHooks::reset(); }

    void displayNames_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "" << false << "Before";
        QTest::newRow("space") << " " << false << "Before";
        QTest::newRow("prompt") << "ENTER YOUR NAME" << false << "Before";
        QTest::newRow("Guest") << "Guest" << false << "Before";
        // Differs from the refused "Guest" only in case, so the comparison with the reserved name
        // is case-sensitive.
        QTest::newRow("guest goes to the filter") << "guest" << true << "guest";
        QTest::newRow("clean") << "Kestrel" << true << "Kestrel";
        QTest::newRow("15 characters cut to 12") << "ABCDEFGHIJKLMNO" << true << "ABCDEFGHIJKL";
        QTest::newRow("rude") << "crap" << false << "Before";
        // "Kestrelfield" is exactly 12 characters, so the filter has to see the name after the cut
        // and not the text as typed.
        QTest::newRow("rude word past the cut") << "Kestrelfield crap" << true << "Kestrelfield";
        QTest::newRow("mark past the cut") << "ABCDEFGHIJKL!" << true << "ABCDEFGHIJKL";
        QTest::newRow("mark before the cut") << "ABCDE!" << false << "Before";
        // The emoji takes two UTF-16 units, 13 with the 11 letters. A plain cut at 12 would leave
        // half a pair, so the whole character goes and 11 letters remain.
        QTest::newRow("pair at the cut")
            << QString::fromUtf8("ABCDEFGHIJK\U0001F600") << true << "ABCDEFGHIJK";
        QTest::newRow("prompt past the cut") << "Guest and more" << true << "Guest and mo";
    }
    // The validity check also stores the accepted, shortened name in the profile, so the second
    // comparison depends on the call in the first.
    void displayNames() {
        QFETCH(QString, word);
        QTEST(Utils::isDisplayNameValid(word), "valid");
        QTEST(GameData::playerProfile->displayName(), "stored");
    }

    // Both matches are added up: stk is 4 + 2 = 6, std is 1 + 3 = 4, and the true and false flags
    // give one smw and one sml. The old smp of 99 is replaced while udn is kept.
    void statsGoIntoTheOwnUserVariable() {
        UserProfile& p = *GameData::playerProfile;
        p.setGlobalRank(7);
        p.setMatchData(0, true, 4, 1);
        p.setMatchData(5, false, 2, 3);
        QVariantMap sent;
        int sends = 0;
        ServiceHooks::isUdpReady = [] { return true; };
        ServiceHooks::ownUserObject = [] {
            return std::optional<QVariantMap>(QVariantMap{{"udn", "Ace"}, {"smp", 99}});
        };
        ServiceHooks::sendUserObject = [&](const QVariantMap& uo) {
            sent = uo;
            ++sends;
        };
        Utils::setUserStatsOnServer();
        QCOMPARE(sends, 1);
        QCOMPARE(
            sent,
            (QVariantMap{
                {"udn", "Ace"}, {"sgr", 7}, {"smp", 2}, {"smw", 1}, {"sml", 1}, {"stk", 6}, {"std", 4}}));
        // QVariant finds numbers of different types equal when their values match, so the map
        // comparison alone would also accept 2.0.
        QCOMPARE(sent.value("smp").typeId(), QMetaType::Int);

        Utils::setUserDisplayNameOnServer();
        QCOMPARE(sends, 2);
        // The hook builds its map anew on each call, so smp is 99 again and none of the statistics
        // sent before show up here.
        QCOMPARE(sent, (QVariantMap{{"udn", "Before"}, {"smp", 99}}));
    }

    // The user object is present here, so the readiness hook alone has to stop both calls.
    void nothingIsSentWithoutUdp() {
        int sends = 0;
        ServiceHooks::isUdpReady = [] { return false; };
        ServiceHooks::ownUserObject = [] { return std::optional<QVariantMap>(QVariantMap{}); };
        ServiceHooks::sendUserObject = [&](const QVariantMap&) { ++sends; };
        Utils::setUserStatsOnServer();
        Utils::setUserDisplayNameOnServer();
        QCOMPARE(sends, 0);
    }

    void missingUserVariable() {
        int sends = 0;
        ServiceHooks::isUdpReady = [] { return true; };
        ServiceHooks::ownUserObject = [] { return std::optional<QVariantMap>(); };
        ServiceHooks::sendUserObject = [&](const QVariantMap&) { ++sends; };
        QTest::ignoreMessage(QtInfoMsg, "[ERROR at Utils:setUserStatsOnServer]");
        Utils::setUserStatsOnServer();
        Utils::setUserDisplayNameOnServer();
        QCOMPARE(sends, 0);
    }

    void matchNames_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "CoinCollection";
        QTest::newRow("1") << 1 << "TrophyCollection";
        QTest::newRow("2") << 2 << "PracticeArena";
        QTest::newRow("3") << 3 << "DefendYourBase";
        QTest::newRow("4") << 4 << "InfiltrationMatch";
        QTest::newRow("5") << 5 << "OneOneOneMatch";
    }
    void matchNames() {
        QFETCH(int, id);
        QTEST(Utils::getMatchName(id).value(), "name");
    }
    void unknownMatchHasNoName() {
        QVERIFY(!Utils::getMatchName(6).has_value());
        QVERIFY(!Utils::getMatchName(-1).has_value());
    }

    void savedPictureIsAPngNamedWinScreen() {
        QTemporaryDir folder;
        kf::SaveDialog::setTargetFolder(folder.path());
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString path = Utils::saveImageToDevice(picture);
        // Reset before the checks, because a failing QCOMPARE returns at once and would leave the
        // dialog pointing at a folder that QTemporaryDir deletes.
        kf::SaveDialog::setTargetFolder({});
        QCOMPARE(QFileInfo(path).fileName(), QString("WinScreen.png"));
        QImage back(path, "PNG");
        QCOMPARE(back.size(), QSize(8, 4));
    }

    void boolFromText() {
        QVERIFY(Utils::getBoolFromStr("true"));
        QVERIFY(!Utils::getBoolFromStr("True"));
        QVERIFY(!Utils::getBoolFromStr("1"));
        QVERIFY(!Utils::getBoolFromStr(""));
    }

    // The fraction is cut towards zero, then the value is taken modulo 2^32; the signed result is
    // the same 32 bits read as qint32. So -7.9 becomes -7, and unsigned 4294967296 - 7 =
    // 4294967289. NaN and infinity give 0.
    void counters_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<quint32>("asUint");
        QTest::addColumn<qint32>("asInt");
        QTest::newRow("nan") << std::nan("") << 0u << 0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0u << 0;
        QTest::newRow("fraction cut") << 7.9 << 7u << 7;
        QTest::newRow("negative fraction cut towards zero") << -7.9 << 4294967289u << -7;
        QTest::newRow("minus one wraps") << -1.0 << 4294967295u << -1;
        QTest::newRow("2^32 wraps to 0") << 4294967296.0 << 0u << 0;
        QTest::newRow("2^32 + 5") << 4294967301.0 << 5u << 5;
        QTest::newRow("2^31") << 2147483648.0 << 2147483648u << std::numeric_limits<qint32>::min();
        // Takes its unsigned value from toUint32 itself, so this row ties the signed result to the
        // unsigned one; largeValueWrapsModulo pins the number.
        QTest::newRow("large") << 1e20 << toUint32(1e20) << qint32(toUint32(1e20));
    }
    void counters() {
        QFETCH(double, value);
        QTEST(toUint32(value), "asUint");
        QTEST(toInt32(value), "asInt");
    }
    // A double holds 1e20 exactly, and 23283064365 * 2^32 + 1661992960 = 1e20.
    void largeValueWrapsModulo() {
        // 1e20 mod 2^32, worked out exactly.
        QCOMPARE(toUint32(1e20), quint32(1661992960u));
    }
};

QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
