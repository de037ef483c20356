// The credits: the band in which an entry brightens, the entries from the data file and the
// screen's own store, the scrolling by frames and its restart from below, an entry left out for a
// missing picture, and the map and its buttons given back on every way out.

#include "CommunityFixture.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/credits/CreditPic.h"
#include "game/ui/credits/CreditsScreen.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/LoadingBar.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// Drives the credits screen through the options fan and judges it by its list, its entries and the
// map behind it. open() taps the way in and loaded() waits out the fade and the load, so tests
// that look at loaded entries call them in that order. Scrolling is stepped by single juggler
// frames, so positions can be compared as exact numbers. Tests in which the screen goes away let
// time pass, flush the deferred deletes and then ask mapIsBack(). theBand() needs no screen: it
// sets one entry by hand at chosen heights.
class TestCredits : public QObject {
    Q_OBJECT
    CommunityFixture f;
    // The credits button of the options fan: the map hidden, its buttons refusing touches.
    CreditsScreen* open() {
        GameOptions* options = f.options();
        f.tap(options->optionButton());
        // The fan takes 0.6 s to open, so the credits button is tapped after it has settled.
        f.advance(0.7);
        f.tap(options->creditsButton());
        auto* screen = qobject_cast<CreditsScreen*>(PopUpManager::popUp(PopUps::CREDITS_SCREEN));
        if (screen) {
            // QVERIFY returns without a value when it fails, which a function returning a pointer
            // cannot do, so the checks sit in a void lambda. A failure leaves the lambda alone:
            // the test is marked failed, but the screen is still returned and the caller goes on.
            [&] {
                QVERIFY(f.ui()->isHidden());
                QVERIFY(!f.map()->buttonsLayer()->touchable());
                QVERIFY(!f.g.root->notificationManager()->profileBadge() ||
                        f.g.root->notificationManager()->profileBadge()->isHidden());
            }();
        }
        return screen;
    }
    // The map, its buttons and a badge back.
    void mapIsBack() {
        QVERIFY(!f.ui()->isHidden());
        QVERIFY(f.map()->buttonsLayer()->touchable());
        ProfileBadge* badge = f.g.root->notificationManager()->profileBadge();
        QVERIFY(badge && !badge->isHidden());
    }
    // Fades in, then waits for its own store to load.
    bool loaded(CreditsScreen* screen) {
        f.advance(0.45);
        // Loading needs real time and the event loop, not juggler time. A screen that closes
        // itself after a failed load ends the wait too, so true does not mean that entries exist;
        // callers check isClosing() or the entries.
        return QTest::qWaitFor([screen] { return !screen->loadingBar() || screen->isClosing(); }, 10000);
    }
    // Maps the entry's own x and y through its parent, the moving list, to stage coordinates. This
    // is the origin that the band is measured by, not the centre of the picture.
    static double originY(const CreditPic* entry) {
        return entry->parent()->localToGlobal(QPointF(entry->x(), entry->y())).y();
    }
    // One frame of the main juggler, of any length.
    static void frame(double seconds = 1.0 / 60) { kf::Juggler::main().advanceTime(seconds); }

private slots:
    void initTestCase() { QVERIFY(f.initOnce()); }
    // Qt Test runs init and cleanup around every data row as well, so each row gets a freshly
    // started game.
    void init() { f.start(); }
    void cleanup() {
        // Two tests point the assets root at a temporary folder. Cleanup also runs after a failed
        // test, so the next game finds the real assets again.
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        f.stop();
    }

    // The rows fix both edges: an entry is bright at 480 and at 51, dim at 481 and at 50. Several
    // heights in one row move the same entry, so the change from one state to the other is tested
    // too.
    void theBand_data() {
        QTest::addColumn<QList<double>>("heights"); // stage y of the origin, one check each
        QTest::addColumn<QList<bool>>("bright");    // bright after each check
        QTest::newRow("below the band stays dim") << QList<double>{720, 481} << QList<bool>{false, false};
        QTest::newRow("480 brightens") << QList<double>{481, 480} << QList<bool>{false, true};
        QTest::newRow("in the band stays bright")
            << QList<double>{480, 300, 51} << QList<bool>{true, true, true};
        QTest::newRow("50 dims") << QList<double>{300, 50} << QList<bool>{true, false};
        QTest::newRow("above the band never brightens") << QList<double>{40, 10} << QList<bool>{false, false};
        QTest::newRow("back into the band brightens again")
            << QList<double>{300, 20, 400} << QList<bool>{true, false, true};
    }
    void theBand() {
        QFETCH(QList<double>, heights);
        QFETCH(QList<bool>, bright);
        auto* list = new kf::Sprite;
        list->setPosition(145, 0);
        f.stage()->addChild(list);
        // An empty texture is enough here, since just the entry's height and alpha are looked at.
        auto* entry =
            new CreditPic(kf::Texture(), {0, 0}, QStringLiteral("ART"), {10, 10}, QStringLiteral("left"),
                          QStringLiteral("Kestrel Field team"), {10, 40}, QStringLiteral("right"));
        entry->setPosition(20, 225);
        list->addChild(entry);
        QCOMPARE(entry->alpha(), CreditPic::DimAlpha);
        for (int i = 0; i < heights.size(); ++i) {
            // The entry sits at 225 in the list, so the list is moved to the wanted height less
            // 225: for 480 the list goes to 255, and 255 + 225 = 480.
            list->setY(heights[i] - 225);
            entry->checkPos();
            // The alpha changes over time; half a second lets it reach its end value before it is
            // compared.
            f.advance(0.5);
            QCOMPARE(entry->isBright(), bright[i]);
            QCOMPARE(entry->alpha(), bright[i] ? 1.0 : CreditPic::DimAlpha);
        }
    }

    void entriesRiseByFrames() {
        CreditsScreen* screen = open();
        QVERIFY(screen);
        // The store does not exist yet right after opening; it is made once the fade-in is over.
        QVERIFY(!screen->ownStore());
        QVERIFY(loaded(screen));
        QVERIFY(screen->ownStore());
        QCOMPARE(screen->entries().size(), 12);
        QCOMPARE(screen->scrollSpeed(), 2.0);
        const CreditPic* heading = screen->entries().first();
        QVERIFY(heading->isHeading());
        QCOMPARE(heading->nameField()->text(), QStringLiteral("CREDITS"));
        QCOMPARE(heading->picture()->scaleX(), 0.5);
        // The heading lies 225 down the list, so the list starts at y 30. Waiting for the load has
        // not moved it, as no frame has run since.
        QCOMPARE(originY(heading), 255.0);
        // At 255 the heading is already inside the band, but it stays dim until frames run and
        // check its place.
        QVERIFY(!heading->isBright());
        f.save(QStringLiteral("credits_start"));
        // 2 points a frame, whatever the frame's length.
        frame(0.5);
        QCOMPARE(originY(heading), 253.0);
        frame(0.001);
        QCOMPARE(originY(heading), 251.0);
        // It brightens in the first half second.
        for (int i = 0; i < 30; ++i)
            frame();
        // Thirty frames took it from 251 to 191, still inside the band, and their half second was
        // enough for the full alpha.
        QVERIFY(heading->isBright());
        QCOMPARE(heading->alpha(), 1.0);
        // Later entries: roles and names as the file has them, every picture from the own store.
        QStringList names;
        for (const CreditPic* entry : screen->entries()) {
            QVERIFY(!entry->picture()->texture().isNull());
            names << entry->designationField()->text() + QStringLiteral(": ") + entry->nameField()->text();
        }
        QVERIFY(names.contains(QStringLiteral("PROGRAMMING: Kestrel Field team")));
        QVERIFY(names.contains(QStringLiteral("FONTS (OFL): Comic Neue, Bebas Neue")));
        QVERIFY(names.contains(QStringLiteral("LIBRARIES: Qt, Box2D, ENet, zlib")));
        QVERIFY(names.contains(QStringLiteral("DATABASES: PostgreSQL, SQLite")));
        for (int i = 0; i < 150; ++i)
            frame();
        f.save(QStringLiteral("credits_scrolled"));
        // Every entry stays on the screen's width.
        for (const CreditPic* entry : screen->entries()) {
            const QRectF at = entry->bounds(nullptr);
            QVERIFY2(at.left() >= 0 && at.right() <= 1280, qPrintable(entry->nameField()->text()));
        }

        // Risen past its height and 60 more: it starts again from y 690.
        kf::Sprite* list = screen->list();
        // Measured in the list's own coordinates, so the height does not depend on how far the
        // list has scrolled.
        const double height = list->bounds(list).height();
        // One point short of the limit, so that a single step of 2 crosses it: with a height of
        // 1000 the limit is -1060, and the list goes from -1059 to -1061.
        list->setY(-(height + 60) + 1);
        frame();
        QCOMPARE(list->y(), CreditsScreen::RestartY);
        // 690 for the list and 225 for the heading's place in it give 915, below the stage's lower
        // edge.
        QCOMPARE(originY(heading), 915.0);
        QVERIFY(f.ui()->isHidden());
    }

    void closingGivesTheMapBack() {
        CreditsScreen* screen = open();
        QVERIFY(loaded(screen));
        // A QPointer turns null when the store is destroyed, which shows at the end that the store
        // went with the screen.
        QPointer<kf::AssetManager> store = screen->ownStore();
        f.tapAt({640, 600});
        QVERIFY(screen->isClosing());
        QVERIFY(!screen->isScrolling());
        // The map comes back at once; its buttons once the screen has faded out.
        QVERIFY(!f.ui()->isHidden());
        QVERIFY(!f.map()->buttonsLayer()->touchable());
        // Closing stops the scroll at once, so a frame during the fade-out must leave the list
        // where it is.
        const double y = screen->list()->y();
        frame();
        QCOMPARE(screen->list()->y(), y);
        // A second tap during the fade-out must not disturb the closing that is under way.
        f.tapAt({640, 600});
        f.advance(0.25);
        // Deferred deletes wait for the event loop, so the flush has to come after the fade and
        // before the checks that screen and store are gone.
        f.flush();
        mapIsBack();
        QVERIFY(!PopUpManager::popUp(PopUps::CREDITS_SCREEN));
        QVERIFY(!store);
    }

    void aMissingPictureRemovesOnlyItsEntry() {
        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("credits_list"))));
        const QString from = QStringLiteral(KF_ASSETS_DIR "/credits_list/credits_list_atlas");
        QVERIFY(QFile::copy(from + QStringLiteral(".png"),
                            root.filePath(QStringLiteral("credits_list/credits_list_atlas.png"))));
        QFile xml(from + QStringLiteral(".xml"));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(xml.readAll());
        // Removes one region's name from the atlas description while the picture file stays whole,
        // so the atlas still loads and a single lookup finds nothing.
        text.remove(QRegularExpression(QStringLiteral("<SubTexture name=\"fonts\"[^>]*/>")));
        QFile out(root.filePath(QStringLiteral("credits_list/credits_list_atlas.xml")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        // Closed before the screen opens, so that the buffered text is on disk when the store
        // reads it.
        out.close();
        kf::AssetManager::setAssetsRoot(root.path());
        // Announced before the screen is opened, as the message must be expected before it is
        // printed. Qt Test also fails the test if it does not come.
        QTest::ignoreMessage(QtInfoMsg, "[CreditsScreen] Null handled");
        CreditsScreen* screen = open();
        QVERIFY(loaded(screen));
        QCOMPARE(screen->entries().size(), 11);
        for (const CreditPic* entry : screen->entries())
            QVERIFY(entry->designationField()->text() != QLatin1String("FONTS (OFL)"));
        QVERIFY(screen->isScrolling());
    }

    void aFailedLoadLeavesByItself() {
        QTemporaryDir empty;
        kf::AssetManager::setAssetsRoot(empty.path());
        CreditsScreen* screen = open();
        // Here the wait ends because the screen is closing, not because pictures have arrived.
        QVERIFY(loaded(screen));
        QVERIFY(screen->isClosing());
        QVERIFY(screen->entries().isEmpty());
        f.advance(0.25);
        f.flush();
        mapIsBack();
        QVERIFY(!PopUpManager::popUp(PopUps::CREDITS_SCREEN));
    }

    // The two times lie on either side of the store's creation: after 0.2 s there is none yet,
    // after 0.45 s it exists and is loading.
    void goneBeforeItsPicturesLoaded_data() {
        QTest::addColumn<double>("after");
        QTest::newRow("while fading in") << 0.2;
        QTest::newRow("while loading") << 0.45;
    }
    void goneBeforeItsPicturesLoaded() {
        QFETCH(double, after);
        CreditsScreen* screen = open();
        f.advance(after);
        QPointer<kf::AssetManager> store = screen->ownStore();
        QCOMPARE(bool(store), after > 0.4);
        // Destroys the pop-up directly, without the tap and the fade-out, so the map has to come
        // back by this way out as well.
        PopUpManager::destroyPopUp(PopUps::CREDITS_SCREEN);
        f.flush();
        QVERIFY(!store);
        f.advance(0.5);
        mapIsBack();
        // Nothing of the load arrives afterwards.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        f.advance(1);
        QVERIFY(!PopUpManager::popUp(PopUps::CREDITS_SCREEN));
    }
};

// The moc output is included below because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same unit.
QTEST_MAIN(TestCredits)
#include "tst_credits.moc"
