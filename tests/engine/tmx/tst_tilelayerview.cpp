#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/tmx/TileLayerView.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <optional>

using namespace kf;

namespace {
const QColor kGap(255, 0, 255); // margin and spacing of the tileset picture
const QColor kMarker(0, 0, 0);  // a 4 x 2 strip at the top-left of every tile
const QColor kTileColours[] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200),
                               QColor(200, 200, 40)};
const QColor kSecondSet(40, 200, 200);

// 2 x 2 tiles of 8 x 8 with margin 1 and spacing 2 (a 20 x 20 picture), gaps in magenta.
QImage firstSetImage() {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(kGap);
    QPainter p(&image);
    for (int i = 0; i < 4; ++i) {
        const int x = 1 + (i % 2) * 10, y = 1 + (i / 2) * 10;
        p.fillRect(x, y, 8, 8, kTileColours[i]);
        p.fillRect(x, y, 4, 2, kMarker);
    }
    return image;
}

// A tileset of square tiles in `columns` columns; the image size follows from the layout.
TmxTileset tileset(quint32 firstGid, int tile, int columns, int count, int margin = 0, int spacing = 0) {
    TmxTileset set;
    set.firstGid = firstGid;
    set.tileWidth = set.tileHeight = tile;
    set.margin = margin;
    set.spacing = spacing;
    set.columns = columns;
    set.tileCount = count;
    const int rows = (count + columns - 1) / columns;
    set.imageWidth = 2 * margin + columns * tile + (columns - 1) * spacing;
    set.imageHeight = 2 * margin + rows * tile + (rows - 1) * spacing;
    return set;
}

QVector<Texture> pictures() {
    QPixmap second(8, 8);
    second.fill(kSecondSet);
    return {Texture(QPixmap::fromImage(firstSetImage())), Texture(second)};
}

TmxMap emptyMap(int w, int h) {
    TmxMap map;
    map.width = w;
    map.height = h;
    map.tileWidth = map.tileHeight = 8;
    map.tilesets = {tileset(1, 8, 2, 4, 1, 2), tileset(5, 8, 1, 1)};
    TmxTileLayer layer;
    layer.name = "ground";
    layer.width = w;
    layer.height = h;
    layer.gids.fill(0, w * h);
    layer.flips.fill(0, w * h);
    map.tileLayers = {layer};
    return map;
}

void put(TmxMap& map, int x, int y, quint32 gid, quint32 flips = 0) {
    TmxTileLayer& layer = map.tileLayers[0];
    layer.gids[y * layer.width + x] = gid;
    layer.flips[y * layer.width + x] = flips;
}

// Row 0: the four tiles of the first set; row 1: the second set's tile, an empty cell, tile 2
// flipped horizontally.
TmxMap sampleMap() {
    TmxMap map = emptyMap(4, 2);
    for (int i = 0; i < 4; ++i)
        put(map, i, 0, quint32(i + 1));
    put(map, 0, 1, 5);
    put(map, 2, 1, 2, TmxTileLayer::kFlippedHorizontally);
    return map;
}

QImage render(const DisplayObject& view, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    view.renderTo(p, QTransform());
    return image;
}

QColor at(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// A layer of the first set's four tiles in a pattern, `w` x `h` cells of 8 px.
TmxMap patternMap(int w, int h) {
    TmxMap map = emptyMap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(map, x, y, quint32((x * 3 + y) % 4 + 1));
    return map;
}

// A stage with the game's white background and, under a container zoomed to 0.8 at (10, 20), a
// pattern layer of 40 x 20 cells in chunks of 5; frames drawn over magenta, so that a pixel left
// unpainted shows.
struct ZoomedLayer {
    Stage stage;
    Sprite* world = new Sprite;
    TileLayerView* view;
    ZoomedLayer() {
        const TmxMap map = patternMap(40, 20); // 320 x 160, chunk edges every 40 pixels
        view = new TileLayerView(map, map.tileLayers[0], pictures(), 5);
        stage.addChild(new Quad(Stage::Width, Stage::Height, Qt::white));
        world->setScale(0.8);
        world->setPosition(10, 20);
        stage.addChild(world);
        world->addChild(view);
    }
    QImage frame() const {
        QImage image(Stage::Width, Stage::Height, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(255, 0, 255));
        stage.render(image);
        return image;
    }
};

// The first pixel left unpainted (magenta), or none.
std::optional<QPoint> unpainted(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 255))
                return QPoint(x, y);
    return std::nullopt;
}

// `a` at (dx, dy) against `b` over `area` (in b's pixels): the same picture moved.
bool sameShifted(const QImage& a, const QImage& b, const QRect& area, int dx, int dy) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x + dx, y + dy) != b.pixel(x, y))
                return false;
    return true;
}
} // namespace

class TestTileLayerView : public QObject {
    Q_OBJECT
private slots:
    void chunkCount_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("chunkTiles");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("chunks");
        QTest::newRow("one chunk exactly") << 16 << 16 << 16 << true << 1;
        QTest::newRow("one column over") << 17 << 16 << 16 << true << 2;
        QTest::newRow("40 x 33") << 40 << 33 << 16 << true << 9;
        QTest::newRow("large map stays few") << 200 << 120 << 16 << true << 13 * 8;
        QTest::newRow("small chunks") << 10 << 10 << 4 << true << 9;
        QTest::newRow("empty layer") << 40 << 40 << 16 << false << 0;
    }
    void chunkCount() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, chunkTiles);
        QFETCH(bool, filled);
        QFETCH(int, chunks);
        TmxMap map = emptyMap(width, height);
        if (filled)
            map.tileLayers[0].gids.fill(1);
        TileLayerView view(map, map.tileLayers[0], pictures(), chunkTiles);
        QCOMPARE(view.numChunks(), chunks);
        QCOMPARE(view.pixelSize(), QSize(width * 8, height * 8));
    }

    void onlyChunksWithTilesAreMade() {
        TmxMap map = emptyMap(64, 64);
        put(map, 40, 20, 3);
        TileLayerView view(map, map.tileLayers[0], pictures());
        QCOMPARE(view.numChunks(), 1);
        // The chunk picture covers just its tiles (and the one-pixel overlap), in layer pixels.
        auto* chunk = view.getChildAt(0);
        QCOMPARE(QPointF(chunk->x(), chunk->y()), QPointF(40 * 8, 20 * 8));
        QCOMPARE(chunk->width(), 9.0);
        QCOMPARE(chunk->height(), 9.0);
    }

    void tilesLandInTheirCellsWithTheirSubImage() {
        const TmxMap map = sampleMap();
        TileLayerView view(map, map.tileLayers[0], pictures());
        const QImage image = render(view, QSize(32, 16));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(at(image, i * 8 + 6, 5), kTileColours[i]); // body of tile i + 1
            QCOMPARE(at(image, i * 8 + 1, 0), kMarker);         // its marker at its top-left
        }
        QCOMPARE(at(image, 3, 12), kSecondSet); // firstgid 5: the second set's tile
        QCOMPARE(at(image, 12, 12).alpha(), 0); // gid 0 draws nothing
        QCOMPARE(at(image, 30, 12).alpha(), 0);
        // No magenta from margins or spacing anywhere.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(at(image, x, y) != kGap, qPrintable(QString("gap at %1,%2").arg(x).arg(y)));
    }

    void flipBits_data() {
        QTest::addColumn<quint32>("flips");
        QTest::addColumn<QRect>("marker"); // where the 4 x 2 strip lands inside the cell
        const quint32 h = TmxTileLayer::kFlippedHorizontally, v = TmxTileLayer::kFlippedVertically,
                      d = TmxTileLayer::kFlippedDiagonally;
        QTest::newRow("none") << 0u << QRect(0, 0, 4, 2);
        QTest::newRow("horizontal") << h << QRect(4, 0, 4, 2);
        QTest::newRow("vertical") << v << QRect(0, 6, 4, 2);
        QTest::newRow("both: half turn") << (h | v) << QRect(4, 6, 4, 2);
        QTest::newRow("diagonal") << d << QRect(0, 0, 2, 4);
        QTest::newRow("diagonal + horizontal: quarter turn clockwise") << (d | h) << QRect(6, 0, 2, 4);
        QTest::newRow("diagonal + vertical: quarter turn anticlockwise") << (d | v) << QRect(0, 4, 2, 4);
    }
    void flipBits() {
        QFETCH(quint32, flips);
        QFETCH(QRect, marker);
        TmxMap map = emptyMap(3, 2);
        put(map, 1, 1, 3, flips); // cell at (8, 8)
        TileLayerView view(map, map.tileLayers[0], pictures());
        const QImage image = render(view, QSize(24, 16));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const QColor expected = marker.contains(x, y) ? kMarker : kTileColours[2];
                QVERIFY2(at(image, 8 + x, 8 + y) == expected,
                         qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
            }
    }

    // The picture is the same whatever the chunk size or wherever the tileset sits in an atlas.
    void sameImageWhateverTheChunksOrAtlas_data() {
        QTest::addColumn<int>("chunkTiles");
        QTest::addColumn<bool>("fromAtlas");
        QTest::newRow("one tile a chunk") << 1 << false;
        QTest::newRow("3 x 3 chunks") << 3 << false;
        QTest::newRow("tileset inside an atlas") << 16 << true;
    }
    void sameImageWhateverTheChunksOrAtlas() {
        QFETCH(int, chunkTiles);
        QFETCH(bool, fromAtlas);
        const TmxMap map = sampleMap();
        QVector<Texture> textures = pictures();
        if (fromAtlas) {
            QImage atlas(64, 48, QImage::Format_ARGB32_Premultiplied);
            atlas.fill(Qt::darkGray);
            QPainter(&atlas).drawImage(30, 10, firstSetImage());
            textures[0] = Texture(QPixmap::fromImage(atlas), QRect(30, 10, 20, 20));
        }
        TileLayerView reference(map, map.tileLayers[0], pictures());
        TileLayerView view(map, map.tileLayers[0], textures, chunkTiles);
        QCOMPARE(render(view, QSize(32, 16)), render(reference, QSize(32, 16)));
    }

    // Chunks drawn at a fractional scale meet without letting the background through.
    void noSeamBetweenChunksWhenZoomed() {
        TmxMap map = emptyMap(8, 8);
        map.tileLayers[0].gids.fill(1);
        TileLayerView view(map, map.tileLayers[0], pictures(), 2); // chunk edges every 16 pixels
        QImage image(52, 52, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            view.renderTo(p, QTransform::fromScale(0.8, 0.8));
        }
        for (int y = 0; y < 51; ++y)
            for (int x = 0; x < 51; ++x) // red tiles: white showing through raises the blue
                QVERIFY2(at(image, x, y).blue() < 60,
                         qPrintable(QString("background shows at %1,%2").arg(x).arg(y)));
    }

    void largeTileStandsOnItsCellsBottomLeft() {
        TmxMap map = emptyMap(4, 4);
        map.tilesets.append(tileset(10, 16, 1, 1));
        QPixmap bigPicture(16, 16);
        bigPicture.fill(Qt::white);
        QVector<Texture> textures = pictures();
        textures.append(Texture(bigPicture));
        put(map, 1, 2, 10); // cell (8, 16)-(16, 24): the tile covers (8, 8)-(24, 24)
        TileLayerView view(map, map.tileLayers[0], textures);
        const QImage image = render(view, QSize(32, 32));
        QCOMPARE(at(image, 8, 8), QColor(Qt::white));
        QCOMPARE(at(image, 23, 23), QColor(Qt::white));
        QCOMPARE(at(image, 7, 12).alpha(), 0);
        QCOMPARE(at(image, 12, 24).alpha(), 0);
    }

    void missingPictureLeavesItsTilesEmpty() {
        const TmxMap map = sampleMap();
        TileLayerView view(map, map.tileLayers[0], {pictures().at(0)}); // no picture for "props"
        const QImage image = render(view, QSize(32, 16));
        QCOMPARE(at(image, 3, 12).alpha(), 0);
        QCOMPARE(at(image, 6, 5), kTileColours[0]);
    }

    // Tiles given one by one (as the battlefield gives the sub-textures of its atlas): the same
    // picture as the tileset cut by its layout; each distinct tile is asked for once; a tile
    // without a picture leaves its cell empty.
    void tilesFromALookupDrawTheSamePicture() {
        const TmxMap map = sampleMap();
        const QVector<Texture> sets = pictures();
        QImage atlas(64, 48, QImage::Format_ARGB32_Premultiplied);
        atlas.fill(Qt::darkGray);
        QPainter(&atlas).drawImage(30, 10, firstSetImage());
        const QPixmap atlasPixmap = QPixmap::fromImage(atlas);
        int asked = 0;
        auto lookup = [&](const TmxTileset& set, int local) {
            ++asked;
            if (set.firstGid == 5)
                return sets[1];
            return Texture(atlasPixmap, set.tileRect(set.firstGid + quint32(local)).translated(30, 10));
        };
        TileLayerView view(map, map.tileLayers[0], lookup);
        TileLayerView reference(map, map.tileLayers[0], sets);
        QCOMPARE(render(view, QSize(32, 16)), render(reference, QSize(32, 16)));
        QCOMPARE(asked, 5); // gids 1 to 5; the flipped 2 is the same tile

        TileLayerView holes(map, map.tileLayers[0], [](const TmxTileset&, int) { return Texture(); });
        QCOMPARE(holes.numChunks(), 0);
    }

    // The one-pixel overlap reaches into a neighbour only where the layer goes on.
    void lastChunksEndWithTheLayer() {
        const TmxMap map = patternMap(20, 20); // chunks of 16 cells: 128 + 32 pixels a side
        TileLayerView view(map, map.tileLayers[0], pictures());
        QCOMPARE(view.numChunks(), 4);
        QCOMPARE(view.getChildAt(0)->width(), 129.0);
        QCOMPARE(view.getChildAt(0)->height(), 129.0);
        QCOMPARE(view.getChildAt(3)->width(), 32.0);
        QCOMPARE(view.getChildAt(3)->height(), 32.0);
    }

    // Under a steady zoom the chunks are resampled once and then copied on whole device pixels:
    // at a whole-pixel position the copy is the very picture the resampling draws; at a fractional
    // one the layer stands on the nearest whole pixel, and its chunks still meet without a seam.
    // The stage's opaque background is left out under the copies.
    void zoomedChunksAreCopiedOnWholePixels() {
        ZoomedLayer z;
        const QRect layer(10, 20, 256, 128); // 320 x 160 at 0.8
        const QImage resampled = z.frame(); // a new zoom: resampled as drawn
        const QImage copied = z.frame();    // the same zoom again: copied
        QCOMPARE(copied, resampled);
        const QImage covering = z.frame(); // the background now leaves out what the copies paint
        QCOMPARE(covering, resampled);
        QCOMPARE(covering.pixelColor(5, 5), QColor(Qt::white));

        z.world->setPosition(13.4, 19.6); // stands at (13, 20)
        const QImage moved = z.frame();
        QVERIFY(sameShifted(moved, resampled, layer, 3, 0));
        QCOMPARE(unpainted(moved), std::nullopt);
        for (int y = layer.top(); y <= layer.bottom(); ++y)
            for (int x = layer.left() + 3; x <= layer.right() + 3; ++x)
                QVERIFY2(at(moved, x, y) != QColor(Qt::white), qPrintable(QString("seam at %1,%2").arg(x).arg(y)));
    }

    // The background is left out only under copies drawn as they are: not under a layer that is
    // clipped, half transparent or hidden.
    void backgroundStaysUnderLayersNotDrawnAsTheyAre_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("clipped") << "clipped";
        QTest::newRow("half transparent") << "faded";
        QTest::newRow("hidden") << "hidden";
    }
    void backgroundStaysUnderLayersNotDrawnAsTheyAre() {
        QFETCH(QString, how);
        ZoomedLayer z;
        z.frame();
        z.frame(); // the copies are made; from the next frame the background would know them
        if (how == "clipped")
            z.world->setClipRect(QRectF(0, 0, 100, 100));
        else if (how == "faded")
            z.view->setAlpha(0.5);
        else
            z.view->setVisible(false);
        const QImage image = z.frame();
        QCOMPARE(unpainted(image), std::nullopt);
        if (how != "faded")
            QCOMPARE(at(image, 200, 100), QColor(Qt::white)); // outside the clip, or nothing shown
    }

    // A zoom under way (a new scale every frame) is resampled as drawn, frame by frame.
    void changingZoomIsResampledAsDrawn() {
        const TmxMap map = patternMap(40, 20);
        auto frameAt = [&](const QVector<double>& zooms) {
            Stage stage;
            auto* world = new Sprite;
            world->setPosition(10.5, 20.25);
            stage.addChild(world);
            world->addChild(new TileLayerView(map, map.tileLayers[0], pictures(), 4));
            QImage last;
            for (double zoom : zooms) {
                world->setScale(zoom);
                last = stage.renderToImage();
            }
            return last;
        };
        QCOMPARE(frameAt({0.8, 0.81, 0.82, 0.83}), frameAt({0.83}));
    }

    void viewsForEveryLayerInFileOrder() {
        TmxMap map = sampleMap();
        TmxTileLayer top = map.tileLayers[0];
        top.name = "walls";
        top.visible = false;
        top.opacity = 0.5;
        map.tileLayers.append(top);
        Sprite container;
        const QVector<TileLayerView*> views = TileLayerView::createAll(map, pictures(), &container);
        QCOMPARE(views.size(), 2);
        QCOMPARE(container.numChildren(), 2);
        QCOMPARE(container.getChildAt(0)->name(), QString("ground"));
        QCOMPARE(container.getChildAt(1)->name(), QString("walls"));
        QCOMPARE(views[1], container.getChildAt(1));
        QVERIFY(views[0]->visible());
        QVERIFY(!views[1]->visible());
        QCOMPARE(views[1]->alpha(), 0.5);
    }
};

QTEST_MAIN(TestTileLayerView)
#include "tst_tilelayerview.moc"
