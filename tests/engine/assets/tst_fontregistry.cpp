/*
 * Loads the shipped fonts once before the tests, then checks that the family names used by the
 * game end up at real faces from those files. Each name is followed both through FontRegistry and
 * through a plain QFont, and QFontInfo tells which face Qt really picked. Registered fonts and
 * aliases belong to the whole process, so every test relies on initTestCase having run.
 */
#include "engine/assets/AssetManager.h"
#include "engine/assets/FontRegistry.h"

#include "Fixtures.h"
#include "MessageCapture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

using kf::FontRegistry;

class TestFontRegistry : public QObject {
    Q_OBJECT

    QStringList m_shippedFamilies;

private slots:
    void initTestCase() {
        // The families the shipped files hold, straight from the files.
        for (const char* file : {"ComicNeue-Regular.otf", "ComicNeue-Bold.otf", "BebasNeue-Regular.otf"})
            m_shippedFamilies += FontRegistry::addFontFile(QString(KF_ASSETS_DIR "/fonts/") + file);
        // And the way the game gets them: the fonts folder loaded by a store.
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        kf::AssetManager store;
        store.enqueue("fonts");
        // Created after queueing but before loading, so it catches the messages of the load
        // itself.
        MessageCapture capture;
        QCOMPARE(fixtures::loadAndWait(store).completed, 1);
        QVERIFY(capture.lines("[AssetManager]").isEmpty());
    }

    void gameFamiliesResolveToShippedFaces_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("bold");
        QTest::newRow("texts") << "Segoe Print"
                               << "Comic Neue" << false;
        // The alias carries a weight as well as a family: the same face as the row above, but
        // bold.
        QTest::newRow("headings") << "Segoe Print Bold"
                                  << "Comic Neue" << true;
        QTest::newRow("ranks") << "SF Pale Bottom"
                               << "Bebas Neue" << false;
    }
    void gameFamiliesResolveToShippedFaces() {
        QFETCH(QString, family);
        QFETCH(QString, face);
        QFETCH(bool, bold);
        QVERIFY2(m_shippedFamilies.contains(face), qPrintable(m_shippedFamilies.join(", ")));
        QCOMPARE(FontRegistry::resolve(family), face);

        // A QFont only repeats what was asked for, while QFontInfo reports the match, so a silent
        // fallback to another font would show here.
        const QFontInfo info(FontRegistry::font(family, 24));
        QCOMPARE(info.family(), face);
        QCOMPARE(info.bold(), bold);
        QCOMPARE(info.pixelSize(), 24);
        // A plain QFont asking for the name finds the face too.
        QCOMPARE(QFontInfo(QFont(family)).family(), face);
    }

    void otherFamiliesPassThrough() {
        // A name without an alias comes back unchanged and with normal weight.
        QCOMPARE(FontRegistry::resolve("DejaVu Sans"), QString("DejaVu Sans"));
        QCOMPARE(FontRegistry::weight("DejaVu Sans"), QFont::Normal);
    }

    void aliasesCanBeAdded() {
        // The alias stays registered after this test, so its name must not clash with one another
        // test uses.
        FontRegistry::addAlias("Poster Title", "Bebas Neue", QFont::Bold);
        QCOMPARE(QFontInfo(FontRegistry::font("Poster Title")).family(), QString("Bebas Neue"));
        QCOMPARE(QFontInfo(QFont("Poster Title")).family(), QString("Bebas Neue"));
    }
};

QTEST_MAIN(TestFontRegistry)
#include "tst_fontregistry.moc"
