#include "engine/runtime/LinkOpener.h"
#include "engine/runtime/NetworkInfo.h"

#include <QTest>

using kf::LinkOpener;
using kf::NetworkInfo;

// The two small platform services of the runtime: the network check and opening links.
class TestNetworkInfo : public QObject {
    Q_OBJECT
private slots:
    void forcedAnswerWins_data();
    void forcedAnswerWins();
    void deviceAnswerWithoutForcing();
    void linksAreRecordedInsteadOfOpened();
};

void TestNetworkInfo::forcedAnswerWins_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("no network") << false;
    QTest::newRow("network") << true;
}

void TestNetworkInfo::forcedAnswerWins() {
    QFETCH(bool, answer);
    NetworkInfo::setForcedAnswer(answer);
    QCOMPARE(NetworkInfo::isAvailable(), answer);
    QCOMPARE(NetworkInfo::forcedAnswer(), std::optional<bool>(answer));
    NetworkInfo::setForcedAnswer(std::nullopt);
    QVERIFY(!NetworkInfo::forcedAnswer().has_value());
}

void TestNetworkInfo::deviceAnswerWithoutForcing() {
    // Whatever this machine has: with no platform backend the answer is the interface scan, and an
    // interface that is up, running and not a loopback always means a network.
    const bool available = NetworkInfo::isAvailable();
    if (NetworkInfo::hasActiveInterface())
        QVERIFY(available);
    QCOMPARE(NetworkInfo::isAvailable(), available);
}

void TestNetworkInfo::linksAreRecordedInsteadOfOpened() {
    LinkOpener::setRecording(true);
    LinkOpener::clearRecorded();
    QVERIFY(LinkOpener::open(QUrl("market://details?id=com.example.game&reviewId=2")));
    QVERIFY(LinkOpener::open(QUrl("https://example.org/developer")));
    QVERIFY(!LinkOpener::open(QUrl()));
    QCOMPARE(LinkOpener::recorded(), (QList<QUrl>{QUrl("market://details?id=com.example.game&reviewId=2"),
                                                  QUrl("https://example.org/developer")}));
    LinkOpener::clearRecorded();
    QVERIFY(LinkOpener::recorded().isEmpty());
    LinkOpener::setRecording(false);
}

QTEST_MAIN(TestNetworkInfo)
#include "tst_networkinfo.moc"
