/*
 * Drives on-screen joysticks with injected touches and key presses and checks the deflection, the
 * handle's position, the held state and the size figures. A deflection is the finger's offset from
 * the stick's centre divided by the travel radius, cut to length 1, with y pointing down. Rig
 * supplies a stage with two sticks that share one keyboard, and touches enter through the stage,
 * which routes them to a stick. A finger takes precedence over keys. The last test draws a whole
 * scene, saves it as a picture and probes one pixel.
 */
#include "engine/camera/Camera.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/input/Joystick.h"
#include "engine/input/KeyboardState.h"
#include "engine/tmx/TileLayerView.h"

#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QWidget>

#include <cmath>

using namespace kf;

// Makes the enum usable as a test data column through QVariant. The macro has to stand outside any
// namespace and name the type in full.
Q_DECLARE_METATYPE(kf::KeySet)

namespace {
const QColor kInk(0x24, 0x37, 0xAA);

// A ring of the given diameter (the base) or a filled disc (the handle).
Texture disc(int size, bool ring, const QColor& color) {
    // A pixmap needs a running GUI application, so this must not be called from a static
    // initialiser.
    QPixmap p(size, size);
    // A new pixmap has undefined content; without this fill the corners around the circle would
    // hold garbage.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    if (ring) {
        painter.setPen(QPen(color, 6));
        painter.setBrush(QColor(color.red(), color.green(), color.blue(), 50));
        // The 6-wide pen straddles the outline, 3 on each side, hence the inset of 3. At size 100
        // the ellipse is 94 across and its stroke ends exactly at the pixmap's edge.
        painter.drawEllipse(QRectF(3, 3, size - 6, size - 6));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0, 0, size, size));
    }
    return Texture(p);
}

// A stage with two sticks: 100-point bases (travel 50) with 40-point handles, centred at
// (200, 500) and (1000, 500).
struct Rig {
    Stage stage;
    KeyboardState keys;
    // The travel of 50 follows from the base, as half of its 100 points; no test sets it for this
    // skin.
    Joystick* left = new Joystick(disc(100, true, kInk), disc(40, false, kInk));
    Joystick* right = new Joystick(disc(100, true, kInk), disc(40, false, kInk));
    Rig() {
        left->setCentre(200, 500);
        right->setCentre(1000, 500);
        right->setRightHand(true);
        for (Joystick* j : {left, right}) {
            // Both sticks listen to the same keyboard, and setKeySet decides which keys count for
            // which stick.
            j->setKeyboard(&keys);
            stage.addChild(j);
        }
    }
    // Positions are in stage coordinates. It sends one touch at a time; tests that need several
    // touches in one step call processTouches themselves.
    void touch(int id, TouchPhase phase, const QPointF& p) { stage.injectTouch(id, phase, p); }
};

// Compares with an absolute tolerance, since divisions and square roots leave tiny rounding errors
// in the expected values.
bool near(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}
} // namespace

class TestJoystick : public QObject {
    Q_OBJECT
private slots:
    // The expected deflection is the offset over 50: (-30, -40) has length 50 and gives (-0.6,
    // -0.8), just at full travel.
    void deflectionFollowsTheTouch_data() {
        QTest::addColumn<QPointF>("began"); // offsets from the centre
        QTest::addColumn<QPointF>("movedTo");
        QTest::addColumn<QPointF>("deflection");
        QTest::newRow("on the centre") << QPointF(0, 0) << QPointF(0, 0) << QPointF(0, 0);
        QTest::newRow("half way right") << QPointF(0, 0) << QPointF(25, 0) << QPointF(0.5, 0);
        QTest::newRow("down is positive y") << QPointF(10, 10) << QPointF(0, 40) << QPointF(0, 0.8);
        QTest::newRow("up-left") << QPointF(0, 0) << QPointF(-30, -40) << QPointF(-0.6, -0.8);
        QTest::newRow("beyond the travel clamps to 1") << QPointF(0, 0) << QPointF(200, 0) << QPointF(1, 0);
        // The offset has length 500, ten times the travel, and is divided by its own length.
        // Cutting each axis on its own would give (-1, 1) and bend the direction.
        QTest::newRow("far off the stick, diagonal")
            << QPointF(0, 0) << QPointF(-300, 400) << QPointF(-0.6, 0.8);
        // The offset counts from the stick's fixed centre, not from where the finger landed, which
        // would give zero here: -20 / 50 = -0.4 and 15 / 50 = 0.3.
        QTest::newRow("began off-centre, no move")
            << QPointF(-20, 15) << QPointF(-20, 15) << QPointF(-0.4, 0.3);
    }
    void deflectionFollowsTheTouch() {
        QFETCH(QPointF, began);
        QFETCH(QPointF, movedTo);
        QFETCH(QPointF, deflection);
        Rig rig;
        // The left stick's centre as set in Rig; the two must agree.
        const QPointF centre(200, 500);
        QVERIFY(!rig.left->isHeld());
        rig.touch(1, TouchPhase::Began, centre + began);
        QVERIFY(rig.left->isHeld());
        QVERIFY(rig.left->isTouched());
        rig.touch(1, TouchPhase::Moved, centre + movedTo);
        QVERIFY(near(rig.left->deflection(), deflection));
        // The slack admits the rounding of a vector scaled to length 1.
        QVERIFY(std::hypot(rig.left->deflection().x(), rig.left->deflection().y()) <= 1 + 1e-12);
        // The angle is in radians and, with y pointing down, grows clockwise on the screen. A
        // stick at rest reports 0.
        QCOMPARE(rig.left->angle(), deflection.isNull() ? 0.0 : std::atan2(deflection.y(), deflection.x()));
        // The handle shows it.
        const DisplayObject* handle = rig.left->getChildAt(1);
        // The handle is the stick's child 1 and its position is relative to the stick's centre, so
        // a deflection of (0.5, 0) puts it at (25, 0).
        QVERIFY(near(QPointF(handle->x(), handle->y()), deflection * 50));
        QVERIFY(!rig.right->isHeld());

        rig.touch(1, TouchPhase::Ended, centre + movedTo);
        QVERIFY(!rig.left->isHeld());
        QCOMPARE(rig.left->deflection(), QPointF(0, 0));
        QCOMPARE(rig.left->angle(), 0.0);
        QCOMPARE(QPointF(handle->x(), handle->y()), QPointF(0, 0)); // sprang back
    }

    // Each finger belongs to the stick it landed on until it is lifted, wherever it goes in
    // between.
    void twoSticksTwoFingers() {
        Rig rig;
        rig.touch(1, TouchPhase::Began, QPointF(200, 500));
        rig.touch(2, TouchPhase::Began, QPointF(1000, 500));
        rig.stage.processTouches(
            {{1, TouchPhase::Moved, QPointF(250, 500)}, {2, TouchPhase::Moved, QPointF(1000, 475)}});
        // Finger 1 is 50 to the right of its centre, 50 / 50 = 1; finger 2 is 25 above its own,
        // -25 / 50 = -0.5.
        QCOMPARE(rig.left->deflection(), QPointF(1, 0));
        QCOMPARE(rig.right->deflection(), QPointF(0, -0.5));
        // The fingers cross over: each stick keeps its own.
        rig.stage.processTouches(
            {{1, TouchPhase::Moved, QPointF(1000, 500)}, {2, TouchPhase::Moved, QPointF(200, 500)}});
        // Finger 1 now lies on the right stick's centre, 800 away from its own, so the left stick
        // shows full right. The other finger mirrors this.
        QCOMPARE(rig.left->deflection(), QPointF(1, 0));
        QCOMPARE(rig.right->deflection(), QPointF(-1, 0));
        // Ends over the right stick but must release the left one, where this finger began.
        rig.touch(1, TouchPhase::Ended, QPointF(1000, 500));
        QVERIFY(!rig.left->isHeld());
        QVERIFY(rig.right->isHeld());
        QCOMPARE(rig.right->deflection(), QPointF(-1, 0));
    }

    void touchThatBeganElsewhereDoesNotGrabIt() {
        Rig rig;
        // The place where a touch begins decides who gets it, so this finger never drives the
        // stick it slides over later.
        rig.touch(1, TouchPhase::Began, QPointF(600, 300)); // on the bare stage
        rig.touch(1, TouchPhase::Moved, QPointF(200, 500)); // slides over the stick
        rig.touch(1, TouchPhase::Moved, QPointF(220, 500));
        QVERIFY(!rig.left->isHeld());
        QCOMPARE(rig.left->deflection(), QPointF(0, 0));
        // A second finger on a held stick does not take it over.
        rig.touch(2, TouchPhase::Began, QPointF(200, 500));
        // Begins within the left base while finger 2 holds it. Had finger 3 taken over, its move
        // to (200, 540) would give (0, 0.8) instead of (0, 0).
        rig.touch(3, TouchPhase::Began, QPointF(180, 500));
        rig.touch(3, TouchPhase::Moved, QPointF(200, 540));
        QCOMPARE(rig.left->deflection(), QPointF(0, 0));
        rig.touch(3, TouchPhase::Ended, QPointF(200, 540));
        QVERIFY(rig.left->isHeld()); // finger 2 still holds it
        rig.touch(2, TouchPhase::Ended, QPointF(200, 500));
        QVERIFY(!rig.left->isHeld());
    }

    void touchesDroppedByTheStageReleaseIt() {
        Rig rig;
        rig.touch(1, TouchPhase::Began, QPointF(230, 500));
        QVERIFY(rig.left->isHeld());
        // No Ended phase is injected here; the stage's cancel alone has to free the stick, or it
        // would stay deflected with no finger on it.
        rig.stage.cancelTouches();
        QVERIFY(!rig.left->isHeld());
        QCOMPARE(rig.left->deflection(), QPointF(0, 0));
    }

    void keysDeflectTheirStick_data() {
        QTest::addColumn<KeySet>("set");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QPointF>("deflection");
        // Two keys at a right angle add up to (1, -1), of length 1.414. Scaled back to length 1,
        // each part is the root of a half, about 0.707, so diagonals are no faster than straight
        // moves.
        const double h = std::sqrt(0.5);
        QTest::newRow("W") << KeySet::Wasd << QList<int>{Qt::Key_W} << true << QPointF(0, -1);
        QTest::newRow("A") << KeySet::Wasd << QList<int>{Qt::Key_A} << true << QPointF(-1, 0);
        QTest::newRow("S") << KeySet::Wasd << QList<int>{Qt::Key_S} << true << QPointF(0, 1);
        QTest::newRow("D") << KeySet::Wasd << QList<int>{Qt::Key_D} << true << QPointF(1, 0);
        QTest::newRow("W+D diagonal")
            << KeySet::Wasd << QList<int>{Qt::Key_W, Qt::Key_D} << true << QPointF(h, -h);
        QTest::newRow("S+A diagonal")
            << KeySet::Wasd << QList<int>{Qt::Key_S, Qt::Key_A} << true << QPointF(-h, h);
        // Held but not deflected: isHeld tells that a key of the set is down, not that the stick
        // points anywhere.
        QTest::newRow("A+D cancel") << KeySet::Wasd << QList<int>{Qt::Key_A, Qt::Key_D} << true
                                    << QPointF(0, 0);
        // The left and right keys cancel before the length is limited, so down keeps its full 1.
        QTest::newRow("A+D+S") << KeySet::Wasd << QList<int>{Qt::Key_A, Qt::Key_D, Qt::Key_S} << true
                               << QPointF(0, 1);
        QTest::newRow("up arrow") << KeySet::Arrows << QList<int>{Qt::Key_Up} << true << QPointF(0, -1);
        QTest::newRow("left arrow") << KeySet::Arrows << QList<int>{Qt::Key_Left} << true << QPointF(-1, 0);
        QTest::newRow("down+right arrows")
            << KeySet::Arrows << QList<int>{Qt::Key_Down, Qt::Key_Right} << true << QPointF(h, h);
        // A key outside the stick's set neither deflects it nor counts as holding it.
        QTest::newRow("arrows on the WASD stick")
            << KeySet::Wasd << QList<int>{Qt::Key_Up} << false << QPointF(0, 0);
        QTest::newRow("WASD on the arrow stick")
            << KeySet::Arrows << QList<int>{Qt::Key_D} << false << QPointF(0, 0);
        QTest::newRow("no key set") << KeySet::None << QList<int>{Qt::Key_W, Qt::Key_Up} << false
                                    << QPointF(0, 0);
    }
    void keysDeflectTheirStick() {
        QFETCH(KeySet, set);
        QFETCH(QList<int>, keys);
        QFETCH(bool, held);
        QFETCH(QPointF, deflection);
        Rig rig;
        rig.left->setKeySet(set);
        for (int key : keys)
            rig.keys.press(key);
        QCOMPARE(rig.left->isHeld(), held);
        // isTouched reports a finger alone, while isHeld also covers keys.
        QVERIFY(!rig.left->isTouched());
        QVERIFY(near(rig.left->deflection(), deflection));
        const DisplayObject* handle = rig.left->getChildAt(1);
        QVERIFY(near(QPointF(handle->x(), handle->y()), deflection * 50));
        for (int key : keys)
            rig.keys.release(key);
        QVERIFY(!rig.left->isHeld());
        QCOMPARE(rig.left->deflection(), QPointF(0, 0));
        QCOMPARE(QPointF(handle->x(), handle->y()), QPointF(0, 0));
    }

    void touchWinsOverKeys() {
        Rig rig;
        rig.left->setKeySet(KeySet::Wasd);
        rig.keys.press(Qt::Key_D);
        // The finger is 25 above the centre, so the result is -0.5 upwards with nothing of the
        // pressed D mixed in.
        rig.touch(1, TouchPhase::Began, QPointF(200, 475));
        QCOMPARE(rig.left->deflection(), QPointF(0, -0.5));
        rig.touch(1, TouchPhase::Ended, QPointF(200, 475));
        QCOMPARE(rig.left->deflection(), QPointF(1, 0)); // the key still down
    }

    void keyboardFedByWindowEvents() {
        KeyboardState keys;
        QWidget window;
        keys.attachTo(&window);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w");
        // The last argument marks auto-repeat. Some platforms send such releases while the key is
        // physically down, and obeying them would make a held stick flicker.
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, "w", true);
        // sendEvent delivers before it returns, so the state can be checked on the next line
        // without an event loop.
        QCoreApplication::sendEvent(&window, &press);
        QVERIFY(keys.isDown(Qt::Key_W));
        QCoreApplication::sendEvent(&window, &repeat); // auto-repeat release: still down
        QVERIFY(keys.isDown(Qt::Key_W));
        // With the focus gone, the real release would go to another window and the key would seem
        // down for good.
        QFocusEvent lost(QEvent::FocusOut);
        QCoreApplication::sendEvent(&window, &lost); // no key sticks after focus goes
        QVERIFY(!keys.anyDown());
        // The reset must not block the key: after losing the focus, a new press and a true release
        // work as usual.
        QCoreApplication::sendEvent(&window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, "w");
        QCoreApplication::sendEvent(&window, &release);
        QVERIFY(!keys.isDown(Qt::Key_W));
    }

    void skinAndPlacement() {
        Rig rig;
        QCOMPARE(rig.left->travelRadius(), 50.0);
        // 50 of travel plus half of the 40-point handle.
        QCOMPARE(rig.left->minOffsetX(), 70.0); // full travel plus half the handle
        QCOMPARE(rig.left->minOffsetY(), 70.0);
        QVERIFY(rig.right->isRightHand());
        QVERIFY(!rig.left->isRightHand());
        rig.touch(1, TouchPhase::Began, QPointF(240, 500));
        rig.left->setSkin(disc(160, true, Qt::red), disc(20, false, Qt::red));
        QCOMPARE(rig.left->baseTexture().width(), 160.0);
        // A new skin sets the travel anew to half its base, 160 / 2 = 80, and the offset becomes
        // 80 + 10 = 90. A travel of one's own must therefore be set after the skin.
        QCOMPARE(rig.left->travelRadius(), 80.0);
        QCOMPARE(rig.left->minOffsetX(), 90.0);
        QVERIFY(rig.left->isHeld()); // a re-skin keeps the finger
        rig.left->setTravelRadius(40);
        rig.left->setScale(0.5);
        // The handle now reaches only 40 + 10 = 50, inside the base's half of 80, so the larger 80
        // counts, times the scale of 0.5.
        QCOMPARE(rig.left->minOffsetX(), 40.0); // the base's half, scaled
    }

    // Two sticks over a tile layer under the following camera at the single-player zoom, as a
    // player sees them: written to a PNG to look at.
    void rendersOverATileLayer() {
        QImage tiles(64, 32, QImage::Format_ARGB32_Premultiplied);
        {
            // The inner scope ends the painter before the image is turned into a texture.
            QPainter p(&tiles);
            p.fillRect(0, 0, 32, 32, QColor(0xE8, 0xD9, 0xB0)); // sand
            p.setPen(QColor(0xD0, 0xBE, 0x90));
            // A one-pixel outline of a rectangle 31 wide covers pixels 0 to 31, the full edge of
            // the tile.
            p.drawRect(0, 0, 31, 31);
            p.fillRect(32, 0, 32, 32, QColor(0x8A, 0x8F, 0x4A)); // olive
            p.setPen(QPen(kInk, 2));
            p.drawLine(34, 34, 62, 2);
        }
        TmxMap map;
        // 60 by 40 tiles of 32 make 1920 by 1280 points. Even at a zoom of 0.8 that is 1536 by
        // 1024, more than the 1280 by 720 used to place the sticks below.
        map.width = 60;
        map.height = 40;
        map.tileWidth = map.tileHeight = 32;
        TmxTileset set;
        set.tileWidth = set.tileHeight = 32;
        set.columns = 2;
        set.tileCount = 2;
        set.imageWidth = 64;
        set.imageHeight = 32;
        map.tilesets = {set};
        TmxTileLayer layer;
        layer.width = map.width;
        layer.height = map.height;
        // Cells are appended row by row, and gids and flips must grow together, as the same index
        // describes one cell in both.
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x) {
                // Olive forms the border, a bar over columns 13 to 26 in row 11 and an upright
                // over rows 16 to 29 in column 20.
                const bool wall = x == 0 || y == 0 || x == map.width - 1 || y == map.height - 1 ||
                                  (x > 12 && x < 27 && y == 11) || (x == 20 && y > 15 && y < 30);
                // Gid 0 means an empty cell in TMX, so the two tiles are counted from 1.
                layer.gids.append(wall ? 2 : 1);
                // The condition is the whole of wall && x % 2. Mirroring the odd columns turns the
                // diagonal strokes of neighbouring tiles into a zigzag.
                layer.flips.append(wall && x % 2 ? TmxTileLayer::kFlippedHorizontally : 0);
            }
        map.tileLayers = {layer};

        Rig rig;
        auto* world = new Sprite;
        // Rig has already added the sticks, so the world goes in at index 0 to be drawn beneath
        // them.
        rig.stage.addChildAt(world, 0);
        auto* view = new TileLayerView(map, map.tileLayers[0], {Texture(QPixmap::fromImage(tiles))});
        world->addChild(view);
        auto* target = new Sprite;
        target->setPosition(700, 450);
        world->addChild(target);
        Camera camera(world, target);
        camera.setBoundary(view);
        camera.setZoom(0.8);
        // Comes after the boundary and the zoom, so that the view jumps to its place with both
        // already set.
        camera.snap();
        const QColor blue(0x24, 0x37, 0xAA);
        // The skins come before the centres, since minOffsetX and minOffsetY depend on them: 80 of
        // travel plus 35 for half the handle is 115, which puts the right stick at (1165, 610).
        rig.left->setSkin(disc(160, true, QColor(0xA9, 0x07, 0x07)),
                          disc(70, false, QColor(0xA9, 0x07, 0x07)));
        rig.right->setSkin(disc(160, true, blue), disc(70, false, blue));
        rig.left->setCentre(rig.left->minOffsetX() + 5, 720 + 5 - rig.left->minOffsetY());
        rig.right->setCentre(1280 - rig.right->minOffsetX(), 720 + 5 - rig.right->minOffsetY());
        rig.left->setAlpha(0.5);
        rig.touch(1, TouchPhase::Began, QPointF(rig.right->x(), rig.right->y()));
        // Far beyond the travel on the diagonal, so the handle stops at full deflection up-left.
        // The left stick is driven by a key instead, and one frame shows both kinds of input.
        rig.touch(1, TouchPhase::Moved, QPointF(rig.right->x() - 300, rig.right->y() - 300));
        rig.left->setKeySet(KeySet::Arrows);
        rig.keys.press(Qt::Key_Right);

        const QImage frame = rig.stage.renderToImage();
        const QString path = QDir(KF_BINARY_DIR).filePath("joysticks_over_tiles.png");
        QVERIFY(frame.save(path));
        // The right handle sits up-left of its centre at full travel; its centre is uncovered.
        const QPointF handle =
            QPointF(rig.right->x(), rig.right->y()) + QPointF(-1, -1) * (80 / std::sqrt(2.0));
        // 80 / 1.414 is about 56.6 on each axis, so the probe hits about (1108, 553), the middle
        // of a handle with radius 35. There the fill is solid and the edge smoothing cannot alter
        // the colour. The right stick is probed as the left one is half transparent.
        QCOMPARE(frame.pixelColor(handle.toPoint()), blue);
        QCOMPARE(rig.left->deflection(), QPointF(1, 0));
    }
};

// Needs the full application, since the tests create a QWidget and pixmaps.
QTEST_MAIN(TestJoystick)
#include "tst_joystick.moc"
