// Cost of a large tile layer: building its chunk pictures once, and a frame of the stage while the
// following camera (zoom 0.8) sweeps over it, against the same layer drawn as one image per tile.
// Prints the draw item counts and milliseconds.
#include "engine/camera/Camera.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/tmx/TileLayerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <cstdio>

// Builds a square map in memory, with no file read, and turns it into two display trees from the
// same sheet: a chunked TileLayerView and a Sprite holding an Image per cell. Each tree goes
// through the measure lambda in turn, with a new stage and camera but the same sweep, so the two
// frame times can be compared. The trees outlive those stages and are deleted at the end of main.
int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin on construction; a value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int side = argc > 1 ? std::max(1, atoi(argv[1])) : 120; // tiles a side
    const int frames = 60;

    QPixmap sheet(128, 128);
    sheet.fill(QColor(0xE8, 0xD9, 0xB0));
    {
        QPainter p(&sheet);
        p.setPen(QColor(0x24, 0x37, 0xAA));
        // Tile i sits at column i % 4, row i / 4: tile 5 is outlined from (34, 34), inside its own
        // 32 px cell.
        for (int i = 0; i < 16; ++i)
            p.drawRect((i % 4) * 32 + 2, (i / 4) * 32 + 2, 27, 27);
    }
    kf::TmxMap map;
    map.width = map.height = side;
    map.tileWidth = map.tileHeight = 32;
    kf::TmxTileset set;
    set.tileWidth = set.tileHeight = 32;
    set.columns = 4;
    set.tileCount = 16;
    set.imageWidth = set.imageHeight = 128;
    map.tilesets = {set};
    kf::TmxTileLayer layer;
    layer.width = layer.height = side;
    for (int i = 0; i < side * side; ++i) {
        // Gids start at 1 because 0 means an empty cell in TMX. As 7 and 16 share no factor, any
        // 16 consecutive cells use all 16 tiles: 1, 8, 15, 6 and so on.
        layer.gids.append(quint32(1 + (i * 7) % 16));
        layer.flips.append(0);
    }
    map.tileLayers = {layer};
    const kf::Texture picture(sheet);

    QElapsedTimer timer;
    timer.start();
    auto* chunked = new kf::TileLayerView(map, map.tileLayers[0], {picture});
    const double buildMs = timer.nsecsElapsed() / 1e6;

    auto* perTile = new kf::Sprite;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const quint32 gid = layer.gidAt(x, y);
            auto* image = new kf::Image(kf::Texture(sheet, set.tileRect(gid)));
            image->setPosition(x * 32, y * 32);
            perTile->addChild(image);
        }

    auto measure = [&](kf::DisplayObject* content, const char* label, int items) {
        kf::Stage stage;
        auto* world = new kf::Sprite;
        stage.addChild(world);
        world->addChild(content);
        auto* target = new kf::Sprite;
        world->addChild(target);
        kf::Camera camera(world, target);
        camera.setBoundary(QRectF(0, 0, side * 32, side * 32));
        camera.setZoom(0.8);
        camera.snap();
        stage.renderToImage(); // warm-up
        QElapsedTimer t;
        t.start();
        for (int f = 0; f < frames; ++f) {
            // With 120 tiles a side the target moves 64 px right and 32 px down a frame, ending at
            // (3776, 1888) within the 3840 px map.
            target->setPosition(f * side * 32.0 / frames, f * side * 16.0 / frames);
            camera.update();
            stage.renderToImage();
        }
        std::printf("%-22s %6d draw items  %8.2f ms/frame\n", label, items, t.nsecsElapsed() / 1e6 / frames);
        world->removeChild(content); // the caller keeps it
    };

    std::printf("tile layer %d x %d tiles of 32 px\n", side, side);
    std::printf("chunk pictures built in %.1f ms\n", buildMs);
    measure(chunked, "chunked (16 x 16)", chunked->numChunks());
    measure(perTile, "one image per tile", perTile->numChildren());
    delete chunked;
    delete perTile;
    return 0;
}
