// The analytics tracker against a collector on this machine: off by default with its trace line,
// and each report as the request it sends.

#include "engine/runtime/LocalStore.h"
#include "engine/services/InstallId.h"
#include "engine/services/ServiceSettings.h"
#include "game/core/GATracker.h"
#include "game/utils/Utils.h"
#include "tests/engine/assets/MessageCapture.h"
#include "tests/engine/services/LocalCollector.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// Runs GATracker against a LocalCollector and compares the requests that arrive with the calls
// that were made. The calls are static while the settings come from a constructed object, so each
// test builds a tracker first and cleanup resets the shared state before the next one. Where log
// lines are checked, the MessageCapture is made before the tracker so that it sees the lines of
// the set-up. The store folder is shared by the whole class: an installation id written by one
// report stays there, so the off cases, which expect no id, have to run before the reporting ones.
class TestGATracker : public QObject {
    Q_OBJECT

    QTemporaryDir m_local;

private slots:
    // Points the store at the temporary folder before a test opens it, so the id check starts from
    // an empty store and the user's own settings are not touched.
    void initTestCase() { kf::LocalStore::setFolder(m_local.path()); }
    // The set-up is static and outlives the tracker object that made it, so without this the next
    // test would start with the previous collector's address.
    void cleanup() { GATracker::reset(); }

    void offWithoutAPropertyId_data() {
        QTest::addColumn<QString>("propertyId");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("reasonLines");
        // With no property id the tracker is off by configuration, which needs no explanation: the
        // trace line appears, but no reason line.
        QTest::newRow("shipped default") << "" << "https://www.google-analytics.com" << 0;
        // Here a property id is given, yet the tracker stays off because the secret would travel
        // over plain http to another machine. That is worth one reason line. A collector on this
        // machine is accepted with a secret in reportsAsRequests.
        QTest::newRow("secret in the clear") << "KF-12345678-01" << "http://collector.example" << 1;
    }
    void offWithoutAPropertyId() {
        QFETCH(QString, propertyId);
        QFETCH(QString, host);
        QFETCH(int, reasonLines);
        LocalCollector collector;
        MessageCapture capture;
        GATracker tracker(kf::AnalyticsSettings{propertyId, host, QStringLiteral("secret")});
        QVERIFY(!GATracker::isAvailable());
        // The blank after "[GA" matters: it keeps the "[GATracker]" reason lines out of this list,
        // so the two kinds can be counted apart.
        QCOMPARE(capture.lines("[GA "), QStringList{QStringLiteral("[GA Not Supported]")});
        QCOMPARE(capture.lines("[GATracker]").size(), reasonLines);
        GATracker::trackPageView(GATracker::VIEW_MENU_SECTION);
        GATracker::trackButtonTaps(GATracker::CAT_MENU_SCREEN, GATracker::EVENT_BTN_TAP, "GARAGE_BTN");
        GATracker::trackConnection(GATracker::CON_LOGIN_SUCCESS);
        QTest::qWait(50);
        QVERIFY(collector.requests.isEmpty());
        // No installation id is made for a tracker that is off.
        QVERIFY(!kf::LocalStore(Utils::STORE_NAME).contains(GATracker::CLIENT_ID_KEY));
    }

    void reportsAsRequests_data() {
        QTest::addColumn<int>("call"); // 0 page view, 1 tap, 2 connection
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<int>("value");
        QTest::addColumn<QJsonObject>("event");
        // Spells out that the inner braces are a QJsonObject, so the nested pairs convert to the
        // one QJsonValue that "params" needs.
        auto params = [](std::initializer_list<QPair<QString, QJsonValue>> p) { return QJsonObject(p); };
        // A page view uses only column a; the empty strings and the -1 just fill the row.
        QTest::newRow("start-up page")
            << 0 << GATracker::ROOT_GA_ON << "" << "" << -1
            << QJsonObject{{"name", "page_view"}, {"params", params({{"page_title", "GA_On"}})}};
        QTest::newRow("practice and infiltration share a page")
            << 0 << GATracker::VIEW_PRACTICE_SECTION << "" << "" << -1
            << QJsonObject{{"name", "page_view"}, {"params", params({{"page_title", "viewSinglePlayerSection"}})}};
        // -1 is the marker for "no value": the key must be absent from params, not sent as -1.
        QTest::newRow("tap: -1 sends no value")
            << 1 << GATracker::CAT_MENU_SCREEN << GATracker::EVENT_BTN_TAP << "MULTI_PLAYER_BTN" << -1
            << QJsonObject{{"name", "eventBtnTap"},
                           {"params", params({{"event_category", "catMenuScreen"}, {"event_label", "MULTI_PLAYER_BTN"}})}};
        QTest::newRow("tap with the picked match type")
            << 1 << GATracker::CAT_MATCH_SELECTION << GATracker::EVENT_BTN_TAP << "CHALLENGE_SEND_FOR_MATCH" << 5
            << QJsonObject{{"name", "eventBtnTap"},
                           {"params", params({{"event_category", "catMatchSelection"},
                                              {"event_label", "CHALLENGE_SEND_FOR_MATCH"},
                                              {"value", 5}})}};
        // 0 is a real value and must be sent. A tracker that tested the value for truth instead of
        // comparing it with -1 would drop it and fail this row.
        QTest::newRow("setting switched off: value 0")
            << 1 << GATracker::CAT_SETTINGS_BTN << GATracker::EVENT_BTN_TAP << "MUSIC_BTN" << 0
            << QJsonObject{{"name", "eventBtnTap"},
                           {"params", params({{"event_category", "catSettingsBtn"},
                                              {"event_label", "MUSIC_BTN"},
                                              {"value", 0}})}};
        // For a connection step the constant becomes the event name and the category is fixed; the
        // -1 passed along again leaves no value.
        QTest::newRow("connection step")
            << 2 << GATracker::CON_UDP_INIT_FAILED << "" << "" << -1
            << QJsonObject{{"name", "conUdpInitFailed"}, {"params", params({{"event_category", "CONNECTION_EVENTS"}})}};
    }
    void reportsAsRequests() {
        QFETCH(int, call);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        QFETCH(int, value);
        QFETCH(QJsonObject, event);
        LocalCollector collector;
        MessageCapture capture;
        GATracker tracker(kf::AnalyticsSettings{"KF-12345678-01", collector.host(), "secret"});
        QVERIFY(GATracker::isAvailable());
        QCOMPARE(capture.lines("[GA "), QStringList{QStringLiteral("[GA Initialized]")});
        if (call == 0)
            GATracker::trackPageView(a);
        else if (call == 1)
            GATracker::trackButtonTaps(a, b, c, value);
        else
            GATracker::trackConnection(a, value);
        // The request is sent asynchronously, so this runs the event loop until it arrives, for at
        // most 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(collector.requests.size(), 1, 10000);
        const QJsonObject body = collector.requests.first().json();
        // Comparing the whole array demands exactly one event with exactly these parameters; an
        // extra key fails as surely as an absent one.
        QCOMPARE(body.value("events").toArray(), QJsonArray{event});
        // The installation's own id, kept for the next run.
        const QString clientId = body.value("client_id").toString();
        QVERIFY(kf::InstallId::isValid(clientId));
        QCOMPARE(kf::LocalStore(Utils::STORE_NAME).value(GATracker::CLIENT_ID_KEY).toString(), clientId);
        // The secret goes out in the request's query, so a log line that printed the full address
        // would be caught here.
        for (const QString& line : capture.lines())
            QVERIFY2(!line.contains("secret"), qPrintable(line));
    }

    // Each tracker lives only inside its own braces. The reports made after them show that the
    // set-up is kept statically and that a later one takes its place.
    void aNewSetUpReplacesTheOld() {
        LocalCollector first;
        LocalCollector second;
        { GATracker tracker(kf::AnalyticsSettings{"KF-12345678-01", first.host(), {}}); }
        GATracker::trackPageView(GATracker::VIEW_LOBBY_SECTION);
        { GATracker tracker(kf::AnalyticsSettings{"KF-12345678-01", second.host(), {}}); }
        GATracker::trackPageView(GATracker::VIEW_GARAGE_SECTION);
        QTRY_COMPARE_WITH_TIMEOUT(second.requests.size(), 1, 10000);
        QTest::qWait(50);
        // The first door went with its set-up; at most its own report reached the first collector.
        QVERIFY(first.requests.size() <= 1);
        // The lobby view was reported under the first set-up, so the second collector's only
        // request has to be the garage view.
        QCOMPARE(second.requests.first().json().value("events").toArray().first().toObject()
                     .value("params").toObject().value("page_title").toString(),
                 GATracker::VIEW_GARAGE_SECTION);
        { GATracker tracker(kf::AnalyticsSettings{}); }
        // Empty settings replace the old set-up too: the tracker goes from on to off without a
        // reset.
        QVERIFY(!GATracker::isAvailable());
    }
};

QTEST_GUILESS_MAIN(TestGATracker)
#include "tst_gatracker.moc"
