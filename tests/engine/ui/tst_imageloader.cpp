// The image loader: placeholder until loaded, kept on failure, and nothing after dispose.

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/ui/ImageLoader.h"

#include <QBuffer>
#include <QPixmap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Makes a texture of plain gray. The tests tell a placeholder from a loaded picture by cacheKey
// and size, so the color doesn't matter.
kf::Texture solid(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::gray);
    return kf::Texture(p);
}

// Encodes the picture in memory, so the same bytes can be written to a file or sent as an HTTP
// body.
QByteArray pngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A one-connection HTTP stand-in that answers only when told to.
class HeldServer : public QObject {
public:
    // No port is given to listen(), so the system picks a free one and parallel test runs don't
    // collide; url() reads it back.
    HeldServer() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { request += socket->readAll(); });
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.serverPort()).arg(path);
    }
    // A blank line ends the HTTP headers, and a GET has no body, so from then on the whole request
    // has arrived.
    bool requested() const { return request.contains("\r\n\r\n"); }
    // Needs a live socket: call it after requested() has turned true, and check the pointer first
    // if the client may have hung up. Content-Length has to match the body, as it tells the client
    // when the picture is complete.
    void answer(const QByteArray& body) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->flush();
    }
    QTcpServer server;
    // The socket belongs to the server object and may be deleted before this one is; QPointer then
    // turns null instead of dangling.
    QPointer<QTcpSocket> socket;
    QByteArray request;
};

struct Outcome {
    int complete = 0;
    int failed = 0;
};

// The listeners keep a reference to outcome, so it has to stay alive for as long as the loader can
// send events.
void count(kf::ImageLoader* loader, Outcome& outcome) {
    loader->addEventListener(kf::ImageLoader::COMPLETE, [&outcome](kf::Event&) { ++outcome.complete; });
    loader->addEventListener(kf::ImageLoader::IO_ERROR, [&outcome](kf::Event&) { ++outcome.failed; });
}
} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The file is closed on return, so the picture is fully written before a loader gets the path.
    QString writePng(const QString& name, int w, int h) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pngBytes(w, h));
        return path;
    }

private slots:
    void localPictureReplacesPlaceholderAtItsSize() {
        const kf::Texture placeholder = solid(60, 60);
        kf::ImageLoader loader(placeholder);
        Outcome outcome;
        count(&loader, outcome);
        loader.setSource(writePng(QStringLiteral("pic.png"), 200, 100));
        // Nothing arrives inside the call.
        QCOMPARE(loader.image()->texture().cacheKey(), placeholder.cacheKey());
        QVERIFY(loader.isLoading());
        QTRY_COMPARE(outcome.complete, 1);
        QVERIFY(loader.isLoaded());
        QVERIFY(!loader.isLoading());
        QCOMPARE(loader.image()->texture().size(), QSizeF(200, 100));
        // The texture has the picture's own 200 x 100 pixels, but the image on display keeps the
        // 60 x 60 of the placeholder, so a layout doesn't jump when the picture arrives.
        QCOMPARE(loader.image()->size(), QSizeF(60, 60));
        // An empty source goes back to the placeholder.
        loader.setSource({});
        QVERIFY(!loader.isLoaded());
        QCOMPARE(loader.image()->texture().cacheKey(), placeholder.cacheKey());
    }

    // Rows with a urlTemplate go through setSourceWithId, the others through setSource. TEXT is a
    // marker, not a path: the temporary folder isn't known as a constant, so the test swaps in a
    // real file.
    void failureKeepsThePlaceholder_data() {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("source");
        QTest::newRow("missing file") << QString() << QString() << QStringLiteral("/no/such/picture.png");
        QTest::newRow("not a picture") << QString() << QString() << QStringLiteral("TEXT");
        QTest::newRow("id with a path in it") << QStringLiteral("http://127.0.0.1:1/{id}/picture") << QStringLiteral("12/../x") << QString();
        QTest::newRow("id with a query") << QStringLiteral("http://127.0.0.1:1/{id}/picture") << QStringLiteral("12?a=b") << QString();
        QTest::newRow("empty id") << QStringLiteral("http://127.0.0.1:1/{id}/picture") << QString() << QString();
    }
    void failureKeepsThePlaceholder() {
        QFETCH(QString, urlTemplate);
        QFETCH(QString, id);
        QFETCH(QString, source);
        // The name ends in .png although the content is text, so the failure has to come from
        // decoding and not from the file name.
        if (source == QLatin1String("TEXT")) {
            source = m_dir.filePath(QStringLiteral("notes.png"));
            QFile file(source);
            file.open(QIODevice::WriteOnly);
            file.write("not a png at all");
        }
        const kf::Texture placeholder = solid(40, 40);
        kf::ImageLoader loader(placeholder);
        Outcome outcome;
        count(&loader, outcome);
        if (urlTemplate.isEmpty())
            loader.setSource(source);
        else
            loader.setSourceWithId(urlTemplate, id);
        // Waits for exactly one IO_ERROR. A failure must be reported as an event, since setSource
        // itself returns nothing to check here.
        QTRY_COMPARE(outcome.failed, 1);
        QCOMPARE(outcome.complete, 0);
        QVERIFY(!loader.isLoaded());
        QCOMPARE(loader.image()->texture().cacheKey(), placeholder.cacheKey());
    }

    void digitIdFillsTheAddress() {
        HeldServer server;
        kf::ImageLoader loader(solid(40, 40));
        Outcome outcome;
        count(&loader, outcome);
        loader.setSourceWithId(server.url(QStringLiteral("{id}/picture?type=square")), QStringLiteral("1234567"));
        QTRY_VERIFY(server.requested());
        // The space at the end closes the request target, so this checks that nothing follows the
        // query and that the template's own query survives the replacement.
        QVERIFY(server.request.startsWith("GET /1234567/picture?type=square "));
        server.answer(pngBytes(50, 50));
        QTRY_COMPARE(outcome.complete, 1);
        QVERIFY(loader.isLoaded());
    }

    void lateRemotePictureAfterDisposeTouchesNothing() {
        HeldServer server;
        auto* holder = new kf::Sprite;
        auto* loader = new kf::ImageLoader(solid(40, 40));
        holder->addChild(loader);
        Outcome outcome;
        count(loader, outcome);
        loader->setSource(server.url(QStringLiteral("late.png")));
        // Disposing only after the request has arrived makes sure that a download is really under
        // way.
        QTRY_VERIFY(server.requested());
        QPointer<kf::ImageLoader> guard(loader);
        // Disposing the parent has to reach the loader as its child; the guard turns null once the
        // loader is deleted.
        holder->dispose();
        // The download is dropped: the connection closes without waiting for the answer.
        QTRY_VERIFY(!server.socket || server.socket->state() != QAbstractSocket::ConnectedState);
        if (server.socket)
            server.answer(pngBytes(50, 50));
        // processEvents() alone doesn't run deferred deletions posted at this loop level, so they
        // are sent explicitly before the guard is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(!guard);
        QCOMPARE(outcome.complete + outcome.failed, 0);
    }

    void lateLocalPictureAfterDisposeAndNewSourceCancelsOld() {
        auto* loader = new kf::ImageLoader(solid(40, 40));
        Outcome outcome;
        count(loader, outcome);
        loader->setSource(writePng(QStringLiteral("a.png"), 10, 10));
        // No event loop runs between setSource and dispose, so the load is still pending here.
        // Events are then processed both before and after the deferred deletion, to give a late
        // result each chance to show up.
        loader->dispose();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(outcome.complete + outcome.failed, 0);

        kf::ImageLoader second(solid(40, 40));
        Outcome two;
        count(&second, two);
        second.setSource(writePng(QStringLiteral("b.png"), 10, 10));
        // The two pictures differ in size, so 30 x 20 proves that the second source won. The extra
        // processEvents() below gives the first one time to arrive late, and the count must still
        // be 1.
        second.setSource(writePng(QStringLiteral("c.png"), 30, 20));
        QTRY_COMPARE(two.complete, 1);
        QCOMPARE(second.image()->texture().size(), QSizeF(30, 20));
        QCoreApplication::processEvents();
        QCOMPARE(two.complete, 1);
    }
};

// QPixmap needs a GUI application, so the guiless main won't do here.
QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
