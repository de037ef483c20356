/*
 * Tests the asset store against real files in a temporary folder. Before each test row the fixture
 * folder is built anew and made the assets root; the tests then enqueue paths, run the load on the
 * event loop and look assets up by name. They cover naming, geometry, progress signals, removal,
 * disposal, reloading and bad input. Trace lines are counted through MessageCapture.
 */
#include "engine/assets/AssetManager.h"

#include "Fixtures.h"
#include "MessageCapture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using kf::AssetManager;
using kf::Texture;

class TestAssetManager : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& rel) const { return m_dir->filePath(rel); }
    // A store with the fixture folder loaded, checked to have loaded cleanly.
    void loadStore(AssetManager& store) {
        store.enqueue("store");
        const fixtures::LoadRecord record = fixtures::loadAndWait(store);
        QCOMPARE(record.completed, 1);
    }

private slots:
    // Runs before each row, not once per class, so files written by one test cannot leak into the
    // next. The folder has to exist before the fixtures are copied into it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        fixtures::makeStore(path("store"));
        AssetManager::setAssetsRoot(m_dir->path());
    }
    // The root is static, shared by the stores, and would otherwise still name a folder that the
    // next init deletes. Qt Test calls this after a failed test too.
    void cleanup() { AssetManager::setAssetsRoot({}); }

    void namesTexturesByBaseNameAndSubTextureName() {
        AssetManager store;
        loadStore(store);
        // Names come back sorted. A loose picture is named by its file without the extension, a
        // sub-texture by its full name, slash and space included.
        QCOMPARE(store.getTextureNames(),
                 QStringList({"buttons/cancel", "buttons/ok", "logo", "tank body_0001", "tank body_0002",
                              "tank body_0010"}));
        // The atlas image and the atlas XML are not assets of their own.
        QVERIFY(store.getTexture("ui_atlas").isNull());
        QVERIFY(!store.hasXml("ui_atlas"));
        QVERIFY(store.hasTextureAtlas("ui_atlas"));
        // An unknown name gives a null texture, not an error.
        QVERIFY(store.getTexture("no such texture").isNull());
        QCOMPARE(store.getTexture("logo").size(), QSizeF(10, 6));
    }

    void subTextureGeometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("slash name") << "buttons/ok" << QRect(0, 0, 32, 16) << QRect() << QSizeF(32, 16);
        QTest::newRow("second region")
            << "buttons/cancel" << QRect(32, 0, 32, 16) << QRect() << QSizeF(32, 16);
        // When a frame is given, the texture's size is that of the frame, 24x26, while its region
        // stays 20x20.
        QTest::newRow("space name with frame")
            << "tank body_0002" << QRect(0, 16, 20, 20) << QRect(-2, -3, 24, 26) << QSizeF(24, 26);
        QTest::newRow("space name") << "tank body_0010" << QRect(40, 16, 20, 20) << QRect() << QSizeF(20, 20);
    }
    void subTextureGeometry() {
        QFETCH(QString, name);
        QFETCH(QRect, region);
        QFETCH(QRect, frame);
        QFETCH(QSizeF, size);
        AssetManager store;
        loadStore(store);
        const Texture t = store.getTexture(name);
        QVERIFY(!t.isNull());
        QCOMPARE(t.name, name);
        QCOMPARE(t.region(), region);
        QCOMPARE(t.frame(), frame);
        QCOMPARE(t.size(), size);
        QCOMPARE(t.atlas().size(), QSize(64, 40));
        // The pixels are those of the region, not of a neighbour.
        const QImage pixels = t.pixmap().toImage();
        QCOMPARE(pixels.size(), region.size());
        // The middle pixel, (16, 8) for a 32x16 region, shows the region's own colour only if the
        // cut was made in the right place.
        QCOMPARE(pixels.pixelColor(region.width() / 2, region.height() / 2), fixtures::regionColor(name));
    }

    void texturesByPrefixInNameOrder_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("names");
        // Plain string order gives the right number order here because the numbers are padded with
        // zeros: 0002 sorts before 0010.
        QTest::newRow("frames") << "tank body_"
                                << QStringList({"tank body_0001", "tank body_0002", "tank body_0010"});
        QTest::newRow("folder") << "buttons/" << QStringList({"buttons/cancel", "buttons/ok"});
        QTest::newRow("exact") << "logo" << QStringList({"logo"});
        QTest::newRow("none") << "zzz" << QStringList();
    }
    void texturesByPrefixInNameOrder() {
        QFETCH(QString, prefix);
        QFETCH(QStringList, names);
        AssetManager store;
        loadStore(store);
        QCOMPARE(store.getTextureNames(prefix), names);
        QStringList fromTextures;
        // The textures must come in the same order as the names.
        for (const Texture& t : store.getTextures(prefix))
            fromTextures.append(t.name);
        QCOMPARE(fromTextures, names);
    }

    void dataSoundsAndMaps() {
        AssetManager store;
        loadStore(store);
        QVERIFY(store.hasXml("GarageData"));
        // QDom returns null elements for missing children, so a wrong path through the document
        // ends in an empty attribute and a failed comparison, not a crash.
        const QDomElement tank =
            store.getXml("GarageData").documentElement().firstChildElement("tanks").firstChildElement("tank");
        QCOMPARE(tank.attribute("name"), QString("Scout"));
        QCOMPARE(store.getObject("GameText").toObject().value("gametext").toArray().size(), 2);
        // The top level of a JSON file may be an array, and its order is kept.
        QCOMPARE(store.getObject("Ranks").toArray(), QJsonArray({3, 1, 2}));
        // Undefined marks a missing object and stays distinct from a JSON null.
        QVERIFY(store.getObject("nothing").isUndefined());
        QCOMPARE(store.getSoundNames(), QStringList({"boom", "music"}));
        // The store hands out the full path of a sound, not its contents.
        QCOMPARE(store.getSoundPath("boom"), path("store/sounds/boom.wav"));
        QCOMPARE(store.getTileMapNames(), QStringList({"map", "practice_map"}));
        QCOMPARE(store.getTileMapPath("practice_map"), path("store/maps/practice_map.tmx"));
        // A plain text file is no asset of any kind.
        QVERIFY(!store.hasXml("notes") && !store.hasObject("notes") && store.getSoundPath("notes").isEmpty());
    }

    void progressRisesToOneOnceThenOneCompletion() {
        AssetManager store;
        store.enqueue("store");
        // The spies are attached before loadQueue so that they see the first report, 0.0.
        QSignalSpy progress(&store, &AssetManager::progress);
        QSignalSpy completed(&store, &AssetManager::completed);
        store.loadQueue();
        // Nothing happens inside the call: the load runs on the event loop.
        QVERIFY(store.isLoading());
        QCOMPARE(progress.count(), 0);
        QVERIFY(completed.wait(10000));
        // One more turn of the event loop, so that a second completion would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(completed.count(), 1);
        QVERIFY(!store.isLoading());

        QVector<double> ratios;
        for (const auto& args : progress)
            ratios.append(args.at(0).toDouble());
        // Turns of 4, 4 and 3 files after the opening 0.0 make at least four reports.
        QVERIFY2(ratios.size() > 3, "11 files at 4 per turn take several turns");
        QCOMPARE(ratios.first(), 0.0);
        QCOMPARE(ratios.last(), 1.0);
        // 1.0 may be reported once only, so a listener can take it as the end of the load.
        QCOMPARE(ratios.count(1.0), 1);
        for (int i = 1; i < ratios.size(); ++i)
            QVERIFY2(ratios[i] >= ratios[i - 1], qPrintable(QString("ratio fell at report %1").arg(i)));
    }

    void emptyQueueStillCompletes() {
        AssetManager store;
        const fixtures::LoadRecord record = fixtures::loadAndWait(store);
        QCOMPARE(record.completed, 1);
        // With no files there is nothing to divide by, yet both ends of the progress are still
        // reported.
        QCOMPARE(record.progress, QVector<double>({0.0, 1.0}));
    }

    void loadQueueWhileLoadingIsIgnored() {
        AssetManager store;
        store.enqueue("store");
        MessageCapture capture;
        QSignalSpy completed(&store, &AssetManager::completed);
        store.loadQueue();
        store.loadQueue();
        // The second call writes one trace line and leaves the running load alone, which then
        // completes once.
        QCOMPARE(capture.lines("[AssetManager]").size(), 1);
        QVERIFY(completed.wait(10000));
        QCoreApplication::processEvents();
        QCOMPARE(completed.count(), 1);
    }

    void pathsResolveAgainstTheRoot_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("relative") << "store";
        // A leading assets/ is accepted and leads to the same folder as the plain name.
        QTest::newRow("with assets/ in front") << "assets/store";
        QTest::newRow("absolute") << "";
        QTest::newRow("one file") << "store/logo.png";
    }
    void pathsResolveAgainstTheRoot() {
        QFETCH(QString, entry);
        AssetManager store;
        // Data functions run before init creates the folder, so the absolute path cannot stand in
        // the table. An empty entry is replaced by it here.
        store.enqueue(entry.isEmpty() ? path("store") : entry);
        MessageCapture capture;
        QCOMPARE(fixtures::loadAndWait(store).completed, 1);
        QVERIFY(capture.lines("[AssetManager]").isEmpty());
        QVERIFY(!store.getTexture("logo").isNull());
    }

    void removingOneAsset_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("loose texture") << "texture"
                                       << "logo";
        QTest::newRow("sub-texture") << "texture"
                                     << "buttons/ok";
        QTest::newRow("xml") << "xml"
                             << "GarageData";
        QTest::newRow("json") << "object"
                              << "GameText";
        QTest::newRow("sound") << "sound"
                               << "boom";
        QTest::newRow("tile map") << "tilemap"
                                  << "practice_map";
    }
    void removingOneAsset() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        AssetManager store;
        loadStore(store);
        const int texturesBefore = int(store.getTextureNames().size());
        // One presence check per kind, used before and after the removal. The check before it
        // makes a mistyped name in a row fail instead of passing as removed.
        const std::map<QString, std::function<bool()>> present = {
            {"texture", [&] { return !store.getTexture(name).isNull(); }},
            {"xml", [&] { return store.hasXml(name); }},
            {"object", [&] { return store.hasObject(name); }},
            {"sound", [&] { return store.getSoundNames().contains(name); }},
            {"tilemap", [&] { return store.getTileMapNames().contains(name); }},
        };
        QVERIFY(present.at(kind)());
        if (kind == "texture")
            store.removeTexture(name);
        else if (kind == "xml")
            store.removeXml(name);
        else if (kind == "object")
            store.removeObject(name);
        else if (kind == "sound")
            store.removeSound(name);
        else
            store.removeTileMap(name);
        QVERIFY(!present.at(kind)());
        // Only the named asset may go: removing a texture takes the count from 6 to 5, and the
        // other kinds leave it alone.
        QCOMPARE(store.getTextureNames().size(), kind == "texture" ? texturesBefore - 1 : texturesBefore);
    }

    void removingAnAtlasDropsItsSubTextures() {
        AssetManager store;
        loadStore(store);
        // Taking one region out first checks that removing the atlas copes with a sub-texture that
        // is already gone. Only the loose picture remains.
        store.removeTexture("buttons/ok");
        store.removeTextureAtlas("ui_atlas");
        QVERIFY(!store.hasTextureAtlas("ui_atlas"));
        QCOMPARE(store.getTextureNames(), QStringList({"logo"}));
    }

    void textureOutlivesItsDisposedStore() {
        // Declared outside the block so that it outlives the store, which is first disposed and
        // then destroyed.
        Texture kept;
        {
            AssetManager store;
            loadStore(store);
            kept = store.getTexture("buttons/cancel");
            store.dispose();
            QVERIFY(store.getTexture("buttons/cancel").isNull());
            QVERIFY(store.getTextureNames().isEmpty());
            QVERIFY(!store.hasXml("GarageData"));
        }
        QVERIFY(!kept.isNull());
        // The pixels are still readable, so a texture keeps what it needs of the atlas image alive
        // on its own.
        QCOMPARE(kept.pixmap().toImage().pixelColor(5, 5), fixtures::regionColor("buttons/cancel"));
    }

    void disposeDuringLoadEndsItQuietly() {
        AssetManager store;
        store.enqueue("store");
        QSignalSpy completed(&store, &AssetManager::completed);
        QSignalSpy progress(&store, &AssetManager::progress);
        // Dispose from the first progress report, in the middle of the load.
        connect(
            &store, &AssetManager::progress, &store, [&store] { store.dispose(); }, Qt::SingleShotConnection);
        store.loadQueue();
        // No signal marks the end of a disposed load, so a fixed number of turns gives leftover
        // steps the chance to show themselves.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(progress.count(), 1);
        QCOMPARE(completed.count(), 0);
        QVERIFY(!store.isLoading());
        QVERIFY(store.getTextureNames().isEmpty());
        // The store can load again afterwards.
        loadStore(store);
        QVERIFY(!store.getTexture("logo").isNull());
    }

    void reloadedAssetReplacesTheOldOne() {
        AssetManager store;
        loadStore(store);
        // The same base names in another folder: assets are known by name alone, so these two take
        // the place of the old ones, while assets not in the new folder stay.
        fixtures::writePng(path("second/logo.png"), QSize(7, 3), Qt::blue);
        fixtures::writeText(path("second/GameText.json"), R"({"gametext": []})");
        store.enqueue("second");
        QCOMPARE(fixtures::loadAndWait(store).completed, 1);
        QCOMPARE(store.getTexture("logo").size(), QSizeF(7, 3));
        QCOMPARE(store.getObject("GameText").toObject().value("gametext").toArray().size(), 0);
        QVERIFY(!store.getTexture("buttons/ok").isNull());
    }

    void reloadedAtlasReplacesItsSubTextures() {
        AssetManager store;
        loadStore(store);
        fixtures::writePng(path("again/ui_atlas.png"), QSize(8, 8), Qt::black);
        fixtures::writeText(path("again/ui_atlas.xml"), R"(<TextureAtlas imagePath="ui_atlas.png">
            <SubTexture name="buttons/ok" x="0" y="0" width="8" height="8"/></TextureAtlas>)");
        store.enqueue("again");
        QCOMPARE(fixtures::loadAndWait(store).completed, 1);
        // The new atlas has the same name but one region only. The old atlas's other regions must
        // vanish with it, not linger beside the new one.
        QCOMPARE(store.getTextureNames(), QStringList({"buttons/ok", "logo"}));
        QCOMPARE(store.getTexture("buttons/ok").size(), QSizeF(8, 8));
    }

    void scaleFactorDividesTextureSizes() {
        AssetManager store(2.0);
        loadStore(store);
        QCOMPARE(store.scaleFactor(), 2.0);
        // 32x16 at a scale of 2 gives 16x8. The loose 10x6 picture becomes 5x3, so both kinds of
        // texture are scaled.
        QCOMPARE(store.getTexture("buttons/ok").size(), QSizeF(16, 8));
        QCOMPARE(store.getTexture("logo").size(), QSizeF(5, 3));
    }

    // Each row writes one unreadable file next to a good one: one trace line names the file, the
    // good asset loads, and the load still completes with 1.
    void unreadableFileIsTracedOnceAndSkipped_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("missingAsset");
        // sheet.png is the 8x8 picture that the test body writes, so these rows fail on their
        // regions, not on the image.
        const QByteArray atlasHead = R"(<TextureAtlas imagePath="sheet.png">)";
        // No content means no file is written; the test enqueues the path itself.
        QTest::newRow("missing folder") << "no/such/folder" << QByteArray() << "";
        QTest::newRow("corrupt image")
            << "broken.png" << QByteArray("\x89PNG but not really") << "texture:broken";
        QTest::newRow("atlas naming a missing image")
            << "lost.xml"
            << QByteArray(
                   R"(<TextureAtlas imagePath="nowhere.png"><SubTexture name="a" x="0" y="0" width="1" height="1"/></TextureAtlas>)")
            << "texture:a";
        // Region "out" ends at 6 + 4 = 10, beyond the 8 pixels of the sheet. The valid region "in"
        // is expected to be missing too: one bad region rejects the whole atlas.
        QTest::newRow("sub-texture outside the image")
            << "outside.xml"
            << atlasHead +
                   R"(<SubTexture name="in" x="0" y="0" width="4" height="4"/><SubTexture name="out" x="6" y="6" width="4" height="4"/></TextureAtlas>)"
            << "texture:in";
        QTest::newRow("sub-texture without a size")
            << "sizeless.xml"
            << atlasHead + R"(<SubTexture name="flat" x="0" y="0" width="0" height="4"/></TextureAtlas>)"
            << "texture:flat";
        QTest::newRow("malformed JSON") << "bad.json" << QByteArray(R"({"a": [1, 2,)") << "object:bad";
        QTest::newRow("malformed XML") << "bad.xml" << QByteArray("<root><open></root>") << "xml:bad";
        // There is no asset name to look up for a font, so this row rests on the trace line and
        // the completion.
        QTest::newRow("not a font") << "fake.ttf" << QByteArray("no glyphs here") << "";
    }
    void unreadableFileIsTracedOnceAndSkipped() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, missingAsset);
        fixtures::writePng(path("case/sheet.png"), QSize(8, 8), Qt::green);
        fixtures::writeText(path("case/good.json"), R"({"ok": true})");
        if (!content.isEmpty())
            fixtures::writeText(path("case/" + file), content);

        AssetManager store;
        store.enqueue("case");
        // Enqueuing "case" finds only files that exist, so the missing folder needs an entry of
        // its own.
        if (content.isEmpty() && file.contains('/'))
            store.enqueue("case/" + file);
        // Starts after the enqueue calls, so the count covers the load alone.
        MessageCapture capture;
        const fixtures::LoadRecord record = fixtures::loadAndWait(store);

        const QStringList traced = capture.lines("[AssetManager]");
        QCOMPARE(traced.size(), 1);
        QVERIFY2(traced.first().contains(file), qPrintable(traced.first()));
        QCOMPARE(record.completed, 1);
        // A failed file still counts as done; otherwise the progress would stop short of 1.
        QCOMPARE(record.progress.last(), 1.0);
        QVERIFY(store.getObject("good").toObject().value("ok").toBool());
        // Splits "texture:broken" at the colon. An empty string yields an empty kind, which
        // matches no branch below.
        const QString kind = missingAsset.section(':', 0, 0), name = missingAsset.section(':', 1);
        if (kind == "texture")
            QVERIFY(store.getTexture(name).isNull());
        else if (kind == "object")
            QVERIFY(!store.hasObject(name));
        else if (kind == "xml")
            QVERIFY(!store.hasXml(name));
    }
};

// This one needs the GUI application, because pixmaps and fonts do not work without it.
QTEST_MAIN(TestAssetManager)
#include "tst_assetmanager.moc"
