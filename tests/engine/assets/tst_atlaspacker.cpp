/*
 * Checks the packing geometry on bare sizes first, then runs whole builds: SVG text goes into a
 * temporary source folder, AtlasBuilder turns it into pages on disk, and an AssetManager loads the
 * output folder and is asked for names, sizes and pixels. The pure packing tests need no files and
 * work on the returned placements, which stand in the same order as the input. The build tests
 * follow a fixed order, since the sources must exist before the build and the build must finish
 * before the store loads. Each of them has its own temporary folder, so no state passes between
 * them.
 */
#include "engine/assets/AssetManager.h"
#include "tools/atlas/AtlasBuilder.h"
#include "tools/atlas/AtlasPacker.h"
#include "tools/atlas/LooseFiles.h"

#include "Fixtures.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using kf::AtlasBuilder;
using kf::AtlasPacker;

// Lets a list of sizes travel as a test data column, because addColumn and QFETCH find the type
// through Qt's meta-type system.
Q_DECLARE_METATYPE(QVector<QSize>)

namespace {

// The sizes depend only on the seed, so a failing row fails again on the next run.
QVector<QSize> randomSizes(int count, int minSide, int maxSide, quint32 seed) {
    QRandomGenerator rng(seed);
    QVector<QSize> sizes;
    // The upper limit of bounded() is exclusive, so the + 1 makes maxSide itself a possible side.
    for (int i = 0; i < count; ++i)
        sizes.append(QSize(rng.bounded(minSide, maxSide + 1), rng.bounded(minSide, maxSide + 1)));
    return sizes;
}

// Makes a picture that is one filled rectangle from edge to edge, so any pixel inside it can be
// sampled for the fill colour. The viewBox equals the declared size, which makes one SVG unit one
// pixel at scale 1. Each arg() call fills every place of the lowest marker left, which is why w
// and h are given once but appear several times.
QByteArray svg(int w, int h, const char* fill) {
    return QString(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2" viewBox="0 0 %1 %2">)"
                   R"(<rect width="%1" height="%2" fill="%3"/></svg>)")
        .arg(w)
        .arg(h)
        .arg(fill)
        .toUtf8();
}

// Sets the three fields each build needs and leaves the rest, such as the scale, at their
// defaults.
AtlasBuilder::Options options(const QString& src, const QString& out, const QString& name) {
    AtlasBuilder::Options o;
    o.sourceDir = src;
    o.outDir = out;
    o.atlasName = name;
    return o;
}

} // namespace

class TestAtlasPacker : public QObject {
    Q_OBJECT

private slots:
    void placesEveryItemApartByThePadding_data() {
        QTest::addColumn<QVector<QSize>>("sizes");
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("minPages");
        QTest::newRow("uniform squares") << QVector<QSize>(100, QSize(40, 40)) << 2 << 1;
        QTest::newRow("random mix") << randomSizes(200, 4, 300, 7) << 2 << 1;
        QTest::newRow("thin strips") << randomSizes(60, 1, 3, 11) + QVector<QSize>(20, QSize(900, 2)) << 2
                                     << 1;
        // With 2 px on both sides this item takes 2044 + 4 = 2048, exactly a full page, so it is
        // the largest square that can still be placed.
        QTest::newRow("one page-sized item") << QVector<QSize>({QSize(2044, 2044)}) << 2 << 1;
        // Two items side by side need 2 * 1000 + 3 * 2 = 2006 px and a third would need 3008, so a
        // page holds 2 x 2 and 12 items need at least 3 pages.
        QTest::newRow("many pages") << QVector<QSize>(12, QSize(1000, 1000)) << 2 << 3; // four a page
        QTest::newRow("no padding") << randomSizes(80, 10, 120, 3) << 0 << 1;
    }
    void placesEveryItemApartByThePadding() {
        QFETCH(QVector<QSize>, sizes);
        QFETCH(int, padding);
        QFETCH(int, minPages);
        const AtlasPacker::Result r = AtlasPacker::pack(sizes, 2048, padding);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Placements are matched to sizes by index from here on, so there must be exactly one for
        // each item.
        QCOMPARE(r.placements.size(), sizes.size());
        // Only a lower bound: a looser layout with more pages still passes.
        QVERIFY(r.pageSizes.size() >= minPages);
        for (const QSize& page : r.pageSizes)
            QVERIFY(page.width() <= 2048 && page.height() <= 2048);
        for (int i = 0; i < sizes.size(); ++i) {
            const AtlasPacker::Placement& p = r.placements[i];
            QVERIFY(p.page >= 0 && p.page < r.pageSizes.size());
            // Comparing width with width also rules out turning an item on its side to make it
            // fit.
            QCOMPARE(p.rect.size(), sizes[i]);
            // The padding is owed to the page border as well as to the neighbours, so items must
            // stay inside the page shrunk by it on each side.
            const QRect inner =
                QRect(QPoint(0, 0), r.pageSizes[p.page]).adjusted(padding, padding, -padding, -padding);
            QVERIFY2(inner.contains(p.rect), qPrintable(QString("item %1 crosses its page's border").arg(i)));
            // Starting at i + 1 looks at each pair once. Items on different pages may share
            // coordinates and are skipped.
            for (int j = i + 1; j < sizes.size(); ++j) {
                if (r.placements[j].page != p.page)
                    continue;
                // Growing one rectangle by the padding and asking for no overlap is the same as
                // asking for a gap of that many pixels. With padding 2, an item covering x 2 to 41
                // grows to 0 to 43, so a neighbour on its right may start at 44 at the earliest.
                const QRect grown = p.rect.adjusted(-padding, -padding, padding, padding);
                QVERIFY2(
                    !grown.intersects(r.placements[j].rect),
                    qPrintable(QString("items %1 and %2 are closer than %3 px").arg(i).arg(j).arg(padding)));
            }
        }
    }

    void keepsPagesSmallWhenLittleIsPacked() {
        const AtlasPacker::Result r = AtlasPacker::pack(QVector<QSize>(16, QSize(30, 30)));
        QVERIFY(r.ok);
        QCOMPARE(r.pageSizes.size(), 1);
        // 16 squares of 32 px with the gaps fit in about 130 x 130; anything near 2048 wastes memory.
        QVERIFY2(r.pageSizes[0].width() <= 200 && r.pageSizes[0].height() <= 200,
                 qPrintable(QString("%1x%2").arg(r.pageSizes[0].width()).arg(r.pageSizes[0].height())));
    }

    void refusesItemsThatCannotBePlaced_data() {
        QTest::addColumn<QSize>("size");
        // One pixel too wide: 2045 plus 2 px on both sides makes 2049.
        QTest::newRow("wider than a page with its padding") << QSize(2045, 10);
        QTest::newRow("taller than a page") << QSize(10, 3000);
        QTest::newRow("no area") << QSize(0, 10);
    }
    void refusesItemsThatCannotBePlaced() {
        QFETCH(QSize, size);
        // The first item fits, so badItem has to be the index of the offending one and not simply
        // 0.
        const AtlasPacker::Result r = AtlasPacker::pack({QSize(5, 5), size});
        QVERIFY(!r.ok);
        QCOMPARE(r.badItem, 1);
        QVERIFY(!r.error.isEmpty());
    }

    void builtAtlasLoadsIntoTheStore() {
        QTemporaryDir dir;
        const QString src = dir.filePath("art"), out = dir.filePath("out");
        fixtures::writeText(src + "/plain.svg", svg(30, 20, "#ff0000"));
        fixtures::writeText(src + "/sub/two words.svg", svg(10, 12, "#0000ff"));
        // A page left from an earlier build with more pictures goes.
        fixtures::writeText(out + "/test_atlas_3.xml", "<TextureAtlas/>");

        // The build has to clear stale pages of its own atlas name, so the old file is put there
        // before this call.
        const AtlasBuilder::Report report = AtlasBuilder::build(options(src, out, "test_atlas"));
        QVERIFY2(report.ok, qPrintable(report.error));
        QCOMPARE(report.textures, 2);
        QVERIFY(!QFile::exists(out + "/test_atlas_3.xml"));
        // The exact list shows that nothing else is left in the output folder. entryList sorts by
        // name, which fixes the order.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList({"test_atlas.png", "test_atlas.xml"}));

        kf::AssetManager store;
        store.enqueue(out);
        QCOMPARE(fixtures::loadAndWait(store).completed, 1);
        // A texture is named by its path below the source folder without the extension; the
        // subfolder and the space both stay in the name.
        QCOMPARE(store.getTextureNames(), QStringList({"plain", "sub/two words"}));
        QCOMPARE(store.getTexture("plain").size(), QSizeF(30, 20));
        QCOMPARE(store.getTexture("sub/two words").size(), QSizeF(10, 12));
        // Sampled at the middle of each picture. The two colours differ, so swapped or misplaced
        // regions would show up here.
        QCOMPARE(store.getTexture("plain").pixmap().toImage().pixelColor(15, 10), QColor(255, 0, 0));
        QCOMPARE(store.getTexture("sub/two words").pixmap().toImage().pixelColor(5, 6), QColor(0, 0, 255));
    }

    void mixedFolderKeepsLoosePicturesOutOfTheAtlas() {
        // A big map tile read by file name beside small packed pictures.
        QTemporaryDir dir;
        const QString src = dir.filePath("art"), out = dir.filePath("out");
        // At the top of the source folder the inner .png marks a picture to be written as a loose
        // file. It is also wider than a 2048 px page, so packing it would make the atlas build
        // fail.
        fixtures::writeText(src + "/Menu.png.svg", svg(2500, 40, "#00ff00"));
        fixtures::writeText(src + "/lamp.svg", svg(10, 10, "#ff0000"));
        fixtures::writeText(src + "/gate/01.svg", svg(12, 8, "#0000ff"));
        // Below the top a picture-like name is an ordinary texture name.
        fixtures::writeText(src + "/gate/odd.png.svg", svg(6, 6, "#0000ff"));
        const AtlasBuilder::Report packed = AtlasBuilder::build(options(src, out, "mixed_atlas"));
        QVERIFY2(packed.ok, qPrintable(packed.error)); // the 2500-wide tile is not packed
        // The lamp and both pictures under gate; the wide tile is not counted.
        QCOMPARE(packed.textures, 3);
        // The last argument allows atlas sources in the same folder. Both builds write to the same
        // output folder, and the store then loads them together.
        const kf::LooseFiles::Report loose = kf::LooseFiles::build(src, out, 1.0, true);
        QVERIFY2(loose.ok, qPrintable(loose.error));
        QCOMPARE(loose.written.size(), 1);
        // Without `mixed` the atlas sources fail a loose build.
        QVERIFY(!kf::LooseFiles::build(src, dir.filePath("other"), 1.0).ok);

        kf::AssetManager store;
        store.enqueue(out);
        QCOMPARE(fixtures::loadAndWait(store).completed, 1);
        // The loose picture loses its .png in the name while the packed one under gate keeps it.
        // Capitals sort before small letters, so Menu comes first.
        QCOMPARE(store.getTextureNames(), QStringList({"Menu", "gate/01", "gate/odd.png", "lamp"}));
        QCOMPARE(store.getTexture("Menu").size(), QSizeF(2500, 40));
    }

    void scaleRasterisesLarger() {
        QTemporaryDir dir;
        fixtures::writeText(dir.filePath("art/box.svg"), svg(30, 20, "#00ff00"));
        AtlasBuilder::Options scaled = options(dir.filePath("art"), dir.filePath("out"), "scaled");
        // The store below is given the same factor. The region is counted in real pixels, 30 x 20
        // doubled to 60 x 40, and size() divides by the factor to give 30 x 20 again.
        scaled.scale = 2.0;
        QVERIFY(AtlasBuilder::build(scaled).ok);
        kf::AssetManager store(2.0);
        store.enqueue(dir.filePath("out"));
        fixtures::loadAndWait(store);
        QCOMPARE(store.getTexture("box").region().size(), QSize(60, 40));
        QCOMPARE(store.getTexture("box").size(), QSizeF(30, 20));
    }

    void brokenSvgFailsTheBuildNamingTheFile() {
        QTemporaryDir dir;
        fixtures::writeText(dir.filePath("art/fine.svg"), svg(4, 4, "#000000"));
        fixtures::writeText(dir.filePath("art/torn.svg"), "<svg><rect");
        // Must be set before the build runs. The test also fails if no warning that matches
        // arrives, so the message itself is checked too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("torn\\.svg"));
        // One sound picture lies beside the broken one, so a single bad file is enough to fail the
        // whole build.
        const AtlasBuilder::Report report =
            AtlasBuilder::build(options(dir.filePath("art"), dir.filePath("out"), "broken_atlas"));
        QVERIFY(!report.ok);
        QVERIFY2(report.error.contains("torn.svg"), qPrintable(report.error));
    }
};

// Pixmaps need a GUI application object, which this macro creates. The moc output is included
// below because the class is declared in a .cpp file.
QTEST_MAIN(TestAtlasPacker)
#include "tst_atlaspacker.moc"
