// What the build gathered under build/assets: the packed sample art and the copied fonts.

#include "engine/assets/AssetManager.h"

#include "Fixtures.h"
#include "MessageCapture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSvgRenderer>
#include <QTest>

namespace {

// Gives an empty array when the file can't be opened. An empty file still has a 32-byte digest, so
// an empty result means a failed read and nothing else.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestPipeline : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests, since they queue folders by names relative to this root.
    void initTestCase() { kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR)); }

    void sampleArtIsPackedIntoTheFolderAtlas_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("crate") << "samples/crate";
        QTest::newRow("coin") << "samples/coin";
        QTest::newRow("button") << "samples/button_ok";
    }
    // Checks that the packed files exist, loads their folder, and then compares one texture with
    // the SVG it was made from.
    void sampleArtIsPackedIntoTheFolderAtlas() {
        QFETCH(QString, name);
        QVERIFY(QFile::exists(KF_ASSETS_DIR "/permcontent/permcontent_atlas.png"));
        QVERIFY(QFile::exists(KF_ASSETS_DIR "/permcontent/permcontent_atlas.xml"));
        kf::AssetManager store;
        store.enqueue("permcontent");
        // Has to exist before loading starts, so that any complaint of the store during the load
        // is caught.
        MessageCapture capture;
        QCOMPARE(fixtures::loadAndWait(store).completed, 1);
        QVERIFY(capture.lines("[AssetManager]").isEmpty());
        QVERIFY(store.hasTextureAtlas("permcontent_atlas"));

        const kf::Texture texture = store.getTexture(name);
        QVERIFY(!texture.isNull());
        // Rasterised at the size the SVG declares.
        const QSvgRenderer source(QString(KF_SOURCE_DIR "/art/permcontent/%1.svg").arg(name));
        QVERIFY(source.isValid());
        // The expected size is read from the source SVG, so resizing a sample picture needs no
        // change here.
        QCOMPARE(texture.size(), QSizeF(source.defaultSize()));
        // Drawn, not empty: the middle of every sample is painted.
        const QImage pixels = texture.pixmap().toImage();
        // A limit of 200 out of 255 allows a slightly see-through centre but not an empty one.
        QVERIFY(qAlpha(pixels.pixel(pixels.width() / 2, pixels.height() / 2)) > 200);
    }

    void everyArtSourceHasItsTexture() {
        const QDir art(KF_SOURCE_DIR "/art");
        for (const QString& folder : art.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // A new store for each folder, so a texture of the same name from another folder can't
            // hide a missing one.
            kf::AssetManager store;
            store.enqueue(folder);
            fixtures::loadAndWait(store);
            QDirIterator it(art.filePath(folder), {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                // Textures are named relative to their art folder, so the path is cut down to that
                // before the extension goes.
                QString rel = QDir(art.filePath(folder)).relativeFilePath(it.next());
                rel.chop(4);
                // A loose picture ("back.jpg.svg" -> back.jpg) is named by its base name.
                if (rel.endsWith(".png") || rel.endsWith(".jpg"))
                    rel.chop(4);
                QVERIFY2(!store.getTexture(rel).isNull(), qPrintable(folder + ": " + rel));
            }
        }
    }

    void looseFilesAreCopied_data() {
        QTest::addColumn<QString>("rel");
        // The rows come from the source folder, so a newly added font is covered without touching
        // the test.
        for (const QString& f : QDir(KF_SOURCE_DIR "/assets/fonts").entryList(QDir::Files))
            QTest::newRow(qPrintable(f)) << "fonts/" + f;
    }
    void looseFilesAreCopied() {
        QFETCH(QString, rel);
        const QByteArray source = digest(KF_SOURCE_DIR "/assets/" + rel);
        // Two files that can't be read would both give an empty digest and compare equal, so the
        // source is checked first.
        QVERIFY(!source.isEmpty());
        QCOMPARE(digest(KF_ASSETS_DIR "/" + rel), source);
    }
};

QTEST_MAIN(TestPipeline)
#include "tst_pipeline.moc"
