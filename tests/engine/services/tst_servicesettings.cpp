// The services' settings: the shipped file keeps every service off, the local settings lay single
// values over it, and what is not a text is ignored without showing it.

#include "engine/runtime/LocalStore.h"
#include "engine/services/MeasurementProtocolClient.h"
#include "engine/services/ServiceSettings.h"
#include "tests/engine/assets/MessageCapture.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// Checks how ServiceSettings::load() builds its values from a shipped JSON file, a local file laid
// over it and an environment variable that moves the local server's port. Most tests write one or
// both files, load them and compare single values, then count the trace lines to see that each
// problem was reported. The files live in temporary folders and are deleted before each test, so a
// file that a test does not write is really missing. The first test instead reads the settings
// file in the source tree, which ties it to what is actually shipped.
class TestServiceSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_local;
    QTemporaryDir m_shipped;

    // The file is closed when the QFile goes out of scope on return, so the bytes are flushed
    // before load() opens it.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(); }
    QString shippedPath() const { return m_shipped.filePath("services.json"); }

private slots:
    // Runs before the first init(), which deletes localFile(). Without the temporary folder that
    // deletion could hit the user's own settings.
    void initTestCase() { kf::LocalStore::setFolder(m_local.path()); }
    void init() {
        QFile::remove(kf::ServiceSettings::localFile());
        QFile::remove(shippedPath());
    }

    void theShippedFileKeepsOutsideServicesOff() {
        const kf::ServiceSettings s = kf::ServiceSettings::load(QStringLiteral(KF_SOURCE_DIR "/assets/services.json"));
        QVERIFY(s.analytics().propertyId.isEmpty());
        QVERIFY(s.analytics().apiSecret.isEmpty());
        // A non-empty reason means that analytics stays off. The check after it fills in just the
        // id and a secret, and so proves that the shipped collector host is already usable.
        QVERIFY(!kf::MeasurementProtocolClient::unusableReason(s.analytics()).isEmpty());
        // Only the property id (and a secret) are missing to switch analytics on.
        QVERIFY(kf::MeasurementProtocolClient::unusableReason(
                    {QStringLiteral("KF-12345678-01"), s.analytics().collectorHost, QStringLiteral("x")})
                    .isEmpty());
        QVERIFY(s.ads().appKey.isEmpty());
        // The game backend and the social network are those of the local kestrel-server.
        QVERIFY(s.backend().isConfigured());
        QVERIFY(s.backend().url.startsWith(QStringLiteral("http://127.0.0.1:")));
        QVERIFY(s.social().isConfigured());
        // These addresses must carry port 8080 so that the port variable, tested further down, can
        // move them together with the server.
        for (const QString& url : {s.social().authorizeUrl, s.social().tokenUrl, s.social().profileUrl,
                                   s.social().friendsUrl, s.social().appRequestsUrl, s.social().pictureHost})
            QVERIFY2(url.startsWith(QStringLiteral("http://127.0.0.1:8080")), qPrintable(url));
    }

    void localValuesReplaceShippedOnes() {
        write(shippedPath(),
              json({{"analytics", QJsonObject{{"propertyId", ""}, {"collectorHost", "https://a.example"}, {"apiSecret", ""}}},
                    {"ads", QJsonObject{{"appKey", "0a1b2c3d"}}},
                    {"social", QJsonObject{{"appId", "1"}}}}));
        // The local analytics section lacks collectorHost, and the shipped one must survive.
        // Sections are therefore merged value by value, not replaced as a whole.
        write(kf::ServiceSettings::localFile(),
              json({{"analytics", QJsonObject{{"propertyId", "KF-12345678-01"}, {"apiSecret", "local-secret"}}},
                    {"backend", QJsonObject{{"gameId", "g1"}}},
                    {"social", QJsonObject{{"tokenUrl", "http://127.0.0.1/token"}}}}));
        const kf::ServiceSettings s = kf::ServiceSettings::load(shippedPath());
        QCOMPARE(s.analytics().propertyId, QStringLiteral("KF-12345678-01"));
        QCOMPARE(s.analytics().collectorHost, QStringLiteral("https://a.example")); // kept from the shipped file
        QCOMPARE(s.analytics().apiSecret, QStringLiteral("local-secret"));
        QCOMPARE(s.backend().gameId, QStringLiteral("g1"));
        // Neither file has this key, and a missing value reads as an empty text.
        QCOMPARE(s.backend().gameKey, QString());
        QCOMPARE(s.ads().appKey, QStringLiteral("0a1b2c3d"));
        // A section no door here knows comes along for the door that reads it.
        QCOMPARE(s.text("social", "appId"), QStringLiteral("1"));
        QCOMPARE(s.text("social", "tokenUrl"), QStringLiteral("http://127.0.0.1/token"));
    }

    void badValuesAreIgnoredWithoutShowingThem() {
        write(shippedPath(),
              json({{"analytics", QJsonObject{{"propertyId", "KF-1"}, {"apiSecret", "shipped"}}}, {"ads", "0a1b2c3d"}}));
        // A number and a null cannot stand in for a text, so neither may overwrite the shipped
        // value beneath it. The null in particular does not erase the property id.
        write(kf::ServiceSettings::localFile(),
              json({{"analytics", QJsonObject{{"apiSecret", 123456789}, {"propertyId", QJsonValue::Null}}}}));
        MessageCapture capture;
        const kf::ServiceSettings s = kf::ServiceSettings::load(shippedPath());
        QCOMPARE(s.analytics().apiSecret, QStringLiteral("shipped"));
        QCOMPARE(s.analytics().propertyId, QStringLiteral("KF-1"));
        // The shipped "ads" entry is a text where a section is expected, so nothing can be read
        // from it.
        QCOMPARE(s.ads().appKey, QString());
        const QStringList lines = capture.lines("[ServiceSettings]");
        // One line for each bad entry: the ads section, the numeric secret and the null property
        // id. The lines may say what was wrong but must not quote the value.
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines)
            QVERIFY2(!line.contains("123456789") && !line.contains("0a1b2c3d"), qPrintable(line));
    }

    // `./kf run` hands the game the local server's HTTP port when it is not the shipped one: every
    // address of that server follows it, every other address stays.
    void theLocalServerCanMoveToAnotherPort_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expected"); // where "http://127.0.0.1:8080/x" goes
        QTest::newRow("a port") << "8123" << "http://127.0.0.1:8123/x";
        // 65535 is the largest port number and 65536 the first one beyond it, so these two rows
        // pin the upper limit.
        QTest::newRow("the highest port") << "65535" << "http://127.0.0.1:65535/x";
        QTest::newRow("zero") << "0" << "http://127.0.0.1:8080/x";
        QTest::newRow("too high") << "65536" << "http://127.0.0.1:8080/x";
        QTest::newRow("not a number") << "80a" << "http://127.0.0.1:8080/x";
        // The whole text has to be a number. Accepting the leading digits would let the variable
        // add a path to the addresses.
        QTest::newRow("a second address") << "8123/evil" << "http://127.0.0.1:8080/x";
        QTest::newRow("negative") << "-1" << "http://127.0.0.1:8080/x";
        QTest::newRow("empty") << "" << "http://127.0.0.1:8080/x";
    }
    void theLocalServerCanMoveToAnotherPort() {
        QFETCH(QString, port);
        QFETCH(QString, expected);
        // The addresses probe where a match may end: at a path, at the end of the text or at a
        // question mark. "80801" begins with the same digits but is another port, and tweetUrl has
        // the address in the middle.
        write(shippedPath(),
              json({{"backend", QJsonObject{{"url", "http://127.0.0.1:8080/x"}, {"gameId", "g"}}},
                    {"social", QJsonObject{{"pictureHost", "http://127.0.0.1:8080"},
                                           {"profileUrl", "http://127.0.0.1:8080?me"},
                                           {"tokenUrl", "http://127.0.0.1:80801/token"},
                                           {"tweetUrl", "https://t.example/intent?u=http://127.0.0.1:8080/"}}}}));
        qputenv(kf::ServiceSettings::LocalPortVariable, port.toLatin1());
        MessageCapture capture;
        const kf::ServiceSettings s = kf::ServiceSettings::load(shippedPath());
        // Unset before the first comparison, because a failing QCOMPARE returns from the test and
        // would leave the variable set for later ones.
        qunsetenv(kf::ServiceSettings::LocalPortVariable);
        QCOMPARE(s.backend().url, expected);
        const bool moved = expected != QStringLiteral("http://127.0.0.1:8080/x");
        QCOMPARE(s.social().pictureHost, moved ? "http://127.0.0.1:" + port : QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(s.social().profileUrl, (moved ? "http://127.0.0.1:" + port : QStringLiteral("http://127.0.0.1:8080")) + "?me");
        // Another port of the same host, and the address inside another host's link, stay.
        QCOMPARE(s.social().tokenUrl, QStringLiteral("http://127.0.0.1:80801/token"));
        QCOMPARE(s.social().tweetUrl, QStringLiteral("https://t.example/intent?u=http://127.0.0.1:8080/"));
        QCOMPARE(s.backend().gameId, QStringLiteral("g"));
        // One line is expected in each row, whether the port was taken or ignored.
        QCOMPARE(capture.lines("[ServiceSettings]").size(), 1);
    }

    void missingOrBrokenFilesLeaveEverythingOff() {
        // The text breaks off inside an object, so parsing fails for the local file while the
        // shipped one does not exist at all.
        write(kf::ServiceSettings::localFile(), "{ not json");
        MessageCapture capture;
        const kf::ServiceSettings s = kf::ServiceSettings::load(shippedPath()); // no shipped file
        QVERIFY(s.analytics().propertyId.isEmpty());
        QVERIFY(s.analytics().collectorHost.isEmpty());
        // One line for the missing shipped file and one for the unreadable local file. Loading
        // still returns settings, with their values empty.
        QCOMPARE(capture.lines("[ServiceSettings]").size(), 2);
        // The local file is the user's own: it is left where it is.
        QVERIFY(QFile::exists(kf::ServiceSettings::localFile()));
    }
};

QTEST_GUILESS_MAIN(TestServiceSettings)
#include "tst_servicesettings.moc"
