/*
 * Runs a queue of downloads and local files against a small HTTP server in the same process and
 * checks what the loader reports. The server, its canned responses and one local picture are set
 * up once and shared by all tests. Each test builds its own loader, connects to its signals, adds
 * items and calls start(); results arrive only when the event loop runs, so the tests wait for
 * them. Besides success, they cover failing items, the timeout, progress, the end of the owner
 * during a download, and ids put into address templates.
 */
#include "HttpTestServer.h"

#include "engine/event/Lifetime.h"
#include "engine/runtime/RemoteLoader.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using kf::RemoteLoader;

namespace {
// Width and height differ (4 by 3), so swapped sides would show up in the size check. PNG is
// lossless, which lets the tests compare pixel colours exactly.
QByteArray pngBytes(const QColor& colour) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// One object serves the whole run, so the server and the picture outlive every loader made in a
// test.
class TestRemoteLoader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsTextAndPicturesRemoteAndLocal();
    void itemFailures_data();
    void itemFailures();
    void timesOutWithTheConfiguredTime();
    void queueReportsOverallProgressInOrder();
    void endedOwnerSilencesDownloads_data();
    void endedOwnerSilencesDownloads();
    void fillIdAcceptsPlainDigitsOnly_data();
    void fillIdAcceptsPlainDigitsOnly();

private:
    HttpTestServer m_server;
    QTemporaryDir m_dir;
    QString m_localPicture;
};

// Runs once, before the data functions as well, which is why those can already build addresses
// from the server and paths from the directory.
void TestRemoteLoader::initTestCase() {
    QVERIFY(m_server.listen());
    QVERIFY(m_dir.isValid());
    m_server.setResponse("/data/list.xml", {200, "<pics count=\"3\"/>", "text/xml", false});
    m_server.setResponse("/pics/coin_pic_1.png", {200, pngBytes(Qt::red), "image/png", false});
    m_server.setResponse("/pics/broken.png", {200, "this is not a picture", "image/png", false});
    // The last field is true for this path alone: the server holds the request back until
    // releaseHeld(), which gives the tests a download that stays open.
    m_server.setResponse("/slow", {200, "late", "text/plain", true});
    m_server.setResponse("/users/1234/picture", {200, pngBytes(Qt::green), "image/png", false});
    m_localPicture = m_dir.filePath("bg.png");
    QFile file(m_localPicture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(Qt::blue));
}

// The five items mix remote and local sources, a plain path and a file address, and both kinds,
// all in one queue.
void TestRemoteLoader::loadsTextAndPicturesRemoteAndLocal() {
    RemoteLoader loader;
    QSignalSpy loaded(&loader, &RemoteLoader::itemLoaded);
    QSignalSpy failed(&loader, &RemoteLoader::itemFailed);
    QSignalSpy completed(&loader, &RemoteLoader::completed);
    loader.add("list", m_server.url("/data/list.xml"), RemoteLoader::Kind::Data);
    loader.add("pic", m_server.url("/pics/coin_pic_1.png"), RemoteLoader::Kind::Image);
    loader.add("bg", m_localPicture, RemoteLoader::Kind::Image);
    loader.add("bgUrl", QUrl::fromLocalFile(m_localPicture).toString(), RemoteLoader::Kind::Data);
    // The id replaces {id}, so the server is asked for /users/1234/picture.
    loader.addWithId("profile", m_server.url("/users/{id}/picture"), "1234", RemoteLoader::Kind::Image);
    loader.start();
    // The sum is 0 only if none of the three signals has fired. This includes the local files,
    // which could have been read at once.
    QCOMPARE(loaded.size() + failed.size() + completed.size(), 0); // nothing from inside start()

    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 5000);
    QCOMPARE(failed.size(), 0);
    QStringList order;
    for (const auto& args : loaded)
        order << args.at(0).toString();
    // The order is that of adding, although a local file could be ready sooner than a download.
    QCOMPARE(order, (QStringList{"list", "pic", "bg", "bgUrl", "profile"}));
    QCOMPARE(loader.data("list"), QByteArray("<pics count=\"3\"/>"));
    QCOMPARE(loader.image("pic").size(), QSize(4, 3));
    QCOMPARE(loader.image("pic").pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(loader.image("bg").pixelColor(1, 1), QColor(Qt::blue));
    // The kind decides what is kept: the same picture added as Data is available as its raw bytes,
    // which begin with the PNG signature.
    QVERIFY(loader.data("bgUrl").startsWith("\x89PNG"));
    QCOMPARE(loader.image("profile").pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(loader.progress(), 1.0);
    QVERIFY(!loader.isRunning());
}

void TestRemoteLoader::itemFailures_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("id"); // when set, source is a template
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reasonPart");
    // Used by the rows whose id must be refused: it is the path that a plain replacement of {id}
    // would have requested.
    QTest::addColumn<QString>("requestedPath"); // the server must see no request for it when set

    // The kind travels through the table as an int and is cast back in the test function.
    const int data = int(RemoteLoader::Kind::Data);
    const int image = int(RemoteLoader::Kind::Image);
    QTest::newRow("404") << m_server.url("/missing.xml") << "" << data << "HTTP 404"
                         << "";
    QTest::newRow("not a picture") << m_server.url("/pics/broken.png") << "" << image
                                   << "not a readable picture"
                                   << "";
    QTest::newRow("missing local file") << m_dir.filePath("nothing.png") << "" << image << "cannot read file"
                                        << "";
    QTest::newRow("unsupported scheme") << "ftp://127.0.0.1/x"
                                        << "" << data << "unsupported"
                                        << "";
    QTest::newRow("id with a path") << m_server.url("/users/{id}/picture") << "../admin" << image
                                    << "must be plain digits"
                                    << "/users/../admin/picture";
    QTest::newRow("id with a query") << m_server.url("/users/{id}/picture") << "12?x=1" << image
                                     << "must be plain digits"
                                     << "/users/12?x=1/picture";
    // A plain replacement would leave an empty path segment here, so an empty id is refused like a
    // malformed one.
    QTest::newRow("empty id") << m_server.url("/users/{id}/picture") << "" << image << "must be plain digits"
                              << "/users//picture";
}

void TestRemoteLoader::itemFailures() {
    QFETCH(QString, source);
    QFETCH(QString, id);
    QFETCH(int, kind);
    QFETCH(QString, reasonPart);
    QFETCH(QString, requestedPath);

    RemoteLoader loader;
    QSignalSpy failed(&loader, &RemoteLoader::itemFailed);
    QSignalSpy loaded(&loader, &RemoteLoader::itemLoaded);
    QSignalSpy completed(&loader, &RemoteLoader::completed);
    // The choice depends on the template and not on the id, so the row with an empty id also goes
    // through addWithId().
    if (source.contains("{id}"))
        loader.addWithId("bad", source, id, RemoteLoader::Kind(kind));
    else
        loader.add("bad", source, RemoteLoader::Kind(kind));
    loader.add("next", m_localPicture, RemoteLoader::Kind::Image); // the queue goes on after a failure
    loader.start();

    // completed comes once even though an item failed: it means the end of the queue, not success.
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 5000);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString("bad"));
    // The source is reported as it was added. For the id rows that is the template with {id} still
    // in it.
    QCOMPARE(failed.at(0).at(1).toString(), source);
    QVERIFY2(failed.at(0).at(2).toString().contains(reasonPart), qPrintable(failed.at(0).at(2).toString()));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loader.failedNames(), QStringList{"bad"});
    QVERIFY(loader.image("bad").isNull());
    // The refusal has to come before any network access, so the count for that path stays 0. No
    // other test may request these paths, because the server is shared.
    if (!requestedPath.isEmpty())
        QCOMPARE(m_server.requestCount(requestedPath), 0);
}

void TestRemoteLoader::timesOutWithTheConfiguredTime() {
    RemoteLoader loader;
    QCOMPARE(loader.timeoutMs(), 15000);
    loader.setTimeoutMs(150);
    QSignalSpy failed(&loader, &RemoteLoader::itemFailed);
    QSignalSpy completed(&loader, &RemoteLoader::completed);
    loader.add("slow", m_server.url("/slow"), RemoteLoader::Kind::Data);
    loader.start();
    // The wait of 3000 ms is far below the default of 15000 ms, so the test can pass only if the
    // configured 150 ms is used.
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 3000);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(2).toString(), QString("timed out after 150 ms"));
    // Lets go of the held request, so that it does not stay in the shared server for the next
    // test, which counts held requests.
    m_server.releaseHeld();
}

// Records signals in one list and progress in another, to compare the order of the signals exactly
// and the progress by its rules.
void TestRemoteLoader::queueReportsOverallProgressInOrder() {
    RemoteLoader loader;
    QList<QString> events;
    QList<double> ratios;
    connect(&loader, &RemoteLoader::progressChanged, this, [&](double r) { ratios << r; });
    connect(&loader, &RemoteLoader::itemLoaded, this, [&](const QString& n) { events << "loaded " + n; });
    connect(&loader, &RemoteLoader::itemFailed, this,
            [&](const QString& n, const QString&, const QString&) { events << "failed " + n; });
    connect(&loader, &RemoteLoader::completed, this, [&] { events << "completed"; });
    loader.add("pic", m_server.url("/pics/coin_pic_1.png"), RemoteLoader::Kind::Image);
    loader.add("bg", m_localPicture, RemoteLoader::Kind::Image);
    loader.add("gone", m_server.url("/gone.png"), RemoteLoader::Kind::Image);
    loader.add("list", m_server.url("/data/list.xml"), RemoteLoader::Kind::Data);
    loader.start();

    // Five events are four items plus completed. A failed item takes its place in the sequence
    // like a loaded one.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 5, 5000);
    QCOMPARE(events, (QList<QString>{"loaded pic", "loaded bg", "failed gone", "loaded list", "completed"}));
    QVERIFY(!ratios.isEmpty());
    // The comparison is strict, so reporting the same ratio twice fails as well.
    for (int i = 1; i < ratios.size(); ++i)
        QVERIFY2(ratios[i] > ratios[i - 1], "progress only grows");
    // With four items each finished one adds a quarter, and the failed one counts too: 0.75 is
    // reached after "gone". Quarters are exact in binary, so contains() can compare them directly.
    // Other values may lie between them.
    for (double step : {0.25, 0.5, 0.75, 1.0})
        QVERIFY2(ratios.contains(step), qPrintable(QString::number(step)));
    QCOMPARE(ratios.last(), 1.0);
}

void TestRemoteLoader::endedOwnerSilencesDownloads_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("owner destroyed") << "destroy";
    QTest::newRow("owner's lifetime ended") << "lifetime";
    QTest::newRow("loader destroyed") << "loader";
}

// Ends the owner or the loader while a request is open and expects no signal afterwards. Three
// ways are covered: the parent is deleted, the owner's lifetime is declared over while both
// objects still exist, or the loader itself is deleted.
void TestRemoteLoader::endedOwnerSilencesDownloads() {
    QFETCH(QString, how);
    auto owner = std::make_unique<QObject>();
    // Turns null when the loader is destroyed, by whichever way, so the test can ask afterwards
    // whether it still exists.
    QPointer<RemoteLoader> loader;
    std::unique_ptr<RemoteLoader> unparented;
    if (how == "lifetime") {
        // Without a parent the loader is not deleted along with the owner. The link made by
        // setOwner() is then all that can stop it.
        unparented = std::make_unique<RemoteLoader>();
        unparented->setOwner(owner.get());
        loader = unparented.get();
    } else {
        loader = new RemoteLoader(owner.get());
    }
    int calls = 0;
    // The connections hang on an object of their own and not on the owner, so they stay intact
    // when the owner ends. For a loader that lives on, the silence must come from the loader.
    QObject witness;
    connect(loader, &RemoteLoader::itemLoaded, &witness, [&] { ++calls; });
    connect(loader, &RemoteLoader::itemFailed, &witness, [&] { ++calls; });
    connect(loader, &RemoteLoader::completed, &witness, [&] { ++calls; });
    connect(loader, &RemoteLoader::progressChanged, &witness, [&] { ++calls; });
    loader->add("slow", m_server.url("/slow"), RemoteLoader::Kind::Data);
    // A second item that would succeed at once shows that the queue does not move on after the
    // abort.
    loader->add("after", m_localPicture, RemoteLoader::Kind::Image);
    loader->start();
    // Waits until the request has reached the server. Ending the owner earlier could cancel it
    // before anything was sent, and the check for the closed connection would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.heldCount(), 1, 3000);

    if (how == "destroy")
        owner.reset();
    else if (how == "lifetime")
        kf::Lifetime::ended(owner.get());
    else
        delete loader.data();
    // Only in the lifetime case does the loader survive. It must then report itself as aborted.
    QCOMPARE(loader.isNull(), how != "lifetime");
    if (loader)
        QVERIFY(loader->isAborted());

    // The request was really cancelled: the server sees its connection closed.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.heldCount(), 0, 3000);
    m_server.releaseHeld();
    // Gives late events a chance to be delivered before the calls are counted.
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    if (loader) {
        loader->start(); // an aborted loader stays silent
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }
}

void TestRemoteLoader::fillIdAcceptsPlainDigitsOnly_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits") << "100004"
                            << "https://pictures.example/100004/picture";
    QTest::newRow("zero") << "0"
                          << "https://pictures.example/0/picture";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letters") << "12ab"
                             << "";
    QTest::newRow("negative") << "-5"
                              << "";
    QTest::newRow("spaces") << " 12"
                            << "";
    QTest::newRow("slash") << "1/2"
                           << "";
    // Decoded, this would be two dots and so a step up in the path. The percent sign alone already
    // makes it no plain number.
    QTest::newRow("encoded") << "%2e%2e"
                             << "";
    // These two characters are Arabic-Indic digits. A Unicode digit test such as QChar::isDigit()
    // accepts them, so the check has to be for 0 to 9.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << "";
}

void TestRemoteLoader::fillIdAcceptsPlainDigitsOnly() {
    QFETCH(QString, id);
    QFETCH(QString, expected);
    // A refused id gives an empty string instead of a partly filled address. QString treats null
    // and empty as equal, so either would pass.
    QCOMPARE(RemoteLoader::fillId("https://pictures.example/{id}/picture", id), expected);
}

QTEST_MAIN(TestRemoteLoader)
#include "tst_remoteloader.moc"
