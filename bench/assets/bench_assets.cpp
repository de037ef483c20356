// Load cost of the asset store: a generated folder of 200 loose textures and 20 atlases of 16
// sub-textures each, loaded through the event loop as the game does. Prints the time per asset.
//
//   QT_QPA_PLATFORM=offscreen build/bench/assets/bench_assets [rounds]

#include "engine/assets/AssetManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// Both the generated folder and main's expectations derive from these counts: 200 + 2 * 20 = 240
// files and 200 + 20 * 16 = 520 textures.
constexpr int kLooseTextures = 200;
constexpr int kAtlases = 20;
constexpr int kSubTexturesPerAtlas = 16; // 4 x 4 cells of 128 px

// The fixed seed gives the same colours, and so the same pictures to load, on every run.
void makeFolder(const QString& dir) {
    QRandomGenerator rng(42);
    QDir().mkpath(dir);
    for (int i = 0; i < kLooseTextures; ++i) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(QColor::fromRgb(rng.generate()));
        image.save(QString("%1/loose_%2.png").arg(dir).arg(i, 4, 10, QChar('0')));
    }
    for (int a = 0; a < kAtlases; ++a) {
        QImage sheet(512, 512, QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        QString xml = QString("<TextureAtlas imagePath=\"atlas_%1.png\">\n").arg(a);
        for (int s = 0; s < kSubTexturesPerAtlas; ++s) {
            // Cells run left to right, then down: s = 6 lands at x 256, y 128. The 126 px size
            // leaves a transparent 2 px gap between neighbours.
            const QRect cell((s % 4) * 128, (s / 4) * 128, 126, 126);
            painter.fillRect(cell, QColor::fromRgb(rng.generate()));
            // Each arg call fills the lowest marker left, so the calls must follow %1 to %6. The
            // atlas number in the name keeps frame_0006 of one atlas distinct from that of
            // another.
            xml += QString("  <SubTexture name=\"atlas%1/frame_%2\" x=\"%3\" y=\"%4\" width=\"%5\" "
                           "height=\"%6\"/>\n")
                       .arg(a)
                       .arg(s, 4, 10, QChar('0'))
                       .arg(cell.x())
                       .arg(cell.y())
                       .arg(cell.width())
                       .arg(cell.height());
        }
        // Painting must end before the sheet is saved, so that the file holds the finished
        // picture.
        painter.end();
        xml += "</TextureAtlas>\n";
        sheet.save(QString("%1/atlas_%2.png").arg(dir).arg(a));
        QFile file(QString("%1/atlas_%2.xml").arg(dir).arg(a));
        if (file.open(QIODevice::WriteOnly))
            file.write(xml.toUtf8());
    }
}

// One full load; returns its wall time in milliseconds.
double loadOnce(const QString& dir, int* textures) {
    // A fresh store for each call keeps one round's textures out of the next. Enqueueing happens
    // before the clock starts and is not measured.
    kf::AssetManager store;
    store.enqueue(dir);
    bool done = false;
    // Connected before loadQueue, so that a completion signalled early is not missed.
    QObject::connect(&store, &kf::AssetManager::completed, [&done] { done = true; });
    QElapsedTimer clock;
    clock.start();
    store.loadQueue();
    // Without a wait flag processEvents returns when nothing is pending, so this spins and adds no
    // sleep to the measured time.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double ms = clock.nsecsElapsed() / 1e6;
    *textures = int(store.getTextureNames().size());
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    // The platform is read when QGuiApplication is constructed, so the default goes in first; a
    // value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A non-numeric argument becomes 0 and is raised to 1, so the median below has at least one
    // time to read.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir tmp;
    makeFolder(tmp.path());

    QTextStream out(stdout);
    const int files = kLooseTextures + 2 * kAtlases;
    QVector<double> times;
    int textures = 0;
    for (int r = 0; r < rounds; ++r)
        times.append(loadOnce(tmp.path(), &textures));
    std::sort(times.begin(), times.end());
    // With 5 rounds this is index 2; with 4 it is also index 2, the upper of the middle pair.
    const double median = times[times.size() / 2];
    out << "assets: " << kLooseTextures << " loose textures + " << kAtlases << " atlases (" << textures
        << " textures, " << files << " files), " << rounds << " rounds\n";
    out << QString("assets: load median %1 ms, best %2 ms\n")
               .arg(median, 0, 'f', 2)
               .arg(times.first(), 0, 'f', 2);
    out << QString("assets: %1 ms per file, %2 ms per texture\n")
               .arg(median / files, 0, 'f', 3)
               .arg(median / textures, 0, 'f', 3);
    // The count comes from the last round; a total other than 520 makes the run exit with 1.
    return textures == kLooseTextures + kAtlases * kSubTexturesPerAtlas ? 0 : 1;
}
