// The achievements: the shipped table, the milestone rule, the value of each achievement, the
// queue announced one at a time on the root object, and the rule that a milestone announced once
// is never announced again, across runs and after the server's profile replaces the local one.

#include "engine/assets/AssetManager.h"
#include "engine/runtime/LocalStore.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/GameData.h"
#include "game/data/achievements/AchievementsType.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/events/GameEvent.h"
#include "game/managers/AchievementsManager.h"
#include "game/utils/Utils.h"
#include "tests/engine/assets/MessageCapture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using AM = AchievementsManager;
using T = AchievementsType;

// Each case plays one or more runs of the game against the manager's static state, so init() gives
// it an empty store folder, a new profile and a freshly read table. A case changes the profile,
// calls trackAchievements to have a value compared with its milestones, and then looks at the
// queue of waiting ids. Announcements come back as events on m_root, whose listener collects the
// ids in m_announced. A second startRun() inside a case stands for a restart: the manager begins
// anew while the profile and the store folder stay as they were.
class TestAchievements : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_local;
    // Handed to Root by address, so it has to outlive the cases; cleanupTestCase() takes the
    // pointer back before this member is destroyed.
    Root m_root;
    QList<int> m_announced;

    // Looks the profile up at each call because init() replaces the object; a reference kept from
    // one case to the next would dangle.
    UserProfile& profile() { return *GameData::playerProfile; }

    // A run of the game as far as the achievements go: the table read from the shipped file
    // through the shared store, then the stored profile's values set.
    void startRun() {
        // Drops what the manager still holds from the run before, its queue included, so that a
        // second startRun() in one case behaves like a restart.
        AM::reset();
        kf::AssetManager store;
        store.enqueue(QStringLiteral(KF_SOURCE_DIR "/assets/data/Achievements.xml"));
        // The spy is connected before loading starts, so that the completion signal cannot be
        // missed between the two calls.
        QSignalSpy done(&store, &kf::AssetManager::completed);
        store.loadQueue();
        // wait() only counts a signal that arrives while it is waiting, so the loading has to
        // complete from the event loop. It gives up after 10 seconds.
        QVERIFY(done.wait(10000));
        QVERIFY(store.hasXml(AM::DATA_NAME));
        // The store is a local of this method, so Root may know it only while readData() runs; the
        // pointer is cleared again before the store goes out of scope.
        Root::setAssets(&store);
        AM::readData();
        Root::setAssets(nullptr);
        // readData() takes the table out of the store: the XML was there just before and is gone
        // afterwards.
        QVERIFY(!store.hasXml(AM::DATA_NAME));
        // Needs the table read above and the profile already in place, since it sets the profile's
        // values on the table's entries. Milestones reached here are flagged but not queued.
        AM::setAchievementsFromData();
    }
    // Announces until the queue is empty; the ids in announcing order.
    QList<int> drain() {
        // Cleared first, so the returned list holds only what this call announced and none of the
        // earlier announcements. The loop ends because each check takes one id off the queue.
        m_announced.clear();
        while (!AM::achievementsStack().isEmpty())
            AM::checkAchievementsStack();
        return m_announced;
    }
    // Changes the profile only. The manager takes up the new count when the caller goes on to
    // trackAchievements or startRun().
    void winTrophyMatch() { profile().setMatchData(Constants::MATCH_TROPHY, true); }

private slots:
    void initTestCase() {
        // Set before init() builds the first profile, as the cases book matches of several types
        // on it.
        GameData::totalMatchTypes = 6;
        Root::setRoot(&m_root);
        // Registered once for the whole class. Registering it in init() as well would add one more
        // listener per case and put the same id into m_announced several times. The cast relies on
        // this event being raised as a GameEvent.
        m_root.addEventListener(GameEvent::ACHIEVEMENT_UNLOCKED, [this](kf::Event& e) {
            m_announced.append(static_cast<GameEvent&>(e).achievementID);
        });
    }
    void init() {
        // Every case is a fresh installation with a new profile.
        m_local = std::make_unique<QTemporaryDir>();
        // The new folder is empty, so announcements recorded by an earlier case cannot hold back
        // those of this one.
        kf::LocalStore::setFolder(m_local->path());
        GameData::playerProfile = std::make_unique<UserProfile>();
        // The balance is itself the value of an achievement, so it is fixed before startRun()
        // reads it; a starting balance of 5000 or more would flag a coin milestone at the start.
        profile().setCoins(0);
        startRun();
        m_announced.clear();
    }
    void cleanupTestCase() {
        Root::setRoot(nullptr);
        AM::reset();
    }

    // Pins the shipped file's contents, so a change to a title, a milestone or the order of the
    // rows has to be made here too.
    void theShippedTable() {
        const std::vector<Achievement>& rows = AM::achievementsData();
        QCOMPARE(rows.size(), size_t(10));
        const QStringList titles{"Trophy Case", "1st Blood", "Recruiter", "Streak Wins", "Challenger!",
                                 "Boast!", "Shout out Loud!", "..and Counting!", "Treasure Collector", "God Like"};
        const QList<QStringList> milestones{{"10", "50", "100"}, {"1"}, {"5"}, {"5", "15", "25"}, {"10", "20", "30"},
                                            {"1", "10", "15"}, {"1", "10", "15"}, {"5", "10"},
                                            {"5000", "20000", "50000"}, {"20", "50", "80"}};
        for (int id = 0; id < 10; ++id) {
            const Achievement* a = AM::getAchievement(id);
            QVERIFY(a);
            // Compares addresses, not contents: the lookup returns the table's own entry, and an
            // id is the position of its row.
            QCOMPARE(a, &rows[id]);
            QCOMPARE(a->title, titles[id]);
            QCOMPARE(a->mileStones, milestones[id]);
            QVERIFY(!a->desc.isEmpty());
            // Flags and milestones are parallel lists; setCurrentValue() answers with an index
            // that is valid in both.
            QCOMPARE(a->mileStonesFlags.size(), a->mileStones.size());
        }
        QCOMPARE(AM::getAchievement(1)->mainImgEnabled, QStringLiteral("Achievements/icons/1stWinOfMultiplayerMode"));
        QCOMPARE(AM::getAchievement(1)->mainImgDisabled,
                 QStringLiteral("Achievements/icons_gray/1stWinOfMultiplayerMode"));
        // The blank in the image name belongs to the path and has to come through unchanged.
        QCOMPARE(AM::getAchievement(4)->mainImgEnabled,
                 QStringLiteral("Achievements/icons/Accept10 ChallengesRequestToPlay"));
        // The ids run from 0 to 9; one step outside at either end gives null, which callers have
        // to expect.
        QVERIFY(!AM::getAchievement(10));
        QVERIFY(!AM::getAchievement(-1));
    }

    void theMilestoneRule_data() {
        QTest::addColumn<QStringList>("milestones");
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<double>("value");
        // The index of the milestone flagged by this one call, or -1 when nothing new was reached.
        QTest::addColumn<int>("flagged");
        QTest::addColumn<QList<bool>>("after");
        const QStringList three{"10", "50", "100"};
        QTest::newRow("below every milestone") << three << QList<bool>{false, false, false} << 9.0 << -1
                                               << QList<bool>{false, false, false};
        QTest::newRow("equal reaches") << three << QList<bool>{false, false, false} << 10.0 << 0
                                       << QList<bool>{true, false, false};
        // 120 passes 10, 50 and 100, yet one call flags a single milestone, the highest one not
        // flagged so far. The two below stay open for later calls.
        QTest::newRow("several at once: the highest") << three << QList<bool>{false, false, false} << 120.0 << 2
                                                      << QList<bool>{false, false, true};
        // With 100 already flagged, the same value 120 now finds 50, at index 1; 10 has to wait
        // for another call.
        QTest::newRow("then the next lower") << three << QList<bool>{false, false, true} << 120.0 << 1
                                             << QList<bool>{false, true, true};
        QTest::newRow("then the lowest") << three << QList<bool>{false, true, true} << 100.0 << 0
                                         << QList<bool>{true, true, true};
        QTest::newRow("all flagged") << three << QList<bool>{true, true, true} << 500.0 << -1
                                     << QList<bool>{true, true, true};
        // 9.99 becomes 9 before it is compared, so 10 is not reached; rounding would flag it.
        QTest::newRow("a fraction is cut") << three << QList<bool>{false, false, false} << 9.99 << -1
                                           << QList<bool>{false, false, false};
        // The milestone "0" makes the replacement visible: a value of 0 reaches it, whereas a
        // comparison with NaN itself would be false.
        QTest::newRow("not a number is 0") << QStringList{"0"} << QList<bool>{false} << std::nan("") << 0
                                           << QList<bool>{true};
        // As texts "9" sorts after "10" and would flag index 1. As numbers 9 reaches 5 but not 10,
        // so index 0 is flagged.
        QTest::newRow("compared as numbers, not texts") << QStringList{"5", "10"} << QList<bool>{false, false} << 9.0
                                                        << 0 << QList<bool>{true, false};
        // If "lots" were read as 0, the value 1e9 would flag it first, being last in the list. It
        // is passed over and 5 at index 0 is flagged.
        QTest::newRow("a milestone that is no number is never reached")
            << QStringList{"5", "lots"} << QList<bool>{false, false} << 1e9 << 0 << QList<bool>{true, false};
    }
    // Works on a bare Achievement without the manager, so neither the queue nor the record of
    // announcements plays a part.
    void theMilestoneRule() {
        QFETCH(QStringList, milestones);
        QFETCH(QList<bool>, flags);
        QFETCH(double, value);
        QFETCH(int, flagged);
        QFETCH(QList<bool>, after);
        Achievement a;
        a.mileStones = milestones;
        a.mileStonesFlags = flags;
        QCOMPARE(a.setCurrentValue(value), flagged);
        QCOMPARE(a.mileStonesFlags, after);
        // NaN gets its own branch because converting it to an integer is undefined in C++; other
        // values are cut towards zero, 9.99 to 9.
        QCOMPARE(a.currentValue(), std::isnan(value) ? 0 : qint64(value));
    }

    void theValueOfEachAchievement_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("num");
        QTest::addColumn<qint64>("value");
        // In the rows whose value comes from the profile, 99 is a decoy: if the manager used the
        // caller's number, 99 would show up instead of the expected value.
        QTest::newRow("0 trophy-match wins") << T::MAX_TROPHY_SNATCHER << 99.0 << qint64(2);
        QTest::newRow("1 every win") << T::MULTIPLAYER_FIRST_WIN << 99.0 << qint64(4);
        QTest::newRow("2 from the caller") << T::FRIENDS_INVITE << 3.0 << qint64(3);
        QTest::newRow("3 from the caller") << T::MULTIPLAYER_CONSECUTIVE_WINS << 6.0 << qint64(6);
        QTest::newRow("4 from the caller") << T::ACCEPT_CHALENGES << 12.0 << qint64(12);
        QTest::newRow("5 from the caller") << T::FB_SHARE_SCORE << 1.0 << qint64(1);
        QTest::newRow("6 from the caller") << T::TWITTER_SHARE_SCORE << 2.0 << qint64(2);
        // 49 kills over 10 deaths are 4.9, cut to 4, so the first milestone of 5 is not reached.
        QTest::newRow("7 kills per death, cut") << T::KILL_DEATH_RATIO << 99.0 << qint64(4);
        QTest::newRow("8 the coin balance") << T::MAX_COINS_COLLECTOR << 99.0 << qint64(6100);
        QTest::newRow("9 every kill") << T::MAX_KILLS << 99.0 << qint64(49);
    }
    void theValueOfEachAchievement() {
        QFETCH(int, type);
        QFETCH(double, num);
        QFETCH(qint64, value);
        // 49 kills and 10 deaths over four types, 4 wins of which 2 in trophy matches.
        profile().setMatchData(Constants::MATCH_TROPHY, true, 20, 4);
        // The kills add up to 20 + 10 + 9 + 0 + 10 = 49 and the deaths to 4 + 2 + 1 + 3 + 0 = 10.
        // The lost match brings deaths but no win.
        profile().setMatchData(Constants::MATCH_TROPHY, true, 10, 2);
        profile().setMatchData(Constants::MATCH_COINS, true, 9, 1);
        profile().setMatchData(Constants::MATCH_ONE_ON_ONE, false, 0, 3);
        profile().setMatchData(Constants::MATCH_INFILTRATE, true, 10, 0);
        profile().setCoins(6100);
        AM::trackAchievements(type, num);
        QCOMPARE(AM::getAchievement(type)->currentValue(), value);
    }

    // Without deaths there is nothing to divide by, and the ratio counts as 0. Had the 40 kills
    // been taken as the ratio, the milestones 5 and 10 would both be reached.
    void noDeathsNoRatio() {
        profile().setMatchData(Constants::MATCH_COINS, true, 40, 0);
        AM::trackAchievements(T::KILL_DEATH_RATIO);
        QCOMPARE(AM::getAchievement(T::KILL_DEATH_RATIO)->currentValue(), 0);
        QVERIFY(AM::achievementsStack().isEmpty());
    }

    void anUnknownTypeChangesNothing() {
        AM::trackAchievements(10, 100);
        AM::trackAchievements(-1, 100);
        QVERIFY(AM::achievementsStack().isEmpty());
    }

    void aBookedMatchQueuesInItsOrderAndIsAnnouncedNewestFirst() {
        // The core books a match through its join point.
        ServiceHooks::trackAchievements = [](int type, double num) { AM::trackAchievements(type, num); };
        // Only coins, first win and streak are brought to a milestone: 4900 + 150 coins make 5050,
        // past 5000, and the streak counter goes from 4 to 5.
        profile().setAchID_3(4);
        profile().setCoins(4900);
        profile().setAchID_3(5); // this win makes five in a row
        profile().updateProfile(Constants::MATCH_COINS, true, 150, 2, 1);
        // Taken out before the first comparison, because a failing QCOMPARE leaves the method at
        // once and the hook would stay in place for the cases after it.
        ServiceHooks::reset();
        QCOMPARE(AM::achievementsStack(), (QList<int>{T::MAX_COINS_COLLECTOR, T::MULTIPLAYER_FIRST_WIN,
                                                      T::MULTIPLAYER_CONSECUTIVE_WINS}));
        // One call announces one id, taken from the end of the queue; the two older ones stay.
        AM::checkAchievementsStack();
        QCOMPARE(m_announced, QList<int>{T::MULTIPLAYER_CONSECUTIVE_WINS});
        QCOMPARE(drain(), (QList<int>{T::MULTIPLAYER_FIRST_WIN, T::MAX_COINS_COLLECTOR}));
        // An empty queue raises nothing.
        AM::checkAchievementsStack();
        // drain() emptied the list first, so the two entries are its own, and the further call
        // added none.
        QVERIFY(m_announced.size() == 2);
    }

    void coinsJumpingPastEveryMilestone() {
        profile().setCoins(60000);
        QList<int> queued;
        for (int match = 0; match < 4; ++match) {
            AM::trackAchievements(T::MAX_COINS_COLLECTOR);
            queued.append(AM::achievementsStack().size());
        }
        // 60000 is past 5000, 20000 and 50000. Each call flags one of them, highest first, so the
        // queue grows to 1, 2 and 3; the fourth call finds nothing left.
        QCOMPARE(queued, (QList<int>{1, 2, 3, 3}));
        QCOMPARE(AM::getAchievement(T::MAX_COINS_COLLECTOR)->mileStonesFlags, (QList<bool>{true, true, true}));
        // The same id waits three times, once per milestone; merging equal ids in the queue would
        // lose announcements.
        QCOMPARE(drain(), (QList<int>{8, 8, 8}));
    }

    void storedValuesAreFlaggedSilentlyAtStart() {
        for (int i = 0; i < 60; ++i)
            winTrophyMatch();
        startRun();
        QVERIFY(AM::achievementsStack().isEmpty());
        QCOMPARE(AM::getAchievement(T::MAX_TROPHY_SNATCHER)->currentValue(), 60);
        // At the start, too, only the highest milestone reached is flagged: 60 wins flag 50 and
        // leave 10 open.
        QCOMPARE(AM::getAchievement(T::MAX_TROPHY_SNATCHER)->mileStonesFlags, (QList<bool>{false, true, false}));
        // The next booked match flags 10, never announced on this installation.
        winTrophyMatch();
        AM::trackAchievements(T::MAX_TROPHY_SNATCHER);
        // The 61st win is below 100 and 50 is flagged already, so the open 10 is what gets queued.
        QCOMPARE(drain(), QList<int>{T::MAX_TROPHY_SNATCHER});
    }

    void aShareAnnouncesAtOnce() {
        profile().setCoins(60000);
        AM::trackAchievements(T::MAX_COINS_COLLECTOR);
        winTrophyMatch();
        AM::trackAchievements(T::MULTIPLAYER_FIRST_WIN);
        AM::trackAchievements(T::MAX_KILLS);
        // Kills were tracked as well, but the trophy win brought none, so id 9 is not waiting.
        QCOMPARE(AM::achievementsStack(), (QList<int>{8, 1}));
        // The first share reaches 1: its own id is announced.
        AM::trackAchievements(T::FB_SHARE_SCORE, 1);
        QCOMPARE(m_announced, QList<int>{T::FB_SHARE_SCORE});
        // The second reaches nothing new: the newest waiting id is announced.
        AM::trackAchievements(T::FB_SHARE_SCORE, 2);
        // 2 shares are below the next milestone of 10, so nothing is queued, yet the share still
        // triggers an announcement and takes id 1 from the end, leaving 8.
        QCOMPARE(m_announced, (QList<int>{T::FB_SHARE_SCORE, T::MULTIPLAYER_FIRST_WIN}));
        // Invites and tweets announce too; challenges and streaks wait.
        AM::trackAchievements(T::ACCEPT_CHALENGES, 10);
        AM::trackAchievements(T::TWITTER_SHARE_SCORE, 1);
        QCOMPARE(m_announced.mid(2), QList<int>{T::TWITTER_SHARE_SCORE});
        AM::trackAchievements(T::FRIENDS_INVITE, 5);
        QCOMPARE(m_announced.mid(3), QList<int>{T::FRIENDS_INVITE});
        // The tweet and the invite were queued behind these two and taken off again at once, so
        // the older ids never moved.
        QCOMPARE(AM::achievementsStack(), (QList<int>{8, 4}));
    }

    void announcedOnceAcrossRuns() {
        profile().setCoins(60000);
        for (int match = 0; match < 3; ++match)
            AM::trackAchievements(T::MAX_COINS_COLLECTOR);
        QCOMPARE(drain(), (QList<int>{8, 8, 8}));

        // The next run: 50000 is flagged silently at start, and nothing comes again.
        startRun();
        // The calls still flag 20000 and 5000, but the record in the local store keeps them out of
        // the queue. The flags below are therefore all set although nothing was announced.
        for (int match = 0; match < 3; ++match)
            AM::trackAchievements(T::MAX_COINS_COLLECTOR);
        QVERIFY(AM::achievementsStack().isEmpty());
        QVERIFY(drain().isEmpty());
        QCOMPARE(AM::getAchievement(T::MAX_COINS_COLLECTOR)->mileStonesFlags, (QList<bool>{true, true, true}));
    }

    // Separates queueing from announcing: a milestone enters the record when it is announced. If
    // it were recorded on queueing, the 20000 lost with the first run would never be shown to the
    // player.
    void aMilestoneDroppedUnannouncedCanStillCome() {
        profile().setCoins(60000);
        AM::trackAchievements(T::MAX_COINS_COLLECTOR); // 50000, announced
        AM::checkAchievementsStack();
        AM::trackAchievements(T::MAX_COINS_COLLECTOR); // 20000, queued, then the run ends
        QCOMPARE(AM::achievementsStack(), QList<int>{8});
        startRun(); // 50000 silently
        AM::trackAchievements(T::MAX_COINS_COLLECTOR);
        QCOMPARE(AM::achievementsStack(), QList<int>{8}); // 20000 again: never announced yet
        // Queues 5000, the last open milestone, so two announcements are waiting.
        AM::trackAchievements(T::MAX_COINS_COLLECTOR);
        QCOMPARE(drain(), (QList<int>{8, 8}));
        startRun();
        // The second run has recorded 20000 and 5000 too, so these calls may flag them but must
        // not queue them.
        AM::trackAchievements(T::MAX_COINS_COLLECTOR);
        AM::trackAchievements(T::MAX_COINS_COLLECTOR);
        QVERIFY(AM::achievementsStack().isEmpty());
    }

    void announcedOnceAfterAProfileTakeover() {
        AM::trackAchievements(T::FB_SHARE_SCORE, 1);
        QCOMPARE(m_announced, QList<int>{T::FB_SHARE_SCORE});
        // The server's profile replaces the local one, with fewer shares; the player shares again.
        AM::readDataFromServer({{"achievement_id_5", 0}});
        // The server's 0 replaces the local counter even though it is lower; the manager's value
        // follows in the same call.
        QCOMPARE(profile().achID_5(), 0u);
        QCOMPARE(AM::getAchievement(T::FB_SHARE_SCORE)->currentValue(), 0);
        profile().setAchID_5(1);
        AM::trackAchievements(T::FB_SHARE_SCORE, 1);
        QCOMPARE(m_announced.size(), 1);
        // A later run, on a local profile without shares, and the server's taken over again.
        profile().setAchID_5(0);
        // The counter was put back to 0 first, otherwise the start would flag milestone 1 silently
        // and the flag, not the record, would hold the announcement back.
        startRun();
        AM::readDataFromServer({{"achievement_id_5", 0}});
        // No flag is set here, so only the record in the local store can stop the next share from
        // being announced again.
        QCOMPARE(AM::getAchievement(T::FB_SHARE_SCORE)->mileStonesFlags, (QList<bool>{false, false, false}));
        AM::trackAchievements(T::FB_SHARE_SCORE, 1);
        QCOMPARE(m_announced.size(), 1);
        // A milestone not announced before comes as ever.
        AM::trackAchievements(T::FB_SHARE_SCORE, 10);
        QCOMPARE(m_announced, (QList<int>{T::FB_SHARE_SCORE, T::FB_SHARE_SCORE}));
        // What was recorded is in the local store, beside the game's own values.
        const QJsonObject stored = kf::LocalStore(Utils::STORE_NAME).value(AM::ANNOUNCED_KEY).toObject();
        // The record maps the achievement's id as text to the texts of its announced milestones,
        // here in the order they were announced.
        QCOMPARE(stored.value("5").toArray(), (QJsonArray{"1", "10"}));
    }

    void theServersCountersAreChecked_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<quint32>("counter");
        QTest::newRow("int") << QVariant(7) << 7u;
        // Above the signed 32-bit limit of 2147483647 but within quint32, so going through int
        // would spoil it.
        QTest::newRow("long") << QVariant(qint64(4000000000)) << 4000000000u;
        QTest::newRow("whole double") << QVariant(12.0) << 12u;
        QTest::newRow("negative: kept") << QVariant(-1) << 3u;
        QTest::newRow("fraction: kept") << QVariant(2.5) << 3u;
        // 2^33 has only zeros in its low 32 bits; a plain cast would turn it into 0 instead of
        // keeping the 3.
        QTest::newRow("beyond 32 bits: kept") << QVariant(qint64(1) << 33) << 3u;
        QTest::newRow("not a number: kept") << QVariant(std::nan("")) << 3u;
        QTest::newRow("text: kept") << QVariant(QStringLiteral("9")) << 3u;
        // QVariant would convert true to 1 if asked for a number, so the type has to be checked,
        // not just the conversion.
        QTest::newRow("flag: kept") << QVariant(true) << 3u;
        QTest::newRow("missing: kept") << QVariant() << 3u;
    }
    void theServersCountersAreChecked() {
        QFETCH(QVariant, value);
        QFETCH(quint32, counter);
        // All five counters start at 3, so a counter that was kept shows 3 and differs from the
        // record's 1 and 2.
        for (int n = 2; n <= 6; ++n)
            profile().setAchID(n, 3);
        QVariantMap record{{"achievement_id_2", 1}, {"achievement_id_6", 2}};
        // In the "missing" row the key is left out altogether instead of being sent with an empty
        // value.
        if (value.isValid())
            record.insert("achievement_id_4", value);
        AM::trackAchievements(T::FB_SHARE_SCORE, 1); // queued and announced: nothing waits
        AM::trackAchievements(T::MAX_COINS_COLLECTOR);
        profile().setCoins(5000);
        AM::trackAchievements(T::MAX_COINS_COLLECTOR); // waits
        QCOMPARE(AM::achievementsStack().size(), 1);
        AM::readDataFromServer(record);
        QCOMPARE(profile().achID_4(), counter);
        QCOMPARE(AM::getAchievement(T::ACCEPT_CHALENGES)->currentValue(), qint64(counter));
        QCOMPARE(profile().achID_2(), 1u);
        QCOMPARE(profile().achID_6(), 2u);
        // Key 3 is in none of the records, so its counter stays: the server's profile overrides
        // only what it carries.
        QCOMPARE(profile().achID_3(), 3u);
        // Every value recomputed, and the queue emptied.
        QVERIFY(AM::achievementsStack().isEmpty());
    }

    void withoutATableNothingBreaks() {
        AM::reset();
        MessageCapture capture;
        Root::setAssets(nullptr);
        AM::readData();
        // Reading counts as done even with no table, so the start sequence can go on with an empty
        // list.
        QVERIFY(AM::isDataRead());
        QVERIFY(AM::achievementsData().empty());
        AM::setAchievementsFromData();
        QVERIFY(AM::wasSetFromDataAfterRead());
        // Would announce at once with a table; here the id finds no entry, and the check on the
        // empty queue after it raises nothing either.
        AM::trackAchievements(T::FB_SHARE_SCORE, 1);
        AM::checkAchievementsStack();
        QVERIFY(m_announced.isEmpty());
        QVERIFY(!capture.lines("[AchievementsManager]").isEmpty());
    }
};

// Provides the application object whose event loop startRun() needs while it waits for the table.
QTEST_MAIN(TestAchievements)
#include "tst_achievements.moc"
