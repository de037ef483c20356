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

QImage frameOf(Stage& stage) {
    return stage.renderToImage();
}
} // namespace

class TestDrawing : public QObject {
    Q_OBJECT
private slots:
    // Drawn from the atlas, a picture looks exactly as a copy of its region drawn on its own:
    // whatever the scale, turn, filtering and position (every eighth of a pixel), nothing of the
    // atlas around it shows.
    void atlasRegionDrawsAsItsOwnPicture_data() {
        QTest::addColumn<QTransform>("place");
        QTest::addColumn<bool>("trimmed");
        QTest::newRow("as it is") << QTransform() << false;
        QTest::newRow("camera zoom") << QTransform::fromScale(0.8, 0.8) << false;
        QTest::newRow("enlarged") << QTransform::fromScale(2.7, 1.9) << false;
        QTest::newRow("turned") << QTransform().rotate(30) << false;
        QTest::newRow("mirrored") << QTransform::fromScale(-1, 1) << false;
        QTest::newRow("trimmed frame, zoomed") << QTransform::fromScale(0.8, 0.8) << true;
    }
    void atlasRegionDrawsAsItsOwnPicture() {
        QFETCH(QTransform, place);
        QFETCH(bool, trimmed);
        const QPixmap sheet = atlas();
        const QPixmap own = sheet.copy(kRegion);
        const QRect frame = trimmed ? QRect(-6, -4, 32, 24) : QRect();
        const Texture fromAtlas(sheet, kRegion, frame);
        const Texture alone(own, own.rect(), frame);
        QCOMPARE(fromAtlas.size(), alone.size());
        auto draw = [&](const Texture& texture, const QTransform& at, bool smooth) {
            QImage image(120, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setTransform(place * at);
            Image::drawTexture(p, texture, texture.size(), smooth);
            return image;
        };
        // The picture of its own drawn by the painter itself, with the filtering asked for (a
        // picture that lands one pixel to one is drawn unfiltered: it must not show).
        auto direct = [&](const QTransform& at, bool smooth) {
            QImage image(120, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            p.setTransform(place * at);
            p.drawPixmap(QRectF(QPointF(-frame.topLeft()), QSizeF(own.size())), own, QRectF(own.rect()));
            return image;
        };
        for (int smooth = 0; smooth < 2; ++smooth)
            for (int fy = 0; fy < 8; ++fy)
                for (int fx = 0; fx < 8; ++fx) {
                    const QTransform at = QTransform::fromTranslate(50 + fx / 8.0, 40 + fy / 8.0);
                    const QImage a = draw(fromAtlas, at, smooth);
                    const QString where = QString("smooth %1 at +%2/8, +%3/8").arg(smooth).arg(fx).arg(fy);
                    QVERIFY2(a == draw(alone, at, smooth), qPrintable(where));
                    QVERIFY2(a == direct(at, smooth), qPrintable(where + " (the painter's own)"));
                    for (int y = 0; y < a.height(); ++y)
                        for (int x = 0; x < a.width(); ++x)
                            QVERIFY(a.pixelColor(x, y) != QColor(255, 0, 255));
                }
    }

    // A large picture with a clear middle (a vignette), drawn as it is on whole pixels, leaves
    // the clear parts out; over anything, at any position and opacity, it looks as drawn whole.
    void clearPartsOfLargePicturesChangeNothing_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<double>("alpha");
        QTest::newRow("whole pixels") << QPointF(10, 20) << 1.0;
        QTest::newRow("faded, off the top left") << QPointF(-30, -12) << 0.6;
        QTest::newRow("between pixels") << QPointF(10.4, 19.6) << 0.8;
        QTest::newRow("halfway, off the top left") << QPointF(-30.5, -12.5) << 0.8;
    }
    void clearPartsOfLargePicturesChangeNothing() {
        QFETCH(QPointF, at);
        QFETCH(double, alpha);
        QImage art(600, 400, QImage::Format_ARGB32_Premultiplied);
        art.fill(Qt::transparent);
        {
            QPainter p(&art);
            p.fillRect(art.rect(), QColor(30, 50, 170, 150));
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawEllipse(QRectF(10, 10, 580, 380));
        }
        QImage sheet(700, 450, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(255, 0, 255));
        {
            QPainter p(&sheet);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(50, 30, art);
        }
        const QPixmap atlas = QPixmap::fromImage(sheet);
        const QRect region(50, 30, 600, 400);
        QImage below(800, 500, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < below.height(); ++y)
            for (int x = 0; x < below.width(); ++x)
                below.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));

        QImage pieces = below, whole = below;
        {
            QPainter p(&pieces);
            p.translate(at);
            p.setOpacity(alpha);
            Image::drawTexture(p, Texture(atlas, region), QSizeF(600, 400), true);
        }
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.translate(at);
            p.setOpacity(alpha);
            const QPixmap own = QPixmap::fromImage(art); // a picture of its own, drawn whole
            p.drawPixmap(QRectF(own.rect()), own, QRectF(own.rect()));
        }
        QCOMPARE(pieces, whole);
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
