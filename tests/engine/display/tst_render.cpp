#include "engine/display/ColorMatrixFilter.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/RenderTexture.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QtMath>

using namespace kf;

namespace {
bool isGrey(const QColor& c) {
    return qAbs(c.red() - c.green()) <= 2 && qAbs(c.green() - c.blue()) <= 2;
}

// A 64 x 64 atlas: left half red, right half a green square with a blue dot, for a trimmed region.
QPixmap atlas() {
    QPixmap p(64, 64);
    p.fill(Qt::red);
    QPainter painter(&p);
    painter.fillRect(32, 0, 32, 32, Qt::green);
    painter.fillRect(44, 12, 8, 8, Qt::blue);
    return p;
}
} // namespace

class TestRender : public QObject {
    Q_OBJECT
private slots:
    void sceneRendersHeadless() {
        Stage stage;
        stage.setColor(QColor(0xF4, 0xEC, 0xD8)); // paper

        // 1. Nested sprites: a rotated arm with a pivot, and a half transparent child.
        auto* arm = new Sprite;
        arm->setPosition(200, 200);
        auto* bar = new Quad(160, 30, QColor(0x24, 0x37, 0xAA));
        bar->setPivot(0, 15);
        arm->addChild(bar);
        auto* tip = new Quad(40, 40, QColor(0xA9, 0x07, 0x07));
        tip->setPosition(160, 0);
        tip->setPivot(20, 20);
        tip->setAlpha(0.5);
        arm->addChild(tip);
        arm->setRotation(M_PI / 4); // clockwise: pointing down-right
        stage.addChild(arm);

        // 2. A clipped container: a big quad shows only through a 100 x 60 window.
        auto* window = new Sprite;
        window->setPosition(450, 80);
        window->setClipRect(QRectF(0, 0, 100, 60));
        auto* big = new Quad(300, 300, QColor(0x6B, 0x70, 0x2F)); // olive
        big->setPosition(-50, -50);
        window->addChild(big);
        stage.addChild(window);

        // 3. Text, plain even with markup in it.
        auto* text = new TextField(400, 60, "Kestrel <b>Field</b> & co");
        text->setFontSize(32);
        text->setColor(QColor(0x24, 0x37, 0xAA));
        text->setBold(true);
        text->setHAlign(Qt::AlignLeft);
        text->setPosition(620, 60);
        stage.addChild(text);

        // 4. A quad batch of a checkerboard, one item.
        auto* batch = new QuadBatch;
        batch->setPosition(80, 420);
        Quad cell(20, 20, Qt::black);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                if ((i + j) % 2 == 0) {
                    cell.setPosition(i * 20, j * 20);
                    batch->addQuad(&cell);
                }
        stage.addChild(batch);

        // 5. A render texture with two stamps, shown by an image.
        RenderTexture canvas(160, 160, QColor(0xD8, 0xC8, 0x9A)); // sand
        Quad stamp(50, 50, QColor(0xA9, 0x07, 0x07));
        stamp.setPosition(20, 20);
        canvas.draw(&stamp);
        stamp.setPosition(90, 90);
        stamp.setRotation(M_PI / 8);
        canvas.draw(&stamp);
        auto* canvasImage = new Image(&canvas);
        canvasImage->setPosition(320, 420);
        stage.addChild(canvasImage);

        // 6. A desaturated sprite with coloured children.
        auto* grey = new Sprite;
        grey->setPosition(560, 420);
        grey->addChild(new Quad(70, 160, Qt::red));
        auto* g2 = new Quad(70, 160, Qt::green);
        g2->setX(80);
        grey->addChild(g2);
        grey->setFilter(ColorMatrixFilter::desaturated());
        stage.addChild(grey);

        // 7. A trimmed atlas region drawn at its frame offset, next to a masked picture.
        const Texture trimmed(atlas(), QRect(32, 0, 32, 32), QRect(-16, -16, 64, 64));
        auto* trimmedImage = new Image(trimmed);
        trimmedImage->setPosition(800, 420);
        stage.addChild(trimmedImage);
        auto* frameBox = new Quad(64, 64, Qt::transparent);
        frameBox->setPosition(800, 420);
        stage.addChild(frameBox);

        auto* masked = new Sprite;
        masked->setPosition(920, 420);
        masked->addChild(new Quad(160, 160, QColor(0x24, 0x37, 0xAA)));
        Quad maskShape(80, 80);
        maskShape.setPivot(40, 40);
        maskShape.setPosition(80, 80);
        maskShape.setRotation(M_PI / 4); // a diamond
        masked->setMask(&maskShape);
        stage.addChild(masked);

        const QImage frame = stage.renderToImage();
        QCOMPARE(frame.size(), QSize(1280, 720));
        const QString path = QDir(KF_BINARY_DIR).filePath("display_scene.png");
        QVERIFY(frame.save(path));
        qInfo("scene written to %s", qPrintable(path));

        const QColor paper(0xF4, 0xEC, 0xD8);
        // The arm points down-right: a point along it at 45 degrees is ink, above the start not.
        QCOMPARE(frame.pixelColor(200 + 70, 200 + 70), QColor(0x24, 0x37, 0xAA));
        QCOMPARE(frame.pixelColor(200 + 70, 200 - 40), paper);
        // The half transparent tip lies between its colour and the paper.
        const QColor tipColor = frame.pixelColor(200 + 113, 200 + 113);
        QVERIFY2(tipColor.red() > 0xA9 && tipColor.red() < 0xF4, qPrintable(tipColor.name()));
        // Clip: inside the window olive, just outside paper.
        QCOMPARE(frame.pixelColor(500, 110), QColor(0x6B, 0x70, 0x2F));
        QCOMPARE(frame.pixelColor(560, 110), paper);
        QCOMPARE(frame.pixelColor(500, 150), paper);
        // Batch checkerboard.
        QCOMPARE(frame.pixelColor(90, 430), QColor(Qt::black));
        QCOMPARE(frame.pixelColor(110, 430), paper);
        // Render texture: stamp and background.
        QCOMPARE(frame.pixelColor(320 + 40, 420 + 40), QColor(0xA9, 0x07, 0x07));
        QCOMPARE(frame.pixelColor(320 + 5, 420 + 150), QColor(0xD8, 0xC8, 0x9A));
        // Desaturated: grey, and red and green differ in brightness.
        const QColor r = frame.pixelColor(590, 500), g = frame.pixelColor(670, 500);
        QVERIFY2(isGrey(r) && isGrey(g), qPrintable(r.name() + " " + g.name()));
        QVERIFY(r != g);
        // Trimmed region: drawn from (16, 16) inside the 64 x 64 frame; the dot at 16 + 12.
        QCOMPARE(frame.pixelColor(800 + 8, 420 + 8), paper);
        QCOMPARE(frame.pixelColor(800 + 20, 420 + 20), QColor(Qt::green));
        QCOMPARE(frame.pixelColor(800 + 31, 420 + 31), QColor(Qt::blue));
        QCOMPARE(trimmedImage->size(), QSizeF(64, 64));
        // Mask: the diamond's centre shows, the corners of the square do not.
        QCOMPARE(frame.pixelColor(920 + 80, 420 + 80), QColor(0x24, 0x37, 0xAA));
        QCOMPARE(frame.pixelColor(920 + 10, 420 + 10), paper);
        QCOMPARE(frame.pixelColor(920 + 80, 420 + 30), QColor(0x24, 0x37, 0xAA));
    }

    void renderTextureUpdatesItsImages() {
        RenderTexture canvas(20, 20);
        Image image(&canvas);
        QCOMPARE(image.size(), QSizeF(20, 20));
        Quad q(20, 20, Qt::red);
        canvas.draw(&q);
        QCOMPARE(image.texture().pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
        canvas.clear(Qt::blue);
        QCOMPARE(image.texture().pixmap().toImage().pixelColor(10, 10), QColor(Qt::blue));

        // A matrix places the object instead of its own transform.
        canvas.clear();
        const QTransform shift = QTransform::fromTranslate(10, 10);
        Quad small(5, 5, Qt::green);
        small.setPosition(100, 100);
        canvas.draw(&small, &shift);
        const QImage pixels = canvas.toImage();
        QCOMPARE(pixels.pixelColor(12, 12), QColor(Qt::green));
        QCOMPARE(pixels.pixelColor(2, 2).alpha(), 0);

        int changes = 0;
        connect(&canvas, &RenderTexture::changed, this, [&] { ++changes; });
        canvas.drawBundled([&] {
            canvas.draw(&q);
            canvas.draw(&small);
        });
        QCOMPARE(changes, 1);
    }

    void colorMatrix_data() {
        QTest::addColumn<QColor>("in");
        QTest::addColumn<float>("saturation");
        QTest::addColumn<QColor>("out");
        QTest::newRow("grey red") << QColor(255, 0, 0) << 0.f << QColor(76, 76, 76);
        QTest::newRow("grey green") << QColor(0, 255, 0) << 0.f << QColor(150, 150, 150);
        QTest::newRow("white stays") << QColor(255, 255, 255) << 0.f << QColor(255, 255, 255);
        QTest::newRow("identity") << QColor(10, 20, 30) << 1.f << QColor(10, 20, 30);
        QTest::newRow("half transparent keeps alpha")
            << QColor(255, 0, 0, 128) << 0.f << QColor(76, 76, 76, 128);
    }
    void colorMatrix() {
        QFETCH(QColor, in);
        QFETCH(float, saturation);
        QFETCH(QColor, out);
        QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(in);
        ColorMatrixFilter f;
        f.adjustSaturation(saturation);
        f.apply(image);
        const QColor got = image.pixelColor(1, 1);
        QVERIFY2(qAbs(got.red() - out.red()) <= 2 && qAbs(got.green() - out.green()) <= 2 &&
                     qAbs(got.blue() - out.blue()) <= 2 && qAbs(got.alpha() - out.alpha()) <= 1,
                 qPrintable(got.name(QColor::HexArgb)));
    }
};

QTEST_MAIN(TestRender)
#include "tst_render.moc"
