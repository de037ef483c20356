/*
 * Checks how a button looks when disabled and when pressed, by drawing a real Stage to an image
 * and by sending it touches. The look is read from outside, as a blended pixel colour or as bounds
 * on the stage, so the tests don't depend on how the button is built inside.
 */
#include "engine/display/Button.h"
#include "engine/display/Stage.h"

#include <QTest>

using namespace kf;

namespace {
// A single colour lets any pixel of the button stand for all of it.
Texture solid(int w, int h, const QColor& color) {
    QPixmap p(w, h);
    p.fill(color);
    return Texture(p);
}
} // namespace

// A button's disabled alpha and pressed scale, set per button: map gates stay fully drawn while
// disabled and do not shrink under the finger; other buttons keep the defaults.
class TestButtonLook : public QObject {
    Q_OBJECT
private slots:
    void disabledAlpha_data() {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<double>("alpha");
        QTest::newRow("default") << false << Button::AlphaWhenDisabled;
        QTest::newRow("full") << true << 1.0;
        QTest::newRow("faint") << true << 0.25;
    }
    void disabledAlpha() {
        QFETCH(bool, custom);
        QFETCH(double, alpha);
        Stage stage;
        // Blue has no red and white has all of it, so the red left in a drawn pixel tells the
        // button's alpha.
        stage.setColor(Qt::white);
        auto* button = new Button(solid(100, 40, Qt::blue));
        stage.addChild(button);
        button->setEnabled(false);
        if (custom)
            button->setAlphaWhenDisabled(alpha); // also while already disabled
        QCOMPARE(button->alphaWhenDisabled(), alpha);
        const QColor drawn = stage.renderToImage().pixelColor(50, 20);
        // Blue at alpha 0.25 over white leaves 255 * 0.75 = 191 of red. The margin of 2 covers
        // rounding in the blending.
        QVERIFY2(qAbs(drawn.red() - int(255 * (1 - alpha))) <= 2, qPrintable(drawn.name()));
        button->setEnabled(true);
        // Enabling restores full strength, whatever alpha was set for the disabled state.
        QCOMPARE(stage.renderToImage().pixelColor(50, 20), QColor(Qt::blue));
    }

    void pressedScale() {
        Stage stage;
        auto* gate = new Button(solid(100, 40, Qt::blue));
        auto* pivoted = new Button(solid(100, 40, Qt::blue));
        // Moved clear of the first button, so each touch reaches only one of them.
        pivoted->setX(300);
        gate->setScaleWhenDown(1.0);
        pivoted->setScaleWhenDown(0.8);
        stage.addChild(gate);
        stage.addChild(pivoted);
        const QRectF gateUp = gate->bounds(&stage);
        stage.injectTouch(0, TouchPhase::Began, QPointF(50, 20));
        QVERIFY(gate->isDown());
        // isDown() above proves that the touch arrived, so unchanged bounds come from the scale of
        // 1 and not from a missed press.
        QCOMPARE(gate->bounds(&stage), gateUp);
        stage.injectTouch(0, TouchPhase::Ended, QPointF(50, 20));
        stage.injectTouch(1, TouchPhase::Began, QPointF(350, 20));
        // The press lands inside the button's 300 to 400 range and shrinks it to 100 * 0.8.
        // Letting go brings back the full width.
        QCOMPARE(pivoted->bounds(&stage).width(), 80.0);
        stage.injectTouch(1, TouchPhase::Ended, QPointF(350, 20));
        QCOMPARE(pivoted->bounds(&stage).width(), 100.0);
    }
};

QTEST_MAIN(TestButtonLook)
#include "tst_buttonlook.moc"
