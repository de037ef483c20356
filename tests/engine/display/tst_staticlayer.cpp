#include "engine/display/ColorMatrixFilter.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/display/StaticLayer.h"

#include <QTest>

using namespace kf;

namespace {
bool isGrey(const QColor& c) {
    return qAbs(c.red() - c.green()) <= 2 && qAbs(c.green() - c.blue()) <= 2;
}

// A layer of three coloured tiles laid out like a map bigger than the stage: red at (0, 0), green
// to its right, blue below, each 1000 x 800.
StaticLayer* tiledLayer() {
    auto* layer = new StaticLayer;
    auto* red = new Quad(1000, 800, Qt::red);
    auto* green = new Quad(1000, 800, Qt::green);
    green->setX(1000);
    auto* blue = new Quad(1000, 800, Qt::blue);
    blue->setY(800);
    layer->addChild(red);
    layer->addChild(green);
    layer->addChild(blue);
    return layer;
}
} // namespace

class TestStaticLayer : public QObject {
    Q_OBJECT
private slots:
    void flattenDrawsOnePicture();
    void scrolledLayerShowsTheRightPart();
    void pictureFilterIsDrawnOnce();
    void unflattenGivesThePiecesBack();
};

void TestStaticLayer::flattenDrawsOnePicture() {
    Stage stage;
    StaticLayer* layer = tiledLayer();
    stage.addChild(layer);
    layer->flatten();
    QVERIFY(layer->isFlattened());
    QCOMPARE(layer->numChildren(), 0);
    QCOMPARE(layer->pieces().size(), 3);
    QCOMPARE(layer->pictureRect(), QRectF(0, 0, 2000, 1600));
    QCOMPARE(layer->picture().size(), QSize(2000, 1600));
    QCOMPARE(layer->pictureDraws(), 1);
    // The empty corner where nothing stands stays transparent.
    QCOMPARE(layer->picture().toImage().pixelColor(1500, 1200).alpha(), 0);
    // Its bounds are the picture's, so a camera can keep it in view.
    QCOMPARE(layer->bounds(&stage), QRectF(0, 0, 2000, 1600));
    const QImage frame = stage.renderToImage();
    QCOMPARE(frame.pixelColor(100, 100), QColor(Qt::red));
    QCOMPARE(layer->pictureDraws(), 1);
}

void TestStaticLayer::scrolledLayerShowsTheRightPart() {
    Stage stage;
    stage.setColor(Qt::white);
    auto* world = new Sprite;
    StaticLayer* layer = tiledLayer();
    world->addChild(layer);
    stage.addChild(world);
    layer->flatten();
    // The view's top-left corner at the map point (700, 500): red, green and blue meet on screen.
    world->setPosition(-700, -500);
    const QImage frame = stage.renderToImage();
    QCOMPARE(frame.pixelColor(100, 100), QColor(Qt::red));   // map (800, 600)
    QCOMPARE(frame.pixelColor(500, 100), QColor(Qt::green)); // map (1200, 600)
    QCOMPARE(frame.pixelColor(100, 500), QColor(Qt::blue));  // map (800, 1000)
    QCOMPARE(frame.pixelColor(500, 500), QColor(Qt::white)); // map (1200, 1000): nothing there
    // Scaled, as a stage fitted to a bigger window draws it.
    const QImage big = stage.renderToImage(QSize(2560, 1440));
    QCOMPARE(big.pixelColor(200, 200), QColor(Qt::red));
    QCOMPARE(big.pixelColor(1000, 200), QColor(Qt::green));
}

void TestStaticLayer::pictureFilterIsDrawnOnce() {
    Stage stage;
    StaticLayer* layer = tiledLayer();
    stage.addChild(layer);
    layer->flatten();
    layer->setPictureFilter(ColorMatrixFilter::desaturated());
    QCOMPARE(layer->pictureDraws(), 2);
    for (int i = 0; i < 3; ++i) {
        const QImage frame = stage.renderToImage();
        QVERIFY(isGrey(frame.pixelColor(100, 100)));
        QVERIFY(frame.pixelColor(100, 100) != QColor(Qt::black)); // grey, not gone
    }
    QCOMPARE(layer->pictureDraws(), 2); // not filtered again for each frame
    QVERIFY(!layer->filter());          // the object's own per-frame filter stays unused
    // Removed, the colours come back from the pieces.
    layer->setPictureFilter(std::nullopt);
    QCOMPARE(stage.renderToImage().pixelColor(100, 100), QColor(Qt::red));
}

void TestStaticLayer::unflattenGivesThePiecesBack() {
    Stage stage;
    StaticLayer* layer = tiledLayer();
    stage.addChild(layer);
    layer->flatten();
    layer->unflatten();
    QVERIFY(!layer->isFlattened());
    QCOMPARE(layer->numChildren(), 3);
    QVERIFY(layer->picture().isNull());
    QCOMPARE(stage.renderToImage().pixelColor(100, 100), QColor(Qt::red));
    // Flattened again after a piece changed, the picture shows the change.
    layer->getChildAt(0)->setAlpha(0);
    layer->flatten();
    QCOMPARE(layer->picture().toImage().pixelColor(100, 100).alpha(), 0);
}

QTEST_MAIN(TestStaticLayer)
#include "tst_staticlayer.moc"
