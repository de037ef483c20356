// Frame cost of the display list: a stage of about 500 images (rotated, scaled, some half
// transparent) rendered headless into a QImage, their pictures regions of one atlas as the game's
// are. Prints milliseconds per frame.
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int frames = 60;

    // A 4 x 4 atlas of 48 x 48 pictures.
    QPixmap sheet(4 * 48, 4 * 48);
    sheet.fill(Qt::transparent);
    {
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x24, 0x37, 0xAA), 3));
        for (int i = 0; i < 16; ++i) {
            p.setBrush(QColor::fromHsv(i * 22, 120, 200));
            p.drawRoundedRect((i % 4) * 48 + 4, (i / 4) * 48 + 4, 40, 40, 8, 8);
        }
    }

    kf::Stage stage;
    QRandomGenerator rng(42);
    QVector<kf::Image*> images;
    for (int i = 0; i < count; ++i) {
        auto* layer = new kf::Sprite;
        auto* image = new kf::Image(kf::Texture(sheet, QRect((i % 4) * 48, (i / 16 % 4) * 48, 48, 48)));
        image->setPivot(24, 24);
        image->setPosition(rng.bounded(1280), rng.bounded(720));
        image->setRotation(rng.bounded(6.28));
        image->setScale(0.5 + rng.bounded(1.0));
        if (i % 4 == 0)
            image->setAlpha(0.5);
        layer->addChild(image);
        stage.addChild(layer);
        images.append(image);
    }

    auto measure = [&](const char* label) {
        stage.renderToImage(); // warm-up
        QElapsedTimer timer;
        timer.start();
        for (int f = 0; f < frames; ++f) {
            for (kf::Image* image : images) // everything moves, as in a battle
                image->setRotation(image->rotation() + 0.01);
            stage.renderToImage();
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6 / frames;
        std::printf("display: %d images, %.2f ms/frame (%.1f frames/s), headless raster, %s\n", count, ms,
                    1000.0 / ms, label);
    };
    measure("default thread pool");
    // The raster engine hands work to the global pool; on a busy machine one thread may be faster.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    measure("one pooled thread");
    return 0;
}
