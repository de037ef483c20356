/*
 * Builds asset folders on disk and runs a store's load to its end for the tests. makeStore copies
 * the fixture tree and paints the pictures into it from one table of regions, which regionColor
 * reads back, so a test can tell a region by its colour. The helpers use QVERIFY, which by default
 * returns from the helper only; the calling test goes on.
 */
#include "Fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace fixtures {

namespace {

struct Region {
    const char* name;
    QRect rect;
    QColor color;
};

// The regions do not overlap and fit into 64x40. The geometry tests expect these same rectangles,
// so change both together.
const Region kRegions[] = {
    {"buttons/ok", {0, 0, 32, 16}, QColor(255, 0, 0)},
    {"buttons/cancel", {32, 0, 32, 16}, QColor(0, 255, 0)},
    {"tank body_0002", {0, 16, 20, 20}, QColor(0, 0, 255)},
    {"tank body_0001", {20, 16, 20, 20}, QColor(255, 255, 0)},
    {"tank body_0010", {40, 16, 20, 20}, QColor(0, 255, 255)},
};

} // namespace

void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // Keeps the subfolders: sounds/boom.wav under `from` becomes sounds/boom.wav under `to`.
        const QString dst = QDir(to).filePath(QDir(from).relativeFilePath(src));
        QDir().mkpath(QFileInfo(dst).absolutePath());
        // QFile::copy refuses to overwrite an existing file.
        QFile::remove(dst);
        QVERIFY2(QFile::copy(src, dst), qPrintable(dst));
    }
}

void writePng(const QString& path, const QSize& size, const QColor& color) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QVERIFY2(image.save(path, "PNG"), qPrintable(path));
}

void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(text);
}

void makeStore(const QString& dir) {
    copyTree(QStringLiteral(KF_FIXTURES_DIR "/assets/store"), dir);
    QImage atlas(64, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the parts outside the regions need a fill.
    atlas.fill(Qt::transparent);
    QPainter painter(&atlas);
    for (const Region& r : kRegions)
        painter.fillRect(r.rect, r.color);
    painter.end();
    QVERIFY(atlas.save(QDir(dir).filePath("ui/ui_atlas.png"), "PNG"));
    writePng(QDir(dir).filePath("logo.png"), QSize(10, 6), Qt::red);
}

QColor regionColor(const QString& subTexture) {
    for (const Region& r : kRegions)
        if (subTexture == QLatin1String(r.name))
            return r.color;
    // An unknown name gives an invalid colour.
    return {};
}

LoadRecord loadAndWait(kf::AssetManager& store) {
    LoadRecord record;
    auto onProgress = QObject::connect(&store, &kf::AssetManager::progress,
                                       [&record](double ratio) { record.progress.append(ratio); });
    auto onCompleted =
        QObject::connect(&store, &kf::AssetManager::completed, [&record] { ++record.completed; });
    store.loadQueue();
    // The load runs on the event loop; turn it until the store is done (bounded, in case of a fault).
    QElapsedTimer clock;
    clock.start();
    // If the load stalls for 10 s the loop gives up, and `completed` stays 0 for the caller to
    // notice.
    while (store.isLoading() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Let any stray queued step run, so a second completion would show.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The lambdas hold a reference to the local record, so they must not stay connected after the
    // return.
    QObject::disconnect(onProgress);
    QObject::disconnect(onCompleted);
    return record;
}

} // namespace fixtures
