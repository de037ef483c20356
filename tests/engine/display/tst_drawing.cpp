// How the display list spends a frame: pictures drawn straight from their atlas (the same pixels
// as a picture of their own, nothing of the neighbours), quad batches refilled in place, one fill
// a frame, and no paint for what has nothing to draw.
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QTest>

using namespace kf;

namespace {
// A 48 x 40 atlas: a 20 x 16 region at (14, 12) with a gradient and a dot, in a magenta frame
// of other pictures that must never show.
QPixmap atlas() {
    QImage image(48, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 255));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixelColor(14 + x, 12 + y, QColor(40 + x * 10, 200 - y * 8, 90));
    image.setPixelColor(20, 18, QColor(Qt::black));
    return QPixmap::fromImage(image);
}
const QRect kRegion(14, 12, 20, 16);

QImage drawn(const Texture& texture, const QTransform& place, bool smooth) {
    Stage stage;
    stage.setColor(Qt::white);
    auto* image = new Image(texture);
    image->setSmoothing(smooth);
    stage.addChild(image);
    image->setPosition(place.dx(), place.dy());
    image->setScaleX(place.m11());
    image->setScaleY(place.m22());
    return stage.renderToImage(QSize(160, 120));
}

QImage frameOf(Stage& stage) {
    return stage.renderToImage();
}
} // namespace

class TestDrawing : public QObject {
    Q_OBJECT
private slots:
    // Drawn from the atlas with the region as the source rectangle, a picture looks exactly as a
    // copy of the region drawn on its own: whatever the scale and filtering, nothing of the
    // atlas around it shows.
    void atlasRegionDrawsAsItsOwnPicture_data() {
        QTest::addColumn<QTransform>("place");
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<bool>("trimmed");
        QTest::newRow("as it is") << QTransform::fromTranslate(10, 10) << true << false;
        QTest::newRow("camera zoom, fractional") << QTransform(0.8, 0, 0, 0.8, 10.3, 7.7) << true << false;
        QTest::newRow("enlarged") << QTransform(2.7, 0, 0, 1.9, 3.5, 2) << true << false;
        QTest::newRow("enlarged, not smoothed") << QTransform(2.7, 0, 0, 1.9, 3.5, 2) << false << false;
        QTest::newRow("trimmed frame, zoomed") << QTransform(0.8, 0, 0, 0.8, 20.6, 11.1) << true << true;
    }
    void atlasRegionDrawsAsItsOwnPicture() {
        QFETCH(QTransform, place);
        QFETCH(bool, smooth);
        QFETCH(bool, trimmed);
        const QPixmap sheet = atlas();
        const QPixmap own = sheet.copy(kRegion);
        const QRect frame = trimmed ? QRect(-6, -4, 32, 24) : QRect();
        const Texture fromAtlas(sheet, kRegion, frame);
        const Texture alone(own, own.rect(), frame);
        QCOMPARE(fromAtlas.size(), alone.size());
        const QImage a = drawn(fromAtlas, place, smooth);
        QCOMPARE(a, drawn(alone, place, smooth));
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                QVERIFY2(a.pixelColor(x, y) != QColor(255, 0, 255), qPrintable(QString("atlas at %1,%2").arg(x).arg(y)));
    }

    // A batch refilled every frame (the pickups) shows exactly the quads of the last fill: a
    // single quad after an empty frame, a changed picture in a place, nothing after a reset.
    void refilledBatchShowsTheLastFill() {
        Stage stage;
        stage.setColor(Qt::white);
        auto* batch = new QuadBatch;
        stage.addChild(batch);
        QPixmap red(10, 10), blue(10, 10);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        auto at = [](double x, double y) { return QTransform::fromTranslate(x, y); };

        for (int i = 0; i < 3; ++i)
            batch->addTexture(Texture(red), QSizeF(10, 10), at(20 + 40 * i, 20));
        QCOMPARE(batch->numQuads(), 3);
        QCOMPARE(frameOf(stage).pixelColor(105, 25), QColor(Qt::red));

        batch->reset();
        QVERIFY(batch->isEmpty());
        QCOMPARE(frameOf(stage).pixelColor(25, 25), QColor(Qt::white));

        batch->reset();
        batch->addTexture(Texture(blue), QSizeF(10, 10), at(60, 20)); // one quad after an empty frame
        QCOMPARE(batch->numQuads(), 1);
        QImage frame = frameOf(stage);
        QCOMPARE(frame.pixelColor(65, 25), QColor(Qt::blue));
        QCOMPARE(frame.pixelColor(25, 25), QColor(Qt::white));
        QCOMPARE(frame.pixelColor(105, 25), QColor(Qt::white));

        batch->reset();
        batch->addTexture(Texture(red), QSizeF(10, 10), at(60, 60)); // a new picture in that place
        batch->addTexture(Texture(blue), QSizeF(10, 10), at(200, 100), 0.5);
        frame = frameOf(stage);
        QCOMPARE(frame.pixelColor(65, 65), QColor(Qt::red));
        QCOMPARE(frame.pixelColor(65, 25), QColor(Qt::white));
        QCOMPARE(frame.pixelColor(205, 105), QColor(128, 128, 255)); // at half alpha over white
    }

    // The first thing drawn, down the first children of containers, decides whether the stage's
    // colour could show at all.
    void opaqueBackground_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("opaque");
        QTest::newRow("none") << "none" << false;
        QTest::newRow("white stage-size quad in a container") << "quad" << true;
        QTest::newRow("quad scaled to cover") << "scaled" << true;
        QTest::newRow("half transparent colour") << "translucent" << false;
        QTest::newRow("container at half alpha") << "faded" << false;
        QTest::newRow("hidden") << "hidden" << false;
        QTest::newRow("smaller than the stage") << "small" << false;
        QTest::newRow("turned") << "turned" << false;
        QTest::newRow("a picture first") << "image" << false;
    }
    void opaqueBackground() {
        QFETCH(QString, first);
        QFETCH(bool, opaque);
        Stage stage;
        auto* root = new Sprite;
        stage.addChild(root);
        root->addChild(new Quad(50, 50, Qt::blue)); // drawn later, on top
        QColor colour = Qt::white;
        QSizeF size(Stage::Width, Stage::Height);
        if (first == "translucent")
            colour.setAlpha(200);
        if (first == "small")
            size = QSizeF(1280, 700);
        if (first == "scaled")
            size = QSizeF(128, 72);
        if (first == "image") {
            QPixmap paper(Stage::Width, Stage::Height);
            paper.fill(Qt::white);
            root->addChildAt(new Image(paper), 0);
        } else if (first != "none") {
            auto* background = new Quad(size.width(), size.height(), colour);
            if (first == "scaled")
                background->setScale(10);
            if (first == "hidden")
                background->setVisible(false);
            if (first == "turned") {
                background->setScale(2);
                background->setRotation(0.1);
            }
            root->addChildAt(background, 0);
        }
        if (first == "faded")
            root->setAlpha(0.5);
        QCOMPARE(stage.hasOpaqueBackground(), opaque);
    }

    // One fill a frame: under an opaque background the stage's colour is not drawn (and so never
    // seen); bars outside the fitted stage are black; without a background the colour shows.
    void framesAreFilledOnce() {
        Stage stage;
        stage.setColor(Qt::red);
        auto* root = new Sprite;
        stage.addChild(root);
        root->addChild(new Quad(Stage::Width, Stage::Height, Qt::white));
        QVERIFY(stage.hasOpaqueBackground());
        const QImage full = stage.renderToImage();
        QCOMPARE(full.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(full.pixelColor(1279, 719), QColor(Qt::white));
        const QImage square = stage.renderToImage(QSize(400, 400));
        QCOMPARE(square.pixelColor(200, 10), QColor(Qt::black));
        QCOMPARE(square.pixelColor(200, 200), QColor(Qt::white));
        QCOMPARE(square.pixelColor(200, 390), QColor(Qt::black));

        root->getChildAt(0)->setAlpha(0.5);
        QVERIFY(!stage.hasOpaqueBackground());
        QCOMPARE(stage.renderToImage().pixelColor(640, 360), QColor(255, 127, 127));
    }

    // Containers have nothing of their own to paint, and the scene is told so; their children
    // are drawn and clipped as ever. A quad that gets a size becomes something to draw.
    void onlyContentIsPainted() {
        Stage stage;
        stage.setColor(Qt::white);
        auto* outer = new Sprite;
        auto* window = new Sprite;
        window->setClipRect(QRectF(0, 0, 30, 30));
        window->setPosition(100, 100);
        auto* big = new Quad(0, 0, Qt::blue);
        stage.addChild(outer);
        outer->addChild(window);
        window->addChild(big);
        const auto noContents = [](DisplayObject* o) {
            return bool(o->graphicsItem()->flags() & QGraphicsItem::ItemHasNoContents);
        };
        QVERIFY(noContents(&stage));
        QVERIFY(noContents(outer));
        QVERIFY(!noContents(window)); // the clip
        QVERIFY(noContents(big));
        big->setSize(QSizeF(80, 80));
        QVERIFY(!noContents(big));
        const QImage frame = stage.renderToImage();
        QCOMPARE(frame.pixelColor(110, 110), QColor(Qt::blue));
        QCOMPARE(frame.pixelColor(140, 140), QColor(Qt::white)); // outside the clip
    }
};

QTEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
