// The analytics door over the measurement protocol, against a collector on this machine: which
// settings switch it on, the requests it sends for each kind of report, and what a failing
// collector leaves behind (a bounded trace, never the secret).

#include "LocalCollector.h"
#include "engine/services/MeasurementProtocolClient.h"
#include "tests/engine/assets/MessageCapture.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QtTest>

using kf::AnalyticsSettings;
using kf::MeasurementProtocolClient;

namespace {
// Runs MeasurementProtocolClient against a LocalCollector in the same process, so the request it
// sends can be compared with what arrives. One table decides which settings are usable, another
// turns a page view or an event into the expected JSON. The remaining tests cover the host path, a
// collector that answers with errors and a port where nobody listens. Sending is asynchronous, so
// the tests spin the event loop until requests have arrived and pendingCount() is back to zero
// before they judge traces. The secret is a recognisable text, so a leak into a reason or a trace
// line can be found by a plain search.
const QString kSecret = QStringLiteral("s3cr3t-Api-Key");
const QString kProperty = QStringLiteral("KF-12345678-01");
// Handed to the client's constructor and expected back unchanged as client_id in the body of each
// table request.
const QString kClient = QStringLiteral("0b5c6f2e-1f1e-4c1a-9d7b-2a1b3c4d5e6f");
} // namespace

class TestMeasurementProtocol : public QObject {
    Q_OBJECT

    // Waits until the client has no request in flight.
    static bool settle(MeasurementProtocolClient& client) {
        // qWaitFor runs the event loop while it polls, which lets the replies be processed. It
        // gives up after ten seconds and returns false, so callers wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return client.pendingCount() == 0; }, 10000);
    }

private slots:
    // Each row pairs a property id and a host with the verdict. An unencrypted host passes when it
    // is loopback, in any of the three spellings tried here, and fails for another machine.
    void whichSettingsSwitchItOn_data() {
        QTest::addColumn<QString>("propertyId");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("usable");
        QTest::newRow("shipped default: no property id") << "" << "https://www.google-analytics.com" << false;
        // Two spaces count as no id, so testing for an empty text alone would not satisfy this
        // row.
        QTest::newRow("blank property id") << "  " << "https://collector.example" << false;
        QTest::newRow("no host") << kProperty << "" << false;
        QTest::newRow("https host") << kProperty << "https://collector.example" << true;
        QTest::newRow("https host with port and path") << kProperty << "https://collector.example:8443/ga/" << true;
        QTest::newRow("plain http to another machine") << kProperty << "http://collector.example" << false;
        QTest::newRow("plain http to loopback") << kProperty << "http://127.0.0.1:8080" << true;
        QTest::newRow("plain http to localhost") << kProperty << "http://localhost:8080" << true;
        QTest::newRow("plain http to IPv6 loopback") << kProperty << "http://[::1]:8080" << true;
        QTest::newRow("another scheme") << kProperty << "ftp://collector.example" << false;
        // The client appends /mp/collect and a query of its own to the host, so a host that
        // already carries a query cannot be extended that way.
        QTest::newRow("a query in the host") << kProperty << "https://collector.example/?x=1" << false;
        QTest::newRow("no address at all") << kProperty << "collector" << false;
    }
    void whichSettingsSwitchItOn() {
        QFETCH(QString, propertyId);
        QFETCH(QString, host);
        QFETCH(bool, usable);
        // The braces fill property id, collector host and secret in that order. An empty reason
        // means usable, so the verdict and the explanation cannot disagree.
        const QString reason = MeasurementProtocolClient::unusableReason({propertyId, host, kSecret});
        QCOMPARE(reason.isEmpty(), usable);
        QVERIFY(!reason.contains(kSecret));
    }

    void requestsAsATable_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("value"); // -1: none
        QTest::addColumn<QJsonObject>("event");
        QTest::newRow("page view") << "page" << "" << "viewMenuSection" << "" << qint64(-1)
                                   << QJsonObject{{"name", "page_view"},
                                                  {"params", QJsonObject{{"page_title", "viewMenuSection"}}}};
        QTest::newRow("tap without value")
            << "event" << "catMenuScreen" << "eventBtnTap" << "GARAGE_BTN" << qint64(-1)
            << QJsonObject{{"name", "eventBtnTap"},
                           {"params", QJsonObject{{"event_category", "catMenuScreen"}, {"event_label", "GARAGE_BTN"}}}};
        QTest::newRow("tap with value")
            << "event" << "catMatchSelection" << "eventBtnTap" << "CHALLENGE_SEND_FOR_MATCH" << qint64(5)
            << QJsonObject{{"name", "eventBtnTap"},
                           {"params", QJsonObject{{"event_category", "catMatchSelection"},
                                                  {"event_label", "CHALLENGE_SEND_FOR_MATCH"},
                                                  {"value", 5}}}};
        // Zero is a real value and must appear in params. This row fails if the client treats 0
        // like a missing value.
        QTest::newRow("tap with value 0")
            << "event" << "catSettingsBtn" << "eventBtnTap" << "SOUND_BTN" << qint64(0)
            << QJsonObject{{"name", "eventBtnTap"},
                           {"params", QJsonObject{{"event_category", "catSettingsBtn"},
                                                  {"event_label", "SOUND_BTN"},
                                                  {"value", 0}}}};
        // An empty label must leave the event_label key out altogether. Sending it as an empty
        // text would fail the comparison of whole objects.
        QTest::newRow("event without label")
            << "event" << "CONNECTION_EVENTS" << "conLoginSuccess" << "" << qint64(-1)
            << QJsonObject{{"name", "conLoginSuccess"}, {"params", QJsonObject{{"event_category", "CONNECTION_EVENTS"}}}};
    }
    void requestsAsATable() {
        QFETCH(QString, kind);
        QFETCH(QString, category);
        QFETCH(QString, action);
        QFETCH(QString, label);
        QFETCH(qint64, value);
        QFETCH(QJsonObject, event);

        LocalCollector collector;
        QVERIFY(collector.isListening());
        MeasurementProtocolClient client({kProperty, collector.host(), kSecret}, kClient);
        // A page view takes its title from the action column and ignores category and label. For
        // events, -1 becomes nullopt while 0 becomes an optional holding 0.
        if (kind == "page")
            client.sendPageView(action);
        else
            client.sendEvent(category, action, label, value < 0 ? std::nullopt : std::optional<qint64>(value));
        // Sent and forgotten: nothing has reached the collector when the call returns.
        QCOMPARE(collector.requests.size(), 0);
        // The request counts as pending from the moment the call returns, which is what makes
        // settle() reliable straight after a send.
        QCOMPARE(client.pendingCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(collector.requests.size(), 1, 10000);
        // Arrival at the collector comes before the client has handled the reply, so the pending
        // count needs its own wait.
        QVERIFY(settle(client));

        const LocalCollector::Request& r = collector.requests.first();
        QVERIFY(r.post);
        QCOMPARE(r.path, QStringLiteral("/mp/collect"));
        QCOMPARE(r.query.queryItemValue("measurement_id"), kProperty);
        QCOMPARE(r.query.queryItemValue("api_secret"), kSecret);
        QCOMPARE(r.contentType, QByteArray("application/json"));
        // Whole objects are compared, so an extra key in the body fails as surely as a missing
        // one. The single event is wrapped in an array.
        const QJsonObject expected{{"client_id", kClient}, {"events", QJsonArray{event}}};
        QCOMPARE(r.json(), expected);
    }

    void hostWithPathKeepsItAndNoSecretMeansNone() {
        LocalCollector collector;
        // The trailing slash must not be doubled: "/ga/" and "mp/collect" join to
        // "/ga/mp/collect". The empty secret has to drop the api_secret parameter, not send it
        // blank.
        MeasurementProtocolClient client({kProperty, collector.host() + "/ga/", {}}, kClient);
        client.sendPageView("GA_On");
        QTRY_COMPARE_WITH_TIMEOUT(collector.requests.size(), 1, 10000);
        QCOMPARE(collector.requests.first().path, QStringLiteral("/ga/mp/collect"));
        QVERIFY(!collector.requests.first().query.hasQueryItem("api_secret"));
    }

    void aFailingCollectorLeavesOneTraceLineAndNoSecret() {
        LocalCollector collector;
        collector.status = QHttpServerResponder::StatusCode::InternalServerError;
        // Created before the client sends anything, so the first failure's trace line is caught.
        MessageCapture capture;
        MeasurementProtocolClient client({kProperty, collector.host(), kSecret}, kClient);
        for (int i = 0; i < 3; ++i)
            client.sendPageView("viewLobbySection");
        QTRY_COMPARE_WITH_TIMEOUT(collector.requests.size(), 3, 10000);
        QVERIFY(settle(client));
        // Three failed requests in a row share one line. settle() has run by then, so a second or
        // third line would already be here.
        QCOMPARE(capture.lines("[MeasurementProtocolClient]").size(), 1);

        // Delivered again, then failing again: one more line.
        collector.status = QHttpServerResponder::StatusCode::NoContent;
        client.sendPageView("viewLobbySection");
        // The successful request has to finish before the status changes below, otherwise it could
        // be unclear which answer it got.
        QVERIFY(settle(client));
        collector.status = QHttpServerResponder::StatusCode::BadRequest;
        client.sendPageView("viewLobbySection");
        client.sendPageView("viewLobbySection");
        QVERIFY(settle(client));
        // Three failures, one delivery and two more failures make six requests: a failure is
        // traced but not sent again.
        QCOMPARE(collector.requests.size(), 6);
        // The delivery ended the first run of failures, so the second run adds one line for its
        // two requests: 1 + 1 = 2.
        QCOMPARE(capture.lines("[MeasurementProtocolClient]").size(), 2);
        // Searches the captured lines without the tag filter, so a leak through another
        // component's message counts too. The host must stay out as well as the secret.
        for (const QString& line : capture.lines())
            QVERIFY2(!line.contains(kSecret) && !line.contains(collector.host()), qPrintable(line));
    }

    void noCollectorListening() {
        // A port that was free a moment ago: the connection is refused.
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The number has to be read before close(), after
        // which connecting to it is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QString host = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();

        MessageCapture capture;
        MeasurementProtocolClient client({kProperty, host, kSecret}, kClient);
        client.sendEvent("CONNECTION_EVENTS", "conConnectionFailed", {}, std::nullopt);
        client.sendEvent("CONNECTION_EVENTS", "conConnectionFailed", {}, std::nullopt);
        // A refused connection must also bring the pending count down, or this wait would time
        // out.
        QVERIFY(settle(client));
        const QStringList lines = capture.lines("[MeasurementProtocolClient]");
        // The rule of one line per run of failures holds for connection errors as it does for
        // error statuses.
        QCOMPARE(lines.size(), 1);
        QVERIFY(!lines.first().contains(kSecret));
    }
};

QTEST_GUILESS_MAIN(TestMeasurementProtocol)
#include "tst_measurementprotocol.moc"
