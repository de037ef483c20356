// The ad service's set-up over a recording ad door: the order and the ids of the set-up, the trace
// line and the events of every report, and the desktop's unavailable service.

#include "engine/runtime/LocalStore.h"
#include "engine/services/InstallId.h"
#include "engine/services/RecordingAdService.h"
#include "engine/services/UnavailableAdService.h"
#include "game/data/GameData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/events/GameEvent.h"
#include "game/managers/AdsManager.h"
#include "game/utils/Utils.h"
#include "tests/engine/assets/MessageCapture.h"

#include <QTemporaryDir>
#include <QtTest>

using Kind = kf::AdReport::Kind;

// The cases push reports into a recording service and watch what the manager makes of them: one
// trace line, and for some kinds an event. Fixture builds the manager over that service and runs
// its set-up, while MessageCapture collects the trace lines, filtered by the manager's prefix. The
// store folder is shared by the whole class, so the ad user id created by the first manager is
// found again by later ones. The last two cases use a manager without a given service, whose
// failure reports arrive later through the event loop.
class TestAdsManager : public QObject {
    Q_OBJECT

    QTemporaryDir m_local;

    struct Fixture {
        // The manager below takes ownership, and this plain pointer is only a view for the cases:
        // never delete it. It has to be declared before the manager, whose initialiser uses it.
        kf::RecordingAdService* service = new kf::RecordingAdService;
        AdsManager manager{std::unique_ptr<kf::AdService>(service), kf::AdSettings{"0a1b2c3d"}};
        QList<QVariant> rewards;
        int finished = 0;
        Fixture() {
            // Both listeners are added before initAds(), so events raised during the set-up would
            // be counted as well. They capture this, so a Fixture must not be copied or moved.
            manager.addEventListener(GameEvent::ON_ADS_REWARD, [this](kf::Event& e) { rewards.append(e.data()); });
            manager.addEventListener(GameEvent::ON_ADS_FINISHED, [this](kf::Event&) { ++finished; });
            manager.initAds();
        }
    };

private slots:
    void initTestCase() {
        kf::LocalStore::setFolder(m_local.path());
        GameData::totalMatchTypes = 6;
        GameData::playerProfile = std::make_unique<UserProfile>();
        // A recognisable login id, so that a case can prove the ad network is given something
        // else.
        GameData::playerProfile->setSocialID(QStringLiteral("100004567891234"));
    }

    void setUpWithTheInstallationsOwnId() {
        Fixture f;
        QVERIFY(f.manager.isInitialised());
        // One set-up per ad type, rewarded videos first and interstitials second, both with the
        // same key and user id.
        QCOMPARE(f.service->inits.size(), 2);
        QVERIFY(f.service->inits[0].rewardedVideo);
        QVERIFY(!f.service->inits[1].rewardedVideo);
        const QString id = f.manager.userID();
        QVERIFY(kf::InstallId::isValid(id));
        QVERIFY(id != GameData::playerProfile->socialID());
        for (const auto& init : f.service->inits) {
            QCOMPARE(init.appKey, QStringLiteral("0a1b2c3d"));
            QCOMPARE(init.userId, id);
        }
        QCOMPARE(kf::LocalStore(Utils::STORE_NAME).value(AdsManager::ADS_USER_ID_KEY).toString(), id);

        // Once per manager; a later run (a new manager) gets the same id, whoever is logged in.
        MessageCapture capture;
        // A repeated call must not reach the service again; it leaves one trace line instead.
        f.manager.initAds();
        QCOMPARE(f.service->inits.size(), 2);
        QCOMPARE(capture.lines("[AdsManager]").size(), 1);
        GameData::playerProfile->setSocialID(QStringLiteral("IS_A_GUEST"));
        // Only the stored id can connect the two managers: this one is new, and the login has
        // changed to a guest in between.
        Fixture again;
        QCOMPARE(again.manager.userID(), id);
    }

    void reports_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("finished");
        QTest::addColumn<int>("reward"); // -1: no reward event
        // Keeps the table readable and turns the kind into an int, the type of its column.
        auto row = [](const char* name, Kind kind, int code, const QString& message, double amount,
                      const QString& line, int finished, int reward) {
            QTest::newRow(name) << int(kind) << code << message << amount << line << finished << reward;
        };
        row("videos set up", Kind::RewardedVideoReady, 0, {}, 0, "[AdsManager] rewarded videos set up", 0, -1);
        row("video set-up failed", Kind::RewardedVideoSetupFailed, 0, {}, 0, "[AdsManager] rewarded-video set-up failed",
            0, -1);
        row("video failed", Kind::RewardedVideoFailed, 0, {}, 0, "[AdsManager] rewarded video failed", 0, -1);
        row("availability", Kind::RewardedVideoAvailability, 0, "available", 0,
            "[AdsManager] rewarded-video availability changed,available", 0, -1);
        row("started", Kind::RewardedVideoStarted, 0, {}, 0, "[AdsManager] rewarded video started", 0, -1);
        row("opened", Kind::RewardedVideoOpened, 0, {}, 0, "[AdsManager] rewarded video opened", 0, -1);
        // "closed" and "ended" each raise the finished event once, whichever of the two is
        // reported. Closing an interstitial, in the last row, raises none.
        row("closed", Kind::RewardedVideoClosed, 0, {}, 0, "[AdsManager] rewarded video closed", 1, -1);
        row("ended", Kind::RewardedVideoEnded, 0, {}, 0, "[AdsManager] rewarded video ended", 1, -1);
        row("rewarded", Kind::RewardedVideoRewarded, 0, {}, 25, "[AdsManager] rewarded video earned its reward,25,coins",
            0, 25);
        // The event carries the whole amount 7, while the trace line keeps 7.9 as it was reported.
        row("reward cut to whole", Kind::RewardedVideoRewarded, 0, {}, 7.9,
            "[AdsManager] rewarded video earned its reward,7.9,coins", 0, 7);
        row("interstitials set up", Kind::InterstitialReady, 0, {}, 0, "[AdsManager] interstitials set up", 0, -1);
        // Code and message are appended to the trace, parted by commas; the failure rows without
        // them expect the bare text.
        row("interstitial set-up failed", Kind::InterstitialSetupFailed, 3, "no fill", 0,
            "[AdsManager] interstitial set-up failed,3,no fill", 0, -1);
        row("interstitial shown", Kind::InterstitialShown, 0, {}, 0, "[AdsManager] interstitial shown", 0, -1);
        row("showing failed", Kind::InterstitialShowFailed, 4, "expired", 0,
            "[AdsManager] showing an interstitial failed,4,expired", 0, -1);
        row("tapped", Kind::InterstitialClicked, 0, {}, 0, "[AdsManager] interstitial tapped", 0, -1);
        row("available", Kind::InterstitialAvailable, 0, "ready", 0, "[AdsManager] interstitial available,ready", 0, -1);
        row("interstitial closed", Kind::InterstitialClosed, 0, {}, 0, "[AdsManager] interstitial closed", 0, -1);
    }
    void reports() {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(double, amount);
        QFETCH(QString, line);
        QFETCH(int, finished);
        QFETCH(int, reward);
        Fixture f;
        // Created after the Fixture, so that lines traced during the set-up stay out of the
        // comparison.
        MessageCapture capture;
        f.service->report({Kind(kind), code, message, amount, QStringLiteral("coins")});
        // Compares the whole list, so a second line would fail the case just as a wrong one would.
        QCOMPARE(capture.lines("[AdsManager]"), QStringList{line});
        QCOMPARE(f.finished, finished);
        if (reward < 0) {
            QVERIFY(f.rewards.isEmpty());
        } else {
            QCOMPARE(f.rewards.size(), 1);
            QCOMPARE(f.rewards[0].toMap().value("rewardAmount").toLongLong(), qint64(reward));
        }
    }

    void badRewardsAndLongMessagesAreTamed_data() {
        QTest::addColumn<double>("amount");
        QTest::newRow("not a number") << std::nan("");
        QTest::newRow("negative") << -5.0;
        QTest::newRow("beyond 32 bits") << 1e12;
    }
    // An amount that cannot be paid out raises no reward event at all, instead of one with a
    // made-up number, and a second line is traced.
    void badRewardsAndLongMessagesAreTamed() {
        QFETCH(double, amount);
        Fixture f;
        MessageCapture capture;
        // 5000 characters in place of the currency name, to check that a text from the ad service
        // cannot flood the trace.
        f.service->report({Kind::RewardedVideoRewarded, 0, {}, amount, QString(5000, u'x')});
        QVERIFY(f.rewards.isEmpty());
        const QStringList lines = capture.lines("[AdsManager]");
        QCOMPARE(lines.size(), 2);
        // The 80 leave room for the prefix, the fixed words and the amount around the shortened
        // text.
        QVERIFY(lines[0].size() < AdsManager::MAX_MESSAGE_LENGTH + 80);
    }

    void theDesktopHasNoAdNetwork() {
        MessageCapture capture;
        AdsManager manager;
        manager.initAds();
        // Nothing is reported during initAds() itself, so a caller can finish its own set-up
        // before the failures come in.
        QVERIFY(capture.lines("[AdsManager]").isEmpty());
        // Runs the event loop until both reports are in; the order checked below is videos first,
        // then interstitials.
        QTRY_COMPARE(capture.lines("[AdsManager]").size(), 2);
        QCOMPARE(capture.lines("[AdsManager]"),
                 (QStringList{QStringLiteral("[AdsManager] rewarded-video set-up failed"),
                              QStringLiteral("[AdsManager] interstitial set-up failed,%1,%2")
                                  .arg(kf::UnavailableAdService::ErrorCode)
                                  .arg(QString::fromLatin1(kf::UnavailableAdService::ErrorMessage))}));
    }

    // The manager dies with its reports still pending. A report that kept a plain pointer to it
    // would then run on a destroyed object.
    void aManagerGoneBeforeTheReportHearsNothing() {
        MessageCapture capture;
        {
            AdsManager manager;
            manager.initAds();
        }
        // Gives a late report the chance to arrive; without running the event loop the check below
        // would prove nothing.
        QTest::qWait(20);
        QVERIFY(capture.lines("[AdsManager]").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAdsManager)
#include "tst_adsmanager.moc"
