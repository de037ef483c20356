/*
 * Follows the player profile through its starting values, the booking of matches, its stored JSON
 * text, the server's answers and the local store that Utils reads and writes. The tests share
 * GameData's static members, the ServiceHooks callbacks and the store folder, which init() sets up
 * afresh for each test. Hooks installed by a test append to one list of calls, so it can check
 * which services ran and in what order. Match types are read once before the first test, and a new
 * profile is expected to hold one statistics record for each of the six. Whole profiles are
 * compared through getString(), which shows a change in any stored field.
 */
#include "DataFileLoader.h"

#include "engine/runtime/LocalStore.h"
#include "game/core/ServiceHooks.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/utils/Utils.h"
#include "protocol/DataObject.h"

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

class TestUserProfile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Filled by the hooks in the order in which they run; init() empties it, so entries belong to
    // the current test.
    QStringList calls;

    // Takes the profile's text from the store and not from the profile object, so a test sees what
    // was really written.
    static QString storedProfileText() {
        return kf::LocalStore(Utils::STORE_NAME).value("playerProfile").toString();
    }

    // The answers and the device's profile share this id. A profile record with a different id is
    // refused as malformed.
    static inline const QString SID = QStringLiteral("100000000000001");
    // A whole answer 2 as the server sends it.
    static kf::proto::DataObject answer2(qint32 updateNum = 9) {
        // The default update number 9 is above the 5 of deviceProfile(), so an unchanged answer is
        // applied.
        kf::proto::DataObject r;
        r.putInt("update_num", updateNum);
        r.putUtf("social_id", SID);
        r.putUtf("display_name", "Server Ace");
        r.putInt("bank_money", 30);
        r.putInt("total_coins", 4200);
        r.putInt("total_ai", 17);
        r.putUtf("singleplayerlevels", "3,3,1");
        r.putUtf("tanksBought", "0,1,4");
        r.putUtf("upgradesBought", "0,11");
        kf::proto::DataObject m;
        // The first pair is spelled out so that the element type of the list can be deduced; the
        // remaining braces then convert to it.
        for (const auto& [key, value] : {std::pair{"match_type", 5}, {"match_played", 8}, {"matches_won", 6},
                                         {"matches_lost", 2}, {"total_kills", 20}, {"total_deaths", 9}})
            m.putInt(QLatin1String(key), value);
        kf::proto::DataObject ach;
        // Counter n gets the value 10 * n, so counter 4 holds 40, and two counters mixed up would
        // show.
        for (int n = 2; n <= 6; ++n)
            ach.putInt(QStringLiteral("achievement_id_%1").arg(n), 10 * n);
        kf::proto::DataObject a;
        // The id marks the kind of answer; applyServerProfile() refuses one with another id,
        // whatever its records say.
        a.putInt("id", 2);
        a.putObjectArray("profile", {r});
        a.putObjectArray("matchdata", {m});
        a.putObjectArray("achData", {ach});
        return a;
    }
    // The device's profile before an answer: the social login's id, update number 5.
    static std::unique_ptr<UserProfile> deviceProfile() {
        auto p = std::make_unique<UserProfile>();
        p->setSocialID(SID);
        // The update number decides against a server answer: 5 or more there replaces this
        // profile, less keeps it. The name and counter below differ from the answer's, so a test
        // can tell which side won.
        p->setUpdateNum(5);
        p->setDisplayName("Device");
        p->setAchID_4(1);
        return p;
    }
    // Changes one field of the first record of an array of an answer.
    static kf::proto::DataObject withField(const char* array, const char* key, const kf::proto::DataValue& value) {
        kf::proto::DataObject a = answer2();
        QVector<kf::proto::DataObject> records = a.getObjectArray(QLatin1String(array));
        // A null value stands for a missing field: the key is removed instead of being stored with
        // nothing in it.
        if (value.isNull())
            records[0].remove(QLatin1String(key));
        else
            records[0].put(QLatin1String(key), value);
        // The record was changed in a local list, so the list has to be put back or the answer
        // would stay as it was.
        a.putObjectArray(QLatin1String(array), records);
        return a;
    }

private slots:
    void initTestCase() {
        // This read serves the whole run. No test here repeats it, so init() must leave the match
        // types alone.
        QTest::ignoreMessage(QtInfoMsg, "[DataFiles] MatchData : length,6");
        DataFiles::readMatchData(loadXml(shipped("MatchData.xml")));
        // Profiles write their stored form into the trace; keep the output readable.
        qSetMessagePattern("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}");
    }
    void init() {
        // Replacing the pointer deletes the former folder with its files, so each test starts with
        // an empty store. The new path has to be set before anything opens a store.
        dir = std::make_unique<QTemporaryDir>();
        kf::LocalStore::setFolder(dir->path());
        ServiceHooks::reset();
        calls.clear();
        GameData::playerProfile.reset();
        GameData::currentTankNum = 0;
        GameData::primaryWeaponID = 0;
        // This 5 and the four false flags for control and sound below are unlike what readSO()
        // gives for an empty store, which is -1 and true. firstStartWithEmptyStore() can thus tell
        // that they were really set.
        GameData::secondaryWeaponID = 5;
        GameData::isANewUser = true;
        GameData::isRatedByUser = false;
        GameData::isLeftMovement = false;
        GameData::isTapShooting = false;
        GameData::isMusicPlaying = false;
        GameData::isSFXPlaying = false;
    }
    void cleanup() {
        // Some hooks capture local variables of a test by reference. They have to go as soon as
        // the test ends, and Qt Test runs this after a failed test too.
        ServiceHooks::reset();
        kf::LocalStore::setFolder({});
    }

    void newProfile() {
        UserProfile p;
        QCOMPARE(p.updateNum(), 0.0);
        QVERIFY(p.isPlayerNew());
        QCOMPARE(p.displayName(), QString("Guest"));
        QCOMPARE(p.socialID(), QString("IS_A_GUEST"));
        QCOMPARE(p.coins(), 2000u);
        QCOMPARE(p.aiChips(), 0u);
        QCOMPARE(p.bankMoney(), 0.0);
        QCOMPARE(p.globalRank(), 0u);
        // The three lists start with a single 0 and not empty: no stars yet on the first level,
        // but tank 0 and upgrade 0 already owned.
        QCOMPARE(p.singlePlayerLevels(), QList<quint32>{0});
        QCOMPARE(p.boughtTanks(), QList<quint32>{0});
        QCOMPARE(p.boughtUpgradeIDs(), QList<quint32>{0});
        QCOMPARE(p.matchesData().size(), 6);
        // In a new profile the record for a type sits at the index equal to its id. That does not
        // hold for a profile read from stored text, so other code has to ask getMatchDataIndex().
        for (int id = 0; id < 6; ++id)
            QCOMPARE(p.getMatchDataIndex(id), id);
        // An unknown id gives -1 here, whereas updateProfile() throws for it.
        QCOMPARE(p.getMatchDataIndex(6), -1);
        QCOMPARE(p.getMatchDataIndex(-1), -1);
    }

    void bookingAMatch() {
        UserProfile p;
        // Books a win in match type 1 with 30 coins, 2 kills and 1 death. The coins go on top of
        // the starting 2000, and the update number rises by one.
        p.updateProfile(1, true, 30, 2, 1);
        QCOMPARE(p.updateNum(), 1.0);
        QCOMPARE(p.coins(), 2030u);
        QCOMPARE(p.aiChips(), 0u);
        const MatchData& trophy = p.matchesData()[p.getMatchDataIndex(1)];
        QCOMPARE(trophy.matchesPlayed(), 1u);
        QCOMPARE(trophy.matchesWon(), 1u);
        QCOMPARE(trophy.matchesLost(), 0u);
        QCOMPARE(trophy.kills(), 2u);
        QCOMPARE(trophy.deaths(), 1u);

        // The sixth argument adds AI chips and counts as 0 when left out, as above. A lost match
        // pays as well: 2030 + 5 = 2035.
        p.updateProfile(4, false, 5, 3, 0, 4);
        QCOMPARE(p.updateNum(), 2.0);
        QCOMPARE(p.coins(), 2035u);
        QCOMPARE(p.aiChips(), 4u);
        // The totals add up all records, here types 1 and 4: kills are 2 + 3 = 5 and deaths 1 + 0
        // = 1.
        QCOMPARE(p.getTotalMatchesPlayed(), 2u);
        QCOMPARE(p.getTotalMatchesWon(), 1u);
        QCOMPARE(p.getTotalMatchesLost(), 1u);
        QCOMPARE(p.getTotalKills(), 5u);
        QCOMPARE(p.getTotalDeaths(), 1u);
    }

    void bookingCallsTheServicesInOrderAndWritesTheStore() {
        // The profile has to be the one GameData owns, because that is the one written to the
        // store.
        GameData::playerProfile = std::make_unique<UserProfile>();
        UserProfile& p = *GameData::playerProfile;
        p.setAchID_3(4);
        ServiceHooks::trackAchievements = [this](int type, double num) {
            calls << QStringLiteral("track %1 %2").arg(type).arg(num);
        };
        ServiceHooks::postScore = [this] { calls << "postScore"; };
        ServiceHooks::saveProfileToServer = [this] {
            // The store is already written when the server save runs.
            calls << QStringLiteral("save coins=%1")
                         .arg(QJsonDocument::fromJson(storedProfileText().toUtf8())
                                  .object()
                                  .value("coins")
                                  .toInt());
        };
        p.updateProfile(0, true, 30, 1, 0);
        // Achievements are tracked first, then the score is posted, and the server save comes
        // last. The 4 set through setAchID_3() returns as the number of the type 3 call, and 2000
        // + 30 gives the saved coins.
        QCOMPARE(calls, (QStringList{"track 8 0", "track 0 0", "track 1 0", "track 7 0", "track 9 0",
                                     "track 3 4", "postScore", "save coins=2030"}));
    }

    void saveProfileWithoutAMatch() {
        GameData::playerProfile = std::make_unique<UserProfile>();
        ServiceHooks::postScore = [this] { calls << "postScore"; };
        ServiceHooks::saveProfileToServer = [this] { calls << "save"; };
        GameData::playerProfile->saveProfile();
        // A plain save raises the update number too. That number decides whose copy is newer when
        // a server answer arrives, so each save has to move it on.
        QCOMPARE(GameData::playerProfile->updateNum(), 1.0);
        QCOMPARE(GameData::playerProfile->getTotalMatchesPlayed(), 0u);
        QCOMPARE(calls, (QStringList{"postScore", "save"}));
        QVERIFY(!storedProfileText().isEmpty());
    }

    void unknownMatchTypeChangesNothing() {
        UserProfile p;
        // Taking the record out makes type 3 unknown to this profile, although the match types
        // still list it.
        p.matchesData().removeAt(p.getMatchDataIndex(3));
        ServiceHooks::postScore = [this] { calls << "postScore"; };
        const QString before = p.getString();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, p.updateProfile(3, true, 10, 1, 1));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, p.setMatchData(9));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 p.setMatchDataFromServer({{"match_type", 3}, {"match_played", 4}}));
        // The type has to be checked before anything is written: raising the update number or
        // adding the 10 coins first would change this text.
        QCOMPARE(p.getString(), before);
        QVERIFY(calls.isEmpty());
        // The macro above looks only at the exception's type, so the call is repeated here to
        // check its message.
        try {
            p.updateProfile(3, true, 0, 0, 0);
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString(e.what()), QString("Trying to access an unknown MatchType Data !!"));
        }
    }

    void totalStarsAreTheSumOfBestStars() {
        UserProfile p;
        QCOMPARE(p.getTotalStars(), 0u);
        // The accessor returns a reference, so this assignment replaces the profile's own list.
        // The stars add up to 3 + 2 + 3 + 1 + 0 = 9.
        p.singlePlayerLevels() = {3, 2, 3, 1, 0};
        QCOMPARE(p.getTotalStars(), 9u);
    }

    void storedFormRoundTripsEveryField() {
        UserProfile p;
        p.setUpdateNum(17);
        p.setIsPlayerNew(false);
        // Quotes and a letter outside ASCII test the escaping and the UTF-8 conversion on the way
        // through JSON.
        p.setDisplayName("Kestrel \"K\" é");
        p.setSocialID("102030405060708");
        // The largest 32-bit unsigned value; passing through a signed 32-bit integer would not
        // preserve it.
        p.setCoins(4294967295u);
        p.setAiChips(77);
        p.setBankMoney(12.5);
        for (int n = 1; n <= 9; ++n)
            p.setAchID(n, 10 * n);
        p.setGlobalRank(321);
        p.singlePlayerLevels() = {3, 2, 1};
        p.boughtTanks() << 2 << 1;
        p.boughtUpgradeIDs() << 1 << 2;
        // This is the statistics record at index 0, not the coin balance set above.
        MatchData& coins = p.matchesData()[0];
        coins.setMatchesPlayed(9);
        coins.setMatchesWon(5);
        coins.setMatchesLost(4);
        coins.setKills(12);
        coins.setDeaths(7);

        const QString text = p.getString();
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        // The flag is stored as the text "true" or "false" and not as a JSON boolean, so a reader
        // has to compare strings.
        QCOMPARE(o.value("isPlayerNew").toString(), QString("false"));
        QVERIFY(o.contains("boughtUpgrades"));

        // Starts from a fresh profile, whose defaults differ from the values above, so what
        // matches afterwards must have come from the text.
        UserProfile q;
        QVERIFY(q.setFromString(text));
        QCOMPARE(q.getString(), text);
        QCOMPARE(q.displayName(), p.displayName());
        QCOMPARE(q.coins(), 4294967295u);
        QCOMPARE(q.matchesData(), p.matchesData());
        QCOMPARE(q.achID(9), 90u);
    }

    void storedFormReading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isPlayerNew");
        QTest::addColumn<quint32>("coins");
        QTest::addColumn<int>("records");
        // Only the exact text "true" means true; "TRUE" counts as false.
        QTest::newRow("isPlayerNew other text") << R"({"isPlayerNew":"TRUE","coins":5})" << false << 5u << 6;
        // A key that is missing leaves the field at its starting value, here 2000 coins.
        QTest::newRow("isPlayerNew true") << R"({"isPlayerNew":"true"})" << true << 2000u << 6;
        // The fraction is cut first, so -1.7 becomes -1, and that wraps to 4294967295 as an
        // unsigned 32-bit number.
        QTest::newRow("counters cut and wrap") << R"({"coins":-1.7})" << true << 4294967295u << 6;
        // One stored record plus the five types it lacks makes 6.
        QTest::newRow("missing types appended")
            << R"({"matchesData":[{"matchType":4,"matchesPlayed":2}],"coins":9})" << true << 9u << 6;
        // Type 9 is not among the known types 0 to 5, yet its record is kept: 6 + 1 = 7.
        QTest::newRow("extra stored type kept")
            << R"({"matchesData":[{"matchType":0},{"matchType":1},{"matchType":2},{"matchType":3},)"
               R"({"matchType":4},{"matchType":5},{"matchType":9}]})"
            << true << 2000u << 7;
    }
    void storedFormReading() {
        QFETCH(QString, text);
        UserProfile p;
        QVERIFY(p.setFromString(text));
        QTEST(p.isPlayerNew(), "isPlayerNew");
        QTEST(p.coins(), "coins");
        QTEST(int(p.matchesData().size()), "records");
        for (int id = 0; id < 6; ++id)
            QVERIFY(p.getMatchDataIndex(id) >= 0);
        p.updateProfile(2, true, 0, 0, 0); // every type can be booked
    }

    void keptStatisticsSurviveAppending() {
        UserProfile p;
        QVERIFY(p.setFromString(R"({"matchesData":[{"matchType":4,"matchesPlayed":2,"kills":3}]})"));
        // The stored record keeps index 0 although its type is 4, and the missing types come after
        // it. Using a type as an index would therefore hit the wrong record.
        QCOMPARE(p.matchesData()[0].matchType(), 4u);
        QCOMPARE(p.matchesData()[0].matchesPlayed(), 2u);
        QCOMPARE(p.getTotalKills(), 3u);
    }

    void invalidStoredTextKeepsTheProfile() {
        UserProfile p;
        // 5 differs from the starting 2000, so a reset during a failed read would be noticed.
        p.setCoins(5);
        QVERIFY(!p.setFromString("{not json"));
        // This is valid JSON, but an array where an object is needed, so it is refused as well.
        QVERIFY(!p.setFromString("[1,2]"));
        QCOMPARE(p.coins(), 5u);
        QCOMPARE(p.matchesData().size(), 6);
    }

    void serverProfileRecord() {
        UserProfile p;
        // Taken before the record is applied, to show that a reference held by other code still
        // sees the new levels.
        QList<quint32>& levels = p.singlePlayerLevels();
        p.setUserProfile({{"update_num", 41},
                          {"social_id", "998877"},
                          {"display_name", "Ace"},
                          {"bank_money", 300},
                          {"total_coins", 5100},
                          {"total_ai", 12},
                          {"singleplayerlevels", "3,2,,x,1"},
                          {"tanksBought", "0,3,2"},
                          {"upgradesBought", ""}});
        // Taking over a server record ends the new player state, though the record has no field
        // for it.
        QVERIFY(!p.isPlayerNew());
        QCOMPARE(p.updateNum(), 41.0);
        QCOMPARE(p.socialID(), QString("998877"));
        QCOMPARE(p.displayName(), QString("Ace"));
        QCOMPARE(p.bankMoney(), 300.0);
        QCOMPARE(p.coins(), 5100u);
        QCOMPARE(p.aiChips(), 12u);
        // The empty piece and "x" each become 0 and keep their place, so the last 1 stays at
        // position 4. applyServerProfile() is stricter and refuses a list with such a piece.
        QCOMPARE(levels, (QList<quint32>{3, 2, 0, 0, 1})); // the same list, refilled
        QCOMPARE(p.boughtTanks(), (QList<quint32>{0, 3, 2}));
        // An empty text gives a list with one 0 and not an empty list, so upgrade 0 stays owned.
        QCOMPARE(p.boughtUpgradeIDs(), QList<quint32>{0});
    }

    void serverMatchRecord() {
        UserProfile p;
        // All the numbers differ, so a key that ends up in the wrong counter is noticed.
        p.setMatchDataFromServer({{"match_type", 5},
                                  {"match_played", 8},
                                  {"matches_won", 6},
                                  {"matches_lost", 2},
                                  {"total_kills", 20},
                                  {"total_deaths", 9}});
        const MatchData& m = p.matchesData()[p.getMatchDataIndex(5)];
        QCOMPARE(m.matchesPlayed(), 8u);
        QCOMPARE(m.matchesWon(), 6u);
        QCOMPARE(m.matchesLost(), 2u);
        QCOMPARE(m.kills(), 20u);
        QCOMPARE(m.deaths(), 9u);
    }

    void serverAnswerAppliedWhole() {
        ServiceHooks::setAchievementsFromData = [this] { calls << "achievements"; };
        // Installed only to show that it stays silent: an applied answer is not sent back to the
        // server.
        ServiceHooks::saveProfileToServer = [this] { calls << "save"; };
        auto p = deviceProfile();
        QCOMPARE(p->applyServerProfile(answer2()), UserProfile::ServerProfileOutcome::Applied);
        QCOMPARE(p->updateNum(), 9.0);
        QCOMPARE(p->displayName(), QString("Server Ace"));
        QCOMPARE(p->coins(), 4200u);
        QCOMPARE(p->aiChips(), 17u);
        QCOMPARE(p->bankMoney(), 30.0);
        QCOMPARE(p->singlePlayerLevels(), (QList<quint32>{3, 3, 1}));
        QCOMPARE(p->boughtTanks(), (QList<quint32>{0, 1, 4}));
        QCOMPARE(p->boughtUpgradeIDs(), (QList<quint32>{0, 11}));
        QVERIFY(!p->isPlayerNew());
        const MatchData& m = p->matchesData()[p->getMatchDataIndex(5)];
        QCOMPARE(m.matchesPlayed(), 8u);
        QCOMPARE(m.deaths(), 9u);
        for (int n = 2; n <= 6; ++n)
            QCOMPARE(p->achID(n), quint32(10 * n));
        QCOMPARE(calls, QStringList{"achievements"}); // the achievements follow the new counters; no save
    }

    void updateNumberRule_data() {
        QTest::addColumn<int>("server");   // the answer's update number; -1: no profile record
        QTest::addColumn<bool>("applied");
        QTest::newRow("the server's is newer") << 9 << true;
        // On a tie the server wins: with 5 on both sides the answer is applied, and only a lower
        // number such as 4 is turned down.
        QTest::newRow("the same update number") << 5 << true;
        QTest::newRow("the device's is newer") << 4 << false;
        QTest::newRow("the server knows no profile") << -1 << false;
    }
    void updateNumberRule() {
        QFETCH(int, server);
        QFETCH(bool, applied);
        ServiceHooks::saveProfileToServer = [this] { calls << "save"; };
        auto p = deviceProfile();
        kf::proto::DataObject a = answer2(server);
        // Here -1 is just a marker for an answer with three empty arrays. A record that really
        // carried update number -1 would be malformed, not kept.
        if (server < 0) {
            a.putObjectArray("profile", {});
            a.putObjectArray("matchdata", {});
            a.putObjectArray("achData", {});
        }
        const QString before = p->getString();
        QCOMPARE(p->applyServerProfile(a),
                 applied ? UserProfile::ServerProfileOutcome::Applied : UserProfile::ServerProfileOutcome::Kept);
        // The text has to change exactly when the answer is applied, so a kept profile must be
        // untouched in every stored field.
        QCOMPARE(p->getString() == before, !applied);
        // a kept profile goes to the server (command 5), so that the server's copy catches up
        QCOMPARE(calls, applied ? QStringList{} : QStringList{"save"});
    }

    void lastProfileRecordWins() {
        auto p = deviceProfile();
        kf::proto::DataObject a = answer2();
        QVector<kf::proto::DataObject> records = a.getObjectArray("profile");
        // The second record starts as a copy and then gets its own coins and update number. 7 is
        // not below the device's 5, so the answer is applied with 1 coin and not 4200.
        records << records[0];
        records[1].putInt("total_coins", 1);
        records[1].putInt("update_num", 7);
        a.putObjectArray("profile", records);
        QCOMPARE(p->applyServerProfile(a), UserProfile::ServerProfileOutcome::Applied);
        QCOMPARE(p->coins(), 1u);
        QCOMPARE(p->updateNum(), 7.0);
        // the rule looks at the record that wins
        records[1].putInt("update_num", 4);
        a.putObjectArray("profile", records);
        // A fresh device profile is needed, since p now holds update number 7. The first record's
        // 9 would pass, but the last one's 4 is below 5, so the profile is kept.
        QCOMPARE(deviceProfile()->applyServerProfile(a), UserProfile::ServerProfileOutcome::Kept);
    }

    void malformedAnswerChangesNothing_data() {
        using kf::proto::DataValue;
        QTest::addColumn<kf::proto::DataObject>("answer");
        kf::proto::DataObject notTwo = answer2();
        notTwo.putInt("id", 3);
        QTest::newRow("not answer 2") << notTwo;
        kf::proto::DataObject profileText = answer2();
        profileText.putUtf("profile", "x");
        QTest::newRow("profile is no array") << profileText;
        QTest::newRow("another player's record") << withField("profile", "social_id", DataValue::fromUtf("100000000000002"));
        // This row and the next cover both ends of the length: 13 characters are too many and none
        // is too few.
        QTest::newRow("display name of 13 characters") << withField("profile", "display_name", DataValue::fromUtf("ThirteenChars"));
        QTest::newRow("empty display name") << withField("profile", "display_name", DataValue::fromUtf(""));
        QTest::newRow("update number below 0") << withField("profile", "update_num", DataValue::fromInt(-1));
        QTest::newRow("update number missing") << withField("profile", "update_num", DataValue());
        QTest::newRow("coins as a text") << withField("profile", "total_coins", DataValue::fromUtf("4200"));
        // The type of the value counts, not only its size. A double like 1e300 has no 32-bit
        // integer form, so it has to be refused before any conversion.
        QTest::newRow("coins as a double") << withField("profile", "total_coins", DataValue::fromDouble(1e300));
        QTest::newRow("a list with a letter") << withField("profile", "tanksBought", DataValue::fromUtf("0,a"));
        QTest::newRow("an empty list") << withField("profile", "singleplayerlevels", DataValue::fromUtf(""));
        // This is 2 to the power of 32, one more than an unsigned 32-bit number holds; cut to 32
        // bits it would pass as upgrade 0.
        QTest::newRow("a piece beyond 32 bits") << withField("profile", "upgradesBought", DataValue::fromUtf("4294967296"));
        // The profile has records for types 0 to 5 only. This has to be found before
        // setMatchDataFromServer() is reached, which throws for such a type.
        QTest::newRow("an unknown match type") << withField("matchdata", "match_type", DataValue::fromInt(9));
        QTest::newRow("match kills below 0") << withField("matchdata", "total_kills", DataValue::fromInt(-3));
        QTest::newRow("match deaths missing") << withField("matchdata", "total_deaths", DataValue());
        QTest::newRow("an achievement counter missing") << withField("achData", "achievement_id_4", DataValue());
        QTest::newRow("an achievement counter below 0") << withField("achData", "achievement_id_6", DataValue::fromInt(-1));
    }
    void malformedAnswerChangesNothing() {
        QFETCH(kf::proto::DataObject, answer);
        ServiceHooks::saveProfileToServer = [this] { calls << "save"; };
        ServiceHooks::setAchievementsFromData = [this] { calls << "achievements"; };
        auto p = deviceProfile();
        const QString before = p->getString();
        QCOMPARE(p->applyServerProfile(answer), UserProfile::ServerProfileOutcome::Malformed);
        // The whole answer has to be checked before any of it is written. With a bad achievement
        // counter, for example, the profile and match records are fine, and applying them first
        // would leave a half changed profile.
        QCOMPARE(p->getString(), before);
        // Unlike a kept profile, a malformed answer does not trigger a save to the server.
        QVERIFY(calls.isEmpty());
    }

    void clearKeepsNameAndAchievementCounters() {
        UserProfile p;
        // The fields get values unlike their defaults first, so the checks can tell a field that
        // was kept from one that was reset.
        p.setDisplayName("Ace");
        p.setAchID_4(3);
        p.setCoins(1);
        p.setAiChips(9);
        p.setBankMoney(4);
        p.setSocialID("123");
        p.setIsPlayerNew(false);
        p.boughtTanks() << 2;
        // Books a match so that the statistics and the update number also have something to lose.
        p.updateProfile(0, true, 1, 1, 1);
        p.clearProfile();
        QCOMPARE(p.displayName(), QString("Ace"));
        QCOMPARE(p.achID_4(), 3u);
        QCOMPARE(p.coins(), 2000u);
        QCOMPARE(p.aiChips(), 0u);
        QCOMPARE(p.bankMoney(), 0.0);
        QCOMPARE(p.socialID(), QString("IS_A_GUEST"));
        QVERIFY(p.isPlayerNew());
        QCOMPARE(p.updateNum(), 0.0);
        QCOMPARE(p.boughtTanks(), QList<quint32>{0});
        QCOMPARE(p.getTotalMatchesPlayed(), 0u);
    }

    void firstStartWithEmptyStore() {
        // Both variables start at values that readSO() has to change: the objective must drop from
        // 99 to 0, and the flag must be set by the hook.
        quint32 objective = 99;
        bool achievementsSet = false;
        ServiceHooks::setPracticeObjective = [&](quint32 v) { objective = v; };
        ServiceHooks::setAchievementsFromData = [&] {
            // If this fails, QVERIFY leaves only the lambda; the flag then stays false and the
            // last check fails too.
            QVERIFY(GameData::playerProfile); // the profile is in place first
            achievementsSet = true;
        };
        Utils::readSO();
        QVERIFY(GameData::isLeftMovement && GameData::isTapShooting && GameData::isMusicPlaying &&
                GameData::isSFXPlaying);
        QVERIFY(GameData::isANewUser);
        QVERIFY(!GameData::isRatedByUser);
        QCOMPARE(GameData::currentTankNum, 0u);
        QCOMPARE(GameData::primaryWeaponID, 0);
        QCOMPARE(GameData::secondaryWeaponID, -1);
        QCOMPARE(GameData::playerProfile->displayName(), QString("Guest"));
        QCOMPARE(objective, 0u);
        QVERIFY(achievementsSet);
    }

    void storeRoundTrip() {
        quint32 objective = 2;
        // The objective lives outside GameData, so the store gets it through this hook and hands
        // it back through the next one.
        ServiceHooks::practiceObjective = [&] { return objective; };
        ServiceHooks::setPracticeObjective = [&](quint32 v) { objective = v; };
        GameData::playerProfile = std::make_unique<UserProfile>();
        // Tank 2 has to be owned, or writeSO() would replace the choice made below with 0.
        GameData::playerProfile->boughtTanks() << 2;
        GameData::playerProfile->setDisplayName("Ace");
        GameData::playerProfile->updateProfile(5, false, 12, 3, 4, 1);
        GameData::currentTankNum = 2;
        GameData::primaryWeaponID = 1;
        GameData::secondaryWeaponID = 4;
        GameData::isANewUser = false;
        GameData::isRatedByUser = true;
        GameData::isLeftMovement = false;
        GameData::isTapShooting = true;
        GameData::isMusicPlaying = false;
        GameData::isSFXPlaying = true;
        QVERIFY(Utils::writeSO());
        const QString written = GameData::playerProfile->getString();
        QCOMPARE(kf::LocalStore(Utils::STORE_NAME).value("appVersion").toString(), QString("0.8.1"));

        // Drops the profile and moves these values away from what was written, so readSO() has to
        // bring them back from the store.
        GameData::playerProfile.reset();
        GameData::currentTankNum = GameData::primaryWeaponID = 0;
        GameData::isANewUser = true;
        objective = 0;
        Utils::readSO();
        QCOMPARE(GameData::playerProfile->getString(), written);
        QCOMPARE(GameData::currentTankNum, 2u);
        QCOMPARE(GameData::primaryWeaponID, 1);
        // The secondary weapon does not survive the round trip: it was 4 when written and is -1
        // after reading.
        QCOMPARE(GameData::secondaryWeaponID, -1);
        QVERIFY(!GameData::isANewUser);
        QVERIFY(GameData::isRatedByUser);
        QVERIFY(!GameData::isLeftMovement);
        QVERIFY(GameData::isTapShooting);
        QVERIFY(!GameData::isMusicPlaying);
        QVERIFY(GameData::isSFXPlaying);
        QCOMPARE(objective, 2u);
    }

    void comingSoonTanksReadAsZero_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<quint32>("expected");
        // The store holds nothing but the tank number, so the profile read with it owns only tank
        // 0. Still 2 is accepted: ownership is checked by writeSO(), not on reading.
        QTest::newRow("2") << 2.0 << 2u;
        QTest::newRow("3") << 3.0 << 0u;
        QTest::newRow("4") << 4.0 << 0u;
    }
    void comingSoonTanksReadAsZero() {
        QFETCH(double, stored);
        kf::LocalStore store(Utils::STORE_NAME);
        store.setValue("playerVehicle", stored);
        // readSO() reads the store by its name and not through this object, so the value has to be
        // written out first.
        QVERIFY(store.flush());
        Utils::readSO();
        QTEST(GameData::currentTankNum, "expected");
    }

    void writingAnUnownedTankStoresZero() {
        GameData::playerProfile = std::make_unique<UserProfile>();
        GameData::currentTankNum = 2;
        QVERIFY(Utils::writeSO());
        // writeSO() corrects the running game's choice as well as the stored number, so the two
        // cannot drift apart. A new profile owns only tank 0, which is why 2 is turned down.
        QCOMPARE(GameData::currentTankNum, 0u);
        QCOMPARE(kf::LocalStore(Utils::STORE_NAME).value("playerVehicle").toInt(), 0);
    }

    void corruptStoreGivesDefaults() {
        QFile f(dir->filePath("kestrelObject.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text breaks off in the middle of a value, as after an interrupted write, so it does
        // not parse as JSON.
        f.write("{\"playerVehicle\": 2, \"isMusicPlaying\": fal");
        f.close();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[LocalStore\\] store kestrelObject does not parse"));
        Utils::readSO();
        // The 2 in the readable part is not rescued: a store that does not parse gives the
        // defaults for everything.
        QCOMPARE(GameData::currentTankNum, 0u);
        QVERIFY(GameData::isMusicPlaying);
        QCOMPARE(GameData::playerProfile->coins(), 2000u);
        // The damaged content is set aside in exactly one file with a new name, so it can still be
        // looked at afterwards.
        QCOMPARE(QDir(dir->path()).entryList({"kestrelObject.json.corrupt-*"}).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_userprofile.moc"
